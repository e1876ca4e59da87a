/*
 * Exercises the headless platform's virtual clock and the services it simulates. Timers made with
 * createTimer fire only when advance moves the clock or when doEvents finds them due. Both calls
 * first run the actions queued with queueForNextYield, and ticks due at one deadline run in
 * creation order. Much of the file pins down reentrancy: a handler may move the clock, call
 * doEvents, re-arm, disable or destroy timers, and a running timer is never ticked again from
 * inside itself. The rest covers recorded message boxes, the clipboard, date text driven by the
 * clock, picture loading, windows and file attributes read from disk.
 */
#include "platform/headless/headless_platform.h"

#include "base/failure.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sparkwell {
namespace {

using Tick = std::pair<std::int64_t, std::string>;
using Ticks = std::vector<Tick>;

// A platform with a log of (virtual time, timer name) for every tick.
struct Clocked {
    HeadlessPlatform platform;
    Ticks ticks;

    // Each tick logs the clock's time and the timer's name. The caller owns the returned timer,
    // and the timer ticks only while the caller keeps it.
    std::unique_ptr<Timer> timer(const std::string& name, int intervalMs, bool enabled = true) {
        return platform.createTimer(intervalMs, enabled, [this, name] { ticks.emplace_back(platform.now(), name); });
    }
};

// --- timers ---

TEST(HeadlessTimers, AdvanceRunsTicksOfSeveralTimersInTimeOrder) {
    Clocked c;
    auto a = c.timer("a", 10);
    auto b = c.timer("b", 15);
    c.platform.advance(30);
    // Traced: a is due at 10, 20 and 30; b is due at 15 and 30. At 30 both are due, and a runs
    // first because it was created first.
    EXPECT_EQ(c.ticks, (Ticks{{10, "a"}, {15, "b"}, {20, "a"}, {30, "a"}, {30, "b"}}));
    EXPECT_EQ(c.platform.now(), 30);

    c.ticks.clear();
    c.platform.advance(4);  // nothing due: the clock still moves
    EXPECT_TRUE(c.ticks.empty());
    EXPECT_EQ(c.platform.now(), 34);
}

TEST(HeadlessTimers, EqualDeadlinesFireInCreationOrder) {
    Clocked c;
    auto z = c.timer("z", 5);
    auto m = c.timer("m", 5);
    auto a = c.timer("a", 5);
    c.platform.advance(10);
    // Ticks at one deadline follow creation order, not the order of their names.
    EXPECT_EQ(c.ticks, (Ticks{{5, "z"}, {5, "m"}, {5, "a"}, {10, "z"}, {10, "m"}, {10, "a"}}));
}

TEST(HeadlessTimers, NonPositiveIntervalNeverTicks) {
    // Zero and negative intervals stay silent over a long advance and an explicit doEvents.
    for (const int interval : {0, -1, -1000}) {
        SCOPED_TRACE(interval);
        Clocked c;
        auto t = c.timer("t", interval);
        c.platform.advance(5000);
        c.platform.doEvents();
        EXPECT_TRUE(c.ticks.empty());
    }
}

TEST(HeadlessTimers, DisabledTimerDoesNotTickAndEnablingStartsAFreshCountdown) {
    Clocked c;
    auto t = c.timer("t", 10, false);
    c.platform.advance(50);  // its first deadline (10) is long past
    EXPECT_TRUE(c.ticks.empty());
    // Enabling at 50 starts a new 10 ms countdown from that moment. The stale deadline does not
    // fire on doEvents, and the first tick comes at 60.
    t->setEnabled(true);
    c.platform.doEvents();
    EXPECT_TRUE(c.ticks.empty());
    c.platform.advance(15);
    EXPECT_EQ(c.ticks, (Ticks{{60, "t"}}));

    // Disabling stops all later ticks: 100 ms pass and the count stays at one.
    t->setEnabled(false);
    c.platform.advance(100);
    EXPECT_EQ(c.ticks.size(), 1u);
}

TEST(HeadlessTimers, EnablingAnEnabledTimerChangesNothing) {
    Clocked c;
    auto t = c.timer("t", 10);
    c.platform.advance(7);
    // Enabling a timer that is already running keeps its deadline at 10 and does not restart the
    // countdown from 7.
    t->setEnabled(true);
    c.platform.advance(3);
    EXPECT_EQ(c.ticks, (Ticks{{10, "t"}}));
}

TEST(HeadlessTimers, SettingTheIntervalRestartsTheCountdown) {
    Clocked c;
    auto t = c.timer("t", 10);
    c.platform.advance(7);
    t->setInterval(10);  // same value, still a new countdown
    EXPECT_EQ(t->interval(), 10);
    // The countdown restarted at 7 is due at 17; advancing 13 ms reaches 20, so it ticks once.
    c.platform.advance(13);
    EXPECT_EQ(c.ticks, (Ticks{{17, "t"}}));
    // At 20 the interval becomes 4, giving ticks at 24 and 28.
    t->setInterval(4);
    c.platform.advance(8);
    EXPECT_EQ(c.ticks, (Ticks{{17, "t"}, {24, "t"}, {28, "t"}}));
}

TEST(HeadlessTimers, TickMayStopOrReArmItsOwnTimer) {
    HeadlessPlatform p;
    Ticks ticks;
    std::unique_ptr<Timer> once, rearmed;
    once = p.createTimer(10, true, [&] {
        ticks.emplace_back(p.now(), "once");
        // The timer disables itself inside its own tick, so it never ticks again.
        once->setEnabled(false);
    });
    rearmed = p.createTimer(10, true, [&] {
        ticks.emplace_back(p.now(), "rearmed");
        rearmed->setInterval(25);  // next tick 25 after this one, not 10
    });
    p.advance(70);
    // rearmed ticks at 10 and then every 25 ms: 35 and 60. The next tick, at 85, lies beyond 70.
    EXPECT_EQ(ticks, (Ticks{{10, "once"}, {10, "rearmed"}, {35, "rearmed"}, {60, "rearmed"}}));
    EXPECT_FALSE(once->enabled());
}

TEST(HeadlessTimers, TickMayDisableAndReEnableItsTimerForAFreshCountdown) {
    HeadlessPlatform p;
    std::vector<std::int64_t> at;
    std::unique_ptr<Timer> t;
    t = p.createTimer(10, true, [&] {
        at.push_back(p.now());
        t->setEnabled(false);
        p.advance(3);  // the clock moves inside the tick
        t->setEnabled(true);
    });
    p.advance(30);
    // Ticks at 10, re-enabled at 13; ticks at 23, re-enabled at 26; the next is due at 36.
    EXPECT_EQ(at, (std::vector<std::int64_t>{10, 23}));
    EXPECT_EQ(p.now(), 30);
}

TEST(HeadlessTimers, HandlerCallingDoEventsIsNotTickedAgainButOthersAre) {
    HeadlessPlatform p;
    std::vector<std::string> log;
    int depth = 0;
    auto outer = p.createTimer(10, true, [&] {
        ++depth;
        log.push_back("outer begins");
        p.doEvents();  // its own deadline is due now, yet it must not run again
        p.doEvents();
        log.push_back("outer ends");
        --depth;
    });
    // Due at the same deadline as outer, this timer runs from inside outer's first nested
    // doEvents, so it logs depth 1. It runs only once across both calls.
    auto other = p.createTimer(10, true, [&] { log.push_back("other at depth " + std::to_string(depth)); });
    p.queueForNextYield([&] { log.push_back("queued"); });
    p.advance(10);
    // The queued action ran when advance began, before any tick.
    EXPECT_EQ(log, (std::vector<std::string>{"queued", "outer begins", "other at depth 1", "outer ends"}));
}

TEST(HeadlessTimers, DoEventsRunsQueuedActionsThenDueTimersOnce) {
    Clocked c;
    auto t = c.timer("t", 10);
    std::vector<std::string> order;
    c.platform.queueForNextYield([&] {
        order.push_back("first");
        // Queued during a yield, this action waits for the next one: doEvents runs only the
        // actions that were present when it began.
        c.platform.queueForNextYield([&] { order.push_back("deferred"); });
    });
    c.platform.queueForNextYield([&] { order.push_back("second"); });

    c.platform.doEvents();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(c.ticks.empty());  // nothing due yet: doEvents does not move the clock
    c.platform.doEvents();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "deferred"}));
    // Each doEvents call counts as one yield.
    EXPECT_EQ(c.platform.yields(), 2u);
}

