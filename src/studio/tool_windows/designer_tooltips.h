#pragma once

class QWidget;

namespace sparkwell {

// Puts the studio's explanations on the Designer's fields (by their control names) and on each
// movement type of its list: what the setting does and which values make sense. The captions
// stay the component's own.
void setDesignerTooltips(QWidget& designer);

// The explanation of movement type option (0 to 13); empty for another number.
const char* movementTypeTooltip(int option);

}  // namespace sparkwell
