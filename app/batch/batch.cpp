/*
 * Runs the batch mode without a window when only numbers are asked for. Start parses the command
 * line and loads the parameter set. Main hands the run to the window program when an output needs
 * widgets; otherwise RunModel recomputes the calculator model, RunDesign adds gain curves, a ZVS
 * map, an operating range or a Ton solve, and Result builds the JSON. WriteOutputs writes the CSV
 * table and the log, and Finish prints the JSON and picks the exit code. The Simulation and
 * TBatchState that RunModel fills are the state every later step reads.
 */
#include "batch.h"

#include "arithmetic.h"
#include "calculator.h"
#include "batchreport.h"
#include "atomicwrite.h"
#include "enginenames.h"
#include "inifile.h"
#include "engnotation.h"
#include "numbertext.h"
#include "jsonwriter.h"
#include "exceptiontext.h"
#include "windowprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace srccalc {

namespace {

// Why FILE.ini cannot be loaded, or empty when it can. "open" reads a
// missing file as all defaults; a script that names one has made a mistake.
QString UnreadableReason(const QString& Path)
{
    const QFileInfo Info(Path);
    if (!Info.exists())
        return QStringLiteral("no such file");
    if (!Info.isFile())
        return QStringLiteral("not a file");
    QFile Probe(Path);
    // Opening is the last test; the probe closes again when it goes out of scope, and the real
    // load happens later in LoadSet.
    if (!Probe.open(QIODevice::ReadOnly))
        return Probe.errorString();
    return QString();
}

// A number of a CSV table: C-locale with 17 significant digits, since a
// CSV reader expects "." whatever the user's separator; empty when not finite.
QByteArray CsvNumber(Extended Value)
{
    return std::isfinite(Value) ? TJsonWriter::NumberText(Value) : QByteArray();
}

// A reason is free text: quoted, its quotes doubled; none is an empty field.
QByteArray CsvQuoted(const QString& Reason)
{
    if (Reason.isEmpty())
        return {};
    // Example: the reason too "low" becomes "too ""low""", so a comma or quote inside it stays
    // within one CSV field.
    return '"' + Reason.toUtf8().replace('"', "\"\"") + '"';
}

// The view a batch view runs; the gain view recomputes the steady state.
TCalculatorView CalculatorView(TBatchView View)
{
    // Zvs and Range, like Gain, have their curves computed separately in RunDesignAt, so their
    // recompute only needs the steady view.
    switch (View) {
    case TBatchView::Startup: return TCalculatorView::Startup;
    case TBatchView::Losses: return TCalculatorView::LossSweep;
    case TBatchView::Steady:
    case TBatchView::Gain:
    case TBatchView::Zvs:
    case TBatchView::Range: return TCalculatorView::Steady;
    }
    // Reached only by a value that no case names; it falls back to the steady view.
    return TCalculatorView::Steady;
}

// The values the window forms to show them, formed as it forms them there:
// one it could not show ends the run through the error report as it would
// in the window.
void FormShownInputs(const srccalc::Simulation& Sim, const TCalculatorParams& P, bool CresFollowsTiming)
{
    // The window leaves a value out of its range as typed.
    if (P.Refused())
        return;
    const Extended u = P.Ratio;
    ToDouble(Divide(P.Ls2, Multiply(u, u)));
    ToDouble(Divide(P.R2, Multiply(u, u)));
    ToDouble(Divide(P.VoutGiven, u));
    ToDouble(Multiply(u, P.Iout));
    // Cres is shown as a computed value only when it follows the timing, and a NaN Cres is left
    // out.
    if (CresFollowsTiming && !IsNaNValue(P.Cres))
        ToDouble(P.Cres);
    // A switching period of 0 throws "Division by zero" here, before any view runs.
    ToDouble(Divide(1, TCalculator::SwitchingPeriod(Sim.Params.Ton, Sim.Params.Toff)));
}

void FormShownResults(const srccalc::Simulation& Sim, const TViewResult& View,
                      const TViewRequest& Request)
{
    // Only the steady view with a given current and a steady state found shows the voltage behind,
    // both as it is and divided by the ratio.
    if (Request.View == TCalculatorView::Steady && Request.CurrentGiven && !View.NoSteadyState) {
        ToDouble(View.VoutBehind);
        ToDouble(Divide(View.VoutBehind, Sim.Params.Ratio));
    }
    // The delivered current is formed only when it is a finite number and the engine reported no
    // error text.
    if (!IsNaNValue(View.IoutDelivered) && std::isfinite(View.IoutDelivered) && Sim.ErrorText.empty())
        ToDouble(View.IoutDelivered);
}

// The view's runs at the parameters of State, as the window's recompute
// does them, and what the result reports of them.
void RecomputeModel(srccalc::Simulation& Sim, TBatchState& State, const TViewRequest& Request,
                    bool CresFollowsTiming)
{
    // State keeps a pointer to the caller's Sim, so Sim must outlive State; Main declares both in
    // the same scope.
    State.Sim = &Sim;
    TCalculator::ApplyToEngine(Sim, State.Params);
    // Between engine setup and the view's run, so an input the window could not show throws before
    // any run is made.
    FormShownInputs(Sim, State.Params, CresFollowsTiming);
    State.View = TCalculator::RunView(Sim, State.Params, Request);
    FormShownResults(Sim, State.View, Request);
    // The operating point is taken from the run unless the view is the loss sweep or the sweep was
    // skipped; the loss budget below is computed at that point.
    State.OperatingPoint = TCalculator::OperatingPoint(Sim, 
        Request.View != TCalculatorView::LossSweep && !State.View.SweepSkipped, State.Params.Vf);
    State.Losses = TCalculator::LossBudget(Sim, State.Params, State.OperatingPoint);
}

TViewRequest RequestOf(const TBatchOptions& Options, const TParameterSet& Set)
{
    TViewRequest Request;
    Request.View = CalculatorView(Options.View);
    Request.CurrentGiven = Set.CalcI;
    Request.ExactSteady = Set.ExactSteadyState;
    // The text for a missing steady state is built from the load current as the file gives it.
    Request.NoSteadyStateText = TCalculator::NoSteadyStateText(Set.Iout);
    return Request;
}

}  // namespace

