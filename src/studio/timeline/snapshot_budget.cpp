/*
 * Keeps the snapshot budget as whole megabytes in the studio's settings and clamps it to 16 ..
 * 16384 both when it is read and when it is written. Reading falls back to the player's default
 * when nothing usable is stored. The byte form is derived from the clamped read, and the dialog
 * offers the same range, starting at the current value.
 */
#include "studio/timeline/snapshot_budget.h"

#include "host/snapshot_store.h"

#include <QInputDialog>
#include <QSettings>

#include <algorithm>

namespace sparkwell {

namespace {

constexpr int kMb = 1024 * 1024;
constexpr int kFewestMb = 16;
constexpr int kMostMb = 16384;
constexpr const char* kKey = "timeline/snapshotBudgetMb";

QSettings settings() { return QSettings(QStringLiteral("Sparkwell"), QStringLiteral("Sparkwell Studio")); }

}  // namespace

int snapshotBudgetMb() {
    // Integer division drops any part of a megabyte in the default, and this fallback is returned
    // unclamped.
    const int fallback = static_cast<int>(kDefaultSnapshotBudgetBytes / kMb);
    bool ok = false;
    // A stored value that is not a number makes ok false, so the default is used instead of zero.
    const int mb = settings().value(kKey, fallback).toInt(&ok);
    return ok ? std::clamp(mb, kFewestMb, kMostMb) : fallback;
}

void setSnapshotBudgetMb(int mb) { settings().setValue(kKey, std::clamp(mb, kFewestMb, kMostMb)); }

// The cast comes before the multiply because 16384 MB is 2^34 bytes, which does not fit in an int.
std::size_t snapshotBudgetBytes() { return static_cast<std::size_t>(snapshotBudgetMb()) * kMb; }

std::optional<int> askSnapshotBudgetMb(QWidget* parent) {
    bool ok = false;
    const int mb = QInputDialog::getInt(parent, QStringLiteral("Snapshot memory"),
                                        QStringLiteral("Memory for going back in a scene (MB).\n"
                                                       "More keeps more of the timeline cached for a quick seek."),
                                        snapshotBudgetMb(), kFewestMb, kMostMb, 16, &ok);
    // Cancelling leaves the setting as it was; nothing here saves the value, so a caller must pass
    // it to setSnapshotBudgetMb.
    if (!ok) return std::nullopt;
    return mb;
}

}  // namespace sparkwell
