#pragma once
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/timer.h"
#include "platform/widgets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sparkwell {

// Message box styles: the icon of a modal, OK-only box.
enum MessageStyle : int { kStyleStop = 16, kStyleExclamation = 48, kStyleInformation = 64 };

// File attribute bits as the file-attributes query reports them.
inline constexpr std::uint32_t kAttributeReadOnly = 1;
inline constexpr std::uint32_t kAttributeDirectory = 16;
inline constexpr std::uint32_t kAttributeNormal = 128;

// The most pixels one picture may decode to (4096 x 4096): a tiny file that announces a huge
// picture is refused before its pixels are decoded.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{4096} * 4096;

// What one load may decode, and at what size.
struct PictureLimits {
    std::int64_t maxPixels = kMaxPicturePixels;
    // Why a picture above maxPixels is refused, when it is another budget than one picture's.
    std::string budget;
    // When both are positive, a larger picture is decoded shrunk to fit within them, its
    // proportions kept (previews); a smaller one comes at its own size.
    int fitWidth = 0;
    int fitHeight = 0;
};

// Decodes picture files. load() throws Failure with a description of what was wrong (not a
// regular file, unreadable, not a picture, too large) and never returns a partial picture.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    virtual Image load(const std::string& path, const PictureLimits& limits) = 0;
    Image load(const std::string& path) { return load(path, PictureLimits{}); }
};

// Everything the engine needs from the world, split by concern; a backend implements it.
class Platform {
public:
    virtual ~Platform() = default;

    // Surfaces, device contexts, windows and block transfers: our own code, shared by backends.
    Graphics& graphics() { return graphics_; }

    // Timers run their handler on the user-interface thread.
    virtual std::unique_ptr<Timer> createTimer(int intervalMs, bool enabled, std::function<void()> onTick) = 0;
    // The pending-events pump: runs what is due (other timers' ticks, queued host calls,
    // window events) and returns.
    virtual void doEvents() = 0;
    // Whether a yield now might run anything. False is a promise: the next yield runs nothing,
    // so what the engine does before it cannot be told from what it does after it.
    virtual bool yieldMayRunSomething() const = 0;

    // Modal, OK only; returns when dismissed.
    virtual void messageBox(int style, const std::string& title, const std::string& text) = 0;

    virtual void clearClipboard() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual std::string clipboardText() const = 0;

    // The local date and time as the platform's general text (short date, a blank, long time).
    virtual std::string dateTimeText() const = 0;
    virtual char decimalSeparator() const = 0;

    // The file's attribute bits, or nothing when the query fails for any reason.
    virtual std::optional<std::uint32_t> fileAttributes(const std::string& path) const;

    virtual PictureLoader& pictureLoader() = 0;

    // A new top-level window, created hidden.
    virtual std::unique_ptr<Window> createWindow(const std::string& name) = 0;

    // The modal open-file dialog: the chosen path, or nothing when the user cancels.
    virtual std::optional<std::string> openFileDialog(const OpenFileRequest& request) = 0;

private:
    Graphics graphics_;
};

}  // namespace sparkwell
