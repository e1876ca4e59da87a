#pragma once
#include <QDockWidget>

#include <string>

class QPlainTextEdit;

namespace sparkwell {

// The scene's text as its document holds it, below the scene: shown whole as a scene starts,
// then a line at a time as the author changes settings, kept scrolled to the newest line.
class ScriptPane : public QDockWidget {
public:
    explicit ScriptPane(QWidget* parent = nullptr);

    // A new scene's text (one statement a line, CR LF after each).
    void showScene(const std::string& text);
    void addLine(const std::string& line);

    QPlainTextEdit& view() { return *view_; }

private:
    void show(const std::string& line, bool whole);

    QPlainTextEdit* view_;
};

}  // namespace sparkwell
