// What each input field of the window means: its tooltip (quantity, unit,
// valid range, the range from the model's table).
#pragma once

#include <QString>

namespace srccalc {

class MainWindow;

class TFieldHelp {
public:
    // Sets the tooltip of every input field of Form.
    static void SetToolTips(MainWindow& Form);
};

}  // namespace srccalc
