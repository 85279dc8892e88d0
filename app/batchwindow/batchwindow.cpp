#include "batchwindow.h"

#include "mainwindow.h"
#include "application.h"
#include "atomicwrite.h"
#include "designview.h"
#include "engnotation.h"
#include "inifile.h"
#include "messagereport.h"
#include "numbertext.h"
#include "plotpicture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <exception>
#include <optional>

namespace srccalc {

namespace {

QRadioButton* ViewButton(const MainWindow& Form, TBatchView View)
{
    switch (View) {
    case TBatchView::Startup: return Form.Option(TWindowOption::StartupView);
    case TBatchView::Steady: return Form.Option(TWindowOption::SteadyView);
    case TBatchView::Losses: return Form.Option(TWindowOption::LossSweepView);
    case TBatchView::Gain: return Form.Option(TWindowOption::SteadyView);
    case TBatchView::Zvs: return Form.Option(TWindowOption::SteadyView);
    case TBatchView::Range: return Form.Option(TWindowOption::SteadyView);
    }
    return Form.Option(TWindowOption::SteadyView);
}

// The picture the window saves, with the legend and the operating point's
// caption line, at the asked size.
// With a loss input set, the load sweep's picture is its efficiency and
// stacked losses.
QByteArray PngOf(MainWindow& Form, const TBatchOptions& Options)
{
    if (Options.View == TBatchView::Losses && Form.LastParams().Losses.Any()) {
        TGraph2D& Chart = *Form.LossChartWidget();
        Chart.resize(Options.PngSize);
        Chart.Redraw(nullptr);
        for (TGraph2D::TAxis* Axis : Chart.YAxes)
            Axis->Autoscale();
        return TPlotPicture::Encode(Chart, Options.PngPath, Options.PngSize,
                                    Form.PictureCaption() + QStringLiteral(": efficiency and stacked losses"));
    }
    return TPlotPicture::Encode(*Form.PlotWidget(), Options.PngPath, Options.PngSize,
                                Form.PictureCaption());
}

// What the window's recompute object gave, with the given output voltage
// read from the field the user types it in.
TBatchState WindowState(const MainWindow& Form)
{
    TBatchState State = TBatchReport::StateOf(Form.Model());
    State.VoutSecondaryGiven = Form.Switch(TWindowSwitch::ShowTransformed)->isChecked()
                                   ? ParseValue(Form.Field(TInputField::Vout)->text()) / Form.Sim().Params.Ratio
                                   : ParseValue(Form.Field(TInputField::VoutSecondary)->text());
    return State;
}

// The gain curves or the ZVS map as the window's design view draws them.
QByteArray DesignPngOf(const TBatchDesign& Design, const TBatchOptions& Options)
{
    TDesignView View;
    View.resize(Options.PngSize);
    View.Chart->resize(Options.PngSize);
    View.Display = Design.Display;
    if (Design.Gain)
        View.ShowGain(*Design.Gain);
    else if (Design.Zvs)
        View.ShowMap(*Design.Zvs);
    else
        View.ShowRange(*Design.Range);
    return TPlotPicture::Encode(*View.Chart, Options.PngPath, Options.PngSize, View.Caption());
}


}  // namespace

int TBatchWindowRun::Main(int argc, char** argv)
{
    // Whatever would open a message box is printed instead.
    TMessageReport::SetHandler(
        [](TMessageReport::TKind, const QString& Text) { TBatchRun::PrintError(Text); });
    TBatchOptions Options;
    TParameterSet Set;
    if (const std::optional<int> Ended = TBatchRun::Start(argc, argv, Options, Set))
        return *Ended;

    // No display: the window is built, computed and rendered off screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int ApplicationArgc = 1;  // the application must not open a file of its own
    TApplication Application(ApplicationArgc, argv);
    Application.setApplicationName(QStringLiteral("srccalc"));
    MainWindow Form;
    TBatchDesign Design;
    try {
        Run(Form, Options);
        Design = RunDesign(Form, Options);
    } catch (...) {
        TMessageReport::ShowException(std::current_exception());
        return TBatchRun::ExitFailed;
    }
    const QByteArray Json = Result(Form, Options, Design);
    const bool Written = WriteOutputs(Form, Options, Design);
    return TBatchRun::Finish(Json, Form.LastParams().ErrorText(), Design, Written);
}

void TBatchWindowRun::Run(MainWindow& Form, const TBatchOptions& Options)
{
    Form.SetFilePath(Options.File);
    if (Options.Settings.empty()) {
        Form.OpenFile(nullptr);
    } else {
        // As "open" does, from the file with the overrides in it; the file
        // itself stays as it is.
        Form.SetFilePath(QFileInfo(Options.File).absoluteFilePath());
        TIniFile Ini(Form.FilePath());
        for (const TBatchSetting& Setting : Options.Settings)
            Ini.WriteString(Setting.Section, Setting.Key, Setting.Value);
        Form.ShowParameterSet(TParameterSet::Read(Ini));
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
        Form.Sim().Log.clear();  // the log covers this run only
    }
    Form.Recompute(nullptr);
}

TBatchDesign TBatchWindowRun::RunDesign(MainWindow& Form, const TBatchOptions& Options)
{
    return TBatchRun::RunDesignAt(Form.Sim(), Form.LastParams(),
                                  Form.Switch(TWindowSwitch::CresFollowsTiming)->isChecked(), Options,
                                  [&Form] { Form.Recompute(nullptr); },
                                  [&Form] { return Form.LastResult().OperatingPoint; });
}

QByteArray TBatchWindowRun::Result(const MainWindow& Form, const TBatchOptions& Options, const TBatchDesign& Design)
{
    return TBatchRun::Result(WindowState(Form), Options, Design, Form.LastView().Simulation.Milliseconds(),
                             Form.DrawingTime().Milliseconds());
}

bool TBatchWindowRun::WriteOutputs(MainWindow& Form, const TBatchOptions& Options, const TBatchDesign& Design)
{
    TOutputAttempts Attempt;

    if (!Options.ExportPath.isEmpty())
        Attempt([&] {
            QBuffer Table;
            Table.open(QIODevice::WriteOnly);
            Form.PlotWidget()->ExportTable(
                Table, Options.Resolution.value_or(Form.ExportResolution()->value()));
            WriteFileAtomically(Options.ExportPath, Table.data());
        });
    TBatchRun::WriteDesignTable(Attempt, Options, Design);
    if (Options.ExportConfigured)
        Attempt([&] { Form.StartExport(nullptr); });
    if (!Options.LogPath.isEmpty())
        Attempt([&] { WriteFileAtomically(Options.LogPath, TBatchRun::LogText(Form.Sim())); });
    if (!Options.PngPath.isEmpty())
        Attempt([&] {
            WriteFileAtomically(Options.PngPath, Design.Gain || Design.Zvs || Design.Range
                                                     ? DesignPngOf(Design, Options)
                                                     : PngOf(Form, Options));
        });
    // Last: "save as" makes the saved file the parameter file of the run.
    if (!Options.SavePath.isEmpty())
        Attempt([&] { Form.SaveFileTo(Options.SavePath); });
    return Attempt.AllWritten;
}

}  // namespace srccalc
