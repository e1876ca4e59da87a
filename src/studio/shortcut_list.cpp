/*
 * Lists menu shortcuts by walking the menu bar's menus recursively, and reads mnemonic letters
 * from menu texts.
 */
#include "studio/shortcut_list.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace sparkwell {

namespace {

QString plain(QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    // Single ampersands are removed first, then any "&&" left becomes "&"; "&Open..." becomes
    // "Open", and an ellipsis is removed wherever it appears.
    return text.replace(QStringLiteral("&&"), QStringLiteral("&")).remove(QStringLiteral("..."));
}

void list(const QMenu& menu, const QString& path, QStringList& lines) {
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) continue;
        const QString here = path + QStringLiteral(" > ") + plain(a->text());
        // Submenus recurse with the path extended, so their commands read "Menu > Sub > Command".
        if (a->menu() != nullptr) {
            list(*a->menu(), here, lines);
            continue;
        }
        QStringList keys;
        for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::NativeText);
        // Commands without a key are left out; several keys are joined with " or ".
        if (!keys.isEmpty()) lines << here + QLatin1Char('\t') + keys.join(QStringLiteral(" or "));
    }
}

}  // namespace

QString menuShortcutsText(const QMenuBar& bar) {
    QStringList lines;
    for (QAction* a : bar.actions())
        if (a->menu() != nullptr) list(*a->menu(), plain(a->text()), lines);
    return lines.join(QLatin1Char('\n'));
}

QChar mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        // "&&" stands for a literal ampersand, so both characters are skipped and "A&&B" has no
        // mnemonic; a trailing "&" is never read because the loop stops one short of the end.
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

}  // namespace sparkwell
