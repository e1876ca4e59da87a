#include "studio/tool_windows/designer_watch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace sparkwell {

DesignerWatch::DesignerWatch() = default;

bool DesignerWatch::watchDesigner(QWidget& designer, QPushButton& apply) {
    if (designer_ == &designer) return false;
    designer_ = &designer;
    shownTexts_.clear();
    shownChoices_.clear();
    for (QLineEdit* field : designer.findChildren<QLineEdit*>()) {
        // The runtime line is the engine's status, not a setting.
        if (field->objectName() == QStringLiteral("txtRunTime")) continue;
        shownTexts_[field] = field->text();
        // The toolkit clears the modified flag when the program sets the text: what the
        // Designer puts in a field is what it shows of the engine, what the author types is not.
        connect(field, &QLineEdit::textChanged, this, [this, field](const QString& text) {
            if (!field->isModified()) shownTexts_[field] = text;
        });
        connect(field, &QObject::destroyed, this, [this, field] { shownTexts_.erase(field); });
    }
    for (QComboBox* list : designer.findChildren<QComboBox*>()) {
        shownChoices_[list].shown = list->currentIndex();
        // A choice the program makes raises only the change; the author's also raises
        // "activated" right after it, which takes the change back out of what is shown.
        connect(list, &QComboBox::currentIndexChanged, this, [this, list](int index) {
            ComboWatch& w = shownChoices_[list];
            w.beforeChange = w.shown;
            w.shown = index;
            w.justChanged = true;
            QTimer::singleShot(0, this, [this, list] {
                if (const auto found = shownChoices_.find(list); found != shownChoices_.end())
                    found->second.justChanged = false;
            });
        });
        connect(list, &QComboBox::activated, this, [this, list](int) {
            ComboWatch& w = shownChoices_[list];
            if (w.justChanged) w.shown = w.beforeChange;
            w.justChanged = false;
        });
        connect(list, &QObject::destroyed, this, [this, list] { shownChoices_.erase(list); });
    }
    watchApply(apply, true);
    return true;
}

void DesignerWatch::watchFileSelector(QWidget& fileSelector, QPushButton& apply) {
    if (fileSelector_ == &fileSelector) return;
    fileSelector_ = &fileSelector;
    watchApply(apply, false);
}

void DesignerWatch::watchApply(QPushButton& apply, bool designer) {
    // Connected after the window's own handler, so "clicked" reaches this after the work;
    // "pressed" always comes before "clicked", by mouse, keyboard or click().
    connect(&apply, &QPushButton::pressed, this, [this] {
        if (beforeApply) beforeApply();
    });
    connect(&apply, &QPushButton::clicked, this, [this, designer] {
        if (afterApply) afterApply(designer);
    });
}

bool DesignerWatch::designerHasUnappliedChanges() const {
    if (designer_.isNull()) return false;
    for (const auto& [field, shown] : shownTexts_)
        if (field->text() != shown) return true;
    for (const auto& [list, watch] : shownChoices_)
        if (list->currentIndex() != watch.shown) return true;
    return false;
}

void DesignerWatch::designerApplied() {
    for (auto& [field, shown] : shownTexts_) shown = field->text();
    for (auto& [list, watch] : shownChoices_) watch.shown = list->currentIndex();
}

}  // namespace sparkwell
