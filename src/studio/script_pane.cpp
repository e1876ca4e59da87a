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

void ScriptPane::startScene(std::string opening) {
    opening_ = std::move(opening);
    lines_.clear();
    show(opening_, true);
}

void ScriptPane::addLine(const std::string& line) {
    lines_.push_back(line);
    show(line, false);
}

std::string ScriptPane::text() const {
    std::string all = opening_;
    for (const std::string& line : lines_) all += line + "\r\n";
    return all;
}

void ScriptPane::show(const std::string& text, bool whole) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (shown.endsWith(QChar('\n'))) shown.chop(1);
    if (whole) view_->setPlainText(shown);
    else view_->appendPlainText(shown);
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}

}  // namespace sparkwell
