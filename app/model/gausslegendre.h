// Composite Gauss-Legendre quadrature for the waveforms of one interval:
// sinusoids, exponentials and damped oscillations, at most a fraction of a
// period of their own frequencies. 4 panels of 8 nodes integrate them to
// rounding.
#pragma once

#include "numbertype.h"

#include <array>
#include <cstddef>

namespace srccalc {

namespace gausslegendre {

inline constexpr int Panels = 4;
// The positive nodes of the 8-point rule on [-1, 1] and their weights.
inline constexpr std::array<long double, 4> Nodes = {
    0.18343464249564980494L, 0.52553240991632898582L, 0.79666647741362673959L,
    0.96028985649753623168L};
inline constexpr std::array<long double, 4> Weights = {
    0.36268378337836198296L, 0.31370664587788728734L, 0.22238103445337447054L,
    0.10122853629037625915L};

// Calls Node(t, w) for every node t in [a, b] with its weight w:
// ∫_a^b f dt ≈ Σ w·f(t).
template <typename TNode>
void ForEachNode(Extended a, Extended b, TNode Node)
{
    const Extended Panel = (b - a) / Panels;
    const Extended Half = Panel / 2;
    for (int p = 0; p < Panels; ++p) {
        const Extended Mid = a + (p + 0.5L) * Panel;
        for (std::size_t k = 0; k < Nodes.size(); ++k) {
            Node(Mid - Nodes[k] * Half, Weights[k] * Half);
            Node(Mid + Nodes[k] * Half, Weights[k] * Half);
        }
    }
}

}  // namespace gausslegendre

}  // namespace srccalc
