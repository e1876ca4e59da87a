#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sparkwell {

// The largest one output file may grow by default (the command line's --max-output-mb).
inline constexpr std::uint64_t kDefaultOutputLimitBytes = std::uint64_t{2048} << 20;

// One file a run writes, written whole or not at all. A new name or an existing regular file
// (also one a symbolic link names: the link is followed) is written under a temporary name in
// the target's own folder and renamed onto it when complete; an existing device or pipe is
// written directly. A write error, or growing past the limit, is a Failure naming the path;
// what was not committed is removed, also when the process is interrupted.
class OutputFile {
public:
    OutputFile(std::string path, std::uint64_t limitBytes = kDefaultOutputLimitBytes);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(std::string_view bytes);
    // Everything written: the file takes its place under its name.
    void commit();

    const std::string& path() const { return path_; }
    std::uint64_t written() const { return written_; }

private:
    [[noreturn]] void fail(const std::string& why);
    void discard();

    std::string path_;
    std::string temporary_;  // empty when written directly
    std::string target_;     // the file the bytes end up in
    int handle_ = -1;
    int cleanupSlot_ = -1;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
};

// Throws the Failure that writing path would meet at its start (no folder to create it in, no
// right to, a folder of that name), leaving nothing behind, so a run can tell it before its
// work. A device or a pipe is left for the writer to open.
void checkCanWrite(const std::string& path);

// bytes as the whole content of path (as OutputFile writes it); throws Failure.
void writeWholeFile(const std::string& path, std::string_view bytes,
                    std::uint64_t limitBytes = kDefaultOutputLimitBytes);

// A file without a name, for an output's bytes before they are put in place: beside path, on
// the disk that will take them (for a device or a pipe, in the system's temporary folder). The
// system removes it when it is closed, however the process ends. Its descriptor, or -1 with
// errno set.
int openUnnamedScratch(const std::string& path);

// SIGINT, SIGTERM and SIGHUP remove the temporaries of the files not yet committed, then end
// the process by the signal as it would have ended without this (exit codes 130, 143 and 129).
void removeUnfinishedOutputsOnInterrupt();

// What those signals do first, before the process ends: a terminal line to clear, say. Only
// what a signal handler may do (write to a descriptor; no lock, no allocation, no stream).
void setInterruptNotice(void (*notice)());

}  // namespace sparkwell
