/*
 * Holds the Designer's help texts in two constant tables: field tips keyed by each control's
 * object name, and movement tips indexed by a movement type's position in its list.
 * setDesignerTooltips looks up every named child under the given window and sets its tooltip. It
 * then gives each entry of the cmbOpt1 list the movement text for its index as per-item tooltip
 * data. Names that find no child are skipped, so the table may name fields a window lacks. Texts
 * stay narrow UTF-8 strings until they are converted at the point of use.
 */
#include "studio/tool_windows/designer_tooltips.h"

#include <QComboBox>
#include <QWidget>

#include <array>
#include <utility>

namespace sparkwell {
namespace {

// Field name, explanation.
constexpr std::pair<const char*, const char*> kFieldTips[] = {
    {"txtW", "Width of the engine rectangle on the scene, in pixels. 1 up to the scene's width."},
    {"txtH", "Height of the engine rectangle on the scene, in pixels. 1 up to the scene's height."},
    {"txtX", "Left edge of the engine rectangle on the scene, in pixels from the scene's left."},
    {"txtY", "Top edge of the engine rectangle on the scene, in pixels from the scene's top."},
    {"txtEmitX", "Where particles are born, across, in pixels from the rectangle's left edge.\n"
                 "0 up to the width; a click on the scene in the studio sets it."},
    {"txtEmitY", "Where particles are born, down, in pixels from the rectangle's top edge.\n"
                 "Negative values start them just above the rectangle (snow)."},
    {"txtRndEmitXLow", "With a randomised emitter: the leftmost place a particle is born, in pixels."},
    {"txtRndEmitXUp", "With a randomised emitter: the rightmost place a particle is born, in pixels.\n"
                      "0 and 0 for both limits keep the emitter at one place."},
    {"txtRndEmitYLow", "With a randomised emitter: the highest place a particle is born, in pixels."},
    {"txtRndEmitYUp", "With a randomised emitter: the lowest place a particle is born, in pixels."},
    {"txtPAmount", "How many particles live at once: 1 to 9999. Above a few thousand every cycle\n"
                   "takes noticeably longer."},
    {"txtPSpeed", "How far a particle moves per cycle. Small numbers (0.05 to 5) look natural;\n"
                  "huge values carry particles beyond what the engine can place and every\n"
                  "cycle reports an overflow."},
    {"txtGOffset", "Without linear gravity, taken from a particle's rising speed every cycle, so\n"
                   "the pull grows as it ages: 0 for none, 0.01 to 0.2 for a gentle pull,\n"
                   "negative values lift."},
    {"cmbLinGrav", "With linear gravity a particle keeps the speed it was born with; without it\n"
                   "the gravity offset changes that speed every cycle."},
    {"txtXSpread", "Amplification of the sideways movement: 0 keeps particles on one line,\n"
                   "1 to 5 is usual; with the circular type it is the horizontal radius."},
    {"txtYSpread", "Amplification of the up and down movement: 1 to 5 is usual; with the\n"
                   "circular type it is the vertical radius."},
    {"cmbOpt1", "How particles move; point at a type in the open list to read what it does."},
    {"txtWind", "Added to every particle's sideways movement each cycle: positive blows right,\n"
                "negative left. -5 to 5 is usual."},
    {"txtSwirl", "Random jitter of each particle per cycle, in pixels: 0 for none, 1 to 10 for\n"
                 "a lively swirl."},
    {"txtLifeAss", "The life every particle is born with, in cycles, before the random part is added."},
    {"txtLifeRnd", "Up to this many cycles added at random to each life, so particles do not all\n"
                   "die at once; 0 for none."},
    {"txtDOffsetBuf", "A particle dies and is reborn when its remaining life falls to this number;\n"
                      "0 lets it live its whole life, higher values shorten every life."},
    {"txtTwinkle", "With movement type 12: about how many particles jump to a new place per cycle."},
    {"txtPart1", "Age in cycles after which a particle shows the second picture (when loaded)."},
    {"txtPart2", "Age in cycles after which a particle shows the third picture (when loaded)."},
    {"txtPart3", "Age in cycles after which a particle shows the fourth picture (when loaded)."},
    {"txtRefreshRate", "Milliseconds between two render cycles: at least 1; 15 to 60 is smooth."},
    {"txtRenderCycle", "How many cycles make one series; after it the action below follows."},
    {"cmbAfterRenderCycle", "What the engine does when the amount of render cycles above is reached."},
    {"txtPreRenderCycle", "Cycles run unseen before the first frame, so an effect starts in full\n"
                          "flow; 0 starts at once."},
    {"cmbRenderMethode", "How a particle's picture is put on the scene (the raster operation): the\n"
                         "choice changes how sprites and masks combine with the background."},
};

// Entry k explains the list item at position k, so the order must follow the order of the list's
// items. The count of 14 is part of the type, and a fifteenth initializer fails to compile.
constexpr std::array<const char*, 14> kMovementTips = {
    "Particles jitter sideways by a random sine step each cycle and rise at their speed\n"
    "(negative speeds fall) while gravity slows the climb: fountains and sparks.",
    "As type 0 with a random cosine step.",
    "Sideways steps on a tangent, mostly small, now and then far; rising as type 0.",
    "Sideways on a sine of the height and a sine-shaped fall: a wavering drift.",
    "Small circles: sideways on a cosine and up and down on a sine of one random angle.",
    "Spread over the whole rectangle at once, then falling: snow. Speed is the fall per cycle.",
    "Sideways at a random speed each cycle, bobbing up and down: drifting smoke.",
    "Down at a random speed each cycle (up with a negative Y amplification), swaying sideways.",
    "Straight sideways: speed plus wind per cycle, amplified by the X amplification.",
    "Straight down: speed plus wind per cycle, amplified by the Y amplification.",
    "Around the emitter on an ellipse: the X and Y amplifications are its radii.",
    "Each particle jumps to a random place in the rectangle every cycle: static noise.",
    "Particles stay in place; the twinkle intensity sets how many jump elsewhere per cycle: stars.",
    "Every particle stands at the emitter, moved only by speed, wind and swirl.",
};

}  // namespace

// Negative or too-large options get an empty string rather than reading past the table. For
// example, a fifteenth list item (index 14) gets no text.
const char* movementTypeTooltip(int option) {
    if (option < 0 || option >= static_cast<int>(kMovementTips.size())) return "";
    // The cast to an unsigned index is done only after the range check, so it cannot wrap.
    return kMovementTips[static_cast<std::size_t>(option)];
}

// Call this once the window's children exist, since only children present at the time of the call
// are found.
void setDesignerTooltips(QWidget& designer) {
    // Names are plain ASCII control names, read as Latin-1. Tips are read as UTF-8.
    for (const auto& [name, tip] : kFieldTips) {
        // findChild searches the whole subtree by object name. If a name is duplicated, only one
        // matching child receives the tip.
        if (auto* field = designer.findChild<QWidget*>(QString::fromLatin1(name))) field->setToolTip(QString::fromUtf8(tip));
    }
    // cmbOpt1 also received its whole-list tooltip in the loop above. Here each item gets its own
    // text, which shows when the author points at it in the open list.
    if (auto* types = designer.findChild<QComboBox*>(QStringLiteral("cmbOpt1"))) {
        // Walks the list's actual item count. Items past the table get an empty tooltip instead of
        // failing.
        for (int k = 0; k < types->count(); ++k)
            types->setItemData(k, QString::fromUtf8(movementTypeTooltip(k)), Qt::ToolTipRole);
    }
}

}  // namespace sparkwell
