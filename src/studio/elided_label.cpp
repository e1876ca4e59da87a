/*
 * Keeps the whole text in full_ and shows a right-elided copy that fits the current contents
 * width; setFullText and every resize both go through fit, which also puts the whole text in the
 * tooltip only when something was cut. StatusMessage adds a single-shot timer that clears the text
 * when a timed message runs out.
 */
#include "studio/elided_label.h"

#include <QFontMetrics>
#include <QTimer>

#include <algorithm>

namespace sparkwell {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    // Unchanged text returns early, so the same message again causes no relayout.
    if (text == full_) return;
    full_ = text;
    // sizeHint is measured from full_, so the layout must ask again.
    updateGeometry();
    fit();
}

QSize ElidedLabel::minimumSizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("Mm\u2026")), QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(full_) + m.left() + m.right() + 2 * margin(), QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::fit() {
    // In a very narrow label the margins can exceed the width; room is then clamped to 0 below.
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(room, 0));
    // The base setText stores the elided copy, which is why elided() can compare it with full_.
    QLabel::setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

StatusMessage::StatusMessage(QWidget* parent) : ElidedLabel(parent), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { setFullText(QString()); });
}

void StatusMessage::show(const QString& text, int timeoutMs) {
    // Stopped first so an earlier message's timer cannot clear this one.
    timer_->stop();
    setFullText(text);
    if (timeoutMs > 0 && !text.isEmpty()) timer_->start(timeoutMs);
}

}  // namespace sparkwell
