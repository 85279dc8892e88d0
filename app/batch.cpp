#include "batch.h"

#include "Unit1.h"
#include "application.h"
#include "batchreport.h"
#include "atomicwrite.h"
#include "functions.h"
#include "jsonwriter.h"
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

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

using E = TSRCValues;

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

QRadioButton* ViewButton(const TForm1& Form, TBatchView View)
{
    switch (View) {
    case TBatchView::Startup: return Form.RadioButton3;
    case TBatchView::Steady: return Form.RadioButton4;
    case TBatchView::Losses: return Form.RadioButton5;
    }
    return Form.RadioButton4;
}

QByteArray LogText()
{
    QByteArray Text;
    for (const QString& Line : E::Log)
        Text += Line.toUtf8() + '\n';
    return Text;
}

// The picture the window saves, with the legend and the operating point's
// caption line, at the asked size.
QByteArray PngOf(TForm1& Form, const TBatchOptions& Options)
{
    return TPlotPicture::Encode(*Form.Plot, Options.PngPath, Options.PngSize,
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

    TForm1 Form;
    try {
        Run(Form, Options);
    } catch (...) {
        TMessageReport::ShowException(std::current_exception());
        return ExitFailed;
    }
    const QByteArray Json = Result(Form, Options);
    const bool Written = WriteOutputs(Form, Options);
    std::fwrite(Json.constData(), 1, static_cast<std::size_t>(Json.size()), stdout);
    std::fflush(stdout);
    return Written ? ExitResults : ExitFailed;
}

void TBatchRun::Run(TForm1& Form, const TBatchOptions& Options)
{
    SettingsPath = Options.File;
    Form.OpenFile(nullptr);

    // The recompute below runs the view; selecting it must not run it once
    // more with the parameters of the last recompute.
    QRadioButton* View = ViewButton(Form, Options.View);
    {
        const QSignalBlocker Quiet(View);
        View->setChecked(true);
    }
    if (Options.Steps)
        Form.EditSteps->setText(QString::number(*Options.Steps));
    if (!Options.PngPath.isEmpty())
        Form.Plot->resize(Options.PngSize);
    if (!Options.LogPath.isEmpty()) {
        Form.CheckBox4->setChecked(true);
        E::Log.clear();  // the log covers this run only
    }
    Form.SetValues(nullptr);
}

QByteArray TBatchRun::Result(const TForm1& Form, const TBatchOptions& Options)
{
    TJsonWriter Json;
    Json.BeginObject();
    TBatchReport::WriteMembers(Json, Form, Options.View);
    // Wall time of the recompute in this process: its engine runs and its
    // redraws, ms.
    Json.Key(QStringLiteral("timing"));
    Json.BeginObject();
    Json.Key(QStringLiteral("simulate_ms"));
    Json.Number(Form.Simulation.Milliseconds());
    Json.Key(QStringLiteral("draw_ms"));
    Json.Number(Form.Drawing.Milliseconds());
    Json.EndObject();
    Json.EndObject();
    return Json.Text();
}

bool TBatchRun::WriteOutputs(TForm1& Form, const TBatchOptions& Options)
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
            Form.Plot->ExportTable(
                Table, Options.Resolution.value_or(Form.SpinEditExportResolution->value()));
            WriteFileAtomically(Options.ExportPath, Table.data());
        });
    if (Options.ExportConfigured)
        Attempt([&] { Form.DoExport(nullptr); });
    if (!Options.LogPath.isEmpty())
        Attempt([&] { WriteFileAtomically(Options.LogPath, LogText()); });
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
