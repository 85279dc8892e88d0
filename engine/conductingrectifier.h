// Interval with the output rectifier conducting: the secondary branch
// Ls2 - R2 is clamped to +-Vout, and the tank is a third-order circuit whose
// currents are a real exponential mode plus a damped oscillation.
#pragma once

#include "modememo.h"
#include "interval.h"
#include "rootfinder.h"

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

    // One such function of one interval as a function object for the root finder.
    class TApproxFkt : public IFunction {
    public:
        TApproxFkt(const TExpSinCos& Coef, const ConductingRectifierInterval& Owner) : Coef(Coef), Owner(Owner) {}
        Extended Value(Extended x) const override { return Owner.EvalExpSinCos(Coef, x); }

        const TExpSinCos Coef;
        const ConductingRectifierInterval& Owner;
    };

    ConductingRectifierInterval(Simulation& Sim, TSwitchState Key) : Interval(Sim, Key) {}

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

    void Calculate(const Interval* Prev) override;

    Extended Ih(Extended t) const override;
    Extended I2(Extended t) const override;
    Extended VLh(Extended t) const override;
    Extended VMid(Extended t) const override;
    Extended VCres(Extended t) const override;
    Extended SecondaryCharge(Extended t) const override;
    bool SolveClosedForm() override;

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

    // Closed-form solution of the interval; false (with the simulation's CalcFailure set)
    // when the parameters give none.
    bool Solve();
    // Characteristic cubic and its roots; the reason when it has no
    // oscillating solution, nullptr otherwise.
    const char* SolveRoots(Extended Ceq);
    // Leaves a neutral, finite solution in place of one that failed.
    void ClearSolution();
    void FindEnd();

    TExpSinCos ChargeI1;  // antiderivative of i_1, for v_Cres and v_mid
    bool rootsValid_ = false;  // Alpha, Sigma, Omega belong to A3..A0

    struct TModes {
        Extended t = NaNValue();
        Extended expAlpha = 0, expSigma = 0, sin = 0, cos = 0;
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
};

}  // namespace srccalc
