// Sensitivities of a run by the chain rule over its intervals (the
// variational equation of a piecewise-linear switched system).
//
// Inside an interval the state x = (v_Cres, v_mid, i_h, i_2*) obeys a linear
// circuit with constant sources, so the end state after the duration d is
// affine in the start state and in V'out:
//   x(d) = Phi x0 + phi_V V'out + (terms of Vin),
// and so is the integral c of i_2*. Phi, phi_V and dc/dx0 are the
// interval's own closed form evaluated from unit start states with the
// sources off (Vin = V'out = 0), and from V'out = 1 alone; whatever form
// the interval takes, nothing else of it is needed.
//
// The duration itself moves with the start:
//  - an interval that ends at a gate instant ends at a fixed time, a count
//    of Ton and Toff from the period start: dd = dT_gate - dT_start;
//  - one that ends on an event h(x(d), V'out) = 0 (the rectifier starts or
//    stops, a body diode's current returns to zero, the floating midpoint
//    reaches a rail) ends later by the saltation term
//        dd = -(grad h · dx(d) + dh/dV'out dV'out) / (grad h · f),
//    f = dx/dt at the end, the condition's gradient over its rate of change;
//  - one that ends at once on an event (its condition already past at the
//    start) keeps its zero duration.
// The end state then moves by dx(d) + f dd; the next interval starts from
// it (the rail where a switch or diode clamps the midpoint).
#include "runsensitivity.h"

#include <cmath>
#include <memory>
#include <vector>

