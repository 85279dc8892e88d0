// Engine timings at the default operating point (Vin 380 V, Cq 40 pF,
// Cres 100 nF, Ls1 = Ls2 = 5 uH, Lh 700 uH, R2 2 ohm, I'out 1 A, Ton 3 us,
// Toff 50 ns). Targets on the 2-core development machine: one steady-state
// search under 5 ms, the 20-step load sweep under 100 ms; the exact periodic
// solve under 0.5 ms for a given V'out, under 1 ms for a given I'out, and
// the 20-step load sweep with it under 20 ms.
#include "functions.h"
#include "periodicsolve.h"

#include <benchmark/benchmark.h>

namespace {

using S = TSRCValues;

constexpr Extended kIout = 1.0L;  // A, primary-referred
constexpr int kSweepSteps = 20;

void SetDefaultPoint()
{
    S::Vin = 380;
    S::Cq1 = S::Cq2 = 40e-12L;
    S::Cres = 100e-9L;
    S::Ls1 = S::Ls2 = 5e-6L;
    S::Lh = 700e-6L;
    S::R2 = 2;
    S::Ton = 3e-6L;
    S::Toff = 50e-9L;
}

// What the window does before each recompute; I2Start stays as left.
void WindowStartValues()
{
    S::ParamsInvalid = false;
    S::IhStart = 0;
    S::VcresStart = 190;
}

Extended ChargeTarget(Extended Iout)
{
    return (S::Toff + S::Ton) * (Iout * 2);
}

void BM_RunPeriodSteadyState(benchmark::State& state)
{
    S::EngineInit();
    SetDefaultPoint();
    WindowStartValues();
    S::Vout = S::FindSteadyState(ChargeTarget(kIout), -1.0L);
    for (auto _ : state) {
        const bool ok = S::RunPeriod();
        benchmark::DoNotOptimize(ok);
    }
    S::ClearStates();
}
BENCHMARK(BM_RunPeriodSteadyState)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FindSteadyState(benchmark::State& state)
{
    S::EngineInit();
    SetDefaultPoint();
    for (auto _ : state) {
        WindowStartValues();
        const Extended Vout = S::FindSteadyState(ChargeTarget(kIout), -1.0L);
        benchmark::DoNotOptimize(Vout);
    }
    S::ClearStates();
}
BENCHMARK(BM_FindSteadyState)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The losses view: a cleared cache, then one search per load step from 0 to I'out.
void BM_LossSweep20(benchmark::State& state)
{
    S::EngineInit();
    SetDefaultPoint();
    for (auto _ : state) {
        WindowStartValues();
        S::ClearStates();
        for (int i = 0; i < kSweepSteps; ++i) {
            const Extended I = static_cast<Extended>(i) / (kSweepSteps - 1) * kIout;
            const Extended Vout = S::FindSteadyState(ChargeTarget(I), -1.0L);
            benchmark::DoNotOptimize(Vout);
        }
    }
    S::ClearStates();
}
BENCHMARK(BM_LossSweep20)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every exact solve starts from the recompute's start values, as the window's do.
void ResetStartValues()
{
    WindowStartValues();
    S::I2Start = 0;
}

constexpr Extended kVoutGiven = 180;  // V, the window's default V'out

void BM_ExactSolveGivenVout(benchmark::State& state)
{
    S::EngineInit();
    SetDefaultPoint();
    S::PeriodCount = 0;
    for (auto _ : state) {
        ResetStartValues();
        const bool ok = TPeriodicSolve::SolveAtVout(kVoutGiven);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["periods"] = static_cast<double>(S::PeriodCount) / static_cast<double>(state.iterations());
    S::ClearStates();
}
BENCHMARK(BM_ExactSolveGivenVout)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ExactSolveGivenIout(benchmark::State& state)
{
    S::EngineInit();
    SetDefaultPoint();
    S::PeriodCount = 0;
    for (auto _ : state) {
        ResetStartValues();
        const bool ok = TPeriodicSolve::SolveAtCharge(ChargeTarget(kIout));
        benchmark::DoNotOptimize(ok);
    }
    state.counters["periods"] = static_cast<double>(S::PeriodCount) / static_cast<double>(state.iterations());
    S::ClearStates();
}
BENCHMARK(BM_ExactSolveGivenIout)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The losses view with "exact steady state": the no-load point is the
// search's (its output voltage is not unique), every other one exact.
void BM_LossSweep20Exact(benchmark::State& state)
{
    S::EngineInit();
    SetDefaultPoint();
    for (auto _ : state) {
        S::ClearStates();
        for (int i = 0; i < kSweepSteps; ++i) {
            ResetStartValues();
            const Extended I = static_cast<Extended>(i) / (kSweepSteps - 1) * kIout;
            if (i == 0)
                benchmark::DoNotOptimize(S::FindSteadyState(ChargeTarget(I), -1.0L));
            else
                benchmark::DoNotOptimize(TPeriodicSolve::SolveAtCharge(ChargeTarget(I)));
        }
    }
    S::ClearStates();
}
BENCHMARK(BM_LossSweep20Exact)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
