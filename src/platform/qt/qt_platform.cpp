#include "platform/qt/qt_platform.h"

#include "platform/imageio/image_files.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <stdexcept>

namespace sparkwell {
namespace {

// The render loop yields twice per particle: tens of thousands of times per cycle. Most of
// those yields find nothing due, so the clock is read only every kYieldsPerClockCheck calls
// and the event loop is entered only when kPumpSpacing has passed since it last ran. Queued
// events, other timers' ticks and host calls still run during a long loop, a millisecond
// apart at the most, rather than at every yield.
constexpr std::uint32_t kYieldsPerClockCheck = 32;
constexpr std::int64_t kPumpSpacingNs = 1'000'000;

std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The locale's decimal point as one character; a separator outside ASCII cannot be typed
// into our numeric texts, so those fall back to the point.
char separatorOf(const QLocale& locale) {
    const QString point = locale.decimalPoint();
    if (point.isEmpty()) return '.';
    const char16_t c = point.front().unicode();
    return c > 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
}

// The locale's long time format without its time-zone field: the log heading is the local
// time as the clock shows it.
QString withoutTimeZone(const QString& format) {
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QChar('\'')) quoted = !quoted;
        else if (!quoted && c == QChar('t')) continue;
        kept += c;
    }
    kept = kept.trimmed();
    while (kept.contains(QStringLiteral("  "))) kept.replace(QStringLiteral("  "), QStringLiteral(" "));
    return kept;
}

// "Bitmap (*.bmp;*.dib)" with "*.bmp;*.dib" becomes "Bitmap (*.bmp;*.dib) (*.bmp *.dib)": the
// toolkit reads the patterns from the last parentheses.
QString filterText(const OpenFileRequest::Filter& filter) {
    QString patterns = toQt(filter.patterns);
    patterns.replace(QChar(';'), QChar(' '));
    patterns = patterns.simplified();
    if (patterns.isEmpty()) patterns = QStringLiteral("*");
    return toQt(filter.description) + QStringLiteral(" (") + patterns + QChar(')');
}

}  // namespace

QMessageBox::Icon messageBoxIconOf(int style) {
    switch (style & 0x70) {
    case kStyleStop: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case kStyleExclamation: return QMessageBox::Warning;
    case kStyleInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QtPlatform::QtPlatform(std::unique_ptr<PictureLoader> loader)
    : loader_(loader ? std::move(loader) : std::make_unique<FilePictureLoader>()) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw std::logic_error("QtPlatform needs a QApplication made before it");
    // The engine context reads and writes numeric texts with the separator the user's locale shows.
    decimalSeparator_ = separatorOf(QLocale::system());
}

QtPlatform::~QtPlatform() = default;

std::unique_ptr<Timer> QtPlatform::createTimer(int intervalMs, bool enabled, std::function<void()> onTick) {
    return std::make_unique<QtTimer>(intervalMs, enabled, std::move(onTick));
}

void QtPlatform::doEvents() {
    if (++yieldsSinceCheck_ < kYieldsPerClockCheck) return;
    yieldsSinceCheck_ = 0;
    if (steadyNowNs() - lastPumpNs_ < kPumpSpacingNs) return;
    // Stamped before as well as after: a yield inside what this pump runs waits its turn too.
    lastPumpNs_ = steadyNowNs();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPumpNs_ = steadyNowNs();
}

// Only a yield that reads the clock can enter the event loop; the others are promised idle.
bool QtPlatform::yieldMayRunSomething() const { return yieldsSinceCheck_ + 1 >= kYieldsPerClockCheck; }

void QtPlatform::messageBox(int style, const std::string& title, const std::string& text) {
    tellMessageListener(style, title, text);
    if (answerAtOnce_) return;
    // No parent: a timer may unload any of our windows while the box waits for OK.
    QMessageBox box(messageBoxIconOf(style), toQt(title), forDisplay(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void QtPlatform::clearClipboard() { QGuiApplication::clipboard()->clear(); }

void QtPlatform::setClipboardText(const std::string& text) { QGuiApplication::clipboard()->setText(toQt(text)); }

std::string QtPlatform::clipboardText() const { return QGuiApplication::clipboard()->text().toStdString(); }

std::string QtPlatform::dateTimeText() const {
    if (fixedDateTime_) return *fixedDateTime_;
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = locale.toString(now.date(), QLocale::ShortFormat) + QChar(' ') +
                         locale.toString(now.time(), withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
    return text.toStdString();
}

char QtPlatform::decimalSeparator() const { return decimalSeparator_; }

PictureLoader& QtPlatform::pictureLoader() { return *loader_; }

std::unique_ptr<Window> QtPlatform::createWindow(const std::string& name) { return createQtWindow(name); }

std::optional<std::string> QtPlatform::openFileDialog(const OpenFileRequest& request) {
    QWidget* owner = request.owner != nullptr ? qtWidgetOf(*request.owner) : nullptr;
    // On the heap and watched: if a timer unloads the owner while the dialog is up, the
    // dialog goes with it and counts as cancelled.
    QPointer<QFileDialog> dialog = new QFileDialog(owner, toQt(request.title));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::ApplicationModal);
    QStringList filters;
    for (const auto& filter : request.filters) filters << filterText(filter);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        const int selected = request.selectedFilter;
        if (selected >= 1 && selected <= filters.size()) dialog->selectNameFilter(filters[selected - 1]);
    }

    const int result = dialog->exec();
    if (dialog.isNull()) return std::nullopt;
    std::optional<std::string> chosen;
    const QStringList files = dialog->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty()) chosen = QFile::encodeName(files.front()).toStdString();
    delete dialog.data();
    return chosen;
}

}  // namespace sparkwell
