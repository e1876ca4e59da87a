/*
 * Keeps a linear undo list: done_ counts the steps applied, and the steps from done_ on are undone
 * but can still be redone.
 */
#include "studio/document/edit_history.h"

namespace sparkwell {

void EditHistory::push(EditStep step) {
    // Drops the redoable steps before appending the new one.
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
}

void EditHistory::clear() {
    steps_.clear();
    done_ = 0;
}

const EditStep* EditHistory::undo() {
    if (!canUndo()) return nullptr;
    return &steps_[--done_];
}

const EditStep* EditHistory::redo() {
    if (!canRedo()) return nullptr;
    return &steps_[done_++];
}

}  // namespace sparkwell
