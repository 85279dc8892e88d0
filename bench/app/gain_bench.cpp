// What the design curves cost: the gain family of 5 loads × 200 frequencies
// (one exact periodic solve, the switch edges and one first-harmonic solve
// per point) and the ZVS map of 10 loads × 100 frequencies, each on 1 and 2
// workers (the argument), and one Ton solve, at the default tank.
#include "mainwindow.h"
#include "enginenames.h"
#include "designview.h"
#include "gaincurve.h"
#include "zvsmap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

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

// Target: under 1 s for the family on all cores (two here).
void BM_GainFamily5Loads200Frequencies(benchmark::State& State)
{
    MainWindow Form;
    Form.Recompute(nullptr);
    const TGainRequest Request = DefaultFamily(Form, 200);
    const TPointRun Workers{static_cast<int>(State.range(0)), nullptr};
    std::size_t Gaps = 0;
    for (auto _ : State) {
        const TGainCurves Curves = ComputeGainCurves(Form.Sim, Request, Workers);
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

void BM_ZvsMap10Loads100Frequencies(benchmark::State& State)
{
    MainWindow Form;
    Form.Recompute(nullptr);
    TGainRequest Request = DefaultFamily(Form, 100);
    Request.Loads = DefaultZvsLoads(Form.Iout);
    const TPointRun Workers{static_cast<int>(State.range(0)), nullptr};
    for (auto _ : State) {
        const TZvsMap Map = ComputeZvsMap(Form.Sim, Request, Workers);
        benchmark::DoNotOptimize(Map.Points.data());
    }
    State.counters["points"] = 10 * 100;
}

// The window while the design view computes the family in the background:
// the longest wait of a 5 ms timer on the GUI thread (what a key press or a
// repaint would wait for), and the wall time until the curves are drawn.
void BM_WindowWhileGainFamilyRuns(benchmark::State& State)
{
    MainWindow Form;
    Form.Recompute(nullptr);
    TDesignView View;
    View.resize(1200, 700);
    View.Threads = static_cast<int>(State.range(0));
    TDesignSettings Settings;
    Settings.Points = 200;
    View.SetSettings(Settings);
    double LongestGapMs = 0;
    for (auto _ : State) {
        QElapsedTimer Clock;
        qint64 LastTick = 0;
        QTimer Tick;
        Tick.setInterval(5);
        QObject::connect(&Tick, &QTimer::timeout, [&] {
            const qint64 Now = Clock.nsecsElapsed();
            LongestGapMs = std::max(LongestGapMs, static_cast<double>(Now - LastTick) / 1e6);
            LastTick = Now;
        });
        Clock.start();
        Tick.start();
        View.Start(TDesignKind::Gain, {InputsOf(Form.Sim), Form.Iout, Form.Vf});
        while (View.Busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        Tick.stop();
        if (!View.ShownGain()) {
            State.SkipWithError("the family was not shown");
            return;
        }
    }
    State.counters["longest_gap_ms"] = LongestGapMs;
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

// Wall time: the workers' CPU time is not the caller's.
BENCHMARK(BM_GainFamily5Loads200Frequencies)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ZvsMap10Loads100Frequencies)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_WindowWhileGainFamilyRuns)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SolveTon)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
