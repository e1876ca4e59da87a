#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace sparkwell {

// Where the studio's windows go on a screen, worked out from sizes alone so that any screen
// can be checked without one.

// The scale at which the whole picture fits in area (no more than the area allows on either
// axis); 1 for an empty picture or area.
double fitScale(QSize picture, QSize area);

// The studio's inner size for a picture shown at 1:1 with chrome (menus, timeline, panes and
// bars) around it, no larger than the available screen area less the window's frame.
QSize studioSizeFor(QSize picture, QSize chrome, QRect available, QMargins frame);

// Where a tool window whose frame is toolFrame goes beside the studio's frame: to its right,
// else to its left, else against the screen's edge where it hides less of the studio; always wholly inside available where the tool fits
// there, and with its top-left corner inside it where it does not.
QPoint placeBeside(QRect studioFrame, QSize toolFrame, QRect available);

// The top-left corner that keeps a frame of this size on the available area, moving it no
// more than needed.
QPoint keptOnScreen(QRect frame, QRect available);

}  // namespace sparkwell
