// What the design curves cost: the gain family of 5 loads × 200 frequencies
// (one exact periodic solve, one operating point and one first-harmonic
// solve per point) and one Ton solve, at the default tank, on one core.
#include "mainwindow.h"
#include "enginenames.h"
#include "gaincurve.h"

#include <benchmark/benchmark.h>

using namespace srccalc;

namespace {

TGainRequest DefaultFamily(const MainWindow& Form, int Points)
{
    TGainRequest Request;
    Request.FMin = SeriesResonance(Form.Sim) / 2;
    Request.FMax = 2 * SeriesResonance(Form.Sim);
    Request.Points = Points;
    Request.Loads = DefaultLoads(Form.Iout);
    Request.Ratio = Form.Sim.Params.Ratio;
    Request.Vf = Form.Vf;
    return Request;
}

// Target: under 1 s for the family (stated for all cores; this is one).
void BM_GainFamily5Loads200Frequencies(benchmark::State& State)
{
    MainWindow Form;
    Form.Recompute(nullptr);
    const TGainRequest Request = DefaultFamily(Form, 200);
    std::size_t Gaps = 0;
    for (auto _ : State) {
        const TGainCurves Curves = ComputeGainCurves(Form.Sim, Request);
        Gaps = 0;
        for (const auto& Curve : Curves.Points)
            for (const TGainPoint& Point : Curve)
                Gaps += Point.Reason.isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(Curves.Points.data());
    }
    State.counters["points"] = 5 * 200;
    State.counters["gaps"] = static_cast<double>(Gaps);
    State.counters["target_ms"] = 1000;
}

// The default file's load, V'out = 18.5 V, bracketed over 20 frequencies.
void BM_SolveTon(benchmark::State& State)
{
    MainWindow Form;
    Form.Recompute(nullptr);
    const TGainRequest Request = DefaultFamily(Form, 20);
    for (auto _ : State) {
        const TTonSolve Solve = SolveTon(Form.Sim, 18.5L, Form.Iout, Request);
        if (!Solve.Found) {
            State.SkipWithError(Solve.Error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(Solve.Ton);
    }
}

BENCHMARK(BM_GainFamily5Loads200Frequencies)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SolveTon)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
