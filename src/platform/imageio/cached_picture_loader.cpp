/*
 * Caches the inner loader's results, pictures and failures alike, in a most-recently-used list
 * keyed by file identity plus limits. load looks the path up through identify and moves a hit to
 * the front. A miss decodes through the inner loader, and keep stores the result after dropping
 * stale entries for the same path. keep then evicts from the back until both bounds hold. A path
 * that is not a regular file skips the cache entirely.
 */
#include "platform/imageio/cached_picture_loader.h"

#include "base/failure.h"

#include <sys/stat.h>

namespace sparkwell {
namespace {

// An entry serves only a request with all four limits equal to those it was loaded with.
bool sameLimits(const PictureLimits& a, const PictureLimits& b) {
    return a.maxPixels == b.maxPixels && a.budget == b.budget && a.fitWidth == b.fitWidth && a.fitHeight == b.fitHeight;
}

// A failure entry counts as zero pixels toward the budget.
std::int64_t pixelsOf(const std::optional<Image>& picture) {
    return picture ? static_cast<std::int64_t>(picture->pixels.size()) : 0;
}

}  // namespace

CachedPictureLoader::CachedPictureLoader(std::unique_ptr<PictureLoader> inner) : inner_(std::move(inner)) {}

// Times are kept in nanoseconds, so a rewrite of the same size within one second still yields
// another identity. For example, 5 s and 7 ns gives 5'000'000'007. A path containing a NUL is
// refused before stat, since c_str would cut it short.
std::optional<CachedPictureLoader::Identity> CachedPictureLoader::identify(const std::string& path) {
    struct stat about {};
    // Only a regular file stays what it was; anything else is read afresh every time.
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &about) != 0 || !S_ISREG(about.st_mode))
        return std::nullopt;
    Identity id;
    id.path = path;
    id.device = static_cast<std::uint64_t>(about.st_dev);
    id.inode = static_cast<std::uint64_t>(about.st_ino);
    id.size = static_cast<std::int64_t>(about.st_size);
    id.modifiedNs = static_cast<std::int64_t>(about.st_mtim.tv_sec) * 1'000'000'000 + about.st_mtim.tv_nsec;
    id.changedNs = static_cast<std::int64_t>(about.st_ctim.tv_sec) * 1'000'000'000 + about.st_ctim.tv_nsec;
    return id;
}

Image CachedPictureLoader::load(const std::string& path, const PictureLimits& limits) {
    const std::optional<Identity> file = identify(path);
    if (file) {
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (!(entry->file == *file) || !sameLimits(entry->limits, limits)) continue;
            // splice moves the hit to the front without copying, so it becomes the last candidate
            // for eviction.
            entries_.splice(entries_.begin(), entries_, entry);
            // A remembered failure is thrown again with its message, without calling the inner
            // loader or counting a decode.
            if (!entry->picture) throw Failure(entry->failure);
            return *entry->picture;
        }
    }
    // Counts every load that reaches the inner loader, including unidentifiable paths and
    // failures.
    ++decodes_;
    Entry entry{file.value_or(Identity{}), limits, std::nullopt, {}};
    try {
        entry.picture = inner_->load(path, limits);
    } catch (const Failure& failure) {
        entry.failure = failure.what();
        // A failure is kept only for an identifiable file. throw then rethrows the inner loader's
        // original Failure.
        if (file) keep(std::move(entry));
        throw;
    }
    // The caller gets a copy, while the entry keeps its own.
    Image picture = *entry.picture;
    if (file) keep(std::move(entry));
    return picture;
}

void CachedPictureLoader::keep(Entry entry) {
    // A file that changed since is another identity: what it gave before is of no more use.
    entries_.remove_if([&](const Entry& kept) {
        const bool stale = kept.file.path == entry.file.path && !(kept.file == entry.file);
        if (stale) pixels_ -= pixelsOf(kept.picture);
        return stale;
    });
    // pixels_ always equals the sum over the entries in the list.
    pixels_ += pixelsOf(entry.picture);
    entries_.push_front(std::move(entry));
    // If one picture alone exceeds kMaxPixels, the loop evicts it too and leaves the list empty.
    while (entries_.size() > kMaxEntries || pixels_ > kMaxPixels) {
        pixels_ -= pixelsOf(entries_.back().picture);
        entries_.pop_back();
    }
}

}  // namespace sparkwell