TEST(HeadlessTimers, DoEventsRunsATimerThatBecameDueOnceAndRestartsIt) {
    HeadlessPlatform p;
    Ticks ticks;
    std::unique_ptr<Timer> slow;
    // The fast timer's tick moves the clock past the slow timer's deadline.
    auto fast = p.createTimer(5, true, [&] {
        ticks.emplace_back(p.now(), "fast");
        // Only on the first tick does the handler move the clock from inside itself, to 35.
        if (p.now() == 5) p.advance(30);
    });
    slow = p.createTimer(20, true, [&] { ticks.emplace_back(p.now(), "slow"); });
    p.advance(5);
    // Inside the fast tick, advance ran slow at 20 (fast itself is busy); back in the outer
    // advance fast restarts at 35.
    EXPECT_EQ(ticks, (Ticks{{5, "fast"}, {20, "slow"}}));
    EXPECT_EQ(p.now(), 35);
    // Both timers have been restarted by now, so nothing is due at 35.
    p.doEvents();
    EXPECT_EQ(ticks.size(), 2u);
    // Both timers are due at 40, and fast ticks first because it was created first.
    p.advance(5);
    EXPECT_EQ(ticks, (Ticks{{5, "fast"}, {20, "slow"}, {40, "fast"}, {40, "slow"}}));
}

