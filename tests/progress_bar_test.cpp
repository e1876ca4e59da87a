#include "cli/command_line.h"
#include "cli/progress_bar.h"

#include "export/output_file.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

TEST(ProgressBar, TheLineTellsTheShareFramesVirtualTimeAndTimeLeft) {
    struct Case {
        std::int64_t nowMs, endMs, frames, framesInAll;
        double secondsLeft;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {1140, 3000, 46, 120, 2.4, "[#########...............]  38%  frame 46 of ~120  1140/3000 ms  ~2 s left"},
        {0, 3000, 0, -1, -1, "[........................]   0%  frame 0 of ?  0/3000 ms  ? left"},
        {3000, 3000, 75, 75, 0.2, "[########################] 100%  frame 75 of ~75  3000/3000 ms  <1 s left"},
        {500, 60000, 12, 1440, 125.0, "[........................]   0%  frame 12 of ~1440  500/60000 ms  ~2 min 05 s left"},
        {4000, 3000, 99, 99, 0, "[########################] 100%  frame 99 of ~99  4000/3000 ms  <1 s left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressBar::lineFor(c.nowMs, c.endMs, c.frames, c.framesInAll, c.secondsLeft), c.expected);
}

// A render that the test's own clock makes slow: 5 frames before the bar's stretch, then 6 more
// in the first 500 of its 2000 virtual ms, which took 0.6 s of wall time.
struct SlowRender {
    double wall = 0;
    std::ostringstream err;

    void run(ProgressBar& bar) {
        for (int k = 0; k < 5; ++k) bar.countFrame();
        bar.begin(1000, 3000);
        wall = 0.2;
        bar.update(1250);  // too soon to show
        wall = 0.6;
        for (int k = 0; k < 6; ++k) bar.countFrame();
        bar.update(1500);
        wall = 0.65;
        bar.update(1750);  // drawn a moment ago: not again
        bar.end();
    }
};

TEST(ProgressBar, ASlowRenderShowsTheBarWithEstimatesAndClearsItAtTheEnd) {
    SlowRender render;
    ProgressBar bar(render.err, true, [&render] { return render.wall; });
    render.run(bar);
    // 500 of 2000 ms in 0.6 s: three times as much to go, so 1.8 s and 6 x 3 more frames.
    EXPECT_EQ(render.err.str(),
              "\r[############............]  50%  frame 11 of ~29  1500/3000 ms  ~2 s left\033[K"
              "\r\033[K");
}

// A message (a message box, an error) takes the line: the bar goes first, and is drawn again at
// the next update after it.
TEST(ProgressBar, AMessageFindsTheLineClearAndTheBarComesBackAfterIt) {
    double wall = 0;
    std::ostringstream err;
    ProgressBar bar(err, true, [&wall] { return wall; });
    bar.begin(0, 1000);
    wall = 0.6;
    bar.update(500);
    bar.clear();
    err << "[0] Title: a message\n";
    bar.clear();  // nothing stands there now: nothing more to clear
    wall = 0.61;
    bar.update(600);
    bar.end();
    const std::string line500 = ProgressBar::lineFor(500, 1000, 0, 0, 0.6);
    const std::string line600 = ProgressBar::lineFor(600, 1000, 0, 0, 0.61 * 400 / 600);
    EXPECT_EQ(err.str(), "\r" + line500 + "\033[K\r\033[K[0] Title: a message\n\r" + line600 + "\033[K\r\033[K");
}

TEST(ProgressBar, NothingIsWrittenWhenDisabledOrQuick) {
    {
        SlowRender render;  // slow, but standard error is no terminal
        ProgressBar bar(render.err, false, [&render] { return render.wall; });
        render.run(bar);
        EXPECT_EQ(render.err.str(), "");
    }
    {
        std::ostringstream err;  // a terminal, but done within the moment
        ProgressBar bar(err, true, [] { return 0.1; });
        bar.begin(0, 1000);
        bar.update(500);
        bar.update(1000);
        bar.end();
        EXPECT_EQ(err.str(), "");
    }
}

TEST(ProgressBar, TheCommandLineShowsNoBarOffATerminalOrWhenQuiet) {
    struct Case {
        std::vector<std::string> args;
        bool terminal;
    };
    const std::vector<Case> cases = {
        {{"run", "--size", "32x24", "--duration", "2000"}, false},
        {{"run", "--size", "32x24", "--duration", "2000", "--quiet"}, true},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(commandLineMain(c.args, out, err, c.terminal), 0) << err.str();
        EXPECT_EQ(err.str(), "") << c.terminal;
    }
}

// SIGINT, SIGTERM or a closed terminal while the bar stands: the line is cleared before the
// process ends, so the shell's prompt or the next message does not follow the bar on its line.
TEST(ProgressBar, ASignalClearsTheLineBeforeTheRunEnds) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            ::dup2(pipeEnds[1], STDERR_FILENO);
            removeUnfinishedOutputsOnInterrupt();
            std::ostringstream out;
            commandLineMain({"run", "--duration", "80000000"}, out, std::cerr, true);
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        // Read until the bar shows, then interrupt, then read what follows to the end.
        std::string text;
        bool interrupted = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            pollfd ready{pipeEnds[0], POLLIN, 0};
            if (::poll(&ready, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
                if (got <= 0) break;
                text.append(buffer, static_cast<std::size_t>(got));
            }
            if (!interrupted && (text.find(" left") != std::string::npos || std::chrono::steady_clock::now() > deadline)) {
                ::kill(child, signal);
                interrupted = true;
            }
        }
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        ASSERT_NE(text.find(" left"), std::string::npos) << "the bar never showed";
        // Whatever the bar had written when the signal came, the last thing is a clear line.
        ASSERT_GE(text.size(), 4u);
        EXPECT_EQ(text.substr(text.rfind('\r')), "\r\033[K") << text.substr(text.size() - 4);
    }
}

}  // namespace
}  // namespace sparkwell::test
