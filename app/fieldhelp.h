// What each input field of the window means: its tooltip (quantity, unit,
// valid range, the range from the model's table).
#pragma once

#include "windowcontrols.h"

#include <QString>

namespace srccalc {

class TFieldHelp {
public:
    // The tooltip of the field Id; every text field has one.
    static QString ToolTip(TInputField Id);
    // The tooltips of the resonance slider and the export's resolution.
    static QString ResonanceToolTip();
    static QString ExportResolutionToolTip();
};

}  // namespace srccalc