// argv[0] is the program name and is skipped, as it is in Start.
bool TBatchRun::Requested(int argc, char** argv)
{
    QStringList Arguments;
    for (int i = 1; i < argc; ++i)
        Arguments << QString::fromLocal8Bit(argv[i]);
    return TBatchOptions::Requested(Arguments);
}

void TBatchRun::PrintError(const QString& Text)
{
    // Each message gets the "srccalc: " prefix and a line feed, and is encoded in the local 8-bit
    // encoding for the console.
    std::fputs((QStringLiteral("srccalc: ") + Text + QLatin1Char('\n')).toLocal8Bit().constData(),
               stderr);
}

void TOutputAttempts::Failed(const std::exception_ptr& Error)
{
    // Prints the exception and clears AllWritten without rethrowing, so WriteOutputs returns false
    // while the other outputs are still attempted.
    TBatchRun::PrintError(ExceptionText(Error));
    AllWritten = false;
}

// Returns an exit code when the run ends here: 0 after help, 2 for a usage error or an unreadable
// file, 1 when the set fails to load. It returns nullopt, with Options and Set filled, when Main
// should go on.
std::optional<int> TBatchRun::Start(int argc, char** argv, TBatchOptions& Options, TParameterSet& Set)
{
    QStringList Arguments;
    for (int i = 1; i < argc; ++i)
        Arguments << QString::fromLocal8Bit(argv[i]);
    // Before any application object: no display, no platform plugin.
    if (TBatchOptions::HelpRequested(Arguments)) {
        // Help goes to stdout and counts as a result; after a usage error the same text goes to
        // stderr instead.
        std::fputs((TBatchOptions::Usage() + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
        return ExitResults;
    }
    try {
        Options = TBatchOptions::Parse(Arguments, QDir::current());
    } catch (const TUsageError& Error) {
        PrintError(QString::fromUtf8(Error.what()));
        std::fputs((TBatchOptions::Usage() + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        return ExitUsage;
    }
    // Tested after parsing, because Options.File only exists once the arguments are parsed.
    if (const QString Reason = UnreadableReason(Options.File); !Reason.isEmpty()) {
        PrintError(Options.File + QStringLiteral(": ") + Reason);
        return ExitUsage;
    }
    try {
        // A load that throws is a failed run (exit 1), not a usage error.
        Set = LoadSet(Options);
    } catch (...) {
        PrintError(ExceptionText(std::current_exception()));
        return ExitFailed;
    }
    return std::nullopt;
}

int TBatchRun::Main(int argc, char** argv)
{
    TBatchOptions Options;
    TParameterSet Set;
    if (const std::optional<int> Ended = Start(argc, argv, Options, Set))
        return *Ended;
    // Exports, the picture and saving need widgets, so the window program takes over with the full
    // argv.
    if (NeedsWindow(Options, Set))
        return RunWindowProgram(argv);

    // Only numbers asked for: the calculator model alone, no widget and no
    // GUI application, so no platform plugin, fonts or styles are loaded.
    int ApplicationArgc = 1;  // the application must not open a file of its own
    // Qt keeps a reference to the argument count, so ApplicationArgc is a local that lives as long
    // as Application.
    QCoreApplication Application(ApplicationArgc, argv);
    Application.setApplicationName(QStringLiteral("srccalc"));
    srccalc::Simulation Sim;
    TBatchState State;
    TBatchDesign Design;
    // Any throw from the model or the design ends the run with exit 1, and no JSON is printed.
    try {
        State = RunModel(Sim, Options, Set);
        Design = RunDesign(Sim, State, Set, Options);
    } catch (...) {
        PrintError(ExceptionText(std::current_exception()));
        return ExitFailed;
    }
    // The JSON is built first but printed only in Finish, after WriteOutputs has tried every file.
    const QByteArray Json = Result(State, Options, Design);
    const bool Written = WriteOutputs(Sim, Options, Design);
    return Finish(Json, State.Params.ErrorText(), Design, Written);
}

int TBatchRun::Finish(const QByteArray& Json, const QString& InputErrorText, const TBatchDesign& Design,
                      bool Written)
{
    // The JSON goes out even when the run then fails, so a script can still read "input_errors" or
    // the solve's answer.
    std::fwrite(Json.constData(), 1, static_cast<std::size_t>(Json.size()), stdout);
    std::fflush(stdout);
    // The JSON names the inputs in "input_errors"; nothing was computed.
    if (!InputErrorText.isEmpty()) {
        PrintError(InputErrorText);
        Written = false;
    }
    // A target out of reach is the answer a script must not take for a Ton.
    if (Design.Solve && !Design.Solve->Found) {
        PrintError(QStringLiteral("--solve-ton: ") + Design.Solve->Error);
        Written = false;
    }
    // Example: the files were written but the solve found no Ton, so Written is false and the exit
    // code is 1.
    return Written ? ExitResults : ExitFailed;
}

TBatchDesign TBatchRun::RunDesign(srccalc::Simulation& Sim, TBatchState& State, const TParameterSet& Set,
                                  const TBatchOptions& Options)
{
    // RunDesignAt gets the recompute and the operating point as callbacks; here they rerun
    // RecomputeModel on State and read State.OperatingPoint.
    return RunDesignAt(Sim, State.Params, Set.CresAuto, Options,
                    [&] { RecomputeModel(Sim, State, RequestOf(Options, Set), Set.CresAuto); },
                    [&State] { return State.OperatingPoint; });
}

TBatchDesign TBatchRun::RunDesignAt(srccalc::Simulation& Sim, const TCalculatorParams& Params,
                                    bool CresFollowsTiming, const TBatchOptions& Options,
                                    const std::function<void()>& Recompute,
                                    const std::function<TOperatingPoint()>& Operating)
{
    TBatchDesign Design;
    // These three views produce design curves; every other view reaches the design only through
    // --solve-ton.
    const bool Curves = Options.View == TBatchView::Gain || Options.View == TBatchView::Zvs ||
                        Options.View == TBatchView::Range;
    if (!Curves && !Options.SolveTonTarget)
        return Design;
    // A set with an unusable input runs nothing; the result names the inputs.
    if (Params.Refused())
        return Design;
    if (Sim.ParamsInvalid || IsNaNValue(Params.Vf))
        throw std::runtime_error("the design curves need a parameter set in range");

    QElapsedTimer Clock;
    Clock.start();
    // Gives the default frequency windows. Example: a resonance of 100 kHz gives 33.3 kHz to 300
    // kHz for the range view, and 50 kHz to 200 kHz for the curves below.
    const Extended Resonance = SeriesResonance(Sim);
    if (Options.View == TBatchView::Range) {
        if (CresFollowsTiming)
            throw std::runtime_error("--view range needs a fixed Cres; CresAuto=1 makes it follow Ton");
        TRangeRequest Range;
        Range.Target = *Options.Target;
        Range.Ratio = Sim.Params.Ratio;
        Range.Vf = Params.Vf;
        Range.Losses = Params.Losses;
        Range.NominalVin = Sim.Params.Vin;
        Range.NominalLoad = Params.Iout;
        // Without --range-vin, 5 values are used when a range gives no count; for loads the
        // default count is 10.
        Range.Vins = Options.RangeVin ? SpacedValues(Options.RangeVin->From, Options.RangeVin->To,
                                                     Options.RangeVin->Count.value_or(5))
                                      : DefaultRangeVins(Sim.Params.Vin);
        Range.Loads = Options.RangeLoads ? SpacedValues(Options.RangeLoads->From, Options.RangeLoads->To,
                                                        Options.RangeLoads->Count.value_or(10))
                                         : DefaultRangeLoads(Params.Iout);
        Range.FMin = Options.FMin.value_or(Resonance / 3);
        Range.FMax = Options.FMax.value_or(3 * Resonance);
        // An empty string from CheckRangeRequest means the request is usable.
        if (const QString Error = CheckRangeRequest(Range); !Error.isEmpty())
            throw std::runtime_error(("--view range: " + Error).toStdString());
        TPointRun Workers;
        // Without --threads, DefaultThreadCount decides; the same choice is made again below for
        // the curves.
        Workers.Threads = Options.Threads.value_or(DefaultThreadCount());
        Design.Range = ComputeOperatingRange(InputsOf(Sim), Range, Workers);
    }
    TGainRequest Request;
    Request.Ratio = Sim.Params.Ratio;
    Request.Vf = Params.Vf;
    Request.FMin = Options.FMin.value_or(Resonance / 2);
    Request.FMax = Options.FMax.value_or(2 * Resonance);
    // Example: --fmin 300k with a resonance of 100 kHz leaves FMax at 200 kHz, and the run stops
    // here.
    if (Request.FMin >= Request.FMax)
        throw std::runtime_error(
            QStringLiteral("the frequency range %1 Hz .. %2 Hz is empty")
                .arg(static_cast<double>(Request.FMin))
                .arg(static_cast<double>(Request.FMax))
                .toStdString());
    Request.Points = Options.GainPoints;
    Request.Log = Options.GainLog;
    // The loads in I'out, whichever side they were typed on.
    std::vector<Extended> Typed = Options.Loads;
    // Example: a ratio of 2 with 4 A typed on the secondary side gives 2 A.
    if (Options.LoadsSecondary)
        for (Extended& Load : Typed)
            Load /= Sim.Params.Ratio;
    // Typed loads take precedence; without them the ZVS map and the other views each have their
    // own default set, built from the file's load current.
    Request.Loads = !Typed.empty()                    ? Typed
                    : Options.View == TBatchView::Zvs ? DefaultZvsLoads(Params.Iout)
                                                      : DefaultLoads(Params.Iout);
    if (Options.View == TBatchView::Gain) {
        Request.Family = Options.Family;
        if (Options.Family == TGainFamily::Vin) {
            // A Vin family keeps a single load, the first one typed or the file's current, and
            // varies Vin instead.
            Request.Loads = {Typed.empty() ? Params.Iout : Typed.front()};
            Request.Vins = !Options.Vins.empty() ? Options.Vins : DefaultVins(Sim.Params.Vin);
        }
        if (Options.Family == TGainFamily::Resistance) {
            Request.Loads.clear();
            Request.Resistances = Options.Resistances;
            if (Request.Resistances.empty()) {
                // Operating() still returns the point of the recompute in RunModel, because the
                // final recompute comes later.
                const Extended Vout = Operating().VoutSecondary;
                if (!std::isfinite(Vout) || !(Vout > 0) || !(Params.Iout > 0))
                    throw std::runtime_error("--family resistance needs --resistances: the file's operating "
                                             "point gives no load resistance to start from");
                // The starting resistances are built from the secondary voltage and the secondary
                // current, Iout times the ratio.
                Request.Resistances = DefaultResistances(Vout, Params.Iout * Sim.Params.Ratio);
            }
        }
    }

    TPointRun Workers;
    Workers.Threads = Options.Threads.value_or(DefaultThreadCount());
    // At most one of these runs, since the view picks it; the solve can be added to any of them.
    if (Options.View == TBatchView::Gain)
        Design.Gain = ComputeGainCurves(Sim, Request, Workers);
    if (Options.View == TBatchView::Zvs)
        Design.Zvs = ComputeZvsMap(Sim, Request, Workers);
    if (Options.SolveTonTarget) {
        // The file would compute another Cres at the Ton found.
        if (CresFollowsTiming)
            throw std::runtime_error("--solve-ton needs a fixed Cres; CresAuto=1 makes it follow Ton");
        Design.SolveTarget = *Options.SolveTonTarget;
        Design.Solve = SolveTon(Sim, *Options.SolveTonTarget, Params.Iout, Request);
    }
    // The engine again as the run shows it: intervals, results, error.
    Recompute();
    // Read after the final recompute, so the display marks the point of the run that the JSON
    // reports.
    const TOperatingPoint Point = Operating();
    TDesignDisplay& Display = Design.Display;
    Display.Normalised = Options.Normalised;
    Display.RelativeFrequency = Options.RelativeFrequency;
    Display.LoadsSecondary = Options.LoadsSecondary;
    Display.MapMargin = Options.MapMargin;
    // An invalid point leaves the operating frequency and voltage as TDesignDisplay holds them.
    if (Point.Valid) {
        Display.OperatingFrequency = Point.Frequency;
        Display.OperatingVout = Point.VoutSecondary;
    }
    Display.OperatingVin = Sim.Params.Vin;
    // The range target takes precedence, then the solve target; with neither, the target is NaN.
    Display.Target = Options.Target ? *Options.Target
                     : Options.SolveTonTarget ? *Options.SolveTonTarget
                                              : NaNValue();
    // The time includes the final recompute, so design_ms covers more than the curves alone.
    Design.Milliseconds = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
    return Design;
}

QByteArray TBatchRun::Result(const TBatchState& State, const TBatchOptions& Options,
                             const TBatchDesign& Design, double SimulateMs, double DrawMs)
{
    TJsonWriter Json;
    Json.BeginObject();
    // The view's members come first, then each design part that was computed, then the timing
    // object last.
    TBatchReport::WriteMembers(Json, State, Options.View);
    if (Design.Gain)
        TBatchReport::WriteGain(Json, *Design.Gain, Design.Display);
    if (Design.Zvs)
        TBatchReport::WriteZvsMap(Json, *Design.Zvs, Design.Display);
    if (Design.Range)
        TBatchReport::WriteRange(Json, *Design.Range);
    if (Design.Solve)
        TBatchReport::WriteTonSolve(Json, *Design.Solve, Design.SolveTarget);
    // Wall time of the recompute in this process: its engine runs and its
    // redraws, ms.
    Json.Key(QStringLiteral("timing"));
    Json.BeginObject();
    Json.Key(QStringLiteral("simulate_ms"));
    Json.Number(SimulateMs);
    Json.Key(QStringLiteral("draw_ms"));
    Json.Number(DrawMs);
    // design_ms appears only when a design part was computed; otherwise Design.Milliseconds was
    // never set.
    if (Design.Gain || Design.Zvs || Design.Range || Design.Solve) {
        Json.Key(QStringLiteral("design_ms"));
        Json.Number(Design.Milliseconds);
    }
    Json.EndObject();
    Json.EndObject();
    return Json.Text();
}


TParameterSet TBatchRun::LoadSet(const TBatchOptions& Options)
{
    const QString Path = QFileInfo(Options.File).absoluteFilePath();
    // Without --set the file loads directly. With it, each override goes into a TIniFile opened on
    // the absolute path, and the set is read from that object.
    if (Options.Settings.empty())
        return TParameterSet::Load(Path);
    TIniFile Ini(Path);
    for (const TBatchSetting& Setting : Options.Settings)
        Ini.WriteString(Setting.Section, Setting.Key, Setting.Value);
    return TParameterSet::Read(Ini);
}

bool TBatchRun::NeedsWindow(const TBatchOptions& Options, const TParameterSet& Set)
{
    // These outputs are produced by the window program; a set with ShowTransformed off is also
    // sent there.
    return !Options.ExportPath.isEmpty() || !Options.PngPath.isEmpty() ||
           !Options.SavePath.isEmpty() || Options.ExportConfigured || !Set.ShowTransformed;
}

TBatchState TBatchRun::RunModel(srccalc::Simulation& Sim, const TBatchOptions& Options,
                                const TParameterSet& Set)
{
    // The engine's log lines and messages write numbers with the user's
    // separator, which the core learns here (as the window does).
    DecimalSeparator();
    Sim.EngineInit();
    // The engine's messages go to stderr with the same prefix, instead of a box.
    Sim.ShowMessage = [](const std::string& Text) { PrintError(QString::fromStdString(Text)); };
    if (!Options.LogPath.isEmpty()) {
        Sim.LogEnabled = true;
        // Cleared after EngineInit, so the log file holds only the lines of this run.
        Sim.Log.clear();  // the log covers this run only
    }
    TCalculatorInputs Inputs = TCalculator::FromParameterSet(Set);
    if (Options.Steps)
        Inputs.Steps = QString::number(*Options.Steps);

    TBatchState State;
    State.Params = TCalculator::Read(Inputs);
    State.CurrentGiven = Set.CalcI;
    RecomputeModel(Sim, State, RequestOf(Options, Set), Set.CresAuto);
    // The given output voltage as the secondary-side field would show it.
    State.VoutSecondaryGiven = ParseValue(Set.Vout) / Sim.Params.Ratio;
    return State;
}

QByteArray TBatchRun::GainTable(const TGainCurves& Curves)
{
    const auto Text = CsvNumber;
    QByteArray Table = "f [Hz]";
    // Each curve adds three columns. Example header for one load: "f [Hz],V'out exact at I'out=2 A
    // [V],V'out FHA at I'out=2 A [V],ZVS at I'out=2 A [1/0]".
    for (std::size_t c = 0; c < Curves.Points.size(); ++c) {
        // What the curve holds: its load current, resistance or Vin.
        const QByteArray Held =
            Curves.Family == TGainFamily::Resistance
                ? "R=" + TJsonWriter::NumberText(Curves.Resistances[c]) + " Ohm"
            : Curves.Family == TGainFamily::Vin
                ? "Vin=" + TJsonWriter::NumberText(Curves.Vins[c]) + " V, I'out=" +
                      TJsonWriter::NumberText(Curves.Loads.front()) + " A"
                : "I'out=" + TJsonWriter::NumberText(Curves.Loads[c]) + " A";
        Table += ",V'out exact at " + Held + " [V],V'out FHA at " + Held + " [V],ZVS at " + Held + " [1/0]";
    }
    Table += '\n';
    for (std::size_t k = 0; k < Curves.Frequencies.size(); ++k) {
        Table += Text(Curves.Frequencies[k]);
        for (const std::vector<TGainPoint>& Curve : Curves.Points) {
            // Each curve is indexed by the frequency row, so every curve must hold as many points
            // as Frequencies does.
            const TGainPoint& Point = Curve[k];
            Table += ',' + Text(Point.VoutSecondary) + ',' + Text(Point.FhaSecondary) + ',';
            // The ZVS cell stays empty when the exact voltage is not finite, just as the two
            // voltage cells are then empty.
            if (std::isfinite(Point.VoutSecondary))
                Table += Point.Zvs ? '1' : '0';
        }
        Table += '\n';
    }
    return Table;
}

QByteArray TBatchRun::ZvsTable(const TZvsMap& Map)
{
    const auto Text = CsvNumber;
    QByteArray Table = "I'out [A],f [Hz],V turn-on max [V],ZVS time margin [s],ZVS [1/0],"
                       "V'out [V],reason\n";
    // There is one row per load and frequency, with loads in the outer loop, so each load's
    // frequencies stay together.
    for (std::size_t l = 0; l < Map.Loads.size(); ++l)
        for (std::size_t k = 0; k < Map.Frequencies.size(); ++k) {
            const TZvsPoint& Point = Map.Points[l][k];
            Table += Text(Map.Loads[l]) + ',' + Text(Map.Frequencies[k]) + ',' +
                     Text(Point.VTurnOn) + ',' + Text(Point.TimeMargin) + ',';
            // An invalid point leaves the ZVS column empty while its reason, if any, is still
            // written.
            if (Point.Valid)
                Table += Point.Zvs ? '1' : '0';
            Table += ',' + Text(Point.VoutSecondary) + ',' + CsvQuoted(Point.Reason) + '\n';
        }
    return Table;
}

QByteArray TBatchRun::RangeTable(const TOperatingRange& Range)
{
    const auto Text = CsvNumber;
    // The middle columns depend on what the request holds, and each one is named with its unit in
    // brackets.
    const std::vector<TRangeQuantity> Quantities = RangeQuantitiesOf(Range.Request);
    QByteArray Table = "Vin [V],I'out [A],Ton [s],V'out [V]";
    for (const TRangeQuantity& Quantity : Quantities)
        Table += ',' + Quantity.Name.toUtf8() + " [" + Quantity.Unit.toUtf8() + ']';
    Table += ",ZVS [1/0],two on-times [1/0],reason\n";
    const TRangeRequest& Request = Range.Request;
    // Loads make the outer loop and Vin the inner one, matching the Cells[load][vin] layout.
    for (std::size_t l = 0; l < Request.Loads.size(); ++l)
        for (std::size_t v = 0; v < Request.Vins.size(); ++v) {
            const TRangeCell& Cell = Range.Cells[l][v];
            Table += Text(Request.Vins[v]) + ',' + Text(Request.Loads[l]) + ',' + Text(Cell.Ton) + ',' +
                     Text(Cell.VoutSecondary);
            for (const TRangeQuantity& Quantity : Quantities)
                Table += ',' + (Cell.Valid ? Text(Quantity.Value(Cell)) : QByteArray());
            Table += ',';
            if (Cell.Valid)
                Table += Cell.Point.Q1.ZeroVoltageTurnOn && Cell.Point.Q2.ZeroVoltageTurnOn ? '1' : '0';
            Table += ',';
            if (Cell.Valid)
                Table += Cell.TwoOnTimes ? '1' : '0';
            Table += ',' + CsvQuoted(Cell.Reason) + '\n';
        }
    return Table;
}

QByteArray TBatchRun::Result(const TBatchState& State, const TBatchOptions& Options, const TBatchDesign& Design)
{
    // Nothing is drawn in this mode, so the draw time is 0 and the simulate time comes from the
    // view's run.
    return Result(State, Options, Design, State.View.Simulation.Milliseconds(), 0);
}

void TBatchRun::WriteDesignTable(TOutputAttempts& Attempt, const TBatchOptions& Options,
                                 const TBatchDesign& Design)
{
    // Only one of Gain, Zvs and Range can be set, since each follows its own view, so the table
    // path is written at most once.
    if (Options.TablePath.isEmpty())
        return;
    if (Design.Gain)
        Attempt([&] { WriteFileAtomically(Options.TablePath, GainTable(*Design.Gain)); });
    if (Design.Zvs)
        Attempt([&] { WriteFileAtomically(Options.TablePath, ZvsTable(*Design.Zvs)); });
    if (Design.Range)
        Attempt([&] { WriteFileAtomically(Options.TablePath, RangeTable(*Design.Range)); });
}

bool TBatchRun::WriteOutputs(const srccalc::Simulation& Sim, const TBatchOptions& Options,
                             const TBatchDesign& Design)
{
    TOutputAttempts Attempt;
    // The table comes before the log; each goes through Attempt, so one failure does not skip the
    // other.
    WriteDesignTable(Attempt, Options, Design);
    if (!Options.LogPath.isEmpty())
        Attempt([&] { WriteFileAtomically(Options.LogPath, LogText(Sim)); });
    return Attempt.AllWritten;
}

QByteArray TBatchRun::LogText(const srccalc::Simulation& Sim)
{
    QByteArray Text;
    // Every line ends in a line feed; an empty log gives an empty file.
    for (const std::string& Line : Sim.Log)
        Text += QByteArray::fromStdString(Line) + '\n';
    return Text;
}

}  // namespace srccalc
