// Interval ends against the circuit: whole periods of the engine against a
// step-by-step integration of the circuit's equations (reference_circuit.h)
// from the same start state, and the conduction laws on every interval of
// runs at random operating points.
#include "engine_support.h"
#include "periodicsolve.h"
#include "reference_circuit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace enginetest {
namespace {

// An operating point, primary-referred; unset values are the demo point's.
struct Point {
    const char* name;
    double Lh = 700e-6, Ton = 3e-6, Toff = 50e-9, Cq = 40e-12, R2 = 2;
    double Vin = 380, Cres = 100e-9, Ls1 = 5e-6, Ls2 = 5e-6;
    double Iout = -1;  // >= 0: V'out searched for this output current
    double Vout = -1;  // >= 0: V'out given
};

void SetPoint(Simulation& sim, const Point& p)
{
    SetDefaultPoint(sim, 0);
    sim.Params.Lh = p.Lh;
    sim.Params.Ton = p.Ton;
    sim.Params.Toff = p.Toff;
    sim.Params.Cq1 = sim.Params.Cq2 = p.Cq;
    sim.Params.R2 = p.R2;
    sim.Params.Vin = p.Vin;
    sim.Params.Cres = p.Cres;
    sim.Params.Ls1 = p.Ls1;
    sim.Params.Ls2 = p.Ls2;
}

// The window's steady-state view: the output voltage given or searched.
void SteadyState(Simulation& sim, const Point& p)
{
    SetPoint(sim, p);
    sim.Start.Ih = 0;
    sim.Start.Vcres = 190;
    if (p.Vout >= 0) {
        sim.Params.Vout = p.Vout;
        sim.FindSteadyState(-1.0L, p.Vout);
    } else {
        // Vout stays at the value of the last simulated period, which the
        // checks below need (the returned estimate is one step further).
        sim.FindSteadyState((sim.Params.Toff + sim.Params.Ton) * (p.Iout * 2), -1.0L);
    }
}

// The engine's waveforms at absolute time t: the interval that holds t
// (the first one ending at or after it).
reference::Sample EngineAt(Simulation& sim, double t)
{
    const Interval* in = sim.Shown.Intervals.back().get();
    for (const auto& s : sim.Shown.Intervals) {
        if (s->TEnd >= t) {
            in = s.get();
            break;
        }
    }
    const Extended x = std::max(Extended(0), t - in->TStart);
    return {t,
            static_cast<double>(in->I1(x)),
            static_cast<double>(in->Ih(x)),
            static_cast<double>(in->I2(x)),
            static_cast<double>(in->VLh(x)),
            static_cast<double>(in->VMid(x)),
            static_cast<double>(in->VCres(x))};
}

// Largest deviation of each waveform from the reference, relative to the
// waveform's peak in the reference, over samples away from the instants at
// which either side changes its conduction state (where v_Lh jumps).
struct Deviation {
    double worst = 0;
    const char* which = "";
    double qEngine = 0, qReference = 0;  // output charge of the period
    // Largest change of v_Cres, i_h, i_2* over the reference's period,
    // relative to the waveform's peak: how periodic the start state is.
    double closure = 0;
};

Deviation CompareOnePeriod(Simulation& sim)
{
    const Extended ih0 = sim.Start.Ih, i20 = sim.Start.I2, vc0 = sim.Start.Vcres;
    const bool ok = sim.RunPeriod();
    EXPECT_TRUE(ok) << sim.ErrorText;
    EXPECT_TRUE(sim.ErrorText.empty()) << sim.ErrorText;
    const double covered = static_cast<double>(sim.Shown.Intervals.back()->TEnd);
    Deviation dev;
    dev.qEngine = static_cast<double>(sim.Shown.QOut);

    const reference::Circuit c{static_cast<double>(sim.Params.Vin), static_cast<double>(sim.Params.Vout),
                               static_cast<double>(sim.Params.Cq1 + sim.Params.Cq2), static_cast<double>(sim.Params.Cres),
                               static_cast<double>(sim.Params.Ls1), static_cast<double>(sim.Params.Lh),
                               static_cast<double>(sim.Params.Ls2), static_cast<double>(sim.Params.R2),
                               static_cast<double>(sim.Params.Ton), static_cast<double>(sim.Params.Toff)};
    const double T = 2 * (c.Ton + c.Toff);
    const int n = 4000;
    std::vector<double> at;
    for (int k = 1; k < n; ++k)
        at.push_back(T * k / n);

    reference::State start;
    start.vCres = static_cast<double>(vc0);
    start.ih = static_cast<double>(ih0);
    start.i2 = static_cast<double>(i20);
    start.i1 = start.ih + start.i2;
    const int rectifier = i20 > 0 ? 1 : i20 < 0 ? -1 : 0;

    // Scales for the reference's dead band: the engine's own peaks.
    double iPeak = 1e-3, vPeak = c.Vin + c.Vout;
    for (double t : at) {
        const reference::Sample e = EngineAt(sim, t);
        iPeak = std::max({iPeak, std::fabs(e.i1), std::fabs(e.ih), std::fabs(e.i2)});
        vPeak = std::max({vPeak, std::fabs(e.vLh), std::fabs(e.vCres)});
    }
    reference::Simulation circuit(c);
    const std::vector<reference::Sample> ref = circuit.RunPeriod(start, rectifier, at, iPeak, vPeak);
    dev.qReference = circuit.End().qOut;

    std::vector<double> changes = circuit.Events();
    for (const auto& s : sim.Shown.Intervals)
        changes.push_back(static_cast<double>(s->TEnd));
    const double guard = 1e-6 * T;

    struct Channel {
        const char* name;
        double reference::Sample::*field;
        double peak;
    };
    Channel channels[] = {{"i_1", &reference::Sample::i1, 0},   {"i_h", &reference::Sample::ih, 0},
                          {"i_2*", &reference::Sample::i2, 0},  {"v_Lh", &reference::Sample::vLh, 0},
                          {"v_mid", &reference::Sample::vMid, 0}, {"v_Cres", &reference::Sample::vCres, 0}};
    for (Channel& ch : channels) {
        for (const reference::Sample& r : ref)
            ch.peak = std::max(ch.peak, std::fabs(r.*ch.field));
    }
    // A waveform that stays at zero (i_2* without load) is judged on the
    // scale of the other waveforms of its unit.
    const double currentPeak = std::max({channels[0].peak, channels[1].peak, channels[2].peak});
    for (int k = 0; k < 3; ++k)
        channels[k].peak = std::max(channels[k].peak, 1e-3 * currentPeak);
    const reference::State& end = circuit.End();
    dev.closure = std::max({std::fabs(end.vCres - start.vCres) / std::max(channels[5].peak, 1e-12),
                            std::fabs(end.ih - start.ih) / channels[1].peak,
                            std::fabs(end.i2 - start.i2) / channels[2].peak});
    for (const reference::Sample& r : ref) {
        const bool nearChange = std::any_of(changes.begin(), changes.end(),
                                            [&](double e) { return std::fabs(e - r.t) < guard; });
        if (nearChange || r.t > covered)
            continue;
        const reference::Sample e = EngineAt(sim, r.t);
        for (const Channel& ch : channels) {
            const double d = std::fabs(e.*ch.field - r.*ch.field) / std::max(ch.peak, 1e-12);
            if (d > dev.worst) {
                dev.worst = d;
                dev.which = ch.name;
            }
        }
    }
    return dev;
}

// The regions in which the windowed search missed events, and the three
// shipped operating points (bench/spice/*.ini).
TEST_F(EngineTest, PeriodsAgreeWithStepByStepIntegration)
{
    // Tolerance: 1e-6 of each waveform's peak; the RK4 reference (step 1 %
    // of the fastest time scale of each conduction state) is good to about
    // 1e-8 of it.
    const double kTolerance = 1e-6;
    Point points[] = {
        {"shipped default, V'out 188.7 V"},
        {"shipped below resonance"},
        {"shipped above resonance"},
        {"LLC: Lh 20 uH, Ton 2 us, I'out 1 A"},
        {"Ton 9 us, Toff 100 ns, V'out 150 V"},
        {"long dead time 20 us, I'out 1 A"},
        {"long dead time 100 us, V'out 188.7 V"},
        {"Cq 1 pF, I'out 1 A"},
        {"no load"},
        {"I'out 10 mA"},
        // Points of the results dump at which the windowed search's results
        // differ from these by more than rounding.
        {"dump: Ton 5 us, V'out 188.7 V"},
        {"dump: below resonance, Ton 8 us, I'out 1 A"},
        {"dump: long dead time 400 ns, LLC-like tank, I'out 2 A"},
    };
    points[0].Vout = 188.7;
    points[1].Ton = 9e-6, points[1].Toff = 100e-9, points[1].Vout = 170;
    points[2].Ton = 1.4e-6, points[2].Toff = 60e-9, points[2].Vout = 170;
    points[3].Lh = 20e-6, points[3].Ton = 2e-6, points[3].Iout = 1;
    points[4].Ton = 9e-6, points[4].Toff = 100e-9, points[4].Vout = 150;
    points[5].Toff = 20e-6, points[5].Iout = 1;
    // The tank rings through the dead time, the rectifier conducting in
    // every half cycle: some seventy intervals in the dead time alone.
    points[6].Toff = 100e-6, points[6].Vout = 188.7;
    points[7].Cq = 1e-12, points[7].Iout = 1;
    points[8].Iout = 0;
    points[9].Iout = 0.01;
    points[10].Ton = 5e-6, points[10].Vout = 188.7;
    points[11].Ton = 8e-6, points[11].Iout = 1;
    points[12].Vin = 400, points[12].Cq = 200e-12, points[12].Cres = 47e-9, points[12].Ls1 = 20e-6;
    points[12].Ls2 = 2e-6, points[12].Lh = 300e-6, points[12].R2 = 0.5, points[12].Ton = 4e-6;
    points[12].Toff = 400e-9, points[12].Iout = 2;
    for (const Point& p : points) {
        SCOPED_TRACE(p.name);
        SteadyState(sim, p);
        ASSERT_TRUE(sim.ErrorText.empty()) << sim.ErrorText;
        const Deviation dev = CompareOnePeriod(sim);
        EXPECT_LT(dev.worst, kTolerance) << "worst " << dev.which;
        // The delivered charge as the circuit delivers it.
        EXPECT_NEAR(dev.qEngine, dev.qReference, 1e-6 * std::max(dev.qReference, 1e-12))
            << "output charge";
        const auto report = [&](const char* run, const Deviation& d) {
            if (!std::getenv("SRCCALC_EVENTS_REPORT"))
                return;
            const double T = 2 * static_cast<double>(sim.Params.Ton + sim.Params.Toff);
            std::cout << p.name << ", " << run << ": V'out " << static_cast<double>(sim.Params.Vout)
                      << " V, deviation " << d.worst << " of peak (" << d.which << "), delivered "
                      << d.qEngine / T << " A (reference " << d.qReference / T << " A)\n";
        };
        report("steady state", dev);

        // The transient start-up from the window's start values at the same
        // output voltage.
        sim.Start.Ih = 0;
        sim.Start.I2 = 0;
        sim.Start.Vcres = sim.Params.Vin / 2;
        const Deviation startUp = CompareOnePeriod(sim);
        EXPECT_LT(startUp.worst, kTolerance) << "start-up, worst " << startUp.which;
        EXPECT_NEAR(startUp.qEngine, startUp.qReference, 1e-6 * std::max(startUp.qReference, 1e-12))
            << "start-up output charge";
        report("start-up", startUp);
    }
}

// The conduction laws on every interval of the last run, each to kLaw of its
// quantity's scale (the run's peak current; Vin for v_mid; the peak voltage
// for v_Lh), sampled densely inside each interval; and the continuity of the
// state from each interval to the next. Returns the first broken law.
std::string BrokenLaw(Simulation& sim)
{
    constexpr Extended kLaw = 1e-9L;
    constexpr int kSamples = 64;
    Extended iScale = 0, vScale = sim.Params.Vin + sim.Params.Vout;
    for (const auto& s : sim.Shown.Intervals) {
        for (int k = 0; k <= kSamples; ++k) {
            const Extended t = s->Duration() * k / kSamples;
            iScale = std::max({iScale, std::fabs(s->I1(t)), std::fabs(s->Ih(t)), std::fabs(s->I2(t))});
            vScale = std::max({vScale, std::fabs(s->VLh(t)), std::fabs(s->VCres(t))});
        }
    }
    const Extended iTol = kLaw * iScale, vTol = kLaw * vScale, midTol = kLaw * sim.Params.Vin;
    const auto where = [](const Interval& s, Extended t) {
        return Simulation::StateName(s.State) + " at " +
               FloatToString(s.TStart + t) + ": ";
    };
    for (std::size_t j = 0; j < sim.Shown.Intervals.size(); ++j) {
        const Interval& s = *sim.Shown.Intervals[j];
        // A zero-length interval is an event due at its start: no waveform.
        for (int k = 0; k <= kSamples && s.Duration() > 0; ++k) {
            const Extended t = s.Duration() * k / kSamples;
            if (s.State.Rectifier) {
                const Extended i2 = s.RectPositive ? s.I2(t) : -s.I2(t);
                if (i2 < -iTol)
                    return where(s, t) + "rectifier current reversed, " + FloatToString(s.I2(t));
            } else if (std::fabs(s.VLh(t)) > sim.Params.Vout + vTol) {
                return where(s, t) + "blocking rectifier sees v_Lh " + FloatToString(s.VLh(t));
            }
            if (s.State.Q1 == Off && s.State.Q2 == Off) {
                if (s.VMid(t) < -midTol || s.VMid(t) > sim.Params.Vin + midTol)
                    return where(s, t) + "floating midpoint at " + FloatToString(s.VMid(t));
            }
            if ((s.State.Q1 == Diode && s.I1(t) > iTol) || (s.State.Q2 == Diode && s.I1(t) < -iTol))
                return where(s, t) + "body diode current reversed, " + FloatToString(s.I1(t));
        }
        if (j + 1 == sim.Shown.Intervals.size())
            break;
        const Interval& n = *sim.Shown.Intervals[j + 1];
        const Extended d = s.Duration();
        if (std::fabs(s.VCres(d) - n.VCres(0)) > vTol || std::fabs(s.Ih(d) - n.Ih(0)) > iTol ||
            std::fabs(s.I2(d) - n.I2(0)) > iTol)
            return where(n, 0) + "state jumps at the interval start";
        const bool diodeTakesOver = (n.State.Q1 == Diode || n.State.Q2 == Diode) &&
                                    s.State.Q1 == Off && s.State.Q2 == Off;
        if (diodeTakesOver && std::fabs(s.VMid(d) - n.VMid(0)) > midTol)
            return where(n, 0) + "v_mid jumps where a diode takes over";
    }
    return {};
}

// The forms of the conducting interval used in the last run.
std::string FormsUsed(const Simulation& sim)
{
    bool used[3] = {false, false, false};
    for (const auto& s : sim.Shown.Intervals) {
        if (const auto* d = dynamic_cast<const ConductingRectifierInterval*>(s.get()))
            used[static_cast<int>(d->Form)] = true;
    }
    std::string text;
    const char* names[] = {"oscillating", "integrated", "real"};
    for (int k = 0; k < 3; ++k) {
        if (used[k])
            text += text.empty() ? names[k] : std::string(" ") + names[k];
    }
    return text;
}

// The secondary resistance from an ideal transformer (R2 = 0) through
// values so small that the final current -V'out/R2 dwarfs the tank's, the
// ordinary range, the double root of the tank's cubic (near 19.7 ohm at
// the default tank) and a strongly damped secondary with three real roots,
// each period against the step-by-step integration; and a form each case
// must use, so that every form is held to the reference. (The floating
// midpoint's intervals, with Cq far smaller than Cres, oscillate at any of
// these R2.)
TEST_F(EngineTest, ConductingIntervalsAgreeFromZeroR2ToOverdamped)
{
    struct TCase {
        double R2;
        double Vout;  // V'out given, or -1
        double Iout;  // I'out searched, or -1
        const char* form;  // a form the intervals take; null: any
        double Lh = 700e-6;
    };
    const TCase cases[] = {
        {0, 188.7, -1, "integrated"},
        {1e-9, 188.7, -1, "integrated"},
        {1e-6, 188.7, -1, "integrated"},
        {3e-5, 188.7, -1, "integrated"},
        {1e-4, -1, 1, "integrated"},
        {0.05, 188.7, -1, "integrated"},
        {0.2, 188.7, -1, "oscillating"},
        {2, 188.7, -1, "oscillating"},
        {15, 150, -1, "oscillating"},
        {19.7, 170, -1, "real"},
        {25, -1, 0.5, "real"},
        {35, 150, -1, "real"},
        {1000, 100, -1, "real"},
        // Lh^2 = 8 (Ls1 Ls2 + Lh Ls2 + Lh Ls1) and R2 = 10 + 5 sqrt(2) ohm:
        // the closed switch's cubic has a triple root, and nearly so about it.
        {17.071067811865476, 100, -1, "real", 8.242640687119285e-05},
        {17.0710678, 100, -1, nullptr, 8.242640687119285e-05},
        {17.0711, 100, -1, nullptr, 8.242640687119285e-05},
        {17.07, 100, -1, nullptr, 8.242640687119285e-05},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "R2 " << c.R2 << ", Lh " << c.Lh);
        Point p{"R2"};
        p.R2 = c.R2;
        p.Lh = c.Lh;
        p.Vout = c.Vout;
        p.Iout = c.Iout;
        SteadyState(sim, p);
        ASSERT_TRUE(sim.ErrorText.empty()) << sim.ErrorText;
        const Deviation dev = CompareOnePeriod(sim);
        EXPECT_LT(dev.worst, 1e-6) << "worst " << dev.which;
        EXPECT_NEAR(dev.qEngine, dev.qReference, 1e-6 * std::max(dev.qReference, 1e-12));
        if (c.form) {
            EXPECT_NE(FormsUsed(sim).find(c.form), std::string::npos) << FormsUsed(sim);
        }
        EXPECT_EQ(BrokenLaw(sim), "");
    }
}

