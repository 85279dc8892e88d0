#include "batch.h"

#include "mainwindow.h"
#include "application.h"
#include "batchreport.h"
#include "atomicwrite.h"
#include "enginenames.h"
#include "inifile.h"
#include "jsonwriter.h"
#include "paramfile.h"
#include "messagereport.h"
#include "plotpicture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

void PrintError(const QString& Text)
{
    std::fputs((QStringLiteral("srccalc: ") + Text + QLatin1Char('\n')).toLocal8Bit().constData(),
               stderr);
}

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
    if (!Probe.open(QIODevice::ReadOnly))
        return Probe.errorString();
    return QString();
}

QRadioButton* ViewButton(const MainWindow& Form, TBatchView View)
{
    switch (View) {
    case TBatchView::Startup: return Form.Option(TWindowOption::StartupView);
    case TBatchView::Steady: return Form.Option(TWindowOption::SteadyView);
    case TBatchView::Losses: return Form.Option(TWindowOption::LossSweepView);
    case TBatchView::Gain: return Form.Option(TWindowOption::SteadyView);
    }
    return Form.Option(TWindowOption::SteadyView);
}

QByteArray LogText(const srccalc::Simulation& Sim)
{
    QByteArray Text;
    for (const std::string& Line : Sim.Log)
        Text += QByteArray::fromStdString(Line) + '\n';
    return Text;
}

// The picture the window saves, with the legend and the operating point's
// caption line, at the asked size.
QByteArray PngOf(MainWindow& Form, const TBatchOptions& Options)
{
    return TPlotPicture::Encode(*Form.PlotWidget(), Options.PngPath, Options.PngSize,
                                Form.PictureCaption());
}

}  // namespace

bool TBatchRun::Requested(int argc, char** argv)
{
    QStringList Arguments;
    for (int i = 1; i < argc; ++i)
        Arguments << QString::fromLocal8Bit(argv[i]);
    return TBatchOptions::Requested(Arguments);
}

