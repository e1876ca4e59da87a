#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sparkwell {

// What the studio sees of the component's windows without changing them: whether the author
// has typed into the Designer's fields since it last showed the engine's settings, and the
// moments just before and just after an "Apply" button of the Designer or the File Selector
// does its work (the studio takes the settings then, to make the press a step it can undo).
class DesignerWatch : public QObject {
public:
    DesignerWatch();

    // Watches the Designer window; a window already watched stays as it is (false).
    bool watchDesigner(QWidget& designer, QPushButton& apply);
    void watchFileSelector(QWidget& fileSelector, QPushButton& apply);

    // True when a field of the Designer differs from what the Designer itself last put there.
    bool designerHasUnappliedChanges() const;
    // The Designer's fields as they stand are what it shows of the engine.
    void designerApplied();

    // Called as an Apply button is pressed (before its work) and after its work.
    std::function<void()> beforeApply;
    std::function<void(bool designer)> afterApply;

private:
    struct ComboWatch {
        int shown = -1;
        int beforeChange = -1;
        bool justChanged = false;
    };
    void watchApply(QPushButton& apply, bool designer);

    QPointer<QWidget> designer_;
    QPointer<QWidget> fileSelector_;
    std::map<QLineEdit*, QString> shownTexts_;
    std::map<QComboBox*, ComboWatch> shownChoices_;
};

}  // namespace sparkwell