// "Would a yield run anything now?" is answered from memory between changes; every change of
// a timer, the clock or the queue must be seen, or the engine would skip a tick it owes.
TEST(HeadlessTimers, TheYieldsPromiseFollowsEveryChange) {
    HeadlessPlatform p;
    std::vector<std::string> seen;
    std::unique_ptr<Timer> other;
    auto self = p.createTimer(10, true, [&] {
        // Its own tick is running, so it is not due; the other one, due at the same moment, is.
        seen.push_back(p.yieldMayRunSomething() ? "other due" : "quiet");
        other->setEnabled(false);
        seen.push_back(p.yieldMayRunSomething() ? "still due" : "quiet after disabling");
        other->setEnabled(true);  // a fresh countdown: due at 20
        seen.push_back(p.yieldMayRunSomething() ? "due after re-enabling" : "quiet after re-enabling");
        p.advance(15);  // the clock passes the other's deadline inside this tick
    });
    other = p.createTimer(10, true, [&] { seen.push_back("other ticks at " + std::to_string(p.now())); });
    // Before any time passes, both timers are due at 10, so nothing is due yet.
    EXPECT_FALSE(p.yieldMayRunSomething());
    p.advance(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"other due", "quiet after disabling", "quiet after re-enabling",
                                              "other ticks at 20"}));
    // Back outside, at 25: self restarted at 35, other at 30; nothing due now.
    EXPECT_FALSE(p.yieldMayRunSomething());
    // A queued action alone makes a yield worth running, and doEvents consumes it.
    p.queueForNextYield([] {});
    EXPECT_TRUE(p.yieldMayRunSomething());
    p.doEvents();
    EXPECT_FALSE(p.yieldMayRunSomething());
    // The timer is created disabled and then enabled, so its 1 ms countdown starts now and is not
    // yet due.
    auto late = p.createTimer(1, false, [] {});
    late->setEnabled(true);
    EXPECT_FALSE(p.yieldMayRunSomething());
    p.advance(1);  // late ticks during the advance and restarts
    EXPECT_FALSE(p.yieldMayRunSomething());
}

TEST(HeadlessTimers, DestroyingTimersDuringTicks) {
    HeadlessPlatform p;
    Ticks ticks;
    std::unique_ptr<Timer> self, victim, survivor;
    const std::string longName(64, 's');  // on the heap: a freed capture would show
    // Resetting self destroys the timer whose handler is running. The handler still reads its
    // capture afterwards, so that capture must survive until the call returns.
    self = p.createTimer(10, true, [&, longName] {
        self.reset();
        ticks.emplace_back(p.now(), longName.substr(0, 4));
    });
    auto killer = p.createTimer(10, true, [&] {
        ticks.emplace_back(p.now(), "killer");
        // victim was created after killer, so its tick at 10 is dropped once killer destroys it;
        // survivor comes later still and keeps ticking.
        victim.reset();
    });
    victim = p.createTimer(10, true, [&] { ticks.emplace_back(p.now(), "victim"); });
    survivor = p.createTimer(10, true, [&] { ticks.emplace_back(p.now(), "survivor"); });
    p.advance(20);
    EXPECT_EQ(ticks, (Ticks{{10, "ssss"}, {10, "killer"}, {10, "survivor"}, {20, "killer"}, {20, "survivor"}}));
}

