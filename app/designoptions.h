// What a design view shows and how: the family of its gain curves, its
// axes, the side its loads are given on, and the marks of where the
// converter runs. Plain settings, shared by the window, the batch's options
// and its report.
#pragma once

#include "numbertype.h"

#include <array>

namespace srccalc {

// What is held along each curve of a family: the output current (one curve
// per I'out), the load resistance (one curve per R, the current following
// the voltage), or the load current at several bus voltages.
enum class TGainFamily { Current, Resistance, Vin };

// The names of each choice in the order of its values, as the parameter
// file, the batch's options and its report write them.
constexpr std::array<const char*, 3> GainFamilyNames = {"current", "resistance", "vin"};
constexpr std::array<const char*, 2> GainAxisNames = {"vout", "normalised"};
constexpr std::array<const char*, 2> FrequencyAxisNames = {"hz", "ratio"};
constexpr std::array<const char*, 2> MapQuantityNames = {"v-turn-on", "margin"};
constexpr std::array<const char*, 2> LoadsSideNames = {"primary", "secondary"};

// How a family or a map is shown, and what is marked on it: the window's
// options and the batch's.
struct TDesignDisplay {
    bool Normalised = false;         // vertical axis M = 2·ü·Vout/Vin, else Vout in V
    bool RelativeFrequency = false;  // horizontal axis f/fr, else f in Hz
    bool LoadsSecondary = false;     // loads in secondary-side amperes (ü·I'out), else I'out
    bool MapMargin = false;          // the map colours the dead-time margin, else the turn-on voltage
    // The operating point the fields give (their Ton, Vin and load): its
    // switching frequency, Hz, and Vout (secondary side), V; NaN: none.
    Extended OperatingFrequency = NaNValue(), OperatingVout = NaNValue();
    Extended OperatingVin = NaNValue();  // V
    Extended Target = NaNValue();        // wanted Vout (secondary side), V; NaN: none
};

// A load on the side Display shows, A.
inline Extended ShownLoad(Extended Iout, const TDesignDisplay& Display, Extended Ratio)
{
    return Display.LoadsSecondary ? Iout * Ratio : Iout;
}

}  // namespace srccalc
