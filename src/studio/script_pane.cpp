/*
 * Shows scene text in a read-only, unwrapped, fixed-width dock pane; showScene replaces the text
 * and addLine appends to it, both through show.
 */
#include "studio/script_pane.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace sparkwell {

ScriptPane::ScriptPane(QWidget* parent) : QDockWidget(QStringLiteral("Script"), parent), view_(new QPlainTextEdit) {
    setObjectName(QStringLiteral("scriptPane"));
    view_->setObjectName(QStringLiteral("scriptText"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setWidget(view_);
}

void ScriptPane::showScene(const std::string& text) { show(text, true); }

void ScriptPane::addLine(const std::string& line) { show(line, false); }

void ScriptPane::show(const std::string& text, bool whole) {
    QString shown = QString::fromStdString(text);
    // CR LF becomes LF and one trailing newline is dropped, since appendPlainText starts its own
    // paragraph and an extra newline would show an empty line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (shown.endsWith(QChar('\n'))) shown.chop(1);
    if (whole) view_->setPlainText(shown);
    else view_->appendPlainText(shown);
    // Scrolls to the bottom after every change so the newest line stays in view.
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}

}  // namespace sparkwell
