// What each input field of the window means: its tooltip (quantity, unit,
// valid range, the range from the model's table).
#pragma once

#include "windowcontrols.h"

#include <QString>

namespace srccalc {

namespace fieldhelp {

// The tooltip of the field Id; every text field has one.
QString ToolTip(TInputField Id);
// The tooltips of the resonance slider and the export's resolution.
QString ResonanceToolTip();
QString ExportResolutionToolTip();

}  // namespace fieldhelp

}  // namespace srccalc
