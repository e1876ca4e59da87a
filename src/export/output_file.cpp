#include "export/output_file.h"

#include "base/failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace sparkwell {
namespace fs = std::filesystem;
namespace {

// Temporaries not yet committed, for the signal handler: fixed storage, flags it can read. A
// slot is claimed by one writer (threads may open outputs at once) and published to the handler
// only once its path is in place.
constexpr std::size_t kCleanupSlots = 64;
constexpr std::size_t kCleanupPathBytes = 4096;
std::array<std::array<char, kCleanupPathBytes>, kCleanupSlots> gCleanupPaths{};
std::array<std::atomic<bool>, kCleanupSlots> gCleanupClaimed{};
std::array<std::atomic<bool>, kCleanupSlots> gCleanupInUse{};

int registerForCleanup(const std::string& path) {
    if (path.size() >= kCleanupPathBytes) return -1;
    for (std::size_t i = 0; i < kCleanupSlots; ++i) {
        bool expected = false;
        if (gCleanupClaimed[i].compare_exchange_strong(expected, true)) {
            std::memcpy(gCleanupPaths[i].data(), path.c_str(), path.size() + 1);
            gCleanupInUse[i] = true;
            return static_cast<int>(i);
        }
    }
    return -1;  // more open outputs than slots: that one is only removed on a normal exit
}

void unregisterForCleanup(int slot) {
    if (slot < 0) return;
    gCleanupInUse[static_cast<std::size_t>(slot)] = false;
    gCleanupClaimed[static_cast<std::size_t>(slot)] = false;
}

std::atomic<void (*)()> gInterruptNotice{nullptr};

extern "C" void removeUnfinishedAndDie(int signal) {
    if (void (*notice)() = gInterruptNotice.load()) notice();
    for (std::size_t i = 0; i < kCleanupSlots; ++i)
        if (gCleanupInUse[i].load()) ::unlink(gCleanupPaths[i].data());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string systemError() { return std::strerror(errno); }

// Where a path's bytes end up: the file at the end of its chain of symbolic links.
fs::path followLinks(const fs::path& path) {
    fs::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) return at;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

// The temporary that is renamed onto target: in the target's own folder, named after it and
// marked unfinished. The target's name is cut where it would push the temporary's past the
// longest name a folder entry may have, so any name that can be written has a temporary.
std::string temporaryBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    constexpr std::size_t kLongestName = 255;
    const std::string mark = ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t nameBytes = target.size() - nameStart;
    const std::size_t keep = std::min(nameBytes, kLongestName - mark.size());
    return target.substr(0, nameStart + keep) + mark;
}

}  // namespace

OutputFile::OutputFile(std::string path, std::uint64_t limitBytes) : path_(std::move(path)), limit_(limitBytes) {
    if (path_.empty() || path_.find('\0') != std::string::npos) throw Failure("cannot write '" + path_ + "': no such name");
    target_ = followLinks(path_).string();
    struct stat info {};
    const bool exists = ::stat(target_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) throw Failure("cannot write " + path_ + ": it is a folder");
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe: there is nothing to replace, only something to write to.
        handle_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (handle_ < 0) fail(systemError());
        return;
    }
    temporary_ = temporaryBeside(target_);
    // Known to the interrupt handler before it exists, so no signal can come between.
    cleanupSlot_ = registerForCleanup(temporary_);
    handle_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle_ < 0) {
        const std::string why = systemError();
        temporary_.clear();
        fail(why);
    }
    // A file written again keeps the permissions it had.
    if (exists) (void)::fchmod(handle_, info.st_mode & 07777);
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    unregisterForCleanup(cleanupSlot_);
    cleanupSlot_ = -1;
}

void OutputFile::fail(const std::string& why) {
    discard();
    throw Failure("cannot write " + path_ + ": " + why);
}

void OutputFile::write(std::string_view bytes) {
    if (handle_ < 0) throw Failure("cannot write " + path_ + ": the file is closed");
    if (bytes.size() > limit_ - written_) {
        fail("it would grow past " + std::to_string(limit_ >> 20) + " MB (--max-output-mb raises the limit)");
    }
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(handle_, at, left);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) fail(systemError());
        at += done;
        left -= static_cast<std::size_t>(done);
    }
    written_ += bytes.size();
}

void OutputFile::commit() {
    if (handle_ < 0) throw Failure("cannot write " + path_ + ": the file is closed");
    const int handle = handle_;
    handle_ = -1;
    // A full disk may only tell at the close.
    if (::close(handle) != 0) fail(systemError());
    if (temporary_.empty()) return;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(systemError());
    temporary_.clear();
    unregisterForCleanup(cleanupSlot_);
    cleanupSlot_ = -1;
}

void checkCanWrite(const std::string& path) {
    struct stat info {};
    const std::string target = path.find('\0') == std::string::npos ? followLinks(path).string() : path;
    // A device or a pipe is opened when its bytes come: opening one may wait on a reader.
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return;
    OutputFile probe(path);  // its temporary goes with it
}

void writeWholeFile(const std::string& path, std::string_view bytes, std::uint64_t limitBytes) {
    OutputFile file(path, limitBytes);
    file.write(bytes);
    file.commit();
}

int openUnnamedScratch(const std::string& path) {
    fs::path folder;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        std::error_code ec;
        folder = fs::temp_directory_path(ec);
        if (ec) folder = "/tmp";
    } else {
        folder = fs::path(path).parent_path();
        if (folder.empty()) folder = ".";
    }
    int handle = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (handle >= 0) return handle;
    // A file system without unnamed files: a name that goes as soon as the file is open.
    std::string name = (folder / ".sparkwell-scratch-XXXXXX").string();
    handle = ::mkostemp(name.data(), O_CLOEXEC);
    if (handle >= 0) ::unlink(name.c_str());
    return handle;
}

void setInterruptNotice(void (*notice)()) { gInterruptNotice = notice; }

void removeUnfinishedOutputsOnInterrupt() {
    std::signal(SIGINT, removeUnfinishedAndDie);
    std::signal(SIGTERM, removeUnfinishedAndDie);
    // A closed terminal ends the run as a kill does.
    std::signal(SIGHUP, removeUnfinishedAndDie);
}

}  // namespace sparkwell
