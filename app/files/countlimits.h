// The largest counts a run may ask for, wherever they are read (a parameter
// file, --set, an option, a field of the window): each bounds a run's time
// and memory, and a larger one is refused with its key and this limit.
#pragma once

#include <cstddef>

namespace srccalc {

// Load points of the sweep, each a steady state of its own.
inline constexpr int MaxSweepSteps = 10'000;
// Loads of a gain family or a ZVS map, and its points (loads × frequencies).
inline constexpr std::size_t MaxDesignLoads = 1000;
inline constexpr std::size_t MaxDesignPoints = 1'000'000;
// Frequencies of a curve given on the command line.
inline constexpr int MaxGainPoints = 100'000;
// Steps of an exported table given on the command line (one row more).
inline constexpr int MaxResolution = 1'000'000;

}  // namespace srccalc
