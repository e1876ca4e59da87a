// The desktop backend's suite runs on Qt's offscreen platform unless told otherwise, under one
// QApplication for the whole run.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

QtMessageHandler previousHandler = nullptr;

// Unloaded windows are deleted by the event loop, which no test leaves running: whatever a
// test unloaded is deleted before the next one starts.
class DeleteUnloadedWindows : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The offscreen platform says so whenever a window asks it for what only a desktop does
// (raising, size hints); that is expected here and would drown the test output.
void quietOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support"))) return;
    if (previousHandler != nullptr) previousHandler(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    previousHandler = qInstallMessageHandler(quietOffscreenNotices);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeleteUnloadedWindows);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
