// Any bytes as a picture file, read the way LoadPictureFiles reads one: the platform's file
// picture loader on a regular file, once at a slot's limits and once at a preview's. A Failure
// is the expected answer to nearly every input; a picture must be whole and within its limits.
//
// SPARKWELL_FUZZ_IN_PROCESS=1 plays metafiles in this process instead of a child, so the fuzzer
// sees the players' code (and their faults) rather than only the answer of the child.
#include "platform/imageio/image_files.h"

#include "base/failure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string inputFolder;
std::string inputPath;
bool playedInProcess = false;

// In this process a metafile player has none of the child's limits on time and memory: a file
// of a million records would take gigabytes or minutes. The players' code is as well reached
// by files of a few thousand records, so longer inputs are left to the child-process mode.
constexpr std::size_t kMaxInProcessBytes = 64 * 1024;

// The input's folder goes when the fuzzer ends, so runs do not pile folders up in /tmp.
void removeInputFolder() {
    ::unlink(inputPath.c_str());
    ::rmdir(inputFolder.c_str());
}

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_pictures: %s\n", what);
    std::abort();
}

void checkPicture(const sparkwell::Image& image, const sparkwell::PictureLimits& limits) {
    check(image.width > 0 && image.height > 0, "an empty picture");
    check(image.width <= sparkwell::kMaxPictureSide && image.height <= sparkwell::kMaxPictureSide,
          "a picture over the side limit");
    check(std::int64_t{image.width} * image.height <= limits.maxPixels, "a picture over the pixel limit");
    check(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
          "pixels that do not match the size");
    if (limits.fitWidth > 0) check(image.width <= limits.fitWidth && image.height <= limits.fitHeight, "a preview over its box");
    for (sparkwell::Pixel p : image.pixels) check((p & 0xFF000000u) == 0, "a pixel with its top byte set");
}

void load(const sparkwell::PictureLimits& limits) {
    sparkwell::FilePictureLoader loader;
    try {
        checkPicture(loader.load(inputPath, limits), limits);
    } catch (const sparkwell::Failure&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* inProcess = std::getenv("SPARKWELL_FUZZ_IN_PROCESS");
    playedInProcess = inProcess != nullptr && std::string(inProcess) == "1";
    sparkwell::playMetafilesInProcess(playedInProcess);
    char folder[] = "/tmp/fuzz_pictures.XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    inputFolder = folder;
    inputPath = inputFolder + "/input";
    std::atexit(removeInputFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (playedInProcess && size > kMaxInProcessBytes) return 0;
    const int file = ::open(inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(file, data + done, size - done);
        if (wrote <= 0) std::abort();
        done += static_cast<std::size_t>(wrote);
    }
    ::close(file);

    // A slot's limits, with a pixel budget small enough that a huge claim is refused quickly.
    sparkwell::PictureLimits slot;
    slot.maxPixels = std::int64_t{1024} * 1024;
    load(slot);
    sparkwell::PictureLimits preview;
    preview.fitWidth = 49;
    preview.fitHeight = 49;
    load(preview);
    return 0;
}
