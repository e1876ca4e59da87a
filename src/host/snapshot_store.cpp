#include "host/snapshot_store.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace sparkwell {
namespace {

// Snapshots thin out with distance from the moments the author looks at, up to this far, where
// they stand at most kFarThinning times as far apart as near them: far enough apart to spare
// memory, near enough that a seek anywhere stays quick.
constexpr double kFocusReachMs = 10000.0;
constexpr double kFarThinning = 3.0;

}  // namespace

void SnapshotStore::add(TimelineSnapshot snapshot, const std::vector<std::int64_t>& focusMs) {
    const std::int64_t t = snapshot.timeMs;
    snapshots_.insert_or_assign(t, std::move(snapshot));
    evict(focusMs);
}

const TimelineSnapshot* SnapshotStore::latestAtOrBefore(std::int64_t t) const {
    auto it = snapshots_.upper_bound(t);
    if (it == snapshots_.begin()) return nullptr;
    return &std::prev(it)->second;
}

const TimelineSnapshot* SnapshotStore::latest() const {
    return snapshots_.empty() ? nullptr : &snapshots_.rbegin()->second;
}

void SnapshotStore::dropAfter(std::int64_t t) { snapshots_.erase(snapshots_.upper_bound(t), snapshots_.end()); }

void SnapshotStore::setBudget(std::size_t budgetBytes, const std::vector<std::int64_t>& focusMs) {
    budget_ = budgetBytes;
    evict(focusMs);
}

std::size_t SnapshotStore::bytes() const {
    std::size_t total = 0;
    std::unordered_set<const Surface*> counted;
    for (const auto& [time, snapshot] : snapshots_) {
        total += snapshot.session.bytesBesidesPictures();
        for (const Surface* picture : snapshot.session.pictures())
            if (counted.insert(picture).second) total += surfaceBytes(*picture);
    }
    return total;
}

std::vector<std::int64_t> SnapshotStore::times() const {
    std::vector<std::int64_t> all;
    all.reserve(snapshots_.size());
    for (const auto& entry : snapshots_) all.push_back(entry.first);
    return all;
}

std::vector<std::pair<std::int64_t, std::int64_t>> SnapshotStore::cachedRanges(std::int64_t maxReplayMs) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    for (const auto& entry : snapshots_) {
        const std::int64_t from = entry.first;
        const std::int64_t to = from + maxReplayMs;
        if (!ranges.empty() && from <= ranges.back().second) ranges.back().second = std::max(ranges.back().second, to);
        else ranges.emplace_back(from, to);
    }
    return ranges;
}

void SnapshotStore::evict(const std::vector<std::int64_t>& focusMs) {
    // Measured once, then lowered by each eviction's own share: a picture that its neighbours
    // share stays after it goes, so what it frees is only what it alone holds.
    std::size_t total = bytes();
    while (total > budget_ && snapshots_.size() > 1) {
        auto victim = snapshots_.end();
        double lowest = std::numeric_limits<double>::infinity();
        for (auto it = std::next(snapshots_.begin()); it != snapshots_.end(); ++it) {
            const auto next = std::next(it);
            const std::int64_t before = std::prev(it)->first;
            // The last one's gap reaches as far past it as it stands from the one before.
            const std::int64_t after = next != snapshots_.end() ? next->first : it->first + (it->first - before);
            double distance = std::numeric_limits<double>::infinity();
            for (const std::int64_t focus : focusMs)
                distance = std::min(distance, std::abs(static_cast<double>(it->first - focus)));
            if (focusMs.empty()) distance = 0;
            const double worth = static_cast<double>(after - before) /
                                 (1.0 + (kFarThinning - 1.0) * std::min(1.0, distance / kFocusReachMs));
            if (worth < lowest) {
                lowest = worth;
                victim = it;
            }
        }
        if (victim == snapshots_.end()) break;
        snapshots_.erase(victim);
        total = bytes();
    }
}

}  // namespace sparkwell
