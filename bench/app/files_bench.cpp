// What the file operations cost on the GUI thread: saving and opening a
// parameter file (opening includes the recompute that follows it), the
// Export button with the default 4000 steps, and the work of one batch run
// without the program's start.
#include "mainwindow.h"
#include "batchwindow.h"
#include "exportpage.h"
#include "paramfile.h"
#include "paramset.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace srccalc;

namespace {

void BM_SaveParameterFile(benchmark::State& State)
{
    QTemporaryDir Dir;
    MainWindow Form;
    const QString Path = Dir.filePath(QStringLiteral("p.ini"));
    for (auto _ : State)
        Form.ParameterSet().Save(Path);
}

void BM_OpenParameterFileAndRecompute(benchmark::State& State)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("p.ini"));
    TParameterSet{}.Save(Path);
    MainWindow Form;
    for (auto _ : State) {
        Form.ShowParameterSet(TParameterSet::Load(Path));
        Form.Recompute(nullptr);
    }
}

void BM_ExportDefaultResolution(benchmark::State& State)
{
    QTemporaryDir Dir;
    MainWindow Form;
    Form.SetFilePath(Dir.filePath(QStringLiteral("p.ini")));
    Form.Switch(TWindowSwitch::AutoDelete)->setChecked(true);
    for (auto _ : State)
        benchmark::DoNotOptimize(TExportPage::Run(Form.ExportRequest(), *Form.PlotWidget()));
}

void BM_BatchRunSteadyWithoutStart(benchmark::State& State)
{
    QTemporaryDir Dir;
    TBatchOptions Options;
    Options.File = Dir.filePath(QStringLiteral("p.ini"));
    TParameterSet{}.Save(Options.File);
    MainWindow Form;
    for (auto _ : State) {
        TBatchWindowRun::Run(Form, Options);
        benchmark::DoNotOptimize(TBatchWindowRun::Result(Form, Options));
    }
}

BENCHMARK(BM_SaveParameterFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenParameterFileAndRecompute)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportDefaultResolution)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BatchRunSteadyWithoutStart)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