namespace srccalc {

namespace {

// The state along the run and the quantities the run is differentiated by.
enum { kVcres, kVmid, kIh, kI2, kStateSize };
enum { kByVcres, kByIh, kByI2, kByVout, kByTon, kBySize };

using TState4 = std::array<Extended, kStateSize>;
using TRow = std::array<Extended, kBySize>;  // one quantity's derivatives
using TRows = std::array<TRow, kStateSize>;

bool Floating(TSwitchState Key)
{
    return Key.Q1 == TSwitchMode::Off && Key.Q2 == TSwitchMode::Off;
}

TState4 EndState(const Interval& I, Extended d)
{
    return {I.VCres(d), I.VMid(d), I.Ih(d), I.I2(d)};
}

// dx/dt at the instant d of the interval, from its waveforms: Cres carries
// i_1, the floating midpoint gives it up from Cq1 + Cq2, Lh sees v_Lh, and
// a conducting rectifier's branch Ls2 - R2 sees v_Lh less R2 i_2* and the
// output voltage that opposes i_2*.
TState4 Rates(const Interval& I, const CircuitParameters& p, Extended d)
{
    const Extended i1 = I.I1(d);
    const Extended vLh = I.VLh(d);
    Extended di2 = 0;
    if (I.State.Rectifier) {
        const Extended vr = I.RectPositive ? p.Vout : -p.Vout;
        di2 = (vLh - p.R2 * I.I2(d) - vr) / p.Ls2;
    }
    return {i1 / p.Cres, Floating(I.State) ? -i1 / (p.Cq1 + p.Cq2) : 0, vLh / p.Lh, di2};
}

// How an interval ends: at a gate instant (its count of Ton from the period
// start), or on an event condition h = 0 with its gradient in the state and
// its derivative by V'out.
struct TEnding {
    bool Gate = false;
    int TonCount = 0;
    TState4 Gradient{};
    Extended ByVout = 0;
};

// The gate instants as the driver builds them, by repeated addition from 0,
// so that an interval ending at one matches it exactly.
bool FindEnding(const Interval& I, const CircuitParameters& p, TEnding& Out)
{
    Extended gate = 0;
    const Extended steps[] = {p.Ton, p.Toff, p.Ton, p.Toff};
    const int tonCounts[] = {1, 1, 2, 2};
    for (int k = 0; k < 4; ++k) {
        gate += steps[k];
        if (I.TEnd == gate) {
            Out.Gate = true;
            Out.TonCount = tonCounts[k];
            return true;
        }
    }
    const TSwitchState from = I.State, to = I.NextState;
    Out = TEnding{};
    if (to.Rectifier && !from.Rectifier) {
        // v_Lh = Lh/(Ls1 + Lh) (v_src - v_Cres) reaches +V'out or -V'out;
        // v_src is the midpoint itself while it floats.
        const Extended share = p.Lh / (p.Ls1 + p.Lh);
        Out.Gradient = {-share, Floating(from) ? share : 0, 0, 0};
        Out.ByVout = I.VLh(I.Duration()) >= 0 ? -1 : 1;
    } else if (!to.Rectifier && from.Rectifier) {
        Out.Gradient = {0, 0, 0, 1};  // i_2* back at zero
    } else if ((from.Q1 == TSwitchMode::Diode || from.Q2 == TSwitchMode::Diode) && Floating(to)) {
        Out.Gradient = {0, 0, 1, 1};  // the diode's i_1 = i_h + i_2* back at zero
    } else if (Floating(from) && (to.Q1 == TSwitchMode::Diode || to.Q2 == TSwitchMode::Diode)) {
        Out.Gradient = {0, 1, 0, 0};  // v_mid at a rail
    } else {
        return false;
    }
    return true;
}

// The interval's response over its duration: end state and integral of
// i_2* by the start state (columns) and by V'out.
struct TResponse {
    std::array<TState4, kStateSize> EndByStart{};  // [start component][end component]
    TState4 EndByVout{};
    TState4 ChargeByStart{};
    Extended ChargeByVout = 0;
};

// Evaluates Probe (an interval of I's kind) from unit start states with the
// sources off; Needed says which start components matter.
bool Respond(const Interval& I, Interval& Probe, const std::array<bool, kStateSize>& Needed, TResponse& Out,
             std::string& Reason)
{
    Probe.Params = I.Params;
    Probe.Params.Vin = 0;
    Probe.TStart = I.TStart;
    Probe.TEnd = I.TEnd;
    Probe.RectPositive = I.RectPositive;
    const Extended d = I.Duration();
    const auto evaluate = [&](const TState4& start, Extended vout, TState4& end, Extended& charge) {
        Probe.Params.Vout = vout;
        Probe.Vcres0 = start[kVcres];
        Probe.Vq2_0 = start[kVmid];
        Probe.Ih0 = start[kIh];
        Probe.I2_0 = start[kI2];
        if (!Probe.SolveClosedForm()) {
            Reason = Probe.Failure;
            return false;
        }
        end = EndState(Probe, d);
        charge = Probe.SecondaryCharge(d);
        return true;
    };
    for (int j = 0; j < kStateSize; ++j) {
        if (!Needed[j])
            continue;
        TState4 unit{};
        unit[j] = 1;
        if (!evaluate(unit, 0, Out.EndByStart[j], Out.ChargeByStart[j]))
            return false;
    }
    // Only the conducting rectifier sees V'out.
    if (I.State.Rectifier && !evaluate(TState4{}, 1, Out.EndByVout, Out.ChargeByVout))
        return false;
    return true;
}

bool AllZero(const TRow& r)
{
    for (Extended v : r)
        if (v != 0)
            return false;
    return true;
}

}  // namespace

Interval& TSensitivityProbes::Of(TSwitchState Key)
{
    for (auto& probe : probes_)
        if (probe->State == Key)
            return *probe;
    probes_.push_back(MakeInterval(Key));
    return *probes_.back();
}

bool RunSensitivity(const Period& Run, TRunSensitivity& Out, std::string& Reason)
{
    TSensitivityProbes probes;
    return RunSensitivity(Run, Out, Reason, probes, Run.Intervals.size());
}

bool RunSensitivity(const Period& Run, TRunSensitivity& Out, std::string& Reason, TSensitivityProbes& Probes,
                    std::size_t Intervals)
{
    const CircuitParameters& p = Run.Params;
    if (Run.Intervals.empty() || Intervals == 0 || Intervals > Run.Intervals.size()) {
        Reason = "no run to take the derivatives of";
        return false;
    }

    // D: the state's derivatives at the present boundary; T: the boundary
    // instant's; Q: the output charge's so far. The period starts with Q1
    // closed, the midpoint at Vin.
    TRows D{};
    D[kVcres][kByVcres] = 1;
    D[kIh][kByIh] = 1;
    D[kI2][kByI2] = 1;
    TRow T{};
    TRow Q{};

    for (std::size_t k = 0; k < Intervals; ++k) {
        const Interval& I = *Run.Intervals[k];
        const Extended d = I.Duration();
        // A switch or body diode holds the midpoint at its rail.
        if (!Floating(I.State))
            D[kVmid].fill(0);

        std::array<bool, kStateSize> needed{};
        for (int j = 0; j < kStateSize; ++j)
            needed[j] = !AllZero(D[j]);
        TResponse response;
        if (!Respond(I, Probes.Of(I.State), needed, response, Reason))
            return false;

        // Chain rule at the fixed duration: M = dx(d), C = dc.
        TRows M{};
        TRow C{};
        for (int j = 0; j < kStateSize; ++j) {
            if (!needed[j])
                continue;
            for (int b = 0; b < kBySize; ++b) {
                for (int i = 0; i < kStateSize; ++i)
                    M[i][b] += response.EndByStart[j][i] * D[j][b];
                C[b] += response.ChargeByStart[j] * D[j][b];
            }
        }
        for (int i = 0; i < kStateSize; ++i)
            M[i][kByVout] += response.EndByVout[i];
        C[kByVout] += response.ChargeByVout;

        // The duration's derivative.
        const TState4 f = Rates(I, p, d);
        TEnding ending;
        if (!FindEnding(I, p, ending)) {
            Reason = "state " + StateName(I.State) + " ends neither at a gate instant nor on an event of its own";
            return false;
        }
        TRow dd{};
        if (d == 0 && !ending.Gate) {
            // Ended at once: the condition was already past at its start,
            // and stays past for a nearby start.
        } else if (ending.Gate) {
            for (int b = 0; b < kBySize; ++b)
                dd[b] = -T[b];
            dd[kByTon] += ending.TonCount;
        } else {
            Extended rate = 0;
            for (int i = 0; i < kStateSize; ++i)
                rate += ending.Gradient[i] * f[i];
            if (!(std::fabs(rate) > 0)) {
                Reason = "state " + StateName(I.State) + " ends where its event condition only grazes";
                return false;
            }
            for (int b = 0; b < kBySize; ++b) {
                Extended moved = 0;
                for (int i = 0; i < kStateSize; ++i)
                    moved += ending.Gradient[i] * M[i][b];
                dd[b] = -moved / rate;
            }
            dd[kByVout] -= ending.ByVout / rate;
        }

        for (int i = 0; i < kStateSize; ++i)
            for (int b = 0; b < kBySize; ++b)
                D[i][b] = M[i][b] + f[i] * dd[b];
        if (I.State.Rectifier) {
            // q_out adds |c|: its sign is the interval's polarity.
            const Extended sign = I.SecondaryCharge(d) >= 0 ? 1 : -1;
            const Extended i2End = I.I2(d);
            for (int b = 0; b < kBySize; ++b)
                Q[b] += sign * (C[b] + i2End * dd[b]);
        }
        for (int b = 0; b < kBySize; ++b)
            T[b] += dd[b];
    }

    const int rows[] = {kVcres, kIh, kI2};
    const int cols[] = {kByVcres, kByIh, kByI2};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            Out.EndByStart[r][c] = D[rows[r]][cols[c]];
        Out.EndByVout[r] = D[rows[r]][kByVout];
        Out.EndByTon[r] = D[rows[r]][kByTon];
        Out.ChargeByStart[r] = Q[cols[r]];
    }
    Out.ChargeByVout = Q[kByVout];
    Out.ChargeByTon = Q[kByTon];
    return true;
}

}  // namespace srccalc
