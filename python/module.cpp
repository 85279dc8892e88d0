// The calculator model as the Python extension module srccalc._srccalc.
//
// Every run goes through the batch mode's own model path (TBatchRun::LoadSet,
// RunModel, RunDesign, Result), so that a script gets the batch JSON's
// numbers to the bit; the Python package around it (srccalc/__init__.py)
// turns that JSON into dicts and numpy arrays. The solves release the GIL:
// each call owns its Simulation, so calls from several Python threads run
// side by side.
// Python's headers first: they name a member "slots", which Qt makes a macro.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "batch.h"
#include "batchoptions.h"
#include "arithmetic.h"
#include "calculator.h"
#include "engnotation.h"
#include "numbertext.h"
#include "paramset.h"
#include "simulation.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;

namespace srccalc {
namespace {

QString FromUtf8(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

std::string ToUtf8(const QString& Text)
{
    return Text.toUtf8().toStdString();
}

// The batch mode's options for a run: `--batch FILE` followed by Arguments,
// read by the batch mode's own parser, so that a key, a load or a frequency
// means what it means on the command line. An empty File is no file: the
// defaults of a new parameter set.
TBatchOptions OptionsOf(const QString& File, const QStringList& Arguments)
{
    QStringList CommandLine{QStringLiteral("--batch"), File.isEmpty() ? QStringLiteral("new.ini") : File};
    CommandLine += Arguments;
    TBatchOptions Options;
    try {
        Options = TBatchOptions::Parse(CommandLine, QDir::current());
    } catch (const TUsageError& Error) {
        throw py::value_error(Error.what());
    }
    if (File.isEmpty())
        Options.File.clear();
    return Options;
}

QStringList ListOf(const std::vector<std::string>& Texts)
{
    QStringList List;
    for (const std::string& Text : Texts)
        List << FromUtf8(Text);
    return List;
}

// A design: a parameter file (or none: the defaults) with the keys set over
// it, exactly as `--batch FILE --set KEY=VALUE ...` loads it. Made only from
// a set whose every input reads: a design with an input out of its range
// raises ValueError naming the fields and why.
class TDesign {
public:
    // Settings are batch arguments ("--set", "KEY=VALUE", ...), and the
    // pseudo-option "--set-secondary" "Iout=TEXT" (or Vout) for a load typed
    // on the secondary side: referred to the primary with the set's ü as the
    // window's secondary field refers it, and stored as the window stores it.
    TDesign(const std::string& Path, const std::vector<std::string>& Settings)
        : File(Path.empty() ? QString() : QFileInfo(FromUtf8(Path)).absoluteFilePath())
    {
        if (!File.isEmpty() && !QFileInfo(File).isFile())
            throw py::value_error(Path + ": no such file");
        std::vector<std::pair<QString, QString>> SecondaryLoads;
        for (std::size_t i = 0; i < Settings.size(); ++i) {
            if (Settings[i] == "--set-secondary" && i + 1 < Settings.size()) {
                const QString Setting = FromUtf8(Settings[++i]);
                const qsizetype Equals = Setting.indexOf(QLatin1Char('='));
                SecondaryLoads.emplace_back(Setting.left(Equals), Setting.mid(Equals + 1));
            } else {
                SetArguments << FromUtf8(Settings[i]);
            }
        }
        Load();
        for (const auto& [Key, Text] : SecondaryLoads) {
            TCalculatorInputs Inputs = TCalculator::FromParameterSet(Set);
            const bool Current = Key == QStringLiteral("Iout");
            (Current ? Inputs.Iout : Inputs.Vout) = TTypedValue{Text, true, false};
            const TCalculatorParams Params = TCalculator::Read(Inputs);
            RaiseErrors(Params);
            const Extended Primary = Current ? Params.Iout : Params.VoutGiven;
            SetArguments << QStringLiteral("--set")
                         << Key + QLatin1Char('=') + FormatSI(ToDouble(Primary), FullDigits);
            Load();
        }
        RaiseErrors(TCalculator::Read(TCalculator::FromParameterSet(Set)));
    }

    const TParameterSet& ParameterSet() const { return Set; }

    // The batch options of a run with Arguments besides the design's own,
    // parsed once per distinct list: a study calls the same run thousands
    // of times. Called with the GIL held, which guards the cache.
    const TBatchOptions& OptionsFor(const QStringList& Arguments) const
    {
        const QString Key = Arguments.join(QChar(0));
        auto Found = ParsedOptions.find(Key);
        if (Found == ParsedOptions.end())
            Found = ParsedOptions.emplace(Key, OptionsOf(File, SetArguments + Arguments)).first;
        return Found->second;
    }

    void Save(const std::string& Path) const
    {
        try {
            Set.Save(QFileInfo(FromUtf8(Path)).absoluteFilePath());
        } catch (const std::exception& Error) {
            throw py::value_error(Error.what());
        }
    }

private:
    // As many digits as the window writes into a primary field that a
    // secondary one was typed into.
    static constexpr std::uint8_t FullDigits = 15;

    void Load()
    {
        try {
            Set = TBatchRun::LoadSet(OptionsOf(File, SetArguments));
        } catch (const std::exception& Error) {
            throw py::value_error(Error.what());
        }
    }

    static void RaiseErrors(const TCalculatorParams& Params)
    {
        if (Params.Errors.empty())
            return;
        QStringList Reasons;
        for (const TInputError& Error : Params.Errors)
            Reasons << Error.Name + QStringLiteral(": ") + Error.Reason;
        throw py::value_error(ToUtf8(Reasons.join(QStringLiteral("; "))));
    }

    QString File;
    QStringList SetArguments;
    TParameterSet Set;
    mutable std::map<QString, TBatchOptions> ParsedOptions;
};

// What a run gives: the batch JSON and the simulation whose last run it
// reports, for the waveforms.
class TRun {
public:
    std::unique_ptr<Simulation> Sim = std::make_unique<Simulation>();
    TBatchOptions Options;
    TBatchState State;
    TBatchDesign Designed;

    // The batch JSON of the run, written when first asked for: a study that
    // reads a few figures of thousands of points need not pay for it.
    const std::string& Json()
    {
        if (Text.empty())
            Text = TBatchRun::Result(State, Options, Designed).toStdString();
        return Text;
    }

    // The engine's wall time for the run, s, as the JSON's simulate_ms.
    double SimulateSeconds() const { return State.View.Simulation.Milliseconds() / 1e3; }
    // Wall time of the whole C++ run (the model's recompute with its
    // operating point, and the design views), s: what a Python call adds is
    // measured against this.
    double ModelSeconds = 0;

    // The closed-form waveforms at N instants evenly spread over the run's
    // intervals, first start to last end: t and one array per waveform.
    py::dict Waveforms(py::ssize_t N) const
    {
        if (N < 2)
            throw py::value_error("waveforms: n must be at least 2");
        const auto& Intervals = Sim->Intervals();
        if (Intervals.empty())
            throw py::value_error("waveforms: the run has no intervals");
        const Extended T0 = Intervals.front()->TStart;
        const Extended T1 = Intervals.back()->TEnd;
        const char* Names[] = {"t", "i_1", "i_h", "i_2*", "i_sec", "v_mid", "v_Lh", "v_Cres"};
        std::vector<py::array_t<double>> Arrays;
        for (std::size_t k = 0; k < std::size(Names); ++k)
            Arrays.emplace_back(N);
        std::vector<double*> Data;
        for (auto& Array : Arrays)
            Data.push_back(Array.mutable_data());
        std::size_t Current = 0;
        for (py::ssize_t i = 0; i < N; ++i) {
            const Extended t = T0 + (T1 - T0) * static_cast<Extended>(i) / static_cast<Extended>(N - 1);
            // The interval that holds t; at a boundary the later one (the
            // states are continuous, so either gives the same value).
            while (Current + 1 < Intervals.size() && Intervals[Current + 1]->TStart <= t)
                ++Current;
            const Interval& Piece = *Intervals[Current];
            const Extended Local = t - Piece.TStart;
            const Extended Values[] = {t,
                                       Piece.I1(Local),
                                       Piece.Ih(Local),
                                       Piece.I2(Local),
                                       Piece.ISec(Local),
                                       Piece.VMid(Local),
                                       Piece.VLh(Local),
                                       Piece.VCres(Local)};
            for (std::size_t k = 0; k < Data.size(); ++k)
                Data[k][i] = static_cast<double>(Values[k]);
        }
        py::dict Result;
        for (std::size_t k = 0; k < Arrays.size(); ++k)
            Result[Names[k]] = Arrays[k];
        return Result;
    }

private:
    std::string Text;
};

// One run of the batch mode's model path: Arguments are the batch options
// besides the file and its --set keys (--view, --fmin, --loads, ...).
// Exact, when given, overrides the file's [Show] ExactSteadyState.
std::unique_ptr<TRun> Run(const TDesign& Design, const std::vector<std::string>& Arguments,
                          std::optional<bool> Exact)
{
    const TBatchOptions Options = Design.OptionsFor(ListOf(Arguments));
    TParameterSet Set = Design.ParameterSet();
    if (Exact)
        Set.ExactSteadyState = *Exact;

    auto Result = std::make_unique<TRun>();
    std::string Failure;
    {
        py::gil_scoped_release Released;
        try {
            const auto Start = std::chrono::steady_clock::now();
            Result->Options = Options;
            Result->State = TBatchRun::RunModel(*Result->Sim, Options, Set);
            Result->Designed = TBatchRun::RunDesign(*Result->Sim, Result->State, Set, Options);
            Result->ModelSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        } catch (const std::exception& Error) {
            Failure = Error.what();
        }
    }
    if (!Failure.empty())
        throw py::value_error(Failure);
    return Result;
}

}  // namespace
}  // namespace srccalc

PYBIND11_MODULE(_srccalc, Module)
{
    using namespace srccalc;
    Module.doc() = "The srccalc calculator model: closed-form SRC / LLC converter periods and steady states.";

    // The engine's messages go to stderr as in the batch mode (RunModel sends
    // them there): a script has no dialog to show them in.
    // The separator is learnt once here, on the importing thread; every run
    // after reads it only.
    DecimalSeparator();

    py::class_<TDesign>(Module, "_Design")
        .def(py::init<const std::string&, const std::vector<std::string>&>(), py::arg("path"),
             py::arg("settings"))
        .def("save", &TDesign::Save, py::arg("path"));

    py::class_<TRun>(Module, "_Run")
        .def_property_readonly("json", &TRun::Json)
        .def_property_readonly("simulate_seconds", &TRun::SimulateSeconds)
        .def_readonly("model_seconds", &TRun::ModelSeconds)
        .def("waveforms", &TRun::Waveforms, py::arg("n"));

    Module.def("run", &Run, py::arg("design"), py::arg("arguments"), py::arg("exact") = py::none());

    Module.def("keys", [] {
        std::vector<std::pair<std::string, std::string>> Keys;
        for (const TParameterKey& Key : TParameterSet::Keys())
            Keys.emplace_back(ToUtf8(Key.Section), ToUtf8(Key.Key));
        return Keys;
    });
}
