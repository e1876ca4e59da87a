// Outputs of a run are written whole or not at all, never clobber a device, a pipe or a link,
// stop at their size limit, and leave nothing behind when the run is interrupted.
#include "base/failure.h"
#include "cli/command_line.h"
#include "export/output_file.h"
#include "host/scene_files.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace sparkwell::test {
namespace {

namespace fs = std::filesystem;

// Reads the file in binary mode through its stream buffer, so comparisons see the bytes exactly as
// written, with no newline translation.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every name in the folder, so a left-over temporary shows.
std::vector<std::string> namesIn(const TempFolder& folder) {
    // The folder is listed without recursing, so a temporary placed beside the target shows up,
    // but one inside a subfolder would not.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
    // Sorting makes the comparison with an expected vector independent of the order in which
    // directory_iterator returns entries.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the command-line entry point in-process with captured streams. Standard output is dropped,
// and the error text is handed back only when asked for, so a test can match the message together
// with the exit code.
int run(const std::vector<std::string>& args, std::string* err = nullptr) {
    std::ostringstream out, errors;
    const int code = commandLineMain(args, out, errors);
    if (err != nullptr) *err = errors.str();
    return code;
}

TEST(OutputFile, ANewOrRegularFileIsReplacedWholeKeepingItsPermissions) {
    TempFolder folder;
    const std::string path = folder.file("state.json");
    // The first write creates the file. The permissions set next must then survive a second write
    // that replaces the content.
    writeWholeFile(path, "first");
    EXPECT_EQ(readText(path), "first");
    // The mode is changed between the writes, so the check below only passes if the replacement
    // carries 0640 over rather than taking whatever mode a newly made file would get.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    writeWholeFile(path, "second, longer");
    EXPECT_EQ(readText(path), "second, longer");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 0777 leaves out the file-type and special bits, so only the permission bits are
    // compared.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"state.json"}) << "no temporary left";
}

// The temporary is named after the target: a target with the longest name a folder holds
// still has one.
TEST(OutputFile, TheLongestNameAFolderHoldsIsWrittenWhole) {
    TempFolder folder;
    // Adding 251 characters and ".gif" gives a 255-character name, the longest single name the
    // test treats as a folder's limit.
    const std::string name = std::string(251, 'n') + ".gif";
    writeWholeFile(folder.file(name), "whole");
    EXPECT_EQ(readText(folder.file(name)), "whole");
    // Only the target's own name remains, so whatever temporary was made was renamed or removed.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{name});
}

TEST(OutputFile, ASymbolicLinkIsFollowedAndStaysALink) {
    TempFolder folder;
    fs::create_directory(folder.path() / "real");
    const std::string target = folder.file("real/state.json");
    writeWholeFile(target, "old");
    const std::string link = folder.file("link.json");
    // The link target is relative, so it resolves against the link's own folder: link.json leads
    // to real/state.json.
    fs::create_symlink("real/state.json", link);
    writeWholeFile(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readText(target), "new");
    // The top folder still holds just the link and the subfolder, so the write went through the
    // link without putting a regular file in its place.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"link.json", "real"}));
}

TEST(OutputFile, ADeviceIsWrittenDirectlyAndItsErrorIsAFailure) {
    struct stat before {};
    // Skips on systems where /dev/full is missing or is not a character device.
    if (::stat("/dev/full", &before) != 0 || !S_ISCHR(before.st_mode)) GTEST_SKIP() << "no /dev/full here";
    try {
        // /dev/full rejects every write with ENOSPC. The expected message joins the path with the
        // system's error text.
        writeWholeFile("/dev/full", std::string(70000, 'x'));
        FAIL() << "a full device took the bytes";
    } catch (const Failure& f) {
        EXPECT_EQ(std::string(f.what()), "cannot write /dev/full: No space left on device");
    }
    struct stat after {};
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    // Replacing the target by renaming a temporary would have swapped the node for a regular file.
    // The mode checked again shows the device was written in place.
    EXPECT_TRUE(S_ISCHR(after.st_mode)) << "the device node is still a device";
}

TEST(OutputFile, APipeIsWrittenDirectly) {
    TempFolder folder;
    const std::string pipe = folder.file("frames.fifo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing blocks until a reader opens it, so the reader runs on its own
    // thread. It returns once the writer closes and it reaches end-of-file.
    std::thread reader([&] { received = readText(pipe); });
    writeWholeFile(pipe, "through the pipe");
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    struct stat info {};
    ASSERT_EQ(::stat(pipe.c_str(), &info), 0);
    // The path is still a FIFO after the write, not a regular file that replaced it.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(OutputFile, WhatIsNotCommittedLeavesNothing) {
    TempFolder folder;
    const std::string path = folder.file("run.gif");
    {
        // With a limit of 10 bytes, the first 5 bytes are accepted. Six more would make 11, so the
        // second write throws.
        OutputFile file(path, 10);
        file.write("12345");
        EXPECT_THROW(file.write("678901"), Failure) << "past the limit";
    }
    {
        OutputFile file(path);
        // This file is built without a limit and destroyed without being committed.
        file.write("never committed");
    }
    // Neither object was committed, so after both are destroyed the folder holds neither run.gif
    // nor any temporary.
    EXPECT_TRUE(namesIn(folder).empty());
    try {
        // A folder named as the target is refused with its own message instead of being written or
        // replaced.
        writeWholeFile(folder.path().string(), "x");
        FAIL() << "a folder took the bytes";
    } catch (const Failure& f) {
        EXPECT_EQ(std::string(f.what()), "cannot write " + folder.path().string() + ": it is a folder");
    }
}

// --- the command line --------------------------------------------------------------------------

TEST(OutputLimits, AnOutputPastItsLimitStopsTheRunAndLeavesNothing) {
    TempFolder folder;
    const std::string gif = folder.file("long.gif");
    std::string err;
    // A day of virtual time would write gigabytes; the limit stops it within a few frames.
    EXPECT_EQ(run({"run", "--gif", gif, "--max-output-mb", "1", "--duration", "80000000"}, &err), 1);
    // find is used because the error stream may hold other text around the limit message.
    EXPECT_NE(err.find("sparkwell: cannot write " + gif + ": it would grow past 1 MB (--max-output-mb raises the limit)"),
              std::string::npos)
        << err;
    // The run stopped at the limit, and the GIF it had begun leaves nothing in the folder.
    EXPECT_TRUE(namesIn(folder).empty());
}

TEST(OutputLimits, AGifOnAFullDeviceIsAnError) {
    struct stat info {};
    if (::stat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode)) GTEST_SKIP() << "no /dev/full here";
    std::string err;
    // The GIF goes straight to the device, and the device's ENOSPC ends the run with status 1.
    EXPECT_EQ(run({"run", "--gif", "/dev/full", "--duration", "200"}, &err), 1);
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(OutputLimits, TwoOutputsInOnePlaceAreRefusedBeforeAnythingIsMade) {
    TempFolder folder;
    const std::string place = folder.file("out");
    std::string err;
    // Both options name one path. The run is refused with status 2 and a message naming --frames
    // first, and nothing is written.
    EXPECT_EQ(run({"run", "--gif", place, "--frames", place}, &err), 2);
    EXPECT_EQ(err, "sparkwell: --frames " + place + " and --gif " + place + " name the same place\n");
    EXPECT_FALSE(fs::exists(place));
}

// SIGTERM, Ctrl+C or a closed terminal in the middle of a long GIF: the temporary goes, and the
// process ends by that signal, so a shell sees the usual exit status.
TEST(OutputLimits, AnInterruptedRunLeavesNoTemporaryBehind) {
    // Each signal gets its own fork and folder, so leftovers from one run cannot hide or stand in
    // for those of another.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TempFolder folder;
        const std::string gif = folder.file("run.gif");
        // The run happens in a child process, so the signal ends that process and not the test
        // runner.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Called in the child before the run starts, so it applies to the outputs the run then
            // creates.
            removeUnfinishedOutputsOnInterrupt();
            std::ostringstream out, err;
            commandLineMain({"run", "--gif", gif, "--duration", "80000000"}, out, err);
            ::_exit(0);
        }
        // Wait for the temporary to appear, then interrupt.
        bool started = false;
        // Polls every 10 ms, up to 3000 times (about 30 seconds), until any name appears in the
        // folder, which is taken as the run's temporary.
        for (int tries = 0; tries < 3000 && !started; ++tries) {
            started = !namesIn(folder).empty();
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the run never began writing";
        // Ending by the signal, rather than a normal exit after cleanup, is what gives a shell the
        // conventional 128 plus signal-number status.
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(namesIn(folder).empty()) << strsignal(signal);
    }
}

}  // namespace
}  // namespace sparkwell::test
