// What one recompute costs after an edit, per view: reading the fields,
// running the engine and redrawing the plot, all on the GUI thread. The plot
// is 1200 x 700 pixels, the size the recompute targets are stated for:
// a steady-state recompute under 10 ms, the 20-step losses view under 100 ms.
#include "Graph2D.h"
#include "mainwindow.h"
#include "fitplot.h"

#include <QLineEdit>
#include <QRadioButton>

#include <benchmark/benchmark.h>

using namespace srccalc;

namespace {

const QSize kPlotSize(1200, 700);

// Every loss term on: the switches, the windings, Cres, the rectifier and a
// ferrite core.
void SetEveryLossTerm(TMainWindow& Form)
{
    const std::pair<TLossKey, const char*> Inputs[] = {
        {TLossKey::RdsQ1, "300m"},     {TLossKey::FallQ1, "20n"},     {TLossKey::R1, "100m"},
        {TLossKey::Esr, "20m"},        {TLossKey::RectifierR, "5m"},  {TLossKey::CoreK, "3"},
        {TLossKey::CoreAlpha, "1.45"}, {TLossKey::CoreBeta, "2.6"},   {TLossKey::Ae, "173u"},
        {TLossKey::Ve, "17.3u"},       {TLossKey::Np, "32"}};
    for (const auto& [Key, Text] : Inputs)
        Form.LossField(Key)->setText(QString::fromLatin1(Text));
}

// Besides the time per recompute: the mean wall time of its simulation and
// of its drawing as the batch result's "timing" reports them, and the target
// (0: none stated).
void RunRecompute(benchmark::State& State, TWindowOption View, const char* Steps,
                  double TargetMs, bool Losses = false)
{
    TMainWindow Form;
    if (!FitPlot(Form, kPlotSize)) {
        State.SkipWithError("the window does not give the plot 1200 x 700 pixels");
        return;
    }
    if (Losses)
        SetEveryLossTerm(Form);
    Form.Field(TInputField::Steps)->setText(QString::fromLatin1(Steps));
    Form.Option(View)->setChecked(true);
    double SimulateMs = 0;
    double DrawMs = 0;
    for (auto _ : State) {
        Form.Recompute(nullptr);
        SimulateMs += Form.LastView().Simulation.Milliseconds();
        DrawMs += Form.DrawingTime().Milliseconds();
    }
    const auto Runs = static_cast<double>(State.iterations());
    State.counters["simulate_ms"] = SimulateMs / Runs;
    State.counters["draw_ms"] = DrawMs / Runs;
    State.counters["target_ms"] = TargetMs;
}

void BM_RecomputeTransientStartup(benchmark::State& State)
{
    RunRecompute(State, TWindowOption::StartupView, "20", 0);
}

void BM_RecomputeSteadyState(benchmark::State& State)
{
    RunRecompute(State, TWindowOption::SteadyView, "20", 10);
}

// The same with every loss term on: the budget and its rows in the panel
// come on top (target: at most 0.5 ms more).
void BM_RecomputeSteadyStateWithLosses(benchmark::State& State)
{
    RunRecompute(State, TWindowOption::SteadyView, "20", 10, true);
}

// The budget alone at the default steady point, every term on.
void BM_LossBudgetAtTheDefaultPoint(benchmark::State& State)
{
    TMainWindow Form;
    SetEveryLossTerm(Form);
    Form.Option(TWindowOption::SteadyView)->setChecked(true);
    Form.Recompute(nullptr);
    for (auto _ : State)
        benchmark::DoNotOptimize(calculator::LossBudget(Form.Sim(), Form.LastParams(), Form.LastResult().OperatingPoint));
    State.counters["target_ms"] = 0.5;
}

void BM_RecomputeLossSweep20Steps(benchmark::State& State)
{
    RunRecompute(State, TWindowOption::LossSweepView, "20", 100);
}

// The 20-step load sweep's simulation alone, as the view runs it (the
// no-load orbit, then the exact orbit of each load, started from the orbit
// of the load before), without fields or plot. Target: 5 ms.
void BM_LossSweep20Simulation(benchmark::State& State)
{
    TMainWindow Form;
    Form.Field(TInputField::Steps)->setText(QStringLiteral("20"));
    Form.Option(TWindowOption::LossSweepView)->setChecked(true);
    Form.Recompute(nullptr);
    const TCalculatorParams Params = Form.LastParams();
    TViewRequest Request;
    Request.View = TCalculatorView::LossSweep;
    srccalc::Simulation Sim;
    Sim.EngineInit();
    calculator::ApplyToEngine(Sim, Params);
    std::size_t Points = 0;
    for (auto _ : State) {
        const TViewResult Result = calculator::RunView(Sim, Params, Request);
        Points = Result.Sweep.size();
        benchmark::DoNotOptimize(Result.Sweep.data());
    }
    State.counters["points"] = static_cast<double>(Points);
    State.counters["target_ms"] = 5;
}

BENCHMARK(BM_RecomputeTransientStartup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeSteadyState)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecomputeSteadyStateWithLosses)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LossBudgetAtTheDefaultPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecomputeLossSweep20Steps)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LossSweep20Simulation)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
