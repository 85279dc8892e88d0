// The key of an interval: the conduction state of both switches and of the
// output rectifier.
#pragma once

#include <cstdint>

namespace srccalc {

// Conduction state of one half-bridge switch.
enum class TSwitchMode : std::int32_t {
    Off = 0,     // open, body diode blocking
    Diode = 1,   // open, body diode conducting
    Closed = 2,  // channel conducting
};

// The key of an interval. (Closed, Closed, false), named "i", is the
// marker for "no follower".
struct TSwitchState {
    TSwitchMode Q1 = TSwitchMode::Off;
    TSwitchMode Q2 = TSwitchMode::Off;
    bool Rectifier = false;

    void Init(bool AllClosed)
    {
        Q1 = Q2 = AllClosed ? TSwitchMode::Closed : TSwitchMode::Off;
        Rectifier = false;
    }
    friend bool operator==(const TSwitchState&, const TSwitchState&) = default;
};

}  // namespace srccalc
