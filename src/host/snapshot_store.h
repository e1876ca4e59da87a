#pragma once
#include "host/session_snapshot.h"
#include "script/script_runner.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace sparkwell {

// What a timeline keeps by default to go back in a scene.
inline constexpr std::size_t kDefaultSnapshotBudgetBytes = std::size_t{256} * 1024 * 1024;

// Where a scene stands at one moment: the session's state with the script's place in it. The
// snapshot is taken once time has reached timeMs and before the statements due then run.
struct TimelineSnapshot {
    std::int64_t timeMs = 0;
    std::size_t statement = 0;       // the next statement to run
    std::int32_t waitLeftMs = 0;     // of the Wait before it, still to pass
    std::int64_t waitedMs = 0;       // by every Wait begun so far
    std::optional<RuntimeError> scriptError;
    SessionSnapshot session;
};

// The snapshots of one scene within a memory budget. Over budget, the one whose loss matters
// least goes: the gap it leaves, weighed by its distance from the moments the author looks at
// (the playhead, the last edit), so they stay dense there and thin out further away. The one
// at 0 stays; it stands for the start.
class SnapshotStore {
public:
    explicit SnapshotStore(std::size_t budgetBytes = kDefaultSnapshotBudgetBytes) : budget_(budgetBytes) {}

    // Adds (or replaces) the snapshot at its time and evicts down to the budget.
    void add(TimelineSnapshot snapshot, const std::vector<std::int64_t>& focusMs);
    // The latest snapshot at or before t, or null.
    const TimelineSnapshot* latestAtOrBefore(std::int64_t t) const;
    const TimelineSnapshot* latest() const;
    // Drops every snapshot after t (an edit at t changes what follows it).
    void dropAfter(std::int64_t t);
    void clear() { snapshots_.clear(); }
    // Lets a caller adjust the script's place in the snapshots kept (the script was edited
    // further on); a snapshot for which keep returns false is dropped.
    template <class Keep>
    void revise(Keep keep) {
        for (auto it = snapshots_.begin(); it != snapshots_.end();) it = keep(it->second) ? std::next(it) : snapshots_.erase(it);
    }

    void setBudget(std::size_t budgetBytes, const std::vector<std::int64_t>& focusMs);
    std::size_t budget() const { return budget_; }
    // The memory the snapshots hold, a picture shared by several counted once.
    std::size_t bytes() const;
    std::size_t size() const { return snapshots_.size(); }
    std::vector<std::int64_t> times() const;
    // The stretches a seek reaches with at most maxReplayMs of time to run again: from each
    // snapshot to maxReplayMs past it, joined where they meet.
    std::vector<std::pair<std::int64_t, std::int64_t>> cachedRanges(std::int64_t maxReplayMs) const;

private:
    void evict(const std::vector<std::int64_t>& focusMs);

    std::size_t budget_;
    std::map<std::int64_t, TimelineSnapshot> snapshots_;
};

}  // namespace sparkwell
