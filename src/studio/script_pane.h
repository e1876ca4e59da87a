#pragma once
#include <QDockWidget>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace sparkwell {

// The scene as a scene script: the statements of the script that started the scene, as they
// ran, and a line for each setting the author changed since. Saving writes exactly this text,
// so the saved file runs again to the same scene.
class ScriptPane : public QDockWidget {
public:
    explicit ScriptPane(QWidget* parent = nullptr);

    // A new scene, started by opening (one statement a line, CR LF after each). Whether it is
    // saved is the studio's to say (markSaved).
    void startScene(std::string opening);
    void addLine(const std::string& line);

    std::string text() const;
    // The text as it was last saved (or as the scene started) is what the file holds.
    void markSaved() { saved_ = text(); }
    bool modified() const { return text() != saved_; }

    QPlainTextEdit& view() { return *view_; }

private:
    void show(const std::string& line, bool whole);

    QPlainTextEdit* view_;
    std::string opening_;
    std::vector<std::string> lines_;
    std::string saved_;
};

}  // namespace sparkwell
