// The real-root modes against a step-by-step integration of the relations
// that define them: N[0] = exp(r1 t), N[1]' = N[0] + r2 N[1],
// N[2]' = N[1] + r3 N[2], D[k]' = N[k], all but N[0] zero at t = 0.
#include "realmodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace srccalc;

namespace {

using TChain = std::array<Extended, 6>;  // N[0..2], D[0..2]

TChain Rates(const std::array<Extended, 3>& r, const TChain& x)
{
    return {r[0] * x[0], x[0] + r[1] * x[1], x[1] + r[2] * x[2], x[0], x[1], x[2]};
}

// Classical RK4 over [0, t] in n steps.
TChain Integrate(const std::array<Extended, 3>& r, Extended t, int n)
{
    TChain x{1, 0, 0, 0, 0, 0};
    const Extended h = t / n;
    const auto step = [&](const TChain& a, const TChain& k, Extended f) {
        TChain y;
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = a[i] + f * k[i];
        return y;
    };
    for (int s = 0; s < n; ++s) {
        const TChain k1 = Rates(r, x);
        const TChain k2 = Rates(r, step(x, k1, h / 2));
        const TChain k3 = Rates(r, step(x, k2, h / 2));
        const TChain k4 = Rates(r, step(x, k3, h));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    }
    return x;
}

struct TRootCase {
    const char* Name;
    std::array<Extended, 3> Roots;  // 1/s
};

// Distinct, a close pair, a double and a triple root, a fast root far from
// the others, and a slow root near the origin.
const TRootCase kCases[] = {
    {"distinct", {-1.0e4L, -3.0e4L, -2.0e5L}},
    {"close pair", {-1.0e4L, -5.0e4L, -5.0e4L * (1 + 1e-7L)}},
    {"double", {-2.0e4L, -2.0e4L, -9.0e4L}},
    {"triple", {-3.0e4L, -3.0e4L, -3.0e4L}},
    {"fast root", {-5.0e3L, -2.0e4L, -4.0e6L}},
    {"slow root", {-10.0L, -4.0e4L, -9.0e4L}},
};

TEST(RealModesTest, AgreeWithTheStepwiseIntegrationOfTheirDefinition)
{
    for (const TRootCase& c : kCases) {
        const TRealModes modes(c.Roots);
        // Instants on both sides of where the sums of exponentials take over.
        for (Extended t : {1e-7L, 3e-6L, 2e-5L, 1e-4L, 4e-4L}) {
            const TChain ref = Integrate(c.Roots, t, 40000);
            const TRealModes::TValues v = modes.At(t);
            for (int k = 0; k < 3; ++k) {
                const Extended n = ref[k], d = ref[3 + k];
                EXPECT_NEAR(static_cast<double>(v.N[k] / n), 1.0, 1e-9)
                    << c.Name << " t=" << static_cast<double>(t) << " N[" << k << "]";
                EXPECT_NEAR(static_cast<double>(v.D[k] / d), 1.0, 1e-9)
                    << c.Name << " t=" << static_cast<double>(t) << " D[" << k << "]";
            }
        }
    }
}

// Where the evaluation changes method the modes must not jump: the search
// brackets events by the sign of sums of them.
TEST(RealModesTest, ContinuousWhereTheMethodChanges)
{
    for (const TRootCase& c : kCases) {
        const TRealModes modes(c.Roots);
        Extended gap = std::fabs(c.Roots[0]);
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                gap = std::fmin(gap, std::fabs(c.Roots[i] - c.Roots[j]));
        if (!(gap > 0))
            continue;
        // Scan across the switch, wherever it lies between 0.01 and 10 of
        // gap t, while the slowest mode is far from underflow.
        for (Extended gt = 0.01L; gt < 10 && std::fabs(c.Roots[0]) * gt / gap < 50; gt *= 1.07L) {
            const Extended t = gt / gap;
            const TRealModes::TValues a = modes.At(t), b = modes.At(t * (1 + 1e-12L));
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(static_cast<double>(b.N[k] / a.N[k]), 1.0, 1e-10) << c.Name << " gap t=" << static_cast<double>(gt);
                EXPECT_NEAR(static_cast<double>(b.D[k] / a.D[k]), 1.0, 1e-10) << c.Name << " gap t=" << static_cast<double>(gt);
            }
        }
    }
}

}  // namespace
