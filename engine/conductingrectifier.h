// Interval with the output rectifier conducting: the secondary branch
// Ls2 - R2 is clamped to +-Vout, and the tank is a third-order circuit whose
// currents are a real exponential mode plus a damped oscillation, or, with a
// strongly damped secondary, three real exponential modes.
#pragma once

#include "modememo.h"
#include "interval.h"
#include "realmodes.h"

#include <array>

namespace srccalc {

class ConductingRectifierInterval : public Interval {
public:
    // E*exp(Alpha*t) + exp(Sigma*t)*(S*sin(Omega*t) + C*cos(Omega*t)) with
    // this interval's Alpha, Sigma, Omega; no constant part.
    struct TExpSinCos {
        Extended E = 0;
        Extended S = 0;
        Extended C = 0;
    };

    explicit ConductingRectifierInterval(TSwitchState Key) : Interval(Key) {}

    // How the solution is written.
    //  Oscillating: the modes above with their final values (KExp, KSin,
    //    KCos, KDc); exact where R2 is not small against the tank's
    //    impedance and the oscillation is not slow against the damping.
    //  IntegratedOscillating: the same roots, each state quantity as
    //    x(0) plus the integral of its rate from 0: Offset + K[0]*(exp(Alpha t) - 1)/Alpha
    //    + exp(Sigma t)*(K[1] sin(Omega t) + K[2] cos(Omega t)), whose terms
    //    stay finite down to R2 = 0 (Alpha = 0, a ramp) and as Omega -> 0.
    //  Real: three real roots (an overdamped secondary), x = Offset + sum
    //    K[k] D[k](t) over the divided-difference modes of TRealModes.
    enum class TForm { Oscillating, IntegratedOscillating, Real };
    TForm Form = TForm::Oscillating;

    // Offset + K[0..2] times this form's modes, for forms other than Oscillating.
    struct TStateWave {
        Extended Offset = 0;
        std::array<Extended, 3> K{};
    };
    // Index 0: q, the charge of i_1 since the start; 1: i_h; 2: i_2*. Each
    // is linear in the start state and the sources (Vsrc - Vcres0, Vr).
    std::array<TStateWave, 3> Wave{};
    // Their rates (i_1, v_Lh/Lh, di_2*/dt): IntegratedOscillating in the same
    // basis; Real over the modes N[k] instead of D[k].
    std::array<TStateWave, 3> Rate{};
    // The roots of the Real form, slowest first.
    TRealModes RealModes;

    // Characteristic polynomial A3 s^3 + A2 s^2 + A1 s + A0 and its Cardano terms.
    Extended A3 = 0, A2 = 0, A1 = 0, A0 = 0;
    Extended P = 0, Q = 0, U = 0, V = 0;
    // Index 0: i_2*, index 1: i_h.
    std::array<Extended, 2> KExp{};
    std::array<Extended, 2> KSin{};
    std::array<Extended, 2> KCos{};
    std::array<Extended, 2> KDc{};  // final values; KDc[1] = -KDc[0]
    Extended Omega = 0;  // imaginary part of the complex root pair, rad/s
    Extended Alpha = 0;  // real root, 1/s
    Extended Sigma = 0;  // real part of the complex root pair, 1/s

    void Calculate(const Interval* Prev, const TIntervalRun& Run) override;

    Extended Ih(Extended t) const override;
    Extended I2(Extended t) const override;
    Extended VLh(Extended t) const override;
    Extended VMid(Extended t) const override;
    Extended VCres(Extended t) const override;
    Extended SecondaryCharge(Extended t) const override;
    bool SolveClosedForm() override;
    TModeRates ModeRates() const override;

    Extended EvalExpSinCos(const TExpSinCos& K, Extended t) const;
    TExpSinCos Derivative(const TExpSinCos& K) const;
    // One antiderivative; subtract its value at 0 (E + C) for the integral from 0.
    TExpSinCos Antiderivative(const TExpSinCos& K) const;
    static TExpSinCos MakeExpSinCos(Extended E, Extended S, Extended C) { return {E, S, C}; }
    // Time after TStart at which K first reaches Level in the given
    // direction, searched over (0, Horizon] (by default one period
    // 2 pi/Omega); 0 when already past it at the start or on it and heading
    // past; kNoCrossing when not found.
    Extended FindCrossing(const TExpSinCos& K, bool Rising, Extended Level,
                          Extended Horizon = kNoCrossing) const;

    static constexpr Extended kNoCrossing = 1.0e7L;  // longer than any interval

private:
    TExpSinCos SecondaryModes() const { return {KExp[0], KSin[0], KCos[0]}; }
    TExpSinCos MagnetisingModes() const { return {KExp[1], KSin[1], KCos[1]}; }
    TExpSinCos PrimaryModes() const;

    // Closed-form solution of the interval; false (with Failure set)
    // when the parameters give none.
    bool Solve();
    // The same, the modes remembered at one instant left as they were.
    bool SolveCoefficients();
    // Characteristic cubic and its roots; the reason when it has no
    // oscillating solution, nullptr otherwise.
    const char* SolveRoots(Extended Ceq);
    // The forms other than Oscillating, from the state's rate and its first
    // two derivatives at the start.
    bool SolveIntegrated(Extended Ceq, Extended Vsrc, Extended Vr, bool ThreeRealRoots);
    // Three real roots of A3..A0, slowest first.
    std::array<Extended, 3> RealRoots() const;
    Extended WaveAt(const TStateWave& W, Extended t, bool OfRate) const;
    // Charges of i_2* and i_h over [0, d] in the forms other than Oscillating.
    void AddRunSums(Extended d);
    // The integral of W from 0 to t in the IntegratedOscillating form.
    Extended IntegralOf(const TStateWave& W, Extended t) const;
    // Leaves a neutral, finite solution in place of one that failed.
    void ClearSolution();
    void FindEnd();

    TExpSinCos ChargeI1;  // antiderivative of i_1, for v_Cres and v_mid
    bool rootsValid_ = false;  // Alpha, Sigma, Omega belong to A3..A0

    struct TModes {
        Extended t = NaNValue();
        // expAlpha holds (exp(Alpha t) - 1)/Alpha in the IntegratedOscillating form.
        Extended expAlpha = 0, expSigma = 0, sin = 0, cos = 0;
        TRealModes::TValues real;  // the Real form's
    };
    // Makes cache_ hold the modes at t.
    void LoadModes(Extended t) const;

    // The modes at the last time evaluated: the root finder, the interval's
    // end values and the plot ask for several waveforms at the same instant.
    // Reset whenever Alpha, Sigma or Omega change.
    mutable TModes cache_;
    // Once Calculate has finished: every instant evaluated since.
    mutable TModeMemo<TModes> memo_;
    bool solved_ = false;
    Extended currentScale_ = 0;  // forms other than Oscillating: the currents' size
};

}  // namespace srccalc