TEST(HeadlessTimers, TimerMayOutliveItsPlatform) {
    std::unique_ptr<Timer> t;
    {
        HeadlessPlatform p;
        t = p.createTimer(10, true, [] {});
    }
    // Once the platform is gone, the setters and enabled() still answer on the orphaned timer, and
    // destroying the timer afterwards is allowed.
    t->setInterval(3);
    t->setEnabled(false);
    t->setEnabled(true);
    EXPECT_TRUE(t->enabled());
    t.reset();
}

TEST(HeadlessTimers, AdvanceRunsQueuedActionsFirstAndOnlyThoseAlreadyQueued) {
    HeadlessPlatform p;
    std::vector<std::string> log;
    auto t = p.createTimer(1, true, [&] { log.push_back("tick " + std::to_string(p.now())); });
    p.queueForNextYield([&] {
        log.push_back("queued at " + std::to_string(p.now()));
        // Queued while advance runs, this action is left for the following yield, as doEvents
        // would also do.
        p.queueForNextYield([&] { log.push_back("requeued"); });
    });
    p.advance(1);
    // The queued action runs at time 0, before the clock moves to the tick at 1.
    EXPECT_EQ(log, (std::vector<std::string>{"queued at 0", "tick 1"}));
    p.doEvents();
    EXPECT_EQ(log.back(), "requeued");
}

// --- message boxes, clipboard, date and time ---

TEST(HeadlessPlatform, MessageBoxesAreRecordedWithTheirTimeAndAnsweredAtOnce) {
    HeadlessPlatform p;
    std::vector<RecordedMessage> heard;
    // The listener hears each message box as it is recorded.
    p.onMessage([&](const RecordedMessage& m) { heard.push_back(m); });
    p.messageBox(kStyleStop, "Title", "first");
    p.advance(250);
    p.messageBox(kStyleInformation, "", "second");

    ASSERT_EQ(p.messages().size(), 2u);
    const RecordedMessage& m = p.messages()[1];
    // timeMs is the virtual clock at the moment of the call: 250 after the advance.
    EXPECT_EQ(m.timeMs, 250);
    EXPECT_EQ(m.style, kStyleInformation);
    EXPECT_EQ(m.title, "");
    EXPECT_EQ(m.text, "second");
    EXPECT_EQ(p.messages()[0].timeMs, 0);
    EXPECT_EQ(p.messages()[0].title, "Title");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].text, "first");

    p.clearMessages();
    EXPECT_TRUE(p.messages().empty());
}

