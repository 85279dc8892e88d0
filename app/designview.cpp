#include "designview.h"

#include "countlimits.h"
#include "inputparse.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

namespace srccalc {

namespace {

// One colour per load, 0x00BBGGRR, distinct on the white chart.
constexpr std::uint32_t LoadColors[] = {0xC00000, 0x0000C0, 0x008000, 0x0080D0,
                                        0x800080, 0x808000, 0x404040, 0x4080FF};
constexpr std::uint32_t ResonanceColor = 0x808080;
// The map: ZVS (0 V) green; hard switching from yellow at 0 V over orange
// to red at the highest turn-on voltage.
constexpr std::uint32_t MapZvsColor = 0x40B000;
constexpr std::uint32_t MapPalette[] = {0x80F0FF, 0x0090FF, 0x0000D0};

constexpr int PollIntervalMs = 50;
constexpr int MaxPoints = 5000;

QString Si(Extended Value, const QString& Unit)
{
    return TGraph2D::FormatWithUnit(static_cast<double>(Value), 4, Unit);
}

// A number of a settings field: prefix letters, the user's separator. The
// recompute's input-error flag belongs to the circuit's fields and stays.
Extended ReadNumber(const QString& Text, QLineEdit* Field)
{
    const bool SavedInputError = InputError;
    const Extended Value = ParseValue(Text, Field);
    InputError = SavedInputError;
    return Value;
}

}  // namespace

TDesignView::TDesignView(QWidget* Parent) : QWidget(Parent), Threads(DefaultThreadCount())
{
    // The settings, on a panel of their own that the window puts on its
    // Show page.
    SettingsPanel = new QWidget(this);
    SettingsPanel->hide();
    LabelRange = new QLabel(QStringLiteral("f from"), SettingsPanel);
    EditFrom = new QLineEdit(SettingsPanel);
    EditFrom->setPlaceholderText(QStringLiteral("fr/2"));
    LabelTo = new QLabel(QStringLiteral("to"), SettingsPanel);
    EditTo = new QLineEdit(SettingsPanel);
    EditTo->setPlaceholderText(QStringLiteral("2·fr"));
    LabelPoints = new QLabel(QStringLiteral("Hz,  points"), SettingsPanel);
    SpinPoints = new QSpinBox(SettingsPanel);
    SpinPoints->setRange(2, MaxPoints);
    SpinPoints->setValue(100);
    RadioLog = new QRadioButton(QStringLiteral("log"), SettingsPanel);
    RadioLinear = new QRadioButton(QStringLiteral("linear"), SettingsPanel);
    RadioLog->setChecked(true);
    LabelLoads = new QLabel(QStringLiteral("loads I'out [A]"), SettingsPanel);
    EditLoads = new QLineEdit(SettingsPanel);
    EditLoads->setPlaceholderText(QStringLiteral("default: 10 % .. 100 % of I'out"));
    EditLoads->setToolTip(QStringLiteral(
        "Primary-referred output currents, separated by ';' or spaces. Empty: five from "
        "10 % to 100 % of I'out for the gain curves, ten for the ZVS map."));
    for (QLineEdit* Field : {EditFrom, EditTo}) {
        Field->setFixedWidth(70);
        SetFieldColor(Field, FieldColorNormal);
    }
    SetFieldColor(EditLoads, FieldColorNormal);
    EditLoads->setMaximumWidth(360);
    auto* Grid = new QGridLayout(SettingsPanel);
    Grid->setContentsMargins(20, 0, 0, 0);
    auto* RangeRow = new QHBoxLayout;
    for (QWidget* Part : std::initializer_list<QWidget*>{LabelRange, EditFrom, LabelTo, EditTo,
                                                         LabelPoints, SpinPoints, RadioLog, RadioLinear})
        RangeRow->addWidget(Part);
    RangeRow->addStretch(1);
    Grid->addLayout(RangeRow, 0, 0, 1, 2);
    Grid->addWidget(LabelLoads, 1, 0);
    Grid->addWidget(EditLoads, 1, 1);
    Grid->setColumnStretch(2, 1);

    // The chart pane: the chart over a status line with the progress bar
    // and Cancel at its right end.
    Chart = new TGraph2D(this);
    LabelStatus = new QLabel(this);
    LabelStatus->setWordWrap(true);
    Progress = new QProgressBar(this);
    Progress->setFixedWidth(220);
    Progress->hide();
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->hide();
    auto* StatusRow = new QHBoxLayout;
    StatusRow->addWidget(LabelStatus, 1);
    StatusRow->addWidget(Progress);
    StatusRow->addWidget(ButtonCancel);
    auto* Pane = new QVBoxLayout(this);
    Pane->setContentsMargins(0, 0, 0, 0);
    Pane->addWidget(Chart, 1);
    Pane->addLayout(StatusRow);

    Chart->XAxes[0]->Title = QStringLiteral("f");
    Chart->XAxes[0]->Unit = QStringLiteral("Hz");

    ProgressTimer = new QTimer(this);
    ProgressTimer->setInterval(PollIntervalMs);
    connect(ProgressTimer, &QTimer::timeout, this, &TDesignView::PollProgress);
    connect(&Watcher, &QFutureWatcher<TJobResult>::finished, this, &TDesignView::JobEnded);
    connect(ButtonCancel, &QPushButton::clicked, this, &TDesignView::Cancel);
    // Home or "Reset zoom": the result as it was first drawn.
    connect(Chart, &TGraph2D::ResetViewRequested, this, [this] {
        if (const std::optional<TGainCurves> Shown = Gain)
            ShowGain(*Shown);
        else if (const std::optional<TZvsMap> ShownMap = Map)
            ShowMap(*ShownMap);
    });
}

TDesignView::~TDesignView()
{
    Stop();
}

TDesignSettings TDesignView::Settings() const
{
    TDesignSettings Settings;
    Settings.From = EditFrom->text();
    Settings.To = EditTo->text();
    Settings.Points = SpinPoints->value();
    Settings.Log = RadioLog->isChecked();
    Settings.Loads = EditLoads->text();
    return Settings;
}

void TDesignView::SetSettings(const TDesignSettings& Settings)
{
    EditFrom->setText(Settings.From);
    EditTo->setText(Settings.To);
    SpinPoints->setValue(std::clamp(Settings.Points, 2, MaxPoints));
    (Settings.Log ? RadioLog : RadioLinear)->setChecked(true);
    EditLoads->setText(Settings.Loads);
}

TDesignView::TRequestOrError TDesignView::ReadRequest(TDesignKind Kind, const TDesignInputs& Inputs) const
{
    TRequestOrError Result;
    TGainRequest& Request = Result.Request;
    Request.Ratio = Inputs.Engine.Params.Ratio;
    Request.Vf = Inputs.Vf;
    Request.Points = SpinPoints->value();
    Request.Log = RadioLog->isChecked();

    const Extended Resonance = SeriesResonance(Inputs.Engine.Params);
    const auto Frequency = [&](QLineEdit* Field, const QString& Name, Extended Default, Extended& Value) {
        if (Field->text().trimmed().isEmpty()) {
            SetFieldColor(Field, FieldColorNormal);
            Value = Default;
            return true;
        }
        Value = ReadNumber(Field->text(), Field);
        if (std::isfinite(Value) && Value > 0)
            return true;
        Result.Error = QStringLiteral("%1: \"%2\" is no frequency above 0 Hz").arg(Name, Field->text());
        return false;
    };
    if (!Frequency(EditFrom, QStringLiteral("f from"), Resonance / 2, Request.FMin) ||
        !Frequency(EditTo, QStringLiteral("f to"), 2 * Resonance, Request.FMax))
        return Result;
    if (!std::isfinite(Request.FMin) || !std::isfinite(Request.FMax)) {
        Result.Error = QStringLiteral("f from, f to: the tank has no series resonance to default to");
        return Result;
    }
    if (!(Request.FMin < Request.FMax)) {
        Result.Error = QStringLiteral("f from, f to: the range %1 .. %2 is empty")
                           .arg(Si(Request.FMin, QStringLiteral("Hz")), Si(Request.FMax, QStringLiteral("Hz")));
        return Result;
    }

    const QString LoadText = EditLoads->text().trimmed();
    if (LoadText.isEmpty()) {
        Request.Loads = Kind == TDesignKind::ZvsMap ? DefaultZvsLoads(Inputs.Iout) : DefaultLoads(Inputs.Iout);
        SetFieldColor(EditLoads, FieldColorNormal);
    } else {
        for (const QString& Item : LoadText.split(QRegularExpression(QStringLiteral("[;\\s]+")),
                                                  Qt::SkipEmptyParts)) {
            const Extended Load = ReadNumber(Item, nullptr);
            if (!std::isfinite(Load) || Load < 0) {
                SetFieldColor(EditLoads, FieldColorError);
                Result.Error = QStringLiteral("loads I'out: \"%1\" is no current of at least 0 A").arg(Item);
                return Result;
            }
            Request.Loads.push_back(Load);
            if (Request.Loads.size() > MaxDesignLoads) {
                SetFieldColor(EditLoads, FieldColorError);
                Result.Error = QStringLiteral("loads I'out: more than %1 loads").arg(MaxDesignLoads);
                return Result;
            }
        }
        if (Request.Loads.empty()) {
            SetFieldColor(EditLoads, FieldColorError);
            Result.Error = QStringLiteral("loads I'out: \"%1\" gives no current").arg(LoadText);
            return Result;
        }
        SetFieldColor(EditLoads, FieldColorNormal);
    }
    if (!(Inputs.Iout >= 0) && LoadText.isEmpty()) {
        Result.Error = QStringLiteral("loads I'out: the default loads need a readable I'out");
        return Result;
    }
    return Result;
}

bool TDesignView::Busy() const
{
    return Running;
}

void TDesignView::Start(TDesignKind Kind, const TDesignInputs& Inputs)
{
    const TRequestOrError Read = ReadRequest(Kind, Inputs);
    if (!Read.Error.isEmpty()) {
        Pending.reset();
        if (Busy()) {
            EndMessage = Read.Error;
            Cancel();
        } else {
            ShowNothing(Read.Error);
        }
        return;
    }
    if (Busy()) {
        Cancel();
        Pending = TPending{Kind, Read.Request, Inputs.Engine};
        return;
    }
    Launch(Kind, Read.Request, Inputs.Engine);
}

void TDesignView::Launch(TDesignKind Kind, const TGainRequest& Request, const TSimulationInputs& Engine)
{
    EndIgnored = false;
    ClearChart();
    EndMessage.clear();
    JobProgress = std::make_unique<TPointProgress>();
    const TPointRun Run{Threads, JobProgress.get()};
    Running = true;
    JobClock.start();
    LabelStatus->setText(QStringLiteral("Computing %1 points\u2026").arg(Request.Loads.size() * Request.Points));
    Watcher.setFuture(QtConcurrent::run([Kind, Request, Run, Engine]() {
        TJobResult Result;
        try {
            if (Kind == TDesignKind::Gain)
                Result.Gain = ComputeGainCurves(Engine, Request, Run);
            else
                Result.Map = ComputeZvsMap(Engine, Request, Run);
        } catch (const std::exception& Error) {
            Result.Error = QString::fromUtf8(Error.what());
        } catch (...) {
            Result.Error = QStringLiteral("the computation failed");
        }
        return Result;
    }));
    ProgressTimer->start();
}

void TDesignView::Cancel()
{
    Pending.reset();
    if (JobProgress)
        JobProgress->Cancel();
}

void TDesignView::Stop()
{
    Pending.reset();
    Cancel();
    Watcher.waitForFinished();
    if (!Running)
        return;
    // Its end still arrives through the event loop; it then shows nothing
    // and asks for nothing.
    Running = false;
    EndIgnored = true;
    ProgressTimer->stop();
    Progress->hide();
    ButtonCancel->hide();
    ShowNothing(QStringLiteral("Stopped: nothing is shown."));
}

void TDesignView::WaitForIdle()
{
    while (Running) {
        Watcher.waitForFinished();
        QCoreApplication::processEvents();
    }
}

void TDesignView::PollProgress()
{
    if (!JobProgress)
        return;
    Progress->setMaximum(std::max(JobProgress->Total(), 1));
    Progress->setValue(JobProgress->Done());
    if (JobClock.elapsed() >= ShowProgressAfterMs && Progress->isHidden()) {
        Progress->show();
        ButtonCancel->show();
    }
}

void TDesignView::JobEnded()
{
    if (EndIgnored) {
        EndIgnored = false;
        return;
    }
    ProgressTimer->stop();
    Progress->hide();
    ButtonCancel->hide();
    Running = false;
    const TJobResult Result = Watcher.result();
    const int Done = JobProgress ? JobProgress->Done() : 0;
    const int Total = JobProgress ? JobProgress->Total() : 0;
    LastMilliseconds = JobClock.elapsed();
    if (Pending) {
        const TPending Next = *Pending;
        Pending.reset();
        Launch(Next.Kind, Next.Request, Next.Engine);
        return;
    }
    if (!EndMessage.isEmpty())
        ShowNothing(EndMessage);
    else if (!Result.Error.isEmpty())
        ShowNothing(Result.Error);
    else if (Result.Gain && Result.Gain->Complete)
        ShowGain(*Result.Gain);
    else if (Result.Map && Result.Map->Complete)
        ShowMap(*Result.Map);
    else
        ShowNothing(QStringLiteral("Cancelled after %1 of %2 points: nothing is shown.").arg(Done).arg(Total));
    emit Finished();
}

void TDesignView::ClearChart()
{
    for (TGraph2D::TRenderObj* Object : Drawn)
        delete Object;
    Drawn.clear();
    Gain.reset();
    Map.reset();
    Chart->Redraw(nullptr);
}

void TDesignView::ShowNothing(const QString& Why)
{
    ClearChart();
    LabelStatus->setText(Why);
}

namespace {

// The series resonance as a dotted vertical line with its caption.
TGraph2D::TBar* ResonanceBar(TGraph2D* Chart, Extended Frequency)
{
    auto* Bar = new TGraph2D::TBar(Chart, 1);
    Bar->Position = Frequency;
    Bar->Style = 2;
    Bar->OwnColor = true;
    Bar->Color = ResonanceColor;
    Bar->Caption = QStringLiteral("fr = ") + Si(Frequency, QStringLiteral("Hz"));
    return Bar;
}

}  // namespace

void TDesignView::StartChart(const QString& Quantity, const QString& Unit)
{
    ClearChart();
    TGraph2D::TAxis* Y = Chart->YAxes[0];
    Y->Caption = Quantity + QStringLiteral(" [") + Unit + QLatin1Char(']');
    Y->Unit = Unit;
    Y->Title = Quantity;
}

void TDesignView::ShowGain(const TGainCurves& Curves)
{
    StartChart(QStringLiteral("V'out"), QStringLiteral("V"));
    TGraph2D::TAxis* X = Chart->XAxes[0];
    TGraph2D::TAxis* Y = Chart->YAxes[0];

    int Gaps = 0, Hard = 0;
    for (std::size_t l = 0; l < Curves.Loads.size(); ++l) {
        const std::uint32_t Color = LoadColors[l % std::size(LoadColors)];
        const QString Load = Si(Curves.Loads[l], QStringLiteral("A"));
        auto* Exact = new TGraph2D::TLine(Chart);
        auto* Fha = new TGraph2D::TLine(Chart);
        auto* HardSwitching = new TGraph2D::TMarkers(Chart);
        Exact->Name = QStringLiteral("exact, I'out = ") + Load;
        Fha->Name = QStringLiteral("FHA, I'out = ") + Load;
        HardSwitching->Name = Exact->Name;
        Fha->Style = 1;
        for (TGraph2D::TRenderObj* Object : std::initializer_list<TGraph2D::TRenderObj*>{Exact, Fha, HardSwitching}) {
            Object->OwnColor = true;
            Object->Color = Color;
            Drawn.push_back(Object);
        }
        Exact->AutoRange = Fha->AutoRange = true;
        for (std::size_t k = 0; k < Curves.Frequencies.size(); ++k) {
            const TGainPoint& Point = Curves.Points[l][k];
            const Extended f = Curves.Frequencies[k];
            // NaN lifts the pen: a point without a steady state is a gap.
            Exact->Points.push_back({f, Point.VoutSecondary});
            Fha->Points.push_back({f, Point.FhaSecondary});
            if (!std::isfinite(Point.VoutSecondary))
                ++Gaps;
            else if (!Point.Zvs) {
                HardSwitching->Points.push_back({f, Point.VoutSecondary});
                ++Hard;
            }
        }
    }
    Drawn.push_back(ResonanceBar(Chart, Curves.SeriesResonance));

    const Extended FirstF = Curves.Frequencies.front(), LastF = Curves.Frequencies.back();
    X->Min = FirstF - (LastF - FirstF) / 20;
    X->Max = LastF + (LastF - FirstF) / 20;
    Chart->Redraw(nullptr);
    Y->Autoscale();
    // The frequency axis along the bottom, V'out along the left edge.
    X->CrossValue = Y->Min;
    Y->CrossValue = X->Min;
    Chart->Redraw(nullptr);

    Gain = Curves;
    LabelStatus->setText(
        QStringLiteral("Gain curves: %1 loads \u00d7 %2 frequencies, exact (solid) and FHA (dashed); "
                       "\u25a1 hard switching (%3 points); %4 points without a stable steady state "
                       "left as gaps; series resonance fr = %5.")
            .arg(Curves.Loads.size())
            .arg(Curves.Frequencies.size())
            .arg(Hard)
            .arg(Gaps)
            .arg(Si(Curves.SeriesResonance, QStringLiteral("Hz"))));
}

QString TDesignView::Caption() const
{
    if (Gain)
        return QStringLiteral("Gain curves: V'out exact (solid) and FHA (dashed) against f, Toff held; "
                              "\u25a1 hard switching; fr = %1")
            .arg(Si(Gain->SeriesResonance, QStringLiteral("Hz")));
    if (Map)
        return QStringLiteral("ZVS map: larger turn-on voltage of Q1 and Q2 over I'out and f, Toff held; "
                              "0 V = ZVS (green), black line: ZVS boundary");
    return QString();
}

void TDesignView::ShowMap(const TZvsMap& Shown)
{
    StartChart(QStringLiteral("I'out"), QStringLiteral("A"));
    TGraph2D::TAxis* X = Chart->XAxes[0];
    TGraph2D::TAxis* Y = Chart->YAxes[0];

    // Rows by ascending load, whatever order they were asked in.
    std::vector<std::size_t> Rows(Shown.Loads.size());
    std::iota(Rows.begin(), Rows.end(), std::size_t{0});
    std::stable_sort(Rows.begin(), Rows.end(),
                     [&](std::size_t a, std::size_t b) { return Shown.Loads[a] < Shown.Loads[b]; });

    auto* Cells = new TGraph2D::TColorMap(Chart);
    Cells->XCentres = Shown.Frequencies;
    Extended Highest = 0;
    int Blank = 0, Zvs = 0;
    for (const std::size_t l : Rows) {
        Cells->YCentres.push_back(Shown.Loads[l]);
        std::vector<Extended>& Row = Cells->Values.emplace_back();
        for (const TZvsPoint& Point : Shown.Points[l]) {
            Row.push_back(Point.Valid ? Point.VTurnOn : NaNValue());
            Blank += Point.Valid ? 0 : 1;
            Zvs += Point.Valid && Point.Zvs ? 1 : 0;
            if (Point.Valid)
                Highest = std::max(Highest, Point.VTurnOn);
        }
    }
    Cells->Palette.assign(std::begin(MapPalette), std::end(MapPalette));
    Cells->ScaleMin = 0;
    Cells->ScaleMax = Highest > 0 ? Highest : 1;
    // The ZVS boundary: between cells at 0 V and cells above.
    Cells->Level = 0;
    Cells->UseLevelColor = true;
    Cells->LevelColor = MapZvsColor;
    Cells->OwnColor = true;
    Cells->Color = 0x000000;
    Cells->ScaleTitle = QStringLiteral("V turn-on");
    Cells->ScaleUnit = QStringLiteral("V");
    Drawn.push_back(Cells);
    Drawn.push_back(ResonanceBar(Chart, Shown.SeriesResonance));

    // Room for the axes at the left and bottom and for the scale at the right.
    const std::vector<Extended> XEdges = TGraph2D::TColorMap::CellEdges(Cells->XCentres);
    const std::vector<Extended> YEdges = TGraph2D::TColorMap::CellEdges(Cells->YCentres);
    const Extended XSpan = XEdges.back() - XEdges.front();
    const Extended YSpan = YEdges.back() - YEdges.front();
    X->Min = XEdges.front() - XSpan / 12;
    X->Max = XEdges.back() + XSpan / 5;
    Y->Min = YEdges.front() - YSpan / 8;
    Y->Max = YEdges.back() + YSpan / 8;
    X->CrossValue = Y->Min;
    Y->CrossValue = X->Min;
    Chart->Redraw(nullptr);

    Map = Shown;
    LabelStatus->setText(
        QStringLiteral("ZVS map: the larger turn-on voltage of Q1 and Q2 over load and frequency; "
                       "0 V (green) is zero-voltage switching, the black line its boundary "
                       "(%1 of %2 points ZVS); %3 points without a stable steady state left blank; "
                       "series resonance fr = %4.")
            .arg(Zvs)
            .arg(Shown.Loads.size() * Shown.Frequencies.size())
            .arg(Blank)
            .arg(Si(Shown.SeriesResonance, QStringLiteral("Hz"))));
}

}  // namespace srccalc
