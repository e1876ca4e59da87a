#pragma once
#include <QLabel>
#include <QString>

class QTimer;

namespace sparkwell {

// A one-line label that never cuts its text: what does not fit ends in "…", and the whole
// text is then its tooltip. It asks for little width, so the labels beside it keep theirs.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // True when the label shows less than its whole text.
    bool elided() const { return QLabel::text() != full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString full_;
};

// The status bar's passing message as an elided label: a message for a while (or until the
// next one), gone when its time is up.
class StatusMessage : public ElidedLabel {
public:
    explicit StatusMessage(QWidget* parent = nullptr);

    // timeoutMs 0 keeps it until the next message or clear().
    void show(const QString& text, int timeoutMs = 0);
    void clear() { show(QString()); }
    const QString& current() const { return fullText(); }

private:
    QTimer* timer_;
};

}  // namespace sparkwell
