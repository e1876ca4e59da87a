#include "studio/studio_platform.h"

namespace sparkwell {

std::unique_ptr<Timer> StudioPlatform::createTimer(int intervalMs, bool enabled, std::function<void()> onTick) {
    return QtPlatform::createTimer(intervalMs, enabled, [this, tick = std::move(onTick)] {
        Busy busy(*this);
        tick();
    });
}

void StudioPlatform::doEvents() {
    Busy busy(*this);
    QtPlatform::doEvents();
}

void StudioPlatform::messageBox(int style, const std::string& title, const std::string& text) {
    Busy busy(*this);
    QtPlatform::messageBox(style, title, text);
}

std::optional<std::string> StudioPlatform::openFileDialog(const OpenFileRequest& request) {
    Busy busy(*this);
    return QtPlatform::openFileDialog(request);
}

void StudioPlatform::leave() {
    if (--depth_ == 0 && settled_) settled_();
}

}  // namespace sparkwell
