/*
 * Runs a job that produces an Image in a forked child, so a crash, hang or runaway allocation
 * costs the caller only an error message. In the child, childMain silences output and restores
 * default fault signals. It caps CPU time and address space, runs the job, writes a Header
 * followed by the failure text or the pixels into a pipe, and exits. The parent reads that answer
 * with readAll against one wall-clock deadline and checks the header against the limits. If the
 * answer is incomplete it kills the child; in every case it reaps it, and describes any unusual
 * end in abnormalEnd.
 */
#include "platform/imageio/child_process.h"

#include "base/failure.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Under AddressSanitizer, which reserves very large address ranges, the address-space limit is
// left out.
#define SPARKWELL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SPARKWELL_ADDRESS_SANITIZER 1
#endif

namespace sparkwell {
namespace {

// The answer's first byte.
constexpr char kPicture = 'P';
constexpr char kFailure = 'F';

// Sent as raw bytes, padding included. The child is a fork of the same program, so both sides
// share this layout.
struct Header {
    char kind;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t textBytes;
};

// Retries after EINTR and continues after partial writes. It gives up on any other error or a
// zero-byte write.
bool writeAll(int handle, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(handle, bytes, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

#ifndef SPARKWELL_ADDRESS_SANITIZER
// The first field of statm is the total program size in pages, so multiplying by the page size
// gives bytes. If the file cannot be read this returns 0, and the limit becomes extraBytes alone.
std::int64_t addressSpaceInUse() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    long long pages = 0;
    if (std::fscanf(statm, "%lld", &pages) != 1) pages = 0;
    std::fclose(statm);
    return static_cast<std::int64_t>(pages) * ::sysconf(_SC_PAGESIZE);
}
#endif

[[noreturn]] void childMain(int answer, const std::function<Image()>& work, const ChildLimits& limits) {
    // What the libraries print on their way (warnings, their own error reports) is not the
    // caller's to see: the answer goes through the pipe alone.
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing >= 0) {
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        ::close(nothing);
    }
    // A fault ends this process as the system would end it, whatever handlers the parent set.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU, SIGPIPE}) ::signal(signal, SIG_DFL);
    // The soft limit delivers SIGXCPU, whose default action ends the process, and the hard limit
    // one second later kills it outright. With cpuSeconds 5, SIGXCPU comes at 5 s and the kill at
    // 6 s.
    const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds + 1)};
    ::setrlimit(RLIMIT_CPU, &cpu);
#ifndef SPARKWELL_ADDRESS_SANITIZER
    // The job may grow by at most extraBytes beyond what the child already maps. An allocation
    // past that surfaces as bad_alloc, which becomes "Out of memory".
    const auto space = static_cast<rlim_t>(addressSpaceInUse() + limits.extraBytes);
    const rlimit memory{space, space};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    // The kind stays failure unless work returns normally.
    Header header{kFailure, 0, 0, 0};
    std::string text;
    Image picture;
    try {
        picture = work();
        header.kind = kPicture;
        header.width = picture.width;
        header.height = picture.height;
    } catch (const Failure& failure) {
        text = failure.what();
    } catch (const std::bad_alloc&) {
        text = "Out of memory";
    } catch (const std::exception& error) {
        text = error.what();
    }
    header.textBytes = static_cast<std::uint32_t>(text.size());
    // The order is header, then text, then pixels only for a picture. Any failed write makes the
    // exit code 1.
    bool sent = writeAll(answer, &header, sizeof header) && writeAll(answer, text.data(), text.size());
    if (sent && header.kind == kPicture) {
        sent = writeAll(answer, picture.pixels.data(), picture.pixels.size() * sizeof(Pixel));
    }
    ::_exit(sent ? 0 : 1);
}

// Reads exactly size bytes before the deadline; false when the child closed, failed or was late.
bool readAll(int handle, void* data, std::size_t size, std::chrono::steady_clock::time_point deadline, bool& late) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        // The time left is recomputed on every round, so one deadline bounds the whole answer
        // across all readAll calls.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            return false;
        }
        pollfd waiting{handle, POLLIN, 0};
        // Each wait lasts at most one second before the deadline is checked again. With 2500 ms
        // left, poll waits 1000 ms.
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) continue;
        const ssize_t got = ::read(handle, bytes, size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Zero means the child closed the pipe before all bytes arrived.
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// SIGXCPU is reported as the CPU limit; any other signal by its number and name.
std::string endOf(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU) return "took more time than it may have";
        return "stopped on signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
    }
    if (WIFEXITED(status)) return "ended with code " + std::to_string(WEXITSTATUS(status)) + " before it answered";
    return "ended before it answered";
}

}  // namespace

ChildAnswer runInChild(const std::function<Image()>& work, const ChildLimits& limits) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw Failure(std::string("A process could not be started: ") + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        throw Failure(std::string("A process could not be started: ") + std::strerror(error));
    }
    // The child drops the read end, and childMain never returns.
    if (child == 0) {
        ::close(ends[0]);
        childMain(ends[1], work, limits);
    }
    ::close(ends[1]);
    // Closes the read end on every way out, exceptions included.
    struct Closer {
        int handle;
        ~Closer() { ::close(handle); }
    } closer{ends[0]};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds);
    ChildAnswer answer;
    bool late = false;
    bool broken = false;
    Header header{};
    bool complete = readAll(ends[0], &header, sizeof header, deadline, late);
    if (complete && header.kind == kFailure) {
        // A description longer than any we write is a broken answer.
        std::string text(std::min<std::uint32_t>(header.textBytes, 1u << 16), '\0');
        broken = header.textBytes != text.size();
        complete = !broken && readAll(ends[0], text.data(), text.size(), deadline, late);
        // An empty failure text is replaced by a general message.
        if (complete) answer.failure = text.empty() ? "The picture could not be decoded" : text;
    } else if (complete && header.kind == kPicture) {
        const std::int64_t pixels = std::int64_t{header.width} * header.height;
        // The pixel count is computed in 64 bits, so large dimensions cannot overflow before the
        // maxPixels check.
        broken = header.width <= 0 || header.height <= 0 || header.textBytes != 0 || pixels > limits.maxPixels;
        complete = !broken;
        if (complete) {
            Image picture;
            picture.width = header.width;
            picture.height = header.height;
            picture.pixels.resize(static_cast<std::size_t>(pixels));
            complete = readAll(ends[0], picture.pixels.data(), picture.pixels.size() * sizeof(Pixel), deadline, late);
            if (complete) answer.picture = std::move(picture);
        }
    } else if (complete) {
        broken = true;
        complete = false;
    }

    // A child whose answer is incomplete may still be running. SIGKILL makes sure the wait below
    // returns.
    if (!complete) ::kill(child, SIGKILL);
    int status = 0;
    // Reaping the child, with retries after EINTR, leaves no zombie behind.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete) {
        // A partly read answer is discarded, so the caller sees only abnormalEnd.
        answer.picture.reset();
        answer.failure.clear();
        if (late) {
            answer.abnormalEnd = "took longer than " + std::to_string(limits.wallSeconds) + " seconds";
        } else if (broken || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            answer.abnormalEnd = "gave an answer that could not be read";
        } else {
            answer.abnormalEnd = endOf(status);
        }
    }
    return answer;
}

}  // namespace sparkwell
