#include "losses.h"

#include "enginenames.h"
#include "gausslegendre.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace srccalc {

namespace {

// Samples per interval among which v_Lh's changes of sign are looked for:
// an interval spans at most a fraction of the tank's oscillation.
constexpr int kSignSamples = 32;

bool Set(Extended x) { return !IsNaNValue(x); }

Extended Square(Extended x) { return x * x; }

// The instants in (a, b) where f changes sign between Samples equal steps,
// each closed by bisection to the last bit; a sample that is exactly zero
// is one of them.
std::vector<Extended> SignChanges(const std::function<Extended(Extended)>& f, Extended a, Extended b, int Samples)
{
    std::vector<Extended> Roots;
    const Extended Step = (b - a) / Samples;
    Extended t0 = a;
    Extended f0 = f(a);
    for (int k = 1; k <= Samples; ++k) {
        const Extended t1 = k == Samples ? b : a + k * Step;
        const Extended f1 = f(t1);
        if (f1 == 0 && k < Samples) {
            Roots.push_back(t1);
        } else if ((f0 < 0 && f1 > 0) || (f0 > 0 && f1 < 0)) {
            Extended Lo = t0, Hi = t1;
            const bool RisesThrough = f0 < 0;
            for (int i = 0; i < 80; ++i) {
                const Extended Mid = Lo + (Hi - Lo) / 2;
                if (Mid <= Lo || Mid >= Hi)
                    break;
                if ((f(Mid) < 0) == RisesThrough)
                    Lo = Mid;
                else
                    Hi = Mid;
            }
            Roots.push_back(Lo + (Hi - Lo) / 2);
        }
        t0 = t1;
        f0 = f1;
    }
    return Roots;
}

// ∫_a^b |f|^α dt with the roots of f in (a, b) given, ascending.
Extended IntegralBetweenRoots(const std::function<Extended(Extended)>& f, Extended a, Extended b,
                              const std::vector<Extended>& Roots, Extended Alpha)
{
    std::vector<Extended> Ends;
    Ends.reserve(Roots.size() + 2);
    Ends.push_back(a);
    Ends.insert(Ends.end(), Roots.begin(), Roots.end());
    Ends.push_back(b);
    Extended Sum = 0;
    for (std::size_t j = 0; j + 1 < Ends.size(); ++j) {
        const Extended Lo = Ends[j], Width = Ends[j + 1] - Ends[j];
        // t = Lo + Width·s³·(10 - 15s + 6s²), dt = 30·Width·s²·(1 - s)² ds,
        // s in [0, 1]: |f|^α ~ s^(3α)·s² at a root, smooth enough for the rule.
        gausslegendre::ForEachNode(0, 1, [&](Extended s, Extended w) {
            const Extended t = Lo + Width * s * s * s * (10 - 15 * s + 6 * s * s);
            const Extended dt = 30 * Width * s * s * (1 - s) * (1 - s);
            Sum += w * dt * std::pow(std::fabs(f(t)), Alpha);
        });
    }
    return Sum;
}

// Sums over the period, in A²·s, A·s and J.
struct TPeriodSums {
    Extended I1Square = 0;
    Extended SwitchSquare[2] = {0, 0};  // i_1² while Q1's (Q2's) gate is on
    Extended I2Square = 0;
    Extended Ih = 0;
    Extended TankEnergy = 0;  // ∫v_mid·i_1 dt
    Extended VLhAbsPower = 0;  // ∫|v_Lh|^α dt, V^α·s
    Extended IhMax = 0, IhMin = 0;
};

}  // namespace

bool TLossInputs::ConductionOn(int Switch) const { return Set(Switch == 0 ? RdsQ1 : RdsQ2); }

bool TLossInputs::TurnOffOn(int Switch) const { return Set(Switch == 0 ? FallQ1 : FallQ2); }

bool TLossInputs::CoreOn() const
{
    return Set(CoreK) && Set(CoreAlpha) && Set(CoreBeta) && Set(Ae) && Set(Ve) && Set(Np);
}

bool TLossInputs::Any() const
{
    return Set(RdsQ1) || Set(RdsQ2) || Set(FallQ1) || Set(FallQ2) || Set(R1) || Set(Esr) ||
           Set(RectifierR) || Set(CoreK) || Set(CoreAlpha) || Set(CoreBeta) || Set(Ae) || Set(Ve) || Set(Np);
}

Extended IntegralOfAbsPower(const std::function<Extended(Extended)>& f, Extended a, Extended b, Extended Alpha,
                            int Samples)
{
    if (!(b > a))
        return 0;
    return IntegralBetweenRoots(f, a, b, SignChanges(f, a, b, Samples), Alpha);
}

