/*
 * Exercises QtPlatform's services against real Qt: timers, the doEvents pump, modal message boxes,
 * the clipboard, date-time text, the decimal separator, picture loading and the open-file dialog.
 * A modal dialog is answered through whenModalShows, which must be armed before the call that
 * shows it, because that call blocks in the dialog's own loop. Tests wait either with spinUntil,
 * which runs Qt's event loop, or with yieldUntil, which goes through the platform's doEvents as
 * the render loop does. Every test builds its own QtPlatform.
 */
#include "qt_support.h"

#include "base/failure.h"
#include "base/value.h"
#include "support/world.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {
namespace {

using qttest::spinUntil;
using qttest::whenModalShows;

// Yields until done() holds or a generous limit passes, the way the render loop yields.
bool yieldUntil(Platform& platform, const std::function<bool()>& done, int limitMs = 5000) {
    // The limit is checked on each pass, so a done() that never holds ends after limitMs instead
    // of hanging. The last done() gives the result, which is true even if it held just as the
    // limit passed.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) platform.doEvents();
    return done();
}

// --- timers ------------------------------------------------------------------------------------

TEST(QtTimers, EnabledTimerTicksRepeatedlyAndStopsWhenDisabled) {
    QtPlatform platform;
    int ticks = 0;
    // Enabled at creation with a 5 ms interval; the handler only counts ticks.
    auto timer = platform.createTimer(5, true, [&] { ++ticks; });
    EXPECT_EQ(timer->interval(), 5);
    EXPECT_TRUE(timer->enabled());
    ASSERT_TRUE(spinUntil([&] { return ticks >= 3; }));

    timer->setEnabled(false);
    const int stoppedAt = ticks;
    // Runs the loop for 30 ms, time for about six ticks at 5 ms, so an unchanged count shows that
    // disabling stopped the timer.
    QTest::qWait(30);
    EXPECT_EQ(ticks, stoppedAt);

    timer->setEnabled(true);
    EXPECT_TRUE(spinUntil([&] { return ticks > stoppedAt; })) << "enabling starts a fresh countdown";
}

TEST(QtTimers, DisabledOrNonPositiveTimersNeverTick) {
    QtPlatform platform;
    struct Case {
        int interval;
        bool enabled;
    };
    // One disabled timer and two enabled ones with intervals of 0 and -5; none of them may ever
    // tick.
    const std::vector<Case> cases = {{10, false}, {0, true}, {-5, true}};
    std::vector<int> ticks(cases.size(), 0);
    std::vector<std::unique_ptr<Timer>> timers;
    // Each handler captures its own index, so a tick is counted against the right case.
    for (std::size_t i = 0; i < cases.size(); ++i)
        timers.push_back(platform.createTimer(cases[i].interval, cases[i].enabled, [&ticks, i] { ++ticks[i]; }));
    // A live timer beside them shows that time did pass.
    int witness = 0;
    auto live = platform.createTimer(5, true, [&] { ++witness; });
    // Waiting for five ticks of the live timer gives the other timers at least 25 ms of loop time.
    ASSERT_TRUE(spinUntil([&] { return witness >= 5; }));
    EXPECT_EQ(ticks, std::vector<int>(cases.size(), 0));

    // An interval set to 0 on a running timer silences it too.
    live->setInterval(0);
    // The count at the moment of silencing; 30 ms later it must be the same.
    const int at = witness;
    QTest::qWait(30);
    EXPECT_EQ(witness, at);
    EXPECT_TRUE(live->enabled()) << "still enabled, just never due";
}

TEST(QtTimers, SettingTheIntervalRestartsTheCountdown) {
    QtPlatform platform;
    int ticks = 0;
    // 600000 ms is ten minutes, so any tick within spinUntil's 5 s must come from the new 5 ms
    // interval.
    auto timer = platform.createTimer(600000, true, [&] { ++ticks; });
    timer->setInterval(5);
    EXPECT_EQ(timer->interval(), 5);
    EXPECT_TRUE(spinUntil([&] { return ticks >= 1; })) << "the new, shorter countdown replaced the long one";
}

// The render tick re-arms its own timer and then yields thousands of times: its timer comes
// due during those yields and must not run inside the tick, while other timers and queued
// calls do run.
TEST(QtTimers, HandlerThatYieldsIsNotReenteredButOtherTimersAndQueuedCallsRun) {
    QtPlatform platform;
    // depth counts how many calls of self's handler are running at once, and deepest keeps the
    // largest value seen, which must stay 1.
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    int otherTicks = 0;
    bool queuedRan = false;
    std::unique_ptr<Timer> self;
    auto other = platform.createTimer(2, true, [&] { ++otherTicks; });
    self = platform.createTimer(1, true, [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        self->setInterval(1);  // re-armed from inside, as the render tick does
        // Only the first tick yields; later ticks return at once and let the count reach 3.
        if (ticks == 1) {
            // A call posted before yielding must run during the yield, which shows that doEvents
            // delivers posted events.
            QMetaObject::invokeMethod(qApp, [&] { queuedRan = true; }, Qt::QueuedConnection);
            const int othersBefore = otherTicks;
            // Waits for the queued call and three more ticks of the other timer. Meanwhile self's
            // re-armed 1 ms interval comes due again and again but must not re-enter.
            EXPECT_TRUE(yieldUntil(platform, [&] { return queuedRan && otherTicks >= othersBefore + 3; }));
        }
        --depth;
    });
    ASSERT_TRUE(spinUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(deepest, 1);
    EXPECT_TRUE(queuedRan);
}

TEST(QtTimers, TickMayStopOrDestroyItsOwnTimer) {
    QtPlatform platform;
    int stopTicks = 0;
    std::unique_ptr<Timer> stopper;
    // Disables itself on its first tick while its Timer object stays alive.
    stopper = platform.createTimer(2, true, [&] {
        ++stopTicks;
        stopper->setEnabled(false);
    });
    int destroyTicks = 0;
    std::unique_ptr<Timer> destroyer;
    // Resets the unique_ptr that holds its own Timer from inside the handler.
    destroyer = platform.createTimer(2, true, [&] {
        ++destroyTicks;
        destroyer.reset();  // the handler runs on from its copy; the QTimer goes later
    });
    ASSERT_TRUE(spinUntil([&] { return stopTicks == 1 && destroyTicks == 1; }));
    // 30 ms more of loop time would show any second tick from either timer.
    QTest::qWait(30);
    EXPECT_EQ(stopTicks, 1);
    EXPECT_FALSE(stopper->enabled());
    EXPECT_EQ(destroyTicks, 1);
    EXPECT_EQ(destroyer, nullptr);
}

// The platform is destroyed first. The timer it made must still tick, and it is reset last, after
// its platform is gone.
TEST(QtTimers, TimerMayOutliveItsPlatform) {
    std::unique_ptr<Timer> timer;
    int ticks = 0;
    {
        QtPlatform platform;
        timer = platform.createTimer(2, true, [&] { ++ticks; });
    }
    EXPECT_TRUE(spinUntil([&] { return ticks >= 1; }));
    timer.reset();
}

// --- the pump ----------------------------------------------------------------------------------

TEST(QtPump, YieldsRunQueuedHostCallsWithinALongLoop) {
    QtPlatform platform;
    int ran = 0;
    // Three calls are posted to the application object, and yieldUntil must deliver all of them
    // through doEvents.
    for (int i = 0; i < 3; ++i) QMetaObject::invokeMethod(qApp, [&] { ++ran; }, Qt::QueuedConnection);
    EXPECT_TRUE(yieldUntil(platform, [&] { return ran == 3; }));
}

// --- message boxes -----------------------------------------------------------------------------

TEST(QtMessageBoxes, AreModalWithTheIconOfTheirStyleAndOnlyOk) {
    struct Case {
        int style;
        QMessageBox::Icon icon;
    };
    // Each style maps to a Qt icon: stop to Critical, exclamation to Warning and information to
    // Information.
    const std::vector<Case> cases = {
        {kStyleStop, QMessageBox::Critical},
        {kStyleExclamation, QMessageBox::Warning},
        {kStyleInformation, QMessageBox::Information},
    };
    QtPlatform platform;
    std::vector<int> heard;
    // The listener is called for every box, which gives the order checked at the end.
    platform.onMessage([&](int style, const std::string&, const std::string&) { heard.push_back(style); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        std::optional<QMessageBox::Icon> icon;
        QString title;
        QString text;
        std::vector<QMessageBox::StandardButton> buttons;
        bool modal = false;
        // Armed before messageBox, because messageBox blocks until the box is answered.
        whenModalShows([&](QWidget& shown) {
            auto* box = qobject_cast<QMessageBox*>(&shown);
            if (box == nullptr) {
                shown.close();
                return;
            }
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            modal = box->isModal();
            // Each button's standard role is recorded; Ok must be the only one.
            for (QAbstractButton* button : box->buttons()) buttons.push_back(box->standardButton(button));
            box->button(QMessageBox::Ok)->click();
        });

        // The text carries a CRLF line break, which the box shows as a single \n.
        platform.messageBox(c.style, "Value not valid...", "Width should be a numeric value.\r\nSecond line");

        ASSERT_TRUE(icon.has_value()) << "no message box was shown";
        EXPECT_EQ(*icon, c.icon);
        EXPECT_EQ(title.toStdString(), "Value not valid...");
        EXPECT_EQ(text.toStdString(), "Width should be a numeric value.\nSecond line");
        EXPECT_TRUE(modal);
        EXPECT_EQ(buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
    }
    EXPECT_EQ(heard, (std::vector<int>{kStyleStop, kStyleExclamation, kStyleInformation}));
}

TEST(QtMessageBoxes, AnsweredAtOnceShowNothingButAreStillHeard) {
    QtPlatform platform;
    // With answer-at-once the box is never shown, so no whenModalShows handler is armed here.
    platform.setMessageBoxesAnswerAtOnce(true);
    std::vector<std::string> heard;
    platform.onMessage([&](int style, const std::string& title, const std::string& text) {
        heard.push_back(std::to_string(style) + "|" + title + "|" + text);
    });
    platform.messageBox(kStyleStop, "Unexpected error...", "text");
    // The listener still gets the style as a number (kStyleStop gives 16), together with the title
    // and the text.
    EXPECT_EQ(heard, std::vector<std::string>{"16|Unexpected error...|text"});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// --- clipboard, date-time, numbers, pictures ---------------------------------------------------

TEST(QtPlatformServices, ClipboardIsTheSystemClipboard) {
    QtPlatform platform;
    // CRLF, a tab and quotes show that the text passes through the clipboard unchanged both ways.
    const std::string routine = "'BEGINNING OF ROUTINE\r\n\tComponent(\"Sparkwell\").Object.OpenDesignModule";
    platform.setClipboardText(routine);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), routine);
    EXPECT_EQ(platform.clipboardText(), routine);
    platform.clearClipboard();
    EXPECT_EQ(platform.clipboardText(), "");
    // Text set outside the platform is read back, so clipboardText reads the system clipboard on
    // each call.
    QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    EXPECT_EQ(platform.clipboardText(), "from elsewhere");
}

TEST(QtPlatformServices, DateTimeTextIsTheLocalesShortDateAndTimeOfNow) {
    QtPlatform platform;
    const QLocale locale = QLocale::system();
    // Read between two looks at the clock, so a second that turns over cannot fail the test.
    const QDateTime before = QDateTime::currentDateTime();
    const std::string text = platform.dateTimeText();
    const QDateTime after = QDateTime::currentDateTime();
    // The text must begin with the short date and a space, taking the date from either look at the
    // clock.
    auto startsWithDateOf = [&](const QDateTime& at) {
        return text.starts_with((locale.toString(at.date(), QLocale::ShortFormat) + " ").toStdString());
    };
    EXPECT_TRUE(startsWithDateOf(before) || startsWithDateOf(after)) << text;
    // Seconds are searched for as two zero-padded digits, so 7 seconds looks for "07".
    auto hasSecondsOf = [&](const QDateTime& at) {
        return text.find(QStringLiteral("%1").arg(at.time().second(), 2, 10, QChar('0')).toStdString()) !=
               std::string::npos;
    };
    EXPECT_TRUE(hasSecondsOf(before) || hasSecondsOf(after)) << "the long time, seconds included: " << text;
    // The current zone's abbreviation must not appear anywhere in the text.
    EXPECT_EQ(text.find(QDateTime::currentDateTime().timeZoneAbbreviation().toStdString()), std::string::npos)
        << "no time-zone name: " << text;

    // A fixed text overrides the clock, and nullopt goes back to the clock.
    platform.setDateTimeText("D");
    EXPECT_EQ(platform.dateTimeText(), "D");
    platform.setDateTimeText(std::nullopt);
    EXPECT_NE(platform.dateTimeText(), "D");
}

TEST(QtPlatformServices, DecimalSeparatorFollowsTheSystemLocaleAndReachesNumericTexts) {
    // Sets the thread's separator to '#' while this test runs, so any change made by the platform
    // would be seen.
    DecimalSeparatorScope before('#');
    QtPlatform platform;
    const QString point = QLocale::system().decimalPoint();
    ASSERT_FALSE(point.isEmpty());
    // The platform reports the first character of the locale's decimal point.
    EXPECT_EQ(platform.decimalSeparator(), point.front().toLatin1());
    EXPECT_EQ(decimalSeparator(), '#') << "making a platform changes no numbers";
    {
        // The context uses the platform's separator only while it exists; the check after the
        // block shows that '#' comes back.
        EngineContext context(platform);
        EXPECT_EQ(decimalSeparator(), platform.decimalSeparator()) << "its context reads and writes numbers with it";
    }
    EXPECT_EQ(decimalSeparator(), '#') << "and hands the thread back as it found it";
}

TEST(QtPlatformServices, PicturesLoadThroughTheFileLoaderUnlessOneIsInjected) {
    test::TempFolder folder;
    const std::string path = test::writeSolidBmp(folder, "spark.bmp", 5, 3, rgb(1, 2, 3));
    QtPlatform platform;
    // The default loader reads the real file: it is 5 wide, and the last pixel at (4, 2) has the
    // written colour.
    const Image image = platform.pictureLoader().load(path);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.at(4, 2), rgb(1, 2, 3));
    EXPECT_THROW(platform.pictureLoader().load(folder.file("missing.bmp")), Failure);

    class Fixed : public PictureLoader {
    public:
        using PictureLoader::load;
        Image load(const std::string&, const PictureLimits&) override { return Image{1, 1, {rgb(9, 9, 9)}}; }
    };
    // An injected loader takes the place of the file loader, so any path gives its 1 x 1 picture.
    QtPlatform injected(std::make_unique<Fixed>());
    EXPECT_EQ(injected.pictureLoader().load("anything").at(0, 0), rgb(9, 9, 9));
}

// --- the open-file dialog ----------------------------------------------------------------------

OpenFileRequest pictureRequest(const Window* owner) {
    // Three filters, each a name with its patterns separated by semicolons; owner may be null.
    OpenFileRequest request;
    request.owner = owner;
    request.title = ": Please select an image file...";
    request.filters = {
        {"All Picture Files", "*.bmp;*.dib;*.gif"},
        {"Bitmap (*.bmp;*.dib)", "*.bmp;*.dib"},
        {"GIF Images (*.gif)", "*.gif"},
    };
    return request;
}

TEST(QtOpenFileDialog, AsksWithTheTitleFiltersAndOwnerAndTakesANameThatNeedNotExist) {
    test::TempFolder folder;
    QtPlatform platform;
    auto owner = platform.createWindow("frmFileSelector");
    const std::string missing = folder.file("typed name.bmp");
    struct Seen {
        QString title;
        QStringList filters;
        QString selectedFilter;
        QFileDialog::FileMode mode = QFileDialog::Directory;
        QWidget* parent = nullptr;
    } seen;
    // selectedFilter counts from 1: the values 1 and 3 pick the first and last entries of the
    // dialog's nameFilters.
    for (const int selected : {1, 3}) {
        SCOPED_TRACE(selected);
        OpenFileRequest request = pictureRequest(owner.get());
        request.selectedFilter = selected;
        whenModalShows([&](QWidget& shown) {
            auto* dialog = qobject_cast<QFileDialog*>(&shown);
            if (dialog == nullptr) {
                shown.close();
                return;
            }
            seen = {dialog->windowTitle(), dialog->nameFilters(), dialog->selectedNameFilter(), dialog->fileMode(),
                    dialog->parentWidget()};
            // As the Open button does. The dialog reads its folder on a thread of its own, and
            // until it has, Open may find no file and leave the dialog open: it is pressed again
            // until the dialog closes (the timer goes with the dialog).
            const auto open = [dialog, name = QString::fromStdString(missing)] {
                dialog->selectFile(name);
                static_cast<QDialog*>(dialog)->accept();
            };
            // Parented to the dialog, so the retry timer is deleted together with it.
            auto* again = new QTimer(dialog);
            QObject::connect(again, &QTimer::timeout, dialog, open);
            again->start(20);
            // The first try runs at once, and the timer repeats it every 20 ms until the dialog is
            // gone.
            open();
        });

        // A name that does not exist is returned, because the dialog runs in AnyFile mode.
        EXPECT_EQ(platform.openFileDialog(request), std::optional<std::string>(missing));
        EXPECT_EQ(seen.title.toStdString(), ": Please select an image file...");
        // Each filter becomes the name followed by its patterns in parentheses, with the
        // semicolons turned into spaces. A name with its own list in parentheses is kept, and the
        // list is added again.
        EXPECT_EQ(seen.filters, (QStringList{"All Picture Files (*.bmp *.dib *.gif)",
                                             "Bitmap (*.bmp;*.dib) (*.bmp *.dib)", "GIF Images (*.gif) (*.gif)"}));
        EXPECT_EQ(seen.selectedFilter, seen.filters[selected - 1]);
        EXPECT_EQ(seen.mode, QFileDialog::AnyFile);
        EXPECT_EQ(seen.parent, &qttest::real(*owner));
    }
}

TEST(QtOpenFileDialog, CancellingGivesNothing) {
    QtPlatform platform;
    whenModalShows([](QWidget& shown) {
        if (auto* dialog = qobject_cast<QFileDialog*>(&shown)) dialog->reject();
        else shown.close();
    });
    // Rejecting gives nullopt, and a null owner is allowed.
    EXPECT_EQ(platform.openFileDialog(pictureRequest(nullptr)), std::nullopt);
}

TEST(QtOpenFileDialog, AnExistingFileIsDemandedOnlyWhenAsked) {
    QtPlatform platform;
    OpenFileRequest request = pictureRequest(nullptr);
    request.fileMustExist = true;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenModalShows([&](QWidget& shown) {
        // Closing the dialog without accepting it also gives nullopt, as the next check shows.
        if (auto* dialog = qobject_cast<QFileDialog*>(&shown)) mode = dialog->fileMode();
        shown.close();
    });
    EXPECT_EQ(platform.openFileDialog(request), std::nullopt);
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
}

}  // namespace
}  // namespace sparkwell