int TBatchRun::Main(int argc, char** argv)
{
    QStringList Arguments;
    for (int i = 1; i < argc; ++i)
        Arguments << QString::fromLocal8Bit(argv[i]);
    // Before any application object: no display, no platform plugin.
    if (TBatchOptions::HelpRequested(Arguments)) {
        std::fputs((TBatchOptions::Usage() + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
        return ExitResults;
    }
    TBatchOptions Options;
    try {
        Options = TBatchOptions::Parse(Arguments, QDir::current());
    } catch (const TUsageError& Error) {
        PrintError(QString::fromUtf8(Error.what()));
        std::fputs((TBatchOptions::Usage() + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        return ExitUsage;
    }
    if (const QString Reason = UnreadableReason(Options.File); !Reason.isEmpty()) {
        PrintError(Options.File + QStringLiteral(": ") + Reason);
        return ExitUsage;
    }

    // No display: the window is built, computed and rendered off screen, and
    // whatever would open a message box is printed instead.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int ApplicationArgc = 1;  // the window must not open a file of its own
    TApplication Application(ApplicationArgc, argv);
    Application.setApplicationName(QStringLiteral("srccalc"));
    TMessageReport::SetHandler(
        [](TMessageReport::TKind, const QString& Text) { PrintError(Text); });

    MainWindow Form;
    TBatchDesign Design;
    try {
        Run(Form, Options);
        Design = RunDesign(Form, Options);
    } catch (...) {
        TMessageReport::ShowException(std::current_exception());
        return ExitFailed;
    }
    const QByteArray Json = Result(Form, Options, Design);
    bool Written = WriteOutputs(Form, Options, Design);
    std::fwrite(Json.constData(), 1, static_cast<std::size_t>(Json.size()), stdout);
    std::fflush(stdout);
    // A target out of reach is the answer a script must not take for a Ton.
    if (Design.Solve && !Design.Solve->Found) {
        PrintError(QStringLiteral("--solve-ton: ") + Design.Solve->Error);
        Written = false;
    }
    return Written ? ExitResults : ExitFailed;
}

void TBatchRun::Run(MainWindow& Form, const TBatchOptions& Options)
{
    SettingsPath = Options.File;
    if (Options.Settings.empty()) {
        Form.OpenFile(nullptr);
    } else {
        // As "open" does, from the file with the overrides in it; the file
        // itself stays as it is.
        SettingsPath = QFileInfo(SettingsPath).absoluteFilePath();
        TIniFile Ini(SettingsPath);
        for (const TBatchSetting& Setting : Options.Settings)
            Ini.WriteString(Setting.Section, Setting.Key, Setting.Value);
        TParamFile::ToWindow(TParameterSet::Read(Ini), Form);
    }

    // The recompute below runs the view; selecting it must not run it once
    // more with the parameters of the last recompute.
    QRadioButton* View = ViewButton(Form, Options.View);
    {
        const QSignalBlocker Quiet(View);
        View->setChecked(true);
    }
    if (Options.Steps)
        Form.Field(TInputField::Steps)->setText(QString::number(*Options.Steps));
    if (!Options.PngPath.isEmpty())
        Form.PlotWidget()->resize(Options.PngSize);
    if (!Options.LogPath.isEmpty()) {
        Form.Switch(TWindowSwitch::Log)->setChecked(true);
        Form.Sim.Log.clear();  // the log covers this run only
    }
    Form.Recompute(nullptr);
}

TBatchDesign TBatchRun::RunDesign(MainWindow& Form, const TBatchOptions& Options)
{
    TBatchDesign Design;
    if (Options.View != TBatchView::Gain && !Options.SolveTonTarget)
        return Design;
    // Curves of a parameter set the engine refused would be those of its
    // defaults.
    const QStringList Unread = TBatchReport::InputErrors(Form);
    if (!Unread.isEmpty())
        throw std::runtime_error(
            ("the design curves need every input readable; unreadable: " + Unread.join(QStringLiteral(", ")))
                .toStdString());
    if (Form.Sim.ParamsInvalid || IsNaNValue(Form.Vf))
        throw std::runtime_error("the design curves need a parameter set in range");

    QElapsedTimer Clock;
    Clock.start();
    TGainRequest Request;
    Request.Ratio = Form.Sim.Params.Ratio;
    Request.Vf = Form.Vf;
    const Extended Resonance = SeriesResonance(Form.Sim);
    Request.FMin = Options.FMin.value_or(Resonance / 2);
    Request.FMax = Options.FMax.value_or(2 * Resonance);
    if (Request.FMin >= Request.FMax)
        throw std::runtime_error(
            QStringLiteral("the frequency range %1 Hz .. %2 Hz is empty")
                .arg(static_cast<double>(Request.FMin))
                .arg(static_cast<double>(Request.FMax))
                .toStdString());
    Request.Points = Options.GainPoints;
    Request.Log = Options.GainLog;
    Request.Loads = Options.Loads.empty() ? DefaultLoads(Form.Iout) : Options.Loads;

    if (Options.View == TBatchView::Gain)
        Design.Gain = ComputeGainCurves(Form.Sim, Request);
    if (Options.SolveTonTarget) {
        // The file would compute another Cres at the Ton found.
        if (Form.Switch(TWindowSwitch::CresFollowsTiming)->isChecked())
            throw std::runtime_error("--solve-ton needs a fixed Cres; CresAuto=1 makes it follow Ton");
        Design.SolveTarget = *Options.SolveTonTarget;
        Design.Solve = SolveTon(Form.Sim, *Options.SolveTonTarget, Form.Iout, Request);
    }
    // The engine again as the window shows it: intervals, results, error.
    Form.Recompute(nullptr);
    Design.Milliseconds = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
    return Design;
}

QByteArray TBatchRun::GainTable(const TGainCurves& Curves)
{
    // Plain C-locale numbers with 17 significant digits: a CSV reader
    // expects "." whatever the user's separator.
    const auto Text = [](Extended Value) -> QByteArray {
        return std::isfinite(Value) ? TJsonWriter::NumberText(Value) : QByteArray();
    };
    QByteArray Table = "f [Hz]";
    for (std::size_t l = 0; l < Curves.Loads.size(); ++l) {
        const QByteArray Load = TJsonWriter::NumberText(Curves.Loads[l]);
        Table += ",V'out exact at I'out=" + Load + " A [V],V'out FHA at I'out=" + Load +
                 " A [V],ZVS at I'out=" + Load + " A [1/0]";
    }
    Table += '\n';
    for (std::size_t k = 0; k < Curves.Frequencies.size(); ++k) {
        Table += Text(Curves.Frequencies[k]);
        for (const std::vector<TGainPoint>& Curve : Curves.Points) {
            const TGainPoint& Point = Curve[k];
            Table += ',' + Text(Point.VoutSecondary) + ',' + Text(Point.FhaSecondary) + ',';
            if (std::isfinite(Point.VoutSecondary))
                Table += Point.Zvs ? '1' : '0';
        }
        Table += '\n';
    }
    return Table;
}

QByteArray TBatchRun::Result(const MainWindow& Form, const TBatchOptions& Options, const TBatchDesign& Design)
{
    TJsonWriter Json;
    Json.BeginObject();
    TBatchReport::WriteMembers(Json, Form, Options.View);
    if (Design.Gain)
        TBatchReport::WriteGain(Json, *Design.Gain);
    if (Design.Solve)
        TBatchReport::WriteTonSolve(Json, *Design.Solve, Design.SolveTarget);
    // Wall time of the recompute in this process: its engine runs and its
    // redraws, ms.
    Json.Key(QStringLiteral("timing"));
    Json.BeginObject();
    Json.Key(QStringLiteral("simulate_ms"));
    Json.Number(Form.SimulationStopwatch.Milliseconds());
    Json.Key(QStringLiteral("draw_ms"));
    Json.Number(Form.DrawingStopwatch.Milliseconds());
    if (Design.Gain || Design.Solve) {
        Json.Key(QStringLiteral("design_ms"));
        Json.Number(Design.Milliseconds);
    }
    Json.EndObject();
    Json.EndObject();
    return Json.Text();
}

bool TBatchRun::WriteOutputs(MainWindow& Form, const TBatchOptions& Options, const TBatchDesign& Design)
{
    bool AllWritten = true;
    const auto Attempt = [&AllWritten](auto&& Output) {
        try {
            Output();
        } catch (...) {
            TMessageReport::ShowException(std::current_exception());
            AllWritten = false;
        }
    };

    if (!Options.ExportPath.isEmpty())
        Attempt([&] {
            QBuffer Table;
            Table.open(QIODevice::WriteOnly);
            Form.PlotWidget()->ExportTable(
                Table, Options.Resolution.value_or(Form.ExportResolution()->value()));
            WriteFileAtomically(Options.ExportPath, Table.data());
        });
    if (!Options.TablePath.isEmpty() && Design.Gain)
        Attempt([&] { WriteFileAtomically(Options.TablePath, GainTable(*Design.Gain)); });
    if (Options.ExportConfigured)
        Attempt([&] { Form.StartExport(nullptr); });
    if (!Options.LogPath.isEmpty())
        Attempt([&] { WriteFileAtomically(Options.LogPath, LogText(Form.Sim)); });
    if (!Options.PngPath.isEmpty())
        Attempt([&] { WriteFileAtomically(Options.PngPath, PngOf(Form, Options)); });
    // Last: "save as" makes the saved file the parameter file of the run.
    if (!Options.SavePath.isEmpty())
        Attempt([&] {
            SettingsPath = Options.SavePath;
            Form.SaveFile(nullptr);
        });
    return AllWritten;
}
