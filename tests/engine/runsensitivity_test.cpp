// The run's sensitivities from the closed forms against central differences
// of whole runs (RunPeriod from shifted start values, V'out and Ton): the
// differences share nothing with the chain of state-transition matrices
// but the period map itself.
#include "engine_support.h"

#include "runsensitivity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace enginetest {
namespace {

// What a run gives: its end state (v_Cres, i_h, i_2*) and output charge.
struct TRunEnd {
    std::array<Extended, 3> State{};
    Extended Charge = 0;
    std::vector<TSwitchState> Chain;
};

struct TPoint {
    Extended Vcres, Ih, I2, Vout, Ton;
};

bool RunFrom(Simulation& sim, const TPoint& p, bool half, TRunEnd& end)
{
    sim.Start.Vcres = p.Vcres;
    sim.Start.Ih = p.Ih;
    sim.Start.I2 = p.I2;
    sim.Params.Vout = p.Vout;
    sim.Params.Ton = p.Ton;
    TRunOptions options;
    options.HalfPeriod = half;
    if (!RunPeriod(sim.Params, sim.Start, sim.Shown, options))
        return false;
    const Interval& last = *sim.Shown.Intervals.back();
    const Extended d = last.Duration();
    end.State = {last.VCres(d), last.Ih(d), last.I2(d)};
    end.Charge = sim.Shown.QOut;
    end.Chain.clear();
    for (const auto& s : sim.Shown.Intervals)
        end.Chain.push_back(s->State);
    return true;
}

// Derivatives of the end state and charge by one of the five inputs, by
// central differences with the step h; false when the chain of intervals
// changes within the step (the map has a kink there).
bool CentralDifference(Simulation& sim, const TPoint& at, bool half, int input, Extended h,
                       std::array<Extended, 4>& out)
{
    TPoint lo = at, hi = at;
    const auto shift = [&](TPoint& p, Extended by) {
        switch (input) {
        case 0: p.Vcres += by; break;
        case 1: p.Ih += by; break;
        case 2: p.I2 += by; break;
        case 3: p.Vout += by; break;
        default: p.Ton += by; break;
        }
    };
    shift(lo, -h);
    shift(hi, h);
    TRunEnd a, b, c;
    if (!RunFrom(sim, lo, half, a) || !RunFrom(sim, hi, half, b) || !RunFrom(sim, at, half, c))
        return false;
    if (a.Chain != c.Chain || b.Chain != c.Chain)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = (b.State[i] - a.State[i]) / (2 * h);
    out[3] = (b.Charge - a.Charge) / (2 * h);
    return true;
}

// Richardson's extrapolation of two central differences, h and h/2: the
// error falls from O(h^2) to O(h^4), so a short conduction whose charge
// curves strongly with its start is still resolved. Spread: how far the two
// differences lie apart, a bound on what the reference itself can resolve.
bool Difference(Simulation& sim, const TPoint& at, bool half, int input, Extended h, std::array<Extended, 4>& out,
                std::array<Extended, 4>& spread)
{
    std::array<Extended, 4> coarse{}, fine{};
    if (!CentralDifference(sim, at, half, input, h, coarse) || !CentralDifference(sim, at, half, input, h / 2, fine))
        return false;
    for (int i = 0; i < 4; ++i) {
        out[i] = (4 * fine[i] - coarse[i]) / 3;
        spread[i] = std::fabs(fine[i] - coarse[i]);
    }
    return true;
}

// The circuits the points are drawn on: the default tank, an LLC with a
// small Lh, a bridge with unequal switch capacitances and a stiff
// secondary, the default tank with a strongly damped secondary (three real
// roots while the rectifier conducts), and the LLC with a secondary of
// almost no resistance (its interval written as integrated rates).
struct TCircuit {
    Extended Cq1, Cq2, Cres, Ls1, Lh, Ls2, R2, Toff;
};
constexpr TCircuit kCircuits[] = {
    {40e-12L, 40e-12L, 100e-9L, 5e-6L, 700e-6L, 5e-6L, 2, 50e-9L},
    {200e-12L, 200e-12L, 47e-9L, 60e-6L, 250e-6L, 3e-6L, 0.5L, 200e-9L},
    {100e-12L, 300e-12L, 220e-9L, 20e-6L, 120e-6L, 10e-6L, 0.1L, 150e-9L},
    {40e-12L, 40e-12L, 100e-9L, 5e-6L, 700e-6L, 5e-6L, 30, 50e-9L},
    {200e-12L, 200e-12L, 47e-9L, 60e-6L, 250e-6L, 3e-6L, 1e-4L, 200e-9L},
};
constexpr int kCircuitCount = sizeof(kCircuits) / sizeof(kCircuits[0]);

TEST_F(EngineTest, SensitivitiesAgreeWithCentralDifferencesAtRandomPoints)
{
    std::mt19937_64 random(20261216);
    const auto uniform = [&](Extended lo, Extended hi) {
        return lo + (hi - lo) * std::uniform_real_distribution<double>(0, 1)(random);
    };
    int compared = 0, unresolved = 0;
    // As many points on each circuit as when there were three.
    constexpr int kPoints = 200 * kCircuitCount / 3;
    for (int draw = 0; draw < 2000 && compared < kPoints; ++draw) {
        const TCircuit& c = kCircuits[draw % kCircuitCount];
        SetDefaultPoint(sim, 0);
        sim.Params.Cq1 = c.Cq1;
        sim.Params.Cq2 = c.Cq2;
        sim.Params.Cres = c.Cres;
        sim.Params.Ls1 = c.Ls1;
        sim.Params.Lh = c.Lh;
        sim.Params.Ls2 = c.Ls2;
        sim.Params.R2 = c.R2;
        sim.Params.Toff = c.Toff;
        const Extended fs = 1 / (2 * std::numbers::pi_v<Extended> * std::sqrt(c.Ls1 * c.Cres));
        const TPoint at{uniform(-100, 480), uniform(-8, 8), uniform(-8, 8), uniform(20, 360),
                        uniform(0.25L, 1.2L) / fs};
        const bool half = draw % 4 == 3;
        SCOPED_TRACE(::testing::Message() << "draw " << draw << " circuit " << draw % kCircuitCount << (half ? " half" : ""));

        TRunEnd end;
        if (!RunFrom(sim, at, half, end))
            continue;
        TRunSensitivity s;
        std::string reason;
        ASSERT_TRUE(RunSensitivity(sim.Shown, s, reason)) << reason;

        // Columns scaled by their input's size, rows by their largest entry.
        const Extended currentScale = std::max({std::fabs(at.Ih), std::fabs(at.I2), sim.Shown.IOnMax, Extended(1)});
        const Extended inputScale[] = {sim.Params.Vin, currentScale, currentScale, sim.Params.Vin, at.Ton};
        std::array<std::array<Extended, 5>, 4> analytic{}, difference{}, spread{};
        bool smooth = true;
        for (int col = 0; col < 5 && smooth; ++col) {
            std::array<Extended, 4> column{}, columnSpread{};
            smooth = Difference(sim, at, half, col, 1e-5L * inputScale[col], column, columnSpread);
            for (int row = 0; row < 4; ++row) {
                difference[row][col] = column[row] * inputScale[col];
                spread[row][col] = columnSpread[row] * inputScale[col];
            }
        }
        if (!smooth)
            continue;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                analytic[row][col] = s.EndByStart[row][col];
            analytic[row][3] = s.EndByVout[row];
            analytic[row][4] = s.EndByTon[row];
            analytic[3][row] = s.ChargeByStart[row];
        }
        analytic[3][3] = s.ChargeByVout;
        analytic[3][4] = s.ChargeByTon;
        // A point where the differences themselves do not settle to well
        // below the tolerance (an event found only to the event search's
        // accuracy, over a very short interval) is no reference.
        std::array<Extended, 4> size{};
        bool resolved = true;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 5; ++col)
                size[row] = std::max(size[row], std::fabs(difference[row][col]));
            for (int col = 0; col < 5; ++col)
                resolved = resolved && spread[row][col] <= 1e-7L * size[row];
        }
        if (!resolved) {
            ++unresolved;
            continue;
        }
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 5; ++col) {
                const Extended a = analytic[row][col] * inputScale[col];
                EXPECT_LE(std::fabs(a - difference[row][col]), 1e-6L * size[row])
                    << "row " << row << " col " << col << ": " << static_cast<double>(a) << " against "
                    << static_cast<double>(difference[row][col]);
            }
        }
        ++compared;
    }
    EXPECT_EQ(compared, kPoints);
    EXPECT_LT(unresolved, 20 * kCircuitCount / 3);
}

}  // namespace
}  // namespace enginetest
