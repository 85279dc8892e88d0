// Engine timings at the default operating point (Vin 380 V, Cq 40 pF,
// Cres 100 nF, Ls1 = Ls2 = 5 uH, Lh 700 uH, R2 2 ohm, I'out 1 A, Ton 3 us,
// Toff 50 ns). Targets on the 2-core development machine: one steady-state
// search under 5 ms, the 20-step load sweep under 100 ms; the exact periodic
// solve under 0.15 ms for a given V'out, under 0.25 ms for a given I'out, and
// the 20-step load sweep with it under 5 ms.
#include "engine.h"
#include "periodicsolve.h"

#include <benchmark/benchmark.h>

namespace {

using srccalc::Extended;
using srccalc::Simulation;
namespace periodicsolve = srccalc::periodicsolve;

constexpr Extended kIout = 1.0L;  // A, primary-referred
constexpr int kSweepSteps = 20;

void SetDefaultPoint(Simulation& sim)
{
    sim.Params.Vin = 380;
    sim.Params.Cq1 = sim.Params.Cq2 = 40e-12L;
    sim.Params.Cres = 100e-9L;
    sim.Params.Ls1 = sim.Params.Ls2 = 5e-6L;
    sim.Params.Lh = 700e-6L;
    sim.Params.R2 = 2;
    sim.Params.Ton = 3e-6L;
    sim.Params.Toff = 50e-9L;
}

// What the window does before each recompute; I2Start stays as left.
void WindowStartValues(Simulation& sim)
{
    sim.ParamsInvalid = false;
    sim.Start.Ih = 0;
    sim.Start.Vcres = 190;
}

Extended ChargeTarget(const Simulation& sim, Extended Iout)
{
    return (sim.Params.Toff + sim.Params.Ton) * (Iout * 2);
}

void BM_RunPeriodSteadyState(benchmark::State& state)
{
    Simulation sim;
    sim.EngineInit();
    SetDefaultPoint(sim);
    WindowStartValues(sim);
    sim.Params.Vout = sim.FindSteadyState(ChargeTarget(sim, kIout), -1.0L).Vout;
    for (auto _ : state) {
        const bool ok = sim.RunPeriod();
        benchmark::DoNotOptimize(ok);
    }
    sim.ClearStates();
}
BENCHMARK(BM_RunPeriodSteadyState)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FindSteadyState(benchmark::State& state)
{
    Simulation sim;
    sim.EngineInit();
    SetDefaultPoint(sim);
    for (auto _ : state) {
        WindowStartValues(sim);
        const Extended Vout = sim.FindSteadyState(ChargeTarget(sim, kIout), -1.0L).Vout;
        benchmark::DoNotOptimize(Vout);
    }
    sim.ClearStates();
}
BENCHMARK(BM_FindSteadyState)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A strongly damped secondary (R2 30 ohm: the conducting tank's cubic has
// three real roots), where every event is searched on sums of exponentials.
void BM_FindSteadyStateDamped(benchmark::State& state)
{
    Simulation sim;
    sim.EngineInit();
    SetDefaultPoint(sim);
    sim.Params.R2 = 30;
    for (auto _ : state) {
        WindowStartValues(sim);
        const Extended Vout = sim.FindSteadyState(ChargeTarget(sim, kIout / 2), -1.0L).Vout;
        benchmark::DoNotOptimize(Vout);
    }
    sim.ClearStates();
}
BENCHMARK(BM_FindSteadyStateDamped)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The losses view: a cleared cache, then one search per load step from 0 to I'out.
void BM_LossSweep20(benchmark::State& state)
{
    Simulation sim;
    sim.EngineInit();
    SetDefaultPoint(sim);
    for (auto _ : state) {
        WindowStartValues(sim);
        sim.ClearStates();
        for (int i = 0; i < kSweepSteps; ++i) {
            const Extended I = static_cast<Extended>(i) / (kSweepSteps - 1) * kIout;
            const Extended Vout = sim.FindSteadyState(ChargeTarget(sim, I), -1.0L).Vout;
            benchmark::DoNotOptimize(Vout);
        }
    }
    sim.ClearStates();
}
BENCHMARK(BM_LossSweep20)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every exact solve starts from the recompute's start values, as the window's do.
void ResetStartValues(Simulation& sim)
{
    WindowStartValues(sim);
    sim.Start.I2 = 0;
}

constexpr Extended kVoutGiven = 180;  // V, the window's default V'out

void BM_ExactSolveGivenVout(benchmark::State& state)
{
    Simulation sim;
    sim.EngineInit();
    SetDefaultPoint(sim);
    long periods = 0;
    for (auto _ : state) {
        ResetStartValues(sim);
        const periodicsolve::TShown solved = periodicsolve::SolveAtVout(sim, kVoutGiven);
        benchmark::DoNotOptimize(solved.Found);
        periods += solved.Periods;
    }
    state.counters["periods"] = static_cast<double>(periods) / static_cast<double>(state.iterations());
    sim.ClearStates();
}
BENCHMARK(BM_ExactSolveGivenVout)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ExactSolveGivenIout(benchmark::State& state)
{
    Simulation sim;
    sim.EngineInit();
    SetDefaultPoint(sim);
    long periods = 0;
    for (auto _ : state) {
        ResetStartValues(sim);
        const periodicsolve::TShown solved = periodicsolve::SolveAtCharge(sim, ChargeTarget(sim, kIout));
        benchmark::DoNotOptimize(solved.Found);
        periods += solved.Periods;
    }
    state.counters["periods"] = static_cast<double>(periods) / static_cast<double>(state.iterations());
    sim.ClearStates();
}
BENCHMARK(BM_ExactSolveGivenIout)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The losses view with "exact steady state": the no-load point is the
// search's (its output voltage is not unique), every other one exact.
void BM_LossSweep20Exact(benchmark::State& state)
{
    Simulation sim;
    sim.EngineInit();
    SetDefaultPoint(sim);
    for (auto _ : state) {
        sim.ClearStates();
        for (int i = 0; i < kSweepSteps; ++i) {
            ResetStartValues(sim);
            const Extended I = static_cast<Extended>(i) / (kSweepSteps - 1) * kIout;
            if (i == 0)
                benchmark::DoNotOptimize(sim.FindSteadyState(ChargeTarget(sim, I), -1.0L).Vout);
            else
                benchmark::DoNotOptimize(periodicsolve::SolveAtCharge(sim, ChargeTarget(sim, I)).Found);
        }
    }
    sim.ClearStates();
}
BENCHMARK(BM_LossSweep20Exact)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same sweep as the losses view runs it now: the no-load point is the
// undamped orbit of the blocking rectifier (solved at a clamp of 4 Vin, the
// view's first try), and each loaded point starts Newton from the orbit of
// the load before (its start state and V'out) without a warm-up, the first
// from the start values.
void BM_LossSweep20ExactFromTheLoadBefore(benchmark::State& state)
{
    Simulation sim;
    sim.EngineInit();
    SetDefaultPoint(sim);
    long periods = 0;
    for (auto _ : state) {
        sim.ClearStates();
        periods = 0;
        bool near = false;
        for (int i = 0; i < kSweepSteps; ++i) {
            const Extended I = static_cast<Extended>(i) / (kSweepSteps - 1) * kIout;
            if (i == 0) {
                ResetStartValues(sim);
                const periodicsolve::TShown noLoad = periodicsolve::SolveAtVout(sim, 4 * sim.Params.Vin);
                benchmark::DoNotOptimize(noLoad.Found);
                periods += noLoad.Periods;
                continue;
            }
            if (!near)
                ResetStartValues(sim);
            const periodicsolve::TShown solved =
                near ? periodicsolve::SolveAtCharge(sim, ChargeTarget(sim, I), sim.Params.Vout, false)
                     : periodicsolve::SolveAtCharge(sim, ChargeTarget(sim, I));
            near = solved.Found;
            periods += solved.Periods;
            benchmark::DoNotOptimize(near);
        }
    }
    state.counters["periods"] = static_cast<double>(periods);
    sim.ClearStates();
}
BENCHMARK(BM_LossSweep20ExactFromTheLoadBefore)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
