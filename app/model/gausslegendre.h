// Gauss-Legendre quadrature for the waveforms of one interval: sinusoids,
// exponentials and damped oscillations. The loss budget takes 4 panels of 8
// nodes, which integrate them to rounding while the interval holds at most a
// fraction of a period of their own frequencies; the operating point takes
// the 16-point rule on panels sized by the interval's modes.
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

// The 16-point rule on [-1, 1]: its positive nodes, ascending, and their
// weights (the rule is symmetric). On a panel of half-width w it integrates
// exp(s·t) with an error below 2.3e-26 of the integral of |exp(s·t)| while
// |s|·w <= 4, at any angle of s (the remainder falls as (|s|·w)^32: 2.6e-23
// at 5, 8e-21 at 6).
struct TGaussLegendre16 {
    static constexpr std::array<long double, 8> Nodes = {
        0.09501250983763744018532L, 0.2816035507792589132305L, 0.4580167776572273863424L,
        0.6178762444026437484467L,  0.7554044083550030338951L, 0.8656312023878317438805L,
        0.944575023073232576078L,   0.9894009349916499325962L};
    static constexpr std::array<long double, 8> Weights = {
        0.1894506104550684962854L, 0.1826034150449235888668L, 0.1691565193950025381893L,
        0.1495959888165767320815L, 0.1246289712555338720525L, 0.09515851168249278480993L,
        0.06225352393864789286284L, 0.02715245941175409485178L};
};

}  // namespace srccalc