// Orbits that the engine refused before (three real roots, R2 = 0, more
// intervals than a fixed limit allowed): the exact steady state gives the
// figures the step-by-step integration of the circuit finds, and its
// period, integrated step by step from its start state, closes and carries
// the output charge.
TEST_F(EngineTest, OrbitsOfDampedIdealAndLongPeriodsAgreeWithTheReference)
{
    struct TCase {
        const char* name;
        Point point;
        double expected;  // V'out (V) where I'out is given, else I'out (A); < 0: none quoted
        double tolerance;
    };
    std::vector<TCase> cases;
    {
        Point p{"R2 25 ohm, I'out 0.5 A"};
        p.R2 = 25, p.Iout = 0.5;
        cases.push_back({p.name, p, 177.007, 1e-3});
    }
    {
        Point p{"R2 0, V'out 188.7 V"};
        p.R2 = 0, p.Vout = 188.7;
        cases.push_back({p.name, p, 35.2995, 1e-4});
    }
    {
        Point p{"R2 0, I'out 1 A"};
        p.R2 = 0, p.Iout = 1;
        cases.push_back({p.name, p, 191.122, 1e-3});
    }
    {
        Point p{"Ton 20 us against a 1.1 us tank, I'out 0.5 A"};
        p.Cres = 5e-9, p.Ls1 = 5e-6, p.Ls2 = 1e-6, p.Lh = 1e-3, p.Ton = 20e-6, p.Toff = 100e-9;
        p.Iout = 0.5;
        cases.push_back({p.name, p, 28.809, 1e-3});
        // A dead time of 38.5 % of the half period on the same tank.
        Point d{"the same tank, Toff 7.74 us of 20.1 us, I'out 0.5 A"};
        d.Cres = 5e-9, d.Ls1 = 5e-6, d.Ls2 = 1e-6, d.Lh = 1e-3, d.Ton = 12.3615e-6, d.Toff = 7.7385e-6;
        d.Iout = 0.5;
        cases.push_back({d.name, d, -1, 0});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetPoint(sim, c.point);
        sim.Start.Vcres = 190;
        const double T = 2 * (c.point.Ton + c.point.Toff);
        if (c.point.Iout >= 0) {
            ASSERT_TRUE(periodicsolve::SolveAtCharge(sim, c.point.Iout * T).Found) << sim.ErrorText;
            if (c.expected >= 0) {
                EXPECT_NEAR(static_cast<double>(sim.Params.Vout), c.expected, c.tolerance);
            }
        } else {
            ASSERT_TRUE(periodicsolve::SolveAtVout(sim, c.point.Vout).Found) << sim.ErrorText;
            EXPECT_NEAR(static_cast<double>(sim.Shown.QOut) / T, c.expected, c.tolerance);
        }
        const Deviation dev = CompareOnePeriod(sim);
        EXPECT_LT(dev.worst, 1e-6) << "worst " << dev.which;
        EXPECT_LT(dev.closure, 1e-6);
        EXPECT_NEAR(dev.qEngine, dev.qReference, 1e-6 * dev.qReference);
        EXPECT_EQ(BrokenLaw(sim), "");
    }
}

