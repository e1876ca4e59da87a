#pragma once
#include "platform/image.h"
#include "platform/platform.h"

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

namespace sparkwell {

// Remembers what loading a file gave, picture or failure, for as long as the file is the same
// file unchanged (its device, inode, size and times), so a script that loads one picture again
// and again decodes it once: a slow metafile costs its player's time once per run, not per load.
// What is kept is bounded in pictures and pixels; the least recently used goes first.
class CachedPictureLoader final : public PictureLoader {
public:
    using PictureLoader::load;
    explicit CachedPictureLoader(std::unique_ptr<PictureLoader> inner);
    Image load(const std::string& path, const PictureLimits& limits) override;

    // What is kept at most: a component's pictures and their masks at the largest size, twice.
    static constexpr std::int64_t kMaxPixels = 4 * kMaxPicturePixels;
    static constexpr std::size_t kMaxEntries = 64;

    // How many loads reached the inner loader (for tests).
    std::int64_t decodes() const { return decodes_; }

private:
    struct Identity {
        std::string path;
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, modifiedNs = 0, changedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        Identity file;
        PictureLimits limits;
        std::optional<Image> picture;
        std::string failure;  // when there is no picture
    };
    static std::optional<Identity> identify(const std::string& path);
    void keep(Entry entry);

    std::unique_ptr<PictureLoader> inner_;
    std::list<Entry> entries_;  // the most recently used first
    std::int64_t pixels_ = 0;
    std::int64_t decodes_ = 0;
};

}  // namespace sparkwell
