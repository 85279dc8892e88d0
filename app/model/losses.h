// Where the power goes at one operating point: the switches' conduction,
// turn-on and turn-off, the windings, the resonant capacitor's ESR, the
// rectifier and the transformer core, each computed from the waveforms of
// the simulated period.
//
// The model's circuit has no R1, Rds(on), ESR, slope resistance or core loss
// in it: those terms are estimates on its waveforms, not a circuit that
// carries them. R2 and the rectifier's forward drop are in the circuit.
#pragma once

#include "numbertype.h"
#include "operatingpoint.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace srccalc {
class Interval;
}  // namespace srccalc

namespace srccalc {

// The loss inputs, SI units. NaNValue() is a term left out (its field empty).
struct TLossInputs {
    Extended RdsQ1 = NaNValue(), RdsQ2 = NaNValue();    // channel resistance, ohm
    Extended FallQ1 = NaNValue(), FallQ2 = NaNValue();  // current fall time at turn-off, s
    Extended R1 = NaNValue();                          // primary winding resistance, ohm
    Extended Esr = NaNValue();                         // series resistance of Cres, ohm
    Extended RectifierR = NaNValue();  // slope resistance of one rectifier diode (or an SR's Rds(on)), ohm
    // The core: Steinmetz P_v = k·f^α·B̂^β (W/m³, f in Hz, B̂ in T), its
    // effective area, m², volume, m³, and the primary's turns.
    Extended CoreK = NaNValue(), CoreAlpha = NaNValue(), CoreBeta = NaNValue();
    Extended Ae = NaNValue(), Ve = NaNValue(), Np = NaNValue();

    // A term's inputs are all set.
    bool ConductionOn(int Switch) const;
    bool TurnOffOn(int Switch) const;
    bool CoreOn() const;
    // Any loss input set: the budget is asked for.
    bool Any() const;
};

// What the budget needs of the circuit besides the period's waveforms.
struct TLossCircuit {
    Extended Vin = 0;       // bus voltage, V
    Extended Cq1 = 0, Cq2 = 0;  // switch output capacitances, F
    Extended Lh = 0;        // H
    Extended R2 = 0;        // primary-referred, ohm
    Extended Vf = 0;        // forward drop of one rectifier diode, V
};

// The budget, each term in W; NaNValue() for a term whose inputs are not set.
struct TLossBudget {
    bool Valid = false;
    QString Reason;

    Extended ConductionQ1 = NaNValue(), ConductionQ2 = NaNValue();
    Extended TurnOnQ1 = NaNValue(), TurnOnQ2 = NaNValue();  // hard turn-on, needs Cq only
    Extended TurnOffQ1 = NaNValue(), TurnOffQ2 = NaNValue();
    // The midpoint reached the other rail before the channel current had
    // fallen: the turn-off term then has its clamped form.
    bool TurnOffClampedQ1 = false, TurnOffClampedQ2 = false;
    Extended R1 = NaNValue();
    Extended R2 = NaNValue();
    Extended Esr = NaNValue();
    // Per diode pair (index 0 carries positive i_2*): forward drop and slope
    // resistance of its two diodes.
    Extended Rectifier[2] = {NaNValue(), NaNValue()};
    Extended RectifierVf = NaNValue();  // the forward-drop part of both pairs, in the circuit
    Extended Core = NaNValue();
    Extended DeltaB = NaNValue();  // peak-to-peak flux density, T
    Extended BPeak = NaNValue();   // largest |B - mean B|, T

    Extended Total = 0;          // sum of the terms given
    Extended OutputPower = 0;    // V'out·I'out behind the rectifier, W
    Extended TankPower = 0;      // what the midpoint delivers into the tank, (1/T)∫v_mid·i_1 dt, W
    Extended InputPower = 0;     // OutputPower + Total, W
    Extended Efficiency = NaNValue();  // OutputPower / InputPower
};

// The budget of the period in Intervals (one period from t = 0, as the
// engine's States hold it) with Point its operating point. Computes the
// integrals only when a loss input is set; without one, the budget is
// invalid with the reason "no loss input is set".
TLossBudget ComputeLossBudget(const TLossCircuit& Circuit, const TLossInputs& Inputs,
                              const std::vector<std::unique_ptr<srccalc::Interval>>& Intervals,
                              const TOperatingPoint& Point);

// Energy in the channel of one turn-off, J: the current I falls linearly
// to zero in t_f while the rest of I charges and discharges the switches'
// capacitances C = Cq1 + Cq2 (the snubber) from the rail. Clamped says
// whether the midpoint reached the other rail within t_f.
Extended TurnOffEnergy(Extended I, Extended Fall, Extended C, Extended Vin, bool* Clamped = nullptr);

// iGSE (improved generalised Steinmetz equation): the coefficient k_i of
//   P_v = (1/T)∫ k_i·|dB/dt|^α·ΔB^(β-α) dt,
//   k_i = k / ((2π)^(α-1) · ∫₀^{2π} |cos θ|^α · 2^(β-α) dθ),
// so that a sinusoidal B gives the classic k·f^α·B̂^β.
Extended IgseCoefficient(Extended k, Extended Alpha, Extended Beta);

// ∫_a^b |f(t)|^α dt for an f smooth on [a, b]: the span is cut where f
// changes sign (among Samples equal steps) and each piece is integrated by
// Gauss-Legendre on the map t = a + (b-a)·s³·(10 - 15s + 6s²), whose first
// two derivatives vanish at both ends and smooth the kink of |f|^α at a root.
Extended IntegralOfAbsPower(const std::function<Extended(Extended)>& f, Extended a, Extended b,
                            Extended Alpha, int Samples = 32);

}  // namespace srccalc
