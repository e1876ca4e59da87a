/*
 * Builds the test world on QtPlatform and the helpers that drive real widgets. QtWorld's members
 * are built in declaration order, platform first, and each later one is handed those before it.
 * The constructor then makes message boxes answer at once, records each one, and fixes the
 * date-time text. The helpers poll for the next modal dialog, unwrap abstract windows, run the
 * event loop and click.
 */
#include "qt_support.h"

#include "platform/imageio/image_files.h"
#include "support/world.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace sparkwell::qttest {

QtWorld::QtWorld()
    : platform(std::make_unique<FilePictureLoader>()),
      context(platform, 1),
      windows(context),
      host(platform, test::makeBackground(200, 150)),
      control(context) {
    // Boxes never block a test, and the fixed text "D" keeps whole logs comparable.
    platform.setMessageBoxesAnswerAtOnce(true);
    platform.setDateTimeText("D");
    platform.onMessage([this](int style, const std::string& title, const std::string& text) {
        messages.push_back({style, title, text});
    });
}

EngineParameters QtWorld::parameters() const {
    // Starts from the headless world's parameters and swaps in this host's device and window
    // handles.
    EngineParameters p = test::World().parameters();
    p.HDCC = Value::int32(host.hDC());
    p.hWnd0 = Value::int32(host.hWnd());
    return p;
}

std::vector<std::string> QtWorld::messageTexts() const {
    std::vector<std::string> texts;
    for (const ShownMessage& m : messages) texts.push_back(m.text);
    return texts;
}

QWidget& real(const Window& window) {
    QWidget* found = qtWidgetOf(window);
    if (found == nullptr) throw std::runtime_error("not a window of the Qt backend");
    return *found;
}

void whenModalShows(std::function<void(QWidget&)> answer) {
    // Polled rather than answered at once: the dialog is shown only after this is queued.
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    // Runs every 5 ms until a modal widget is active or 10 s pass. It then stops and deletes
    // itself, and answer runs only if a modal was found.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && !deadline->hasExpired()) return;
        poll->stop();
        poll->deleteLater();
        if (modal != nullptr) answer(*modal);
    });
    poll->start();
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

void userClick(QWidget& widget) { QTest::mouseClick(&widget, Qt::LeftButton); }

}  // namespace sparkwell::qttest