Extended TurnOffEnergy(Extended I, Extended Fall, Extended C, Extended Vin, bool* Clamped)
{
    // Channel current i_ch = I·(1 - t/t_f) for 0 <= t <= t_f; the rest,
    // I·t/t_f, moves the midpoint: the switch's voltage is v = I·t²/(2·t_f·C)
    // until it reaches Vin at t₁ = √(2·C·Vin·t_f/I), where the other
    // switch's body diode takes over and v stays at Vin.
    //   E = ∫ v·i_ch dt = I²·t_f²/(24·C)                        for t₁ >= t_f,
    //   E = I²/(2·t_f·C)·(t₁³/3 - t₁⁴/(4·t_f)) + Vin·I·(t_f - t₁)²/(2·t_f)  else.
    // A current that flows the body diode's way needs no channel to carry it.
    if (Clamped)
        *Clamped = false;
    if (!(I > 0) || !(Fall > 0))
        return 0;
    const Extended t1 = std::sqrt(2 * C * Vin * Fall / I);
    if (t1 >= Fall)
        return I * I * Fall * Fall / (24 * C);
    if (Clamped)
        *Clamped = true;
    return I * I / (2 * Fall * C) * (t1 * t1 * t1 / 3 - t1 * t1 * t1 * t1 / (4 * Fall)) +
           Vin * I * Square(Fall - t1) / (2 * Fall);
}

Extended IgseCoefficient(Extended k, Extended Alpha, Extended Beta)
{
    // ∫₀^{2π} |cos θ|^α dθ = 2·√π·Γ((α+1)/2) / Γ(α/2 + 1).
    const Extended Pi = std::numbers::pi_v<Extended>;
    const Extended CosIntegral = 2 * std::sqrt(Pi) * std::tgamma((Alpha + 1) / 2) / std::tgamma(Alpha / 2 + 1);
    return k / (std::pow(2 * Pi, Alpha - 1) * CosIntegral * std::pow(Extended(2), Beta - Alpha));
}

