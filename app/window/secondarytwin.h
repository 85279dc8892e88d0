// A secondary-side field (EditLs2Secondary, EditR2Secondary, EditIoutSecondary, EditVoutSecondary) and its
// primary-referred twin, which is what a parameter file stores. The
// secondary field shows a rounded text; while it is the input, reading it
// back must not round the stored value to the shown digits, and a display
// switched back and forth must not turn 1 µH into 999.9 nH.
#pragma once

#include "calculator.h"
#include "numbertype.h"

#include <QString>

#include <cstdint>
#include <functional>

class QLineEdit;

namespace srccalc {

class TSecondaryTwin {
public:
    // Secondary value -> primary-referred value, ü as given.
    using TToPrimary = std::function<Extended(Extended Secondary, Extended Ratio)>;

    TSecondaryTwin(QLineEdit* Secondary, QLineEdit* Primary, TToPrimary ToPrimary);

    // Shows Value (secondary side) with Digits significant digits, derived
    // from the primary field's present text at ratio ü.
    void Show(Extended Value, Extended Ratio, std::uint8_t Digits);

    // The primary-referred value while the secondary field is the input. The
    // field is parsed (and coloured) as any input. If it still shows what
    // Show wrote, for the same primary text and ü, the user changed nothing
    // there: the value is the primary field's own, as typed. Otherwise it is
    // the typed secondary value converted, written into the primary field
    // with every digit a double holds. A read-only (result) field that is
    // empty holds no result: NaNValue(), no input error, nothing written.
    Extended Read(Extended Ratio);

    // Read split for the calculator model, which parses: Input parses and
    // colours the secondary field as Read does and gives what the model
    // reads (the primary field's text while nothing was typed since Show,
    // else the secondary text as typed there); Accept then writes a typed
    // secondary value, referred to the primary, into the primary field.
    TTypedValue Input(Extended Ratio);
    void Accept(const TTypedValue& Read, Extended PrimaryValue, Extended Ratio);

    // Both fields empty: a result that cannot be given.
    void Clear();

private:
    void Remember(Extended Ratio);

    QLineEdit* Secondary;
    QLineEdit* Primary;
    TToPrimary ToPrimary;
    QString ShownText;     // what Show or Read left in the secondary field
    QString PrimaryText;   // the primary text it stands for
    Extended ShownRatio = 0;
    bool Shown = false;
};

}  // namespace srccalc
