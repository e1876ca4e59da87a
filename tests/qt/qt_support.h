#pragma once
// The component on the desktop backend, and the means to drive real widgets and dialogs.
#include "control/engine_context.h"
#include "control/particle_control.h"
#include "windows/designer/frm_debug.h"
#include "windows/tool_window_set.h"
#include "host/host_surface.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_widgets.h"

#include <QWidget>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sparkwell::qttest {

struct ShownMessage {
    int style = 0;
    std::string title;
    std::string text;
};

// A whole world on the Qt platform: message boxes answered at once and recorded, a fixed
// date-time text "D" (so whole logs compare), the real picture loader, the tool windows, a
// 200 x 150 host surface and one component.
struct QtWorld {
    QtWorld();

    QtPlatform platform;
    EngineContext context;
    ToolWindowSet windows;
    HostSurface host;
    ParticleControl control;
    std::vector<ShownMessage> messages;

    EngineState& state() { return context.state(); }
    // The plain setup of the headless suite's world, on this world's host handles.
    EngineParameters parameters() const;
    void initialize() { control.InitializeEngine(parameters()); }
    // The event log and the status line; a shown Designer's boxes mirror them.
    std::string log() { return context.eventLog(); }
    std::string status() { return context.statusLine(); }
    std::vector<std::string> messageTexts() const;
};

// The abstract widget called name in window, of the given kind; throws when there is none.
template <class T>
T& widget(const Window& window, const std::string& name) {
    auto* found = dynamic_cast<T*>(window.find(name));
    if (found == nullptr) throw std::runtime_error("the window has no widget " + name + " of that kind");
    return *found;
}

// The real widget behind an abstract one, of the given Qt class; throws when it is not.
template <class Q>
Q& real(const Widget& widget) {
    auto* found = qobject_cast<Q*>(qtWidgetOf(widget));
    if (found == nullptr) throw std::runtime_error(widget.name() + " is not that kind of QWidget");
    return *found;
}
QWidget& real(const Window& window);

// Answers the next modal dialog once it shows (from inside its own event loop), by calling
// answer with it. The answer must close the dialog.
void whenModalShows(std::function<void(QWidget&)> answer);

// Runs the event loop until done() holds or timeoutMs pass; returns done().
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// A user's left click on a real widget, as the mouse gives it.
void userClick(QWidget& widget);

}  // namespace sparkwell::qttest