TLossBudget ComputeLossBudget(const TLossCircuit& Circuit, const TLossInputs& Inputs,
                              const std::vector<std::unique_ptr<srccalc::Interval>>& Intervals,
                              const TOperatingPoint& Point)
{
    TLossBudget Budget;
    if (!Inputs.Any()) {
        Budget.Reason = QStringLiteral("no loss input is set");
        return Budget;
    }
    if (!Point.Valid) {
        Budget.Reason = Point.Reason;
        return Budget;
    }
    const Extended T = Point.Period;
    const Extended f = Point.Frequency;
    const bool Core = Inputs.CoreOn();

    TPeriodSums Sums;
    bool FirstIh = true;
    const auto SeeIh = [&](Extended ih) {
        Sums.IhMax = FirstIh ? ih : std::max(Sums.IhMax, ih);
        Sums.IhMin = FirstIh ? ih : std::min(Sums.IhMin, ih);
        FirstIh = false;
    };
    for (const auto& Each : Intervals) {
        const srccalc::Interval& I = *Each;
        const Extended D = I.Duration();
        if (!(D > 0))
            continue;
        const bool Gate[2] = {I.State.Q1 == TSwitchMode::Closed, I.State.Q2 == TSwitchMode::Closed};
        gausslegendre::ForEachNode(0, D, [&](Extended t, Extended w) {
            const Extended i1 = I.I1(t);
            const Extended i2 = I.I2(t);
            const Extended i1Square = w * i1 * i1;
            Sums.I1Square += i1Square;
            for (int q = 0; q < 2; ++q)
                if (Gate[q])
                    Sums.SwitchSquare[q] += i1Square;
            Sums.I2Square += w * i2 * i2;
            Sums.Ih += w * I.Ih(t);
            Sums.TankEnergy += w * I.VMid(t) * i1;
        });
        if (Core) {
            const std::function<Extended(Extended)> VLh = [&I](Extended t) { return I.VLh(t); };
            const std::vector<Extended> Roots = SignChanges(VLh, 0, D, kSignSamples);
            Sums.VLhAbsPower += IntegralBetweenRoots(VLh, 0, D, Roots, Inputs.CoreAlpha);
            // i_h, and with it the flux, turns where v_Lh = Lh·di_h/dt changes sign.
            SeeIh(I.Ih(0));
            SeeIh(I.Ih(D));
            for (Extended Root : Roots)
                SeeIh(I.Ih(Root));
        }
    }

    // Switch conduction: P = Rds(on)·(1/T)∫_{gate on} i² dt, channel and
    // body diode alike while the gate is on.
    if (Inputs.ConductionOn(0))
        Budget.ConductionQ1 = Inputs.RdsQ1 * Sums.SwitchSquare[0] / T;
    if (Inputs.ConductionOn(1))
        Budget.ConductionQ2 = Inputs.RdsQ2 * Sums.SwitchSquare[1] / T;

    // Hard turn-on at voltage V: the switch's own capacitance discharges
    // through its channel (½·Cq·V²) and the other's charges from the supply
    // through it (another ½·Cq·V²): P = ½·(Cq1 + Cq2)·V²·f.
    const Extended C = Circuit.Cq1 + Circuit.Cq2;
    Budget.TurnOnQ1 = C * Square(Point.Q1.VoltageAtTurnOn) / 2 * f;
    Budget.TurnOnQ2 = C * Square(Point.Q2.VoltageAtTurnOn) / 2 * f;

    // Turn-off with the capacitances as snubber: P = E_off(I_off)·f.
    if (Inputs.TurnOffOn(0))
        Budget.TurnOffQ1 =
            TurnOffEnergy(Point.Q1.CurrentAtTurnOff, Inputs.FallQ1, C, Circuit.Vin, &Budget.TurnOffClampedQ1) * f;
    if (Inputs.TurnOffOn(1))
        Budget.TurnOffQ2 =
            TurnOffEnergy(Point.Q2.CurrentAtTurnOff, Inputs.FallQ2, C, Circuit.Vin, &Budget.TurnOffClampedQ2) * f;

    // Windings and Cres: P = i_1,rms²·R1, i_1,rms²·ESR; R2 as the circuit
    // has it: (1/T)∫i_2*²·R2 dt.
    const Extended I1RmsSquare = Sums.I1Square / T;
    if (Set(Inputs.R1))
        Budget.R1 = I1RmsSquare * Inputs.R1;
    if (Set(Inputs.Esr))
        Budget.Esr = I1RmsSquare * Inputs.Esr;
    Budget.R2 = Circuit.R2 * Sums.I2Square / T;

    // Rectifier, per diode pair (two diodes in the current's path):
    // P = 2·(Vf·i_mean + r·i_rms²), secondary side.
    const Extended r = Set(Inputs.RectifierR) ? Inputs.RectifierR : 0;
    Budget.RectifierVf = 0;
    for (int Pair = 0; Pair < 2; ++Pair) {
        Budget.Rectifier[Pair] = 2 * (Circuit.Vf * Point.DiodeMean[Pair] + r * Square(Point.DiodeRms[Pair]));
        Budget.RectifierVf += 2 * Circuit.Vf * Point.DiodeMean[Pair];
    }

    // Core: B(t) = ∫v_Lh dt/(Np·Ae) = Lh·i_h(t)/(Np·Ae), its mean removed;
    // iGSE with ΔB its peak-to-peak:
    //   P = Ve·k_i·ΔB^(β-α)·(1/T)∫|v_Lh/(Np·Ae)|^α dt.
    if (Core) {
        const Extended NpAe = Inputs.Np * Inputs.Ae;
        const Extended Alpha = Inputs.CoreAlpha, Beta = Inputs.CoreBeta;
        const Extended BMean = Circuit.Lh * Sums.Ih / T / NpAe;
        const Extended BMax = Circuit.Lh * Sums.IhMax / NpAe;
        const Extended BMin = Circuit.Lh * Sums.IhMin / NpAe;
        Budget.DeltaB = BMax - BMin;
        Budget.BPeak = std::max(BMax - BMean, BMean - BMin);
        const Extended MeanRate = Sums.VLhAbsPower / T / std::pow(NpAe, Alpha);
        Budget.Core = Inputs.Ve * IgseCoefficient(Inputs.CoreK, Alpha, Beta) *
                      std::pow(Budget.DeltaB, Beta - Alpha) * MeanRate;
    }

    const Extended Terms[] = {Budget.ConductionQ1, Budget.ConductionQ2, Budget.TurnOnQ1, Budget.TurnOnQ2,
                              Budget.TurnOffQ1,    Budget.TurnOffQ2,    Budget.R1,       Budget.R2,
                              Budget.Esr,          Budget.Rectifier[0], Budget.Rectifier[1], Budget.Core};
    Budget.Total = 0;
    for (Extended Term : Terms)
        if (Set(Term))
            Budget.Total += Term;
    Budget.OutputPower = Point.VoutPrimary * Point.IoutPrimary;
    Budget.TankPower = Sums.TankEnergy / T;
    Budget.InputPower = Budget.OutputPower + Budget.Total;
    if (Budget.InputPower > 0)
        Budget.Efficiency = Budget.OutputPower / Budget.InputPower;
    Budget.Valid = true;
    return Budget;
}

}  // namespace srccalc
