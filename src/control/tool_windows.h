#pragma once
#include <array>
#include <string>

namespace sparkwell {

// What the component asks of its tool windows (the Designer, the File Selector and the
// not-initialised warning). Each window is created, hidden, on its first use and lives until
// it is unloaded. A context without windows (an embedder's, a sweep thread's) asks nothing.
class ToolWindows {
public:
    virtual ~ToolWindows() = default;

    // Creates and loads the Designer, hidden, unless it exists.
    virtual void designerNeeded() = 0;
    virtual bool designerLoaded() const = 0;
    // The Designer's settings view from the engine state (UpdateDesignModule).
    virtual void refreshDesigner() = 0;
    // The File Selector's eight rows from the file settings (UpdateFileInfo).
    virtual void refreshFileInfo() = 0;
    // Shows and activates the Designer.
    virtual void showDesigner() = 0;
    // The window that explains how to initialise the engine first.
    virtual void showWarning() = 0;
    // The texts of the Designer's width, height, x and y fields, as the author left them.
    virtual std::array<std::string, 4> designerGeometryTexts() = 0;
    // The event log or the status line changed: a shown Designer mirrors them. A line comes
    // whole, with its date-time text and line break.
    virtual void eventLogLineOnTop(const std::string& line) = 0;
    virtual void eventLogLineAtBottom(const std::string& line) = 0;
    virtual void eventLogReplaced() = 0;
    virtual void statusLineChanged() = 0;
    // Teardown: every window unloaded, none left behind.
    virtual void unloadAll() = 0;
};

}  // namespace sparkwell
