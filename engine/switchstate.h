// The key of an interval: the conduction state of both switches and of the
// output rectifier.
#pragma once

#include <cstdint>

namespace srccalc {

// Conduction state of one half-bridge switch.
enum TSwitchMode : std::int32_t {
    smOff = 0,     // open, body diode blocking
    smDiode = 1,   // open, body diode conducting
    smClosed = 2,  // channel conducting
};

// The key of an interval. (smClosed, smClosed, false), named "i", is the
// marker for "no follower".
struct TSwitchState {
    TSwitchMode Q1 = smOff;
    TSwitchMode Q2 = smOff;
    bool Rectifier = false;

    void Init(bool AllClosed)
    {
        Q1 = Q2 = AllClosed ? smClosed : smOff;
        Rectifier = false;
    }
    friend bool operator==(const TSwitchState&, const TSwitchState&) = default;
};

}  // namespace srccalc
