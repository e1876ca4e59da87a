#pragma once
#include "studio/document/scene_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

// One step an author can undo: the settings it changed, as they were and as it left them, or
// the background picture it opened (the scene it replaced, to come back to).
struct EditStep {
    std::string label;
    std::vector<PropertyEdit> before;
    std::vector<PropertyEdit> after;
    struct SceneChange {
        std::string backgroundBefore;
        std::string sceneBefore;  // the script text that gives the scene as it stood
        std::string backgroundAfter;
        std::string sceneAfter;
    };
    std::optional<SceneChange> scene;
    // A change of settings made at a moment of the scene: the scene's text before and after it.
    struct TextChange {
        std::int64_t atMs = 0;
        std::string before;
        std::string after;
    };
    std::optional<TextChange> text;
};

// The author's steps in order, with the place that undo and redo move.
class EditHistory {
public:
    // A new step; the steps undone before it can no longer be redone.
    void push(EditStep step);
    void clear();

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The step undo would undo, redo would redo; null when there is none.
    const EditStep* nextUndo() const { return canUndo() ? &steps_[done_ - 1] : nullptr; }
    const EditStep* nextRedo() const { return canRedo() ? &steps_[done_] : nullptr; }
    // Moves the place and returns the step to undo or redo; null when there is none.
    const EditStep* undo();
    const EditStep* redo();

private:
    std::vector<EditStep> steps_;
    std::size_t done_ = 0;
};

}  // namespace sparkwell
