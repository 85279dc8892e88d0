// What the design curves cost: the gain family of 5 loads × 200 frequencies
// (one exact periodic solve, the switch edges and one first-harmonic solve
// per point) and the ZVS map of 10 loads × 100 frequencies, each on 1 and 2
// workers (the argument), and one Ton solve, at the default tank.
#include "mainwindow.h"
#include "enginenames.h"
#include "designview.h"
#include "gaincurve.h"
#include "operatingrange.h"
#include "zvsmap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace srccalc;

namespace {

TGainRequest DefaultFamily(const TMainWindow& Form, int Points)
{
    TGainRequest Request;
    Request.FMin = SeriesResonance(Form.Sim()) / 2;
    Request.FMax = 2 * SeriesResonance(Form.Sim());
    Request.Points = Points;
    Request.Loads = DefaultLoads(Form.LastParams().Iout);
    Request.Ratio = Form.Sim().Params.Ratio;
    Request.Vf = Form.LastParams().Vf;
    return Request;
}

// Target: under 1 s for the family on all cores (two here).
void BM_GainFamily5Loads200Frequencies(benchmark::State& State)
{
    TMainWindow Form;
    Form.Recompute(nullptr);
    const TGainRequest Request = DefaultFamily(Form, 200);
    const TPointRun Workers{static_cast<int>(State.range(0)), nullptr};
    std::size_t Gaps = 0;
    for (auto _ : State) {
        const TGainCurves Curves = ComputeGainCurves(Form.Sim(), Request, Workers);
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
    TMainWindow Form;
    Form.Recompute(nullptr);
    TGainRequest Request = DefaultFamily(Form, 100);
    Request.Loads = DefaultZvsLoads(Form.LastParams().Iout);
    const TPointRun Workers{static_cast<int>(State.range(0)), nullptr};
    for (auto _ : State) {
        const TZvsMap Map = ComputeZvsMap(Form.Sim(), Request, Workers);
        benchmark::DoNotOptimize(Map.Points.data());
    }
    State.counters["points"] = 10 * 100;
}

// The window while the design view computes the family in the background:
// the longest wait of a 5 ms timer on the GUI thread (what a key press or a
// repaint would wait for), and the wall time until the curves are drawn.
void BM_WindowWhileGainFamilyRuns(benchmark::State& State)
{
    TMainWindow Form;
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
        View.Start(TDesignKind::Gain, {InputsOf(Form.Sim()), Form.LastParams().Iout, Form.LastParams().Vf});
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
    TMainWindow Form;
    Form.Recompute(nullptr);
    const TGainRequest Request = DefaultFamily(Form, 20);
    for (auto _ : State) {
        const TTonSolve Solve = SolveTon(Form.Sim(), 18.5L, Form.LastParams().Iout, Request);
        if (!Solve.Found) {
            State.SkipWithError(Solve.Error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(Solve.Ton);
    }
}

// The 400 V -> 48 V / 1 kW LLC of the shipped designs, regulated to 48 V.
TSimulationInputs Llc48V()
{
    TSimulationInputs Engine;
    CircuitParameters& p = Engine.Params;
    p.Vin = 400;
    p.Cq1 = p.Cq2 = 220e-12L;
    p.Cres = 120e-9L;
    p.Ls1 = 20.5e-6L;
    p.Lh = 126e-6L;
    p.Ls2 = 0.5e-6L;
    p.R2 = 0.2L;
    p.Ratio = 4.1667L;
    p.Ton = 4.85e-6L;
    p.Toff = 150e-9L;
    p.Vout = 199.8L;
    Engine.Start = {200, 0, 0};
    return Engine;
}
constexpr Extended FullLoad48V = 4.992L;  // I'out, A

TRangeRequest Range48V(int Vins, int Loads)
{
    const TSimulationInputs Engine = Llc48V();
    TRangeRequest Request;
    Request.Target = 48;
    Request.Vins = SpacedValues(370, 410, Vins);
    Request.Loads = SpacedValues(FullLoad48V / 10, FullLoad48V, Loads);
    Request.FMin = SeriesResonance(Engine.Params) / 3;
    Request.FMax = 3 * SeriesResonance(Engine.Params);
    Request.Ratio = Engine.Params.Ratio;
    Request.NominalVin = 400;
    Request.NominalLoad = FullLoad48V;
    return Request;
}

// One cell of the range as a row computes it: the direct solve from the
// neighbour's orbit (Vin 5 V lower), its check of the inductive side at the
// limits and the operating point. Target: 1 ms.
void BM_RegulatedPoint(benchmark::State& State)
{
    const TSimulationInputs Engine = Llc48V();
    const TRangeRequest Request = Range48V(1, 1);
    Simulation Sim;
    Sim.EngineInit();
    Sim.Params = Engine.Params;
    Sim.Start = Engine.Start;
    Sim.Params.Vin = 395;
    TRangeEnds NeighbourEnds;
    const TRangeCell Neighbour = RegulatedCell(Sim, Request, FullLoad48V / 2, nullptr, NeighbourEnds);
    if (!Neighbour.Valid) {
        State.SkipWithError(Neighbour.Reason.toStdString().c_str());
        return;
    }
    const TRegulatedGuess Guess{Neighbour.Orbit, Neighbour.Ton};
    bool Direct = false;
    for (auto _ : State) {
        Sim.Params = Engine.Params;
        TRangeEnds Ends = NeighbourEnds;
        const TRangeCell Cell = RegulatedCell(Sim, Request, FullLoad48V / 2, &Guess, Ends);
        Direct = Cell.Direct;
        benchmark::DoNotOptimize(Cell.Ton);
    }
    State.counters["direct"] = Direct ? 1 : 0;
    State.counters["target_ms"] = 1;
}

// The 10 x 10 operating range (Vin 370..410 V, 10 % .. 100 % load) on 1 and
// 2 workers, the second argument 1 with every loss term on (each cell's
// budget: one more period and the integrals). Target: 0.3 s on 2 cores.
void BM_OperatingRange10x10(benchmark::State& State)
{
    const TSimulationInputs Engine = Llc48V();
    TRangeRequest Request = Range48V(10, 10);
    if (State.range(1)) {
        TLossInputs& Losses = Request.Losses;
        Losses.RdsQ1 = Losses.RdsQ2 = 0.3L;
        Losses.FallQ1 = Losses.FallQ2 = 20e-9L;
        Losses.R1 = 0.1L;
        Losses.Esr = 0.02L;
        Losses.RectifierR = 0.005L;
        Losses.CoreK = 1.5L;
        Losses.CoreAlpha = 1.4L;
        Losses.CoreBeta = 2.5L;
        Losses.Ae = 173e-6L;
        Losses.Ve = 17.3e-6L;
        Losses.Np = 32;
    }
    const TPointRun Workers{static_cast<int>(State.range(0)), nullptr};
    int ScanCells = 0;
    for (auto _ : State) {
        const TOperatingRange Range = ComputeOperatingRange(Engine, Request, Workers);
        ScanCells = Range.ScanCells;
        benchmark::DoNotOptimize(Range.Cells.data());
    }
    State.counters["scan_cells"] = ScanCells;
    State.counters["target_ms"] = 300;
}

// The window's event loop while the design view computes the same range.
void BM_WindowWhileRangeRuns(benchmark::State& State)
{
    TMainWindow Form;
    Form.Recompute(nullptr);
    TDesignView View;
    View.resize(1200, 700);
    View.Threads = static_cast<int>(State.range(0));
    View.SetRangeSettings({QStringLiteral("48"), QStringLiteral("370"), QStringLiteral("410"), 10, QString(),
                           QString(), 10, QString(), QString(), QStringLiteral("frequency")});
    TDesignInputs Inputs{Llc48V(), FullLoad48V, 0};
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
        View.Start(TDesignKind::Range, Inputs);
        while (View.Busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        Tick.stop();
        if (!View.ShownRange()) {
            State.SkipWithError(View.LabelStatus->text().toStdString().c_str());
            return;
        }
    }
    State.counters["longest_gap_ms"] = LongestGapMs;
    State.counters["target_gap_ms"] = 50;
}

// Wall time: the workers' CPU time is not the caller's.
BENCHMARK(BM_GainFamily5Loads200Frequencies)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ZvsMap10Loads100Frequencies)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_WindowWhileGainFamilyRuns)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SolveTon)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RegulatedPoint)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_OperatingRange10x10)->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_WindowWhileRangeRuns)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
