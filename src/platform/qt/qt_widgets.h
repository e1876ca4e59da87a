#pragma once
#include "platform/widgets.h"

#include <memory>
#include <string>

class QWidget;

namespace sparkwell {

// A new top-level window of real widgets, hidden (QtPlatform::createWindow).
std::unique_ptr<Window> createQtWindow(const std::string& name);

// The QWidget behind a widget or window of this backend, or nullptr for any other: how the
// dialogs find their owner, and how a test reaches the real widget to type or click into it.
QWidget* qtWidgetOf(const Widget& widget);
QWidget* qtWidgetOf(const Window& window);

}  // namespace sparkwell