// Random operating points, log-uniform over the design space; the
// transient start-up and the steady state (V'out given or searched) of each.
// SRCCALC_EVENT_POINTS sets the number of points (default 200).
TEST_F(EngineTest, EveryIntervalObeysTheConductionLaws)
{
    const char* env = std::getenv("SRCCALC_EVENT_POINTS");
    const int points = env ? std::atoi(env) : 200;
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto logUniform = [&](double lo, double hi) {
        return lo * std::pow(hi / lo, unit(rng));
    };
    std::map<std::string, int> regions;
    std::map<std::string, int> errors;
    int checkedRuns = 0;
    for (int i = 0; i < points; ++i) {
        Point p{"random"};
        p.Lh = logUniform(5e-6, 5e-3);
        p.Ton = logUniform(0.2e-6, 50e-6);
        p.Toff = logUniform(10e-9, 100e-6);
        p.Cq = logUniform(1e-12, 10e-9);
        p.R2 = logUniform(0.01, 100);
        const bool given = unit(rng) < 0.5;
        const double iout = unit(rng) < 0.1 ? 0 : logUniform(1e-3, 10);
        if (given)
            p.Vout = 380 * unit(rng);
        else
            p.Iout = iout;
        std::ostringstream text;
        text.precision(17);
        text << "Lh " << p.Lh << " Ton " << p.Ton << " Toff " << p.Toff << " Cq " << p.Cq << " R2 "
             << p.R2 << (given ? " V'out " : " I'out ") << (given ? p.Vout : p.Iout);
        const std::string point = text.str();

        // Transient start-up, as the window runs it.
        SetPoint(sim, p);
        sim.Params.Vout = given ? p.Vout : 190;
        sim.Start.Vcres = sim.Params.Vin / 2;
        sim.RunPeriod();
        std::string broken = BrokenLaw(sim);
        ASSERT_TRUE(broken.empty()) << point << " start-up: " << broken;
        // Intervals that hand over to each other at once, back and forth,
        // are two end decisions that contradict each other.
        EXPECT_FALSE(sim.ErrorText.starts_with(std::string("Zero Duration"))) << point << " start-up";

        SteadyState(sim, p);
        EXPECT_FALSE(sim.ErrorText.starts_with(std::string("Zero Duration"))) << point;
        if (!sim.ErrorText.empty()) {
            ++errors[sim.ErrorText.substr(0, 30)];
            if (sim.ErrorText.starts_with(std::string("No closed-form")))
                continue;
        }
        broken = BrokenLaw(sim);
        ASSERT_TRUE(broken.empty()) << point << " steady state: " << broken;
        ++checkedRuns;

        regions[p.Lh < 50e-6 ? "LLC (Lh < 10 Ls1)" : "SRC-like (Lh >= 10 Ls1)"]++;
        if (p.Toff > 1e-6)
            regions["dead time > 1 us"]++;
        if (p.Cq < 10e-12)
            regions["Cq < 10 pF"]++;
        if (!given && p.Iout < 0.01)
            regions["I'out < 10 mA"]++;
        if (p.Ton > 10e-6)
            regions["Ton > 10 us"]++;
    }
    EXPECT_GT(checkedRuns, points / 2);
    if (std::getenv("SRCCALC_EVENTS_REPORT")) {
        std::cout << checkedRuns << " steady states checked of " << points << " points\n";
        for (const auto& [name, n] : regions)
            std::cout << "  " << name << ": " << n << "\n";
        for (const auto& [text, n] : errors)
            std::cout << "  error \"" << text << "...\": " << n << "\n";
    }
}

}  // namespace
}  // namespace enginetest
