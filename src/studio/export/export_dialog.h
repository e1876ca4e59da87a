#pragma once
#include "studio/export/export_job.h"

#include <optional>
#include <string>

class QWidget;

namespace sparkwell {

// File > Export: where (the format follows the extension) and how long, asked in one dialog.
// Nothing when the author cancels.
std::optional<ExportSettings> askExportSettings(QWidget* parent, const std::string& suggestedPath);

// Renders the scene text on the background into settings.path on a worker thread, with a
// progress dialog whose Cancel stops the render and leaves no file. The studio stays usable
// meanwhile. Returns the error text, or nothing when the file was written (or cancelled, which
// cancelled reports).
std::optional<std::string> exportWithProgress(QWidget* parent, const std::string& sceneText,
                                              const std::string& backgroundPath, const ExportSettings& settings,
                                              bool* cancelled = nullptr);

}  // namespace sparkwell
