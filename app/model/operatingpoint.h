// The figures a designer reads off one simulated period: frequency, the
// output as the load sees it, what each switch does at its edges, rms and
// peak values, the rectifier's currents and the dead-time transitions.
#pragma once

#include "numbertype.h"

#include <QString>

#include <memory>
#include <vector>

namespace srccalc {
class Interval;
class Simulation;
}  // namespace srccalc

namespace srccalc {

// One half-bridge switch over the period. Currents are drain currents: i_1
// for Q1, -i_1 for Q2; a negative current at turn-on means the body diode
// was carrying it.
struct TSwitchFigures {
    Extended VoltageAtTurnOn = 0;   // drain-source voltage the gate closed on, V
    Extended CurrentAtTurnOn = 0;   // A
    Extended CurrentAtTurnOff = 0;  // A
    // The midpoint reached this switch's rail on its own before the gate
    // closed, and the body diode held it there.
    bool ZeroVoltageTurnOn = false;
    // From the other switch's turn-off until the midpoint reached this
    // switch's rail, s; NaNValue() when it never got there in the dead time.
    Extended TransitionTime = 0;
    // Only where the switch turns on at zero voltage (NaNValue() elsewhere):
    // the time left before it would turn on hard, s; the smaller of
    // Toff - TransitionTime (the gate closing earlier, before the midpoint
    // arrives) and the time from the gate closing until the body diode's
    // current would end (the gate closing later, after the midpoint left
    // the rail again).
    Extended ZvsMargin = 0;
};

struct TOperatingPoint {
    // False when the run gave no complete period; Reason then says why and
    // no other member holds a figure.
    bool Valid = false;
    QString Reason;

    Extended Period = 0;     // length of the shown period, s
    Extended Frequency = 0;  // 1/Period, Hz

    // The output behind the rectifier diodes: the clamp the engine ran with
    // less the bridge's two forward drops, and the charge the period
    // delivered over its length (q_out/T), not the requested current.
    Extended VoutPrimary = 0, IoutPrimary = 0;      // referred to the primary, V and A
    Extended VoutSecondary = 0, IoutSecondary = 0;  // real secondary side, V and A

    TSwitchFigures Q1, Q2;

    Extended I1Rms = 0, I1Peak = 0;      // primary current, A (peak of |i_1|)
    Extended ISecRms = 0, ISecPeak = 0;  // rectified secondary current, A
    Extended VCresPeak = 0;              // peak |v_Cres|, V
    Extended VLhPeak = 0;                // peak |v_Lh|, V
    Extended IhPeak = 0;                 // peak |i_h|, A (the magnetising current)

    // Each diode pair of the bridge carries i_sec while i_2* has its sign:
    // index 0 the pair for positive i_2*, index 1 the one for negative.
    // Real secondary side, A.
    Extended DiodeMean[2] = {0, 0};
    Extended DiodeRms[2] = {0, 0};
};

// The rectifier bridge's two forward drops referred to the primary, ü·2·Vf,
// V: the clamp the engine runs with is the primary-referred output behind the
// diodes plus this.
inline Extended RectifierDrop(Extended Ratio, Extended Vf) { return Ratio * 2 * Vf; }

// What the figures are computed from besides the intervals.
struct TOperatingInputs {
    Extended Vin = 0;    // bus voltage, V
    Extended Toff = 0;   // dead time, s
    Extended Clamp = 0;  // output voltage the engine ran with, primary-referred, V
    Extended Ratio = 1;  // turns ratio ü
    Extended Vf = 0;     // forward drop of one rectifier diode, secondary side, V
    QString ErrorText;   // the engine's message of the run, "" if none
};

// The inputs as the engine's last run had them (Vin, Toff, the clamp, the
// turns ratio, its error text), with the given diode drop.
TOperatingInputs EngineOperatingInputs(const srccalc::Simulation& Sim, Extended Vf);

// The panels of 16-point Gauss-Legendre quadrature the period's integrals
// take over one interval, sized by its modes; at most kMaxIntegrationPanels,
// 0 for an interval without length.
constexpr int kMaxIntegrationPanels = 1 << 14;
int IntegrationPanels(const srccalc::Interval& Interval);

// Reads the intervals of the last run (the engine's States: one period from
// t = 0, each interval's closed forms).
TOperatingPoint ComputeOperatingPoint(const std::vector<std::unique_ptr<srccalc::Interval>>& Intervals,
                                      const TOperatingInputs& Inputs);

// The switch figures alone, without the integrals and peaks: what a map of
// ZVS over many points needs, at a fraction of the cost; the same values as
// ComputeOperatingPoint's Q1 and Q2. False when no complete period was run.
bool ComputeSwitchFigures(const std::vector<std::unique_ptr<srccalc::Interval>>& Intervals, Extended Vin,
                          Extended Toff, TSwitchFigures& Q1, TSwitchFigures& Q2);

}  // namespace srccalc