TEST(HeadlessPlatform, ListenerMayShowAnotherMessage) {
    HeadlessPlatform p;
    std::vector<std::string> heard;
    p.onMessage([&](const RecordedMessage& m) {
        heard.push_back(m.text);
        // Reentrant: the listener shows a second box while it is being told about the first, and
        // both boxes are recorded.
        if (m.text == "outer") p.messageBox(kStyleExclamation, "", "inner");
    });
    p.messageBox(kStyleExclamation, "", "outer");
    EXPECT_EQ(heard, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(p.messages().size(), 2u);
}

TEST(HeadlessPlatform, ClipboardHoldsTextInMemory) {
    HeadlessPlatform p;
    EXPECT_EQ(p.clipboardText(), "");
    p.setClipboardText("line 1\nline 2");
    EXPECT_EQ(p.clipboardText(), "line 1\nline 2");
    p.clearClipboard();
    EXPECT_EQ(p.clipboardText(), "");
}

TEST(HeadlessPlatform, DateTimeTextFollowsTheVirtualClock) {
    constexpr std::int64_t kDay = 86'400'000;
    // Time 0 is midnight on 2000-01-01, and the text drops milliseconds. Worked case: 762527109000
    // ms is 8825 days and 47109 s. The years 2000 to 2023 take 8766 days, which leaves day 59 of
    // leap year 2024, Feb 29, at 13:05:09.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "2000-01-01 00:00:00"},
        {999, "2000-01-01 00:00:00"},
        {59'999, "2000-01-01 00:00:59"},
        {kDay - 1, "2000-01-01 23:59:59"},
        {59 * kDay, "2000-02-29 00:00:00"},  // 2000 is a leap year
        {60 * kDay, "2000-03-01 00:00:00"},
        {366 * kDay - 1000, "2000-12-31 23:59:59"},
        {366 * kDay, "2001-01-01 00:00:00"},
        {762'527'109'000, "2024-02-29 13:05:09"},
        {36'584 * kDay, "2100-03-01 00:00:00"},  // 2100 is not
    };
    for (const auto& [ms, text] : cases) {
        // A fresh platform for each case, so each one starts from time 0.
        HeadlessPlatform p;
        p.advance(ms);
        EXPECT_EQ(p.dateTimeText(), text) << ms;
    }
}

TEST(HeadlessPlatform, FixedDateTimeTextStaysPut) {
    HeadlessPlatform p;
    // A fixed text replaces the clock-driven one and comes back verbatim, in whatever format it
    // was given.
    p.setDateTimeText("31/12/1999 23:59:59");
    p.advance(5000);
    EXPECT_EQ(p.dateTimeText(), "31/12/1999 23:59:59");
}

TEST(HeadlessPlatform, DecimalSeparatorIsKept) {
    HeadlessPlatform p;
    EXPECT_EQ(p.decimalSeparator(), '.');
    p.setDecimalSeparator(',');
    EXPECT_EQ(p.decimalSeparator(), ',');
}

// --- pictures and windows ---

class FixedLoader : public PictureLoader {
public:
    using PictureLoader::load;
    // Ignores the limits and returns a one-row image as wide as the path is long, so a test can
    // tell that this loader answered.
    Image load(const std::string& path, const PictureLimits&) override {
        Image img;
        img.width = static_cast<int>(path.size());
        img.height = 1;
        img.pixels.assign(path.size(), 5);
        return img;
    }
};

TEST(HeadlessPlatform, WithoutALoaderEveryPictureIsRefusedByName) {
    HeadlessPlatform p;
    try {
        // With no loader injected, load throws a Failure whose text names the path.
        p.pictureLoader().load("/pics/snow.bmp");
        FAIL() << "expected a Failure";
    } catch (const Failure& f) {
        EXPECT_STREQ(f.what(), "No picture loader: cannot read /pics/snow.bmp");
    }
}

TEST(HeadlessPlatform, InjectedLoaderIsUsed) {
    HeadlessPlatform p(std::make_unique<FixedLoader>());
    // "abc" has three characters, so a width of 3 shows that FixedLoader answered.
    EXPECT_EQ(p.pictureLoader().load("abc").width, 3);
}

TEST(HeadlessPlatform, WindowsStartHiddenAndKeepTheirState) {
    HeadlessPlatform p;
    // New windows start hidden; the title and visibility are kept as plain state.
    auto w = p.createWindow("frmDebug");
    EXPECT_FALSE(w->visible());
    w->setTitle("Debug");
    EXPECT_EQ(w->title(), "Debug");
    w->show();
    EXPECT_TRUE(w->visible());
    w->hide();
    EXPECT_FALSE(w->visible());
}

// --- file attributes ---

class FileAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, which keeps concurrent test processes apart.
        dir_ = std::filesystem::temp_directory_path() / ("sparkwell_attr_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        file_ = dir_ / "plain.txt";
        std::ofstream(file_) << "x";
    }
    void TearDown() override {
        std::error_code ignored;
        // Full owner permissions are restored before removal, and errors are ignored, so cleanup
        // never fails a test.
        std::filesystem::permissions(file_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    std::filesystem::path dir_, file_;
    HeadlessPlatform platform_;
};

TEST_F(FileAttributes, ReportsFoldersFilesAndNothingForFailures) {
    // A path beneath a regular file, a missing path and the empty string all give nullopt instead
    // of an error.
    const std::pair<std::string, std::optional<std::uint32_t>> cases[] = {
        {file_.string(), kAttributeNormal},
        {dir_.string(), kAttributeDirectory},
        {(dir_ / "missing").string(), std::nullopt},
        {(file_ / "under a file").string(), std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(platform_.fileAttributes(path), expected) << path;
}

TEST_F(FileAttributes, FileWeCannotWriteIsReadOnly) {
    std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
    // The check runs through holdsForOrdinaryUser, because a POSIX superuser can write whatever
    // the permission bits say.
    EXPECT_TRUE(test::holdsForOrdinaryUser([&] {
        return platform_.fileAttributes(file_.string()) == std::optional<std::uint32_t>(kAttributeNormal | kAttributeReadOnly);
    }));
}

}  // namespace
}  // namespace sparkwell
