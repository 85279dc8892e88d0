// Interval with the output rectifier open: i_2* = 0, the same current flows
// through Ls1 and Lh, and the tank is a series L-C circuit driven by a
// constant voltage, so its current is a pure sinusoid.
#pragma once

#include "modememo.h"
#include "interval.h"

namespace srccalc {

class OpenRectifierInterval : public Interval {
public:
    // S*sin(Omega*t) + C*cos(Omega*t) at this interval's Omega.
    struct TSinCos {
        Extended S = 0;
        Extended C = 0;
    };

    explicit OpenRectifierInterval(TSwitchState Key) : Interval(Key) {}

    Extended ISin = 0;   // tank current i = ISin*sin(wt) + ICos*cos(wt)
    Extended ICos = 0;   // equals Ih0
    Extended Omega = 0;  // angular resonance frequency, rad/s

    void Calculate(const Interval* Prev, const TIntervalRun& Run) override;

    Extended Ih(Extended t) const override;
    Extended I2(Extended t) const override;
    Extended VLh(Extended t) const override;
    Extended VMid(Extended t) const override;
    Extended VCres(Extended t) const override;
    Extended SecondaryCharge(Extended) const override { return 0; }
    bool SolveClosedForm() override;
    TModeRates ModeRates() const override { return {TModeRate{0, Omega}}; }

    Extended EvalSinCos(const TSinCos& Pair, Extended t) const;
    TSinCos Derivative(const TSinCos& Pair) const;
    // One antiderivative; its value at 0 is -Pair.S/Omega.
    TSinCos Antiderivative(const TSinCos& Pair) const;
    // Time after TStart at which Pair first reaches Level in the given
    // direction, searched over (0, Horizon] (by default one period, after
    // which a sinusoid repeats itself); 0 when already past it at the start
    // or on it and heading past; kNoCrossing when it does not get there.
    Extended FindCrossing(const TSinCos& Pair, bool Rising, Extended Level,
                          Extended Horizon = kNoCrossing) const;

    static constexpr Extended kNoCrossing = 1.0e7L;  // longer than any interval

private:
    // Charge moved by the tank current from TStart to t.
    Extended Charge(Extended t) const;

    struct TModes {
        Extended t = NaNValue();
        Extended sin = 0, cos = 0;
    };
    // Makes cache_ hold the modes at t.
    void LoadModes(Extended t) const;

    // sin and cos of the last time evaluated: the root finder, the
    // interval's end values and the plot ask for several waveforms at the
    // same instant. Reset whenever Omega changes.
    mutable TModes cache_;
    // Once Calculate has finished: every instant evaluated since.
    mutable TModeMemo<TModes> memo_;
    bool solved_ = false;
};

}  // namespace srccalc
