// What a run refuses before it spends its time: frames folders it would spoil, and runs whose
// end is known to be too late or too early once the script is done.
#include "cli/command_line.h"
#include "cli/run_command.h"
#include "cli/run_options.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

using Result = CommandResult;

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> small(std::vector<std::string> more) {
    std::vector<std::string> args = {"run", "--size", "32x24", "--duration", "100"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Another output named like a frame of --frames would be overwritten by one; it is refused
// however the two paths are spelled, and nothing is made.
TEST(FramesFolder, AnOutputNamedLikeOneOfItsFramesIsRefused) {
    TempFolder folder;
    const std::string frames = folder.file("fr");
    fs::create_directory(frames);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--state", frames + "/frame-00002.png"}, "--state " + frames + "/frame-00002.png: the --frames folder"},
        {{"--gif", folder.file("./fr/../fr/frame-00001.png")}, "writes its frames under that name"},
        {{"--sheet", frames + "/frame-123456.png"}, "--sheet " + frames + "/frame-123456.png: the --frames folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> more = {"--frames", frames};
        more.insert(more.end(), c.args.begin(), c.args.end());
        const Result r = sparkwell(small(more));
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(frames));
    }
    // Other names in the folder are no frames: a GIF beside them is fine.
    const Result beside = sparkwell(small({"--frames", frames, "--gif", frames + "/frames.gif"}));
    EXPECT_EQ(beside.code, 0) << beside.err;
    EXPECT_TRUE(fs::exists(frames + "/frames.gif"));
}

// A longer earlier run's frames would stand beside the new ones as if they were theirs: the
// folder is refused with what it holds, untouched, unless --overwrite lets them go.
TEST(FramesFolder, FramesOfAnEarlierRunAreRefusedUnlessOverwriteReplacesThem) {
    TempFolder folder;
    const std::string frames = folder.file("fr");
    ASSERT_EQ(sparkwell(small({"--duration", "400", "--frames", frames})).code, 0);
    const auto count = [&] {
        return std::distance(fs::directory_iterator(frames), fs::directory_iterator{});
    };
    ASSERT_EQ(count(), 10);  // 2, 42, ..., 362
    writeText(frames + "/notes.txt", "mine");

    const Result again = sparkwell(small({"--frames", frames}));
    EXPECT_EQ(again.code, 2);
    EXPECT_EQ(again.err, "sparkwell: --frames " + frames +
                             ": the folder holds 10 frames of an earlier run (frame-00001.png to frame-00010.png); "
                             "--overwrite replaces them\n");
    EXPECT_EQ(count(), 11);

    const Result replaced = sparkwell(small({"--frames", frames, "--overwrite"}));
    EXPECT_EQ(replaced.code, 0) << replaced.err;
    EXPECT_EQ(count(), 4);  // the three frames of 100 ms and the author's own file
    EXPECT_TRUE(fs::exists(frames + "/notes.txt"));
    EXPECT_FALSE(fs::exists(frames + "/frame-00004.png"));
}

// Once the script is done the run's end is known: a run past a day of virtual time in all, or
// one ending before --from, is told then, before any of the time after the script passes.
TEST(RunEnd, AnEndKnownToBeWrongIsToldBeforeTheTimePasses) {
    TempFolder folder;
    const std::string script = folder.file("waits.scene");
    writeText(script, "Wait 400000\n");
    const std::string gif = folder.file("run.gif");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{script, "--duration", "86000001", "--gif", gif},
         "sparkwell: the script lets 400000 ms pass and --duration 86000001 adds 86000001 ms: a run lasts at most "
         "86400000 ms of virtual time in all\n"},
        {{script, "--duration", "85000000", "--loop", "1000001", "--gif", gif},
         "sparkwell: the script lets 400000 ms pass and --duration 85000000 with --loop 1000001 adds 86000001 ms: "
         "a run lasts at most 86400000 ms of virtual time in all\n"},
        {{script, "--duration", "1000", "--from", "80000000", "--gif", gif},
         "sparkwell: --from 80000000: the run ended at 401000 ms, before the recording began\n"},
        {{script, "--duration", "1000", "--from", "80000000", "--loop", "100", "--gif", gif},
         "sparkwell: --from 80000000: the run ended at 401100 ms, before the recording began\n"},
    };
    for (const Case& c : cases) {
        RunOptions o = parseRunOptions(small(c.args));
        int steps = 0;
        RunMonitor monitor;
        monitor.progress = [&steps](std::int64_t, std::int64_t) { ++steps; };
        std::ostringstream out, err;
        EXPECT_EQ(runCommand(o, out, err, true, &monitor), 1);
        EXPECT_EQ(err.str(), c.says);
        EXPECT_EQ(steps, 0) << "time passed after the script";
        EXPECT_FALSE(fs::exists(gif));
    }
}

// Every output is opened before the scene runs (before --loop's first pass too), so a target
// that cannot be created is told at once, in every format, and the run ends with exit 1.
TEST(RunEnd, AnOutputThatCannotBeCreatedIsToldBeforeAnyTimePasses) {
    for (const std::string option : {"--out", "--gif", "--sheet"}) {
        for (const char* extension : {".gif", ".webp", ".mp4", ".webm", ".png"}) {
            if ((option == "--sheet") != (std::string(extension) == ".png")) continue;
            if (option == "--gif" && std::string(extension) != ".gif") continue;
            const std::string target = std::string("/proc/sparkwell-cannot-be-here") + extension;
            SCOPED_TRACE(option + " " + target);
            for (const bool loop : {false, true}) {
                std::vector<std::string> args = {option, target};
                if (loop) args.insert(args.end(), {"--loop", "40"});
                int steps = 0;
                RunMonitor monitor;
                monitor.progress = [&steps](std::int64_t, std::int64_t) { ++steps; };
                std::ostringstream out, err;
                EXPECT_EQ(runCommand(parseRunOptions(small(args)), out, err, true, &monitor), 1);
                EXPECT_EQ(err.str(), "sparkwell: cannot write " + target + ": No such file or directory\n");
                EXPECT_EQ(steps, 0);
            }
        }
    }
}

}  // namespace
}  // namespace sparkwell::test
