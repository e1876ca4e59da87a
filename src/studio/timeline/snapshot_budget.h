#pragma once
#include <cstddef>
#include <optional>

class QWidget;

namespace sparkwell {

// The memory the studio lets a scene's snapshots hold, in megabytes, kept in the studio's
// settings; the default is the player's.
int snapshotBudgetMb();
void setSnapshotBudgetMb(int mb);
std::size_t snapshotBudgetBytes();
// Asks the author for a new budget; nothing when cancelled.
std::optional<int> askSnapshotBudgetMb(QWidget* parent);

}  // namespace sparkwell
