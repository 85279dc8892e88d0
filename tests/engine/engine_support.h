// Shared helpers of the engine tests: a fixture with a fresh Simulation,
// the demo operating point, a comparison for values quoted to
// a given number of digits, and a scripted interval for driver situations a
// real circuit cannot produce.
#pragma once

#include "engine.h"
#include "floattext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace enginetest {

using namespace srccalc;
// Interval keys read as the circuit's states: Key(Closed, Off, false).
using enum srccalc::TSwitchMode;

inline TSwitchState Key(TSwitchMode q1, TSwitchMode q2, bool rectifier)
{
    return TSwitchState{q1, q2, rectifier};
}

// Every test runs its own Simulation, from EngineInit with an empty cache,
// with a '.' separator.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.EngineInit();
        sim.ParamsInvalid = false;
        sim.Params.Ratio = 1;
        SetDecimalSeparatorString(".");
    }

    Simulation sim;
};

// What a run of sim would hand an interval it calculates, logging into log.
inline TIntervalRun RunOf(const Simulation& sim, std::vector<std::string>* log = nullptr)
{
    return {sim.Params, sim.Start, log};
}

// The demo operating point (primary-referred), with the window's start values.
inline void SetDefaultPoint(Simulation& sim, Extended Vout)
{
    sim.Params.Vin = 380;
    sim.Params.Vout = Vout;
    sim.Params.Cq1 = sim.Params.Cq2 = 40e-12L;
    sim.Params.Cres = 100e-9L;
    sim.Params.Ls1 = sim.Params.Ls2 = 5e-6L;
    sim.Params.Lh = 700e-6L;
    sim.Params.R2 = 2;
    sim.Params.Ton = 3e-6L;
    sim.Params.Toff = 50e-9L;
    sim.Start.Vcres = 190;
    sim.Start.Ih = 0;
    sim.Start.I2 = 0;
    sim.ParamsInvalid = false;
}

inline Extended PeriodOfDefaultPoint()
{
    return 2 * (3e-6L + 50e-9L);
}

// True when actual rounds to the quoted decimal text: the tolerance is half a
// unit in the quoted text's last digit ("2.263" -> 0.0005, "1.191e5" -> 50).
inline ::testing::AssertionResult MatchesQuoted(Extended actual, const char* quoted)
{
    const std::string text(quoted);
    const std::size_t ePos = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, ePos);
    const int exponent = ePos == std::string::npos ? 0 : std::atoi(text.c_str() + ePos + 1);
    const std::size_t dot = mantissa.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
    const Extended expected = std::strtold(quoted, nullptr);
    const Extended tolerance = 0.5L * std::pow(10.0L, static_cast<Extended>(exponent - decimals));
    if (std::fabs(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << FloatToString(actual) << " does not round to "
                                         << quoted << " (tolerance " << static_cast<double>(tolerance)
                                         << ")";
}

// An interval with a scripted length and follower and constant waveforms.
// Placed in the cache with the key the driver will ask for, it is reused by
// the run (equal keys are kept), so the driver's bookkeeping can be tested on
// chains that no circuit produces. Also serves as a predecessor with chosen
// end values.
class TStub : public Interval {
public:
    TStub(TSwitchState Key, Extended Length, TSwitchState Next) : Interval(Key), length(Length), next(Next) {}

    void Calculate(const Interval* Prev, const TIntervalRun& Run) override
    {
        Interval::Calculate(Prev, Run);
        Log = nullptr;
        TEnd = TStart + length;
        NextState = next;
    }

    Extended Ih(Extended) const override { return ih; }
    Extended I2(Extended) const override { return i2; }
    Extended VLh(Extended) const override { return vlh; }
    Extended VMid(Extended) const override { return vmid; }
    Extended VCres(Extended) const override { return vcres; }
    Extended SecondaryCharge(Extended t) const override { return i2 * t; }
    // A scripted interval has no closed form to be differentiated.
    bool SolveClosedForm() override { return false; }
    // Its waveforms are constants.
    TModeRates ModeRates() const override { return {}; }

    Extended length;
    TSwitchState next;
    Extended ih = 0, i2 = 0, vlh = 0, vmid = 0, vcres = 0;
};

// A predecessor ending at absolute time End with the given end values.
inline std::unique_ptr<TStub> EndValues(Extended End, Extended ih, Extended i2, Extended vcres,
                                        Extended vmid, Extended vlh)
{
    auto prev = std::make_unique<TStub>(Key(Off, Off, false), 0, Key(Off, Off, false));
    prev->TStart = 0;
    prev->TEnd = End;
    prev->ih = ih;
    prev->i2 = i2;
    prev->vcres = vcres;
    prev->vmid = vmid;
    prev->vlh = vlh;
    return prev;
}

// Number of simulated periods, from the log.
inline int CountPeriods(const Simulation& sim)
{
    int n = 0;
    for (const std::string& line : sim.Log)
        n += line.starts_with(" period   Vin=") ? 1 : 0;
    return n;
}

}  // namespace enginetest
