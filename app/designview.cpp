#include "designview.h"

#include "inputparse.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>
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
constexpr int MaxRangePoints = 200;
// The operating range: low values blue over green to red at the high end;
// the nominal point a black cross.
constexpr std::uint32_t RangePalette[] = {0xC04000, 0x40C040, 0x00C0FF, 0x0000C0};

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

    // The operating range's settings.
    RangePanel = new QWidget(this);
    RangePanel->hide();
    const auto Field = [this](const char* Name, const QString& Placeholder, const QString& Tip) {
        auto* Edit = new QLineEdit(RangePanel);
        Edit->setObjectName(QLatin1String(Name));
        Edit->setPlaceholderText(Placeholder);
        Edit->setToolTip(Tip);
        Edit->setFixedWidth(62);
        SetFieldColor(Edit, FieldColorNormal);
        return Edit;
    };
    const auto Count = [this](const char* Name, int Value) {
        auto* Spin = new QSpinBox(RangePanel);
        Spin->setObjectName(QLatin1String(Name));
        Spin->setRange(1, MaxRangePoints);
        Spin->setValue(Value);
        return Spin;
    };
    EditTarget = Field("RangeTarget", QStringLiteral("V'out"),
                       QStringLiteral("Regulated output voltage V'out on the secondary side, behind the "
                                      "rectifier, V (as Find Ton's). Empty: the V'out the steady state shows"));
    EditVinFrom = Field("RangeVinFrom", QStringLiteral("-10 %"), QStringLiteral("Lowest input voltage, V; empty: Vin - 10 %"));
    EditVinTo = Field("RangeVinTo", QStringLiteral("+10 %"), QStringLiteral("Highest input voltage, V; empty: Vin + 10 %"));
    SpinVinPoints = Count("RangeVinPoints", 5);
    EditLoadFrom = Field("RangeLoadFrom", QStringLiteral("10 %"),
                         QStringLiteral("Lightest load, A on the side the fields show; empty: 10 % of the load field"));
    EditLoadTo = Field("RangeLoadTo", QStringLiteral("100 %"),
                       QStringLiteral("Heaviest load, A on the side the fields show; empty: the load field"));
    SpinLoadPoints = Count("RangeLoadPoints", 10);
    EditFMin = Field("RangeFMin", QStringLiteral("fr/3"), QStringLiteral("The controller's lowest frequency, Hz; empty: fr/3"));
    EditFMax = Field("RangeFMax", QStringLiteral("3·fr"), QStringLiteral("The controller's highest frequency, Hz; empty: 3·fr"));
    ComboQuantity = new QComboBox(RangePanel);
    ComboQuantity->setObjectName(QStringLiteral("RangeQuantity"));
    for (const TRangeQuantity& Quantity : RangeQuantities())
        ComboQuantity->addItem(Quantity.Name + QStringLiteral(" [") + Quantity.Unit + QLatin1Char(']'), Quantity.Key);
    ComboQuantity->setToolTip(QStringLiteral("The figure the map colours"));
    auto* RangeGrid = new QGridLayout(RangePanel);
    RangeGrid->setContentsMargins(20, 0, 0, 0);
    const auto Row = [&](int Line, std::initializer_list<QWidget*> Parts) {
        auto* Layout = new QHBoxLayout;
        for (QWidget* Part : Parts)
            Layout->addWidget(Part);
        Layout->addStretch(1);
        RangeGrid->addLayout(Layout, Line, 0);
    };
    const auto Text = [this](const QString& Caption) { return new QLabel(Caption, RangePanel); };
    Row(0, {Text(QStringLiteral("V'out =")), EditTarget, Text(QStringLiteral("V,  f from")), EditFMin,
            Text(QStringLiteral("to")), EditFMax, Text(QStringLiteral("Hz"))});
    Row(1, {Text(QStringLiteral("Vin from")), EditVinFrom, Text(QStringLiteral("to")), EditVinTo,
            Text(QStringLiteral("V, points")), SpinVinPoints});
    Row(2, {Text(QStringLiteral("load from")), EditLoadFrom, Text(QStringLiteral("to")), EditLoadTo,
            Text(QStringLiteral("A, points")), SpinLoadPoints});
    Row(3, {Text(QStringLiteral("map")), ComboQuantity});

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
    CornersTable = new QTableWidget(this);
    CornersTable->setObjectName(QStringLiteral("RangeCorners"));
    CornersTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CornersTable->hide();
    auto* ChartRow = new QHBoxLayout;
    ChartRow->addWidget(Chart, 3);
    ChartRow->addWidget(CornersTable, 2);
    auto* Pane = new QVBoxLayout(this);
    Pane->setContentsMargins(0, 0, 0, 0);
    Pane->addLayout(ChartRow, 1);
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
        else if (const std::optional<TOperatingRange> ShownRange = Range)
            ShowRange(*ShownRange);
    });
    // Another quantity: the same cells drawn again.
    connect(ComboQuantity, &QComboBox::currentIndexChanged, this, [this] {
        if (const std::optional<TOperatingRange> ShownRange = Range)
            ShowRange(*ShownRange);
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

TRangeSettings TDesignView::RangeSettings() const
{
    TRangeSettings Settings;
    Settings.Target = EditTarget->text();
    Settings.VinFrom = EditVinFrom->text();
    Settings.VinTo = EditVinTo->text();
    Settings.VinPoints = SpinVinPoints->value();
    Settings.LoadFrom = EditLoadFrom->text();
    Settings.LoadTo = EditLoadTo->text();
    Settings.LoadPoints = SpinLoadPoints->value();
    Settings.FMin = EditFMin->text();
    Settings.FMax = EditFMax->text();
    Settings.Quantity = ComboQuantity->currentData().toString();
    return Settings;
}

void TDesignView::SetRangeSettings(const TRangeSettings& Settings)
{
    EditTarget->setText(Settings.Target);
    EditVinFrom->setText(Settings.VinFrom);
    EditVinTo->setText(Settings.VinTo);
    SpinVinPoints->setValue(std::clamp(Settings.VinPoints, 1, MaxRangePoints));
    EditLoadFrom->setText(Settings.LoadFrom);
    EditLoadTo->setText(Settings.LoadTo);
    SpinLoadPoints->setValue(std::clamp(Settings.LoadPoints, 1, MaxRangePoints));
    EditFMin->setText(Settings.FMin);
    EditFMax->setText(Settings.FMax);
    // An unknown key maps the default.
    const int Index = ComboQuantity->findData(Settings.Quantity);
    ComboQuantity->setCurrentIndex(Index >= 0 ? Index : 0);
}

TDesignView::TRangeRequestOrError TDesignView::ReadRangeRequest(const TDesignInputs& Inputs) const
{
    TRangeRequestOrError Result;
    TRangeRequest& Request = Result.Request;
    const srccalc::CircuitParameters& Params = Inputs.Engine.Params;
    Request.Ratio = Params.Ratio;
    Request.Vf = Inputs.Vf;
    Request.NominalVin = Params.Vin;
    Request.NominalLoad = Inputs.Iout;
    // The loads are typed on the side the fields show; the model takes I'out.
    const Extended LoadScale = Inputs.SecondarySide ? Params.Ratio : 1;

    // A value of a field, or its default when empty; false with the error
    // set when it does not read as a value above 0.
    const auto Read = [&Result](QLineEdit* Edit, const QString& Name, const QString& Unit, Extended Default,
                                Extended& Value) {
        if (Edit->text().trimmed().isEmpty()) {
            SetFieldColor(Edit, FieldColorNormal);
            Value = Default;
            if (std::isfinite(Value) && Value > 0)
                return true;
            Result.Error = QStringLiteral("%1: no default (the fields give none); type a value").arg(Name);
            return false;
        }
        Value = ReadNumber(Edit->text(), Edit);
        if (std::isfinite(Value) && Value > 0) {
            SetFieldColor(Edit, FieldColorNormal);
            return true;
        }
        SetFieldColor(Edit, FieldColorError);
        Result.Error = QStringLiteral("%1: \"%2\" is no value above 0 %3").arg(Name, Edit->text(), Unit);
        return false;
    };
    const Extended Resonance = SeriesResonance(Params);
    Extended VinFrom = 0, VinTo = 0, LoadFrom = 0, LoadTo = 0;
    const QString V = QStringLiteral("V"), A = QStringLiteral("A"), Hz = QStringLiteral("Hz");
    if (!Read(EditTarget, QStringLiteral("range V'out"), V, Inputs.VoutSecondary, Request.Target) ||
        !Read(EditFMin, QStringLiteral("range f from"), Hz, Resonance / 3, Request.FMin) ||
        !Read(EditFMax, QStringLiteral("range f to"), Hz, 3 * Resonance, Request.FMax) ||
        !Read(EditVinFrom, QStringLiteral("Vin from"), V, Params.Vin * 0.9L, VinFrom) ||
        !Read(EditVinTo, QStringLiteral("Vin to"), V, Params.Vin * 1.1L, VinTo) ||
        !Read(EditLoadFrom, QStringLiteral("load from"), A, Inputs.Iout * LoadScale * 0.1L, LoadFrom) ||
        !Read(EditLoadTo, QStringLiteral("load to"), A, Inputs.Iout * LoadScale, LoadTo))
        return Result;
    if (VinFrom > VinTo || (VinFrom < VinTo && SpinVinPoints->value() == 1)) {
        Result.Error = QStringLiteral("Vin from, to: %1 .. %2 in %3 points is no range")
                           .arg(Si(VinFrom, V), Si(VinTo, V)).arg(SpinVinPoints->value());
        return Result;
    }
    if (LoadFrom > LoadTo || (LoadFrom < LoadTo && SpinLoadPoints->value() == 1)) {
        Result.Error = QStringLiteral("load from, to: %1 .. %2 in %3 points is no range")
                           .arg(Si(LoadFrom, A), Si(LoadTo, A)).arg(SpinLoadPoints->value());
        return Result;
    }
    Request.Vins = SpacedValues(VinFrom, VinTo, VinFrom == VinTo ? 1 : SpinVinPoints->value());
    Request.Loads = SpacedValues(LoadFrom / LoadScale, LoadTo / LoadScale,
                                 LoadFrom == LoadTo ? 1 : SpinLoadPoints->value());
    if (const QString Error = CheckRangeRequest(Request); !Error.isEmpty())
        Result.Error = QStringLiteral("range ") + Error;
    return Result;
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
    TRequestOrError Read;
    TRangeRequest RangeRequest;
    if (Kind == TDesignKind::Range) {
        TRangeRequestOrError ReadRange = ReadRangeRequest(Inputs);
        Read.Error = ReadRange.Error;
        RangeRequest = ReadRange.Request;
        RangeSecondary = Inputs.SecondarySide;
    } else {
        Read = ReadRequest(Kind, Inputs);
    }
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
        Pending = TPending{Kind, Read.Request, RangeRequest, Inputs.Engine};
        return;
    }
    Launch(Kind, Read.Request, RangeRequest, Inputs.Engine);
}

void TDesignView::Launch(TDesignKind Kind, const TGainRequest& Request, const TRangeRequest& RangeRequest,
                         const TSimulationInputs& Engine)
{
    EndIgnored = false;
    ClearChart();
    EndMessage.clear();
    JobProgress = std::make_unique<TPointProgress>();
    const TPointRun Run{Threads, JobProgress.get()};
    Running = true;
    JobClock.start();
    LabelStatus->setText(
        Kind == TDesignKind::Range
            ? QStringLiteral("Computing %1 regulated points\u2026").arg(RangeRequest.Loads.size() * RangeRequest.Vins.size())
            : QStringLiteral("Computing %1 points\u2026").arg(Request.Loads.size() * Request.Points));
    Watcher.setFuture(QtConcurrent::run([Kind, Request, RangeRequest, Run, Engine]() {
        TJobResult Result;
        try {
            if (Kind == TDesignKind::Gain)
                Result.Gain = ComputeGainCurves(Engine, Request, Run);
            else if (Kind == TDesignKind::ZvsMap)
                Result.Map = ComputeZvsMap(Engine, Request, Run);
            else
                Result.Range = ComputeOperatingRange(Engine, RangeRequest, Run);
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
        Launch(Next.Kind, Next.Request, Next.RangeRequest, Next.Engine);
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
    else if (Result.Range && Result.Range->Complete)
        ShowRange(*Result.Range);
    else if (Result.Range)
        ShowNothing(QStringLiteral("Cancelled after %1 of %2 rows of loads: nothing is shown.").arg(Done).arg(Total));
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
    Range.reset();
    Chart->PointReadout = nullptr;
    CornersTable->hide();
    CornersTable->clear();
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
    X->Title = QStringLiteral("f");
    X->Unit = QStringLiteral("Hz");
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
    if (Range) {
        const QString Key = ComboQuantity->currentData().toString();
        QString Name;
        for (const TRangeQuantity& Quantity : RangeQuantities())
            if (Quantity.Key == Key)
                Name = Quantity.Name;
        return QStringLiteral("Operating range at V'out = %1: %2 over Vin and load, Toff held; "
                              "black line: ZVS boundary, large square: the nominal point")
            .arg(Si(Range->Request.Target, QStringLiteral("V")), Name);
    }
    return QString();
}

void TDesignView::ShowMap(const TZvsMap& Shown)
{
    StartChart(QStringLiteral("I'out"), QStringLiteral("A"));
    TGraph2D::TAxis* X = Chart->XAxes[0];
    X->Title = QStringLiteral("f");
    X->Unit = QStringLiteral("Hz");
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

namespace {

const TRangeQuantity& QuantityOf(const QString& Key)
{
    for (const TRangeQuantity& Quantity : RangeQuantities())
        if (Quantity.Key == Key)
            return Quantity;
    return RangeQuantities().front();
}

bool ZvsOf(const TRangeCell& Cell)
{
    return Cell.Point.Q1.ZeroVoltageTurnOn && Cell.Point.Q2.ZeroVoltageTurnOn;
}

// A cell's figure as the readout and the table write it; a valid cell
// without the figure switches hard.
QString FigureText(const TRangeCell& Cell, const TRangeQuantity& Quantity)
{
    if (!Cell.Valid)
        return QStringLiteral("\u2014");
    const Extended Value = Quantity.Value(Cell);
    return std::isfinite(Value) ? Si(Value, Quantity.Unit) : QStringLiteral("hard");
}

}  // namespace

void TDesignView::ShowRange(const TOperatingRange& Shown)
{
    const TRangeRequest& Request = Shown.Request;
    const Extended LoadScale = RangeSecondary ? Request.Ratio : 1;
    const QString LoadName = RangeSecondary ? QStringLiteral("Iout") : QStringLiteral("I'out");
    StartChart(LoadName, QStringLiteral("A"));
    TGraph2D::TAxis* X = Chart->XAxes[0];
    TGraph2D::TAxis* Y = Chart->YAxes[0];
    X->Title = QStringLiteral("Vin");
    X->Unit = QStringLiteral("V");
    const TRangeQuantity& Quantity = QuantityOf(ComboQuantity->currentData().toString());

    auto* Cells = new TGraph2D::TColorMap(Chart);
    auto* Boundary = new TGraph2D::TColorMap(Chart);
    auto* TwoOnTimes = new TGraph2D::TMarkers(Chart);
    auto* Nominal = new TGraph2D::TMarkers(Chart);
    Cells->XCentres = Boundary->XCentres = Request.Vins;
    Extended Lowest = NaNValue(), Highest = NaNValue();
    int Regulated = 0, Doubled = 0, Zvs = 0;
    for (std::size_t l = 0; l < Request.Loads.size(); ++l) {
        const Extended Load = Request.Loads[l] * LoadScale;
        Cells->YCentres.push_back(Load);
        Boundary->YCentres.push_back(Load);
        std::vector<Extended>& Row = Cells->Values.emplace_back();
        std::vector<Extended>& Turn = Boundary->Values.emplace_back();
        for (std::size_t v = 0; v < Request.Vins.size(); ++v) {
            const TRangeCell& Cell = Shown.Cells[l][v];
            const Extended Value = Cell.Valid ? Quantity.Value(Cell) : NaNValue();
            Row.push_back(Value);
            Turn.push_back(Cell.Valid ? std::max(Cell.Point.Q1.VoltageAtTurnOn, Cell.Point.Q2.VoltageAtTurnOn)
                                      : NaNValue());
            Regulated += Cell.Valid ? 1 : 0;
            Zvs += Cell.Valid && ZvsOf(Cell) ? 1 : 0;
            if (Cell.Valid && Cell.TwoOnTimes) {
                TwoOnTimes->Points.push_back({Request.Vins[v], Load});
                ++Doubled;
            }
            if (std::isfinite(Value)) {
                Lowest = std::isfinite(Lowest) ? std::min(Lowest, Value) : Value;
                Highest = std::isfinite(Highest) ? std::max(Highest, Value) : Value;
            }
        }
    }
    Cells->Palette.assign(std::begin(RangePalette), std::end(RangePalette));
    Cells->ScaleMin = std::isfinite(Lowest) ? Lowest : 0;
    Cells->ScaleMax = std::isfinite(Highest) && Highest > Cells->ScaleMin ? Highest : Cells->ScaleMin + 1;
    Cells->ScaleTitle = Quantity.Name;
    Cells->ScaleUnit = Quantity.Unit;
    // The ZVS boundary: between cells whose larger turn-on voltage is 0 and
    // those above, over the picked quantity's colours.
    Boundary->FillCells = false;
    Boundary->ScaleWidth = 0;
    Boundary->Level = 0;
    Boundary->OwnColor = true;
    Boundary->Color = 0x000000;
    TwoOnTimes->Name = QStringLiteral("two on-times");
    TwoOnTimes->HalfSize = 2;
    Nominal->Points.push_back({Request.NominalVin, Request.NominalLoad * LoadScale});
    Nominal->HalfSize = 5;
    for (TGraph2D::TRenderObj* Object : std::initializer_list<TGraph2D::TRenderObj*>{TwoOnTimes, Nominal}) {
        Object->OwnColor = true;
        Object->Color = 0x000000;
    }
    Drawn.insert(Drawn.end(), {Cells, Boundary, TwoOnTimes, Nominal});

    const std::vector<Extended> XEdges = TGraph2D::TColorMap::CellEdges(Cells->XCentres);
    const std::vector<Extended> YEdges = TGraph2D::TColorMap::CellEdges(Cells->YCentres);
    const Extended XSpan = XEdges.back() - XEdges.front();
    const Extended YSpan = YEdges.back() - YEdges.front();
    X->Min = XEdges.front() - XSpan / 12;
    X->Max = XEdges.back() + XSpan / 4;
    Y->Min = YEdges.front() - YSpan / 8;
    Y->Max = YEdges.back() + YSpan / 8;
    X->CrossValue = Y->Min;
    Y->CrossValue = X->Min;
    Chart->PointReadout = [this](Extended Vin, Extended Load) { return RangeReadout(Vin, Load); };
    Chart->Redraw(nullptr);

    Range = Shown;
    FillCornersTable(Shown);
    const std::size_t All = Request.Vins.size() * Request.Loads.size();
    LabelStatus->setText(
        QStringLiteral("Operating range at V'out = %1 between %2 and %3: %4 of %5 cells regulated "
                       "(the others blank, their reason in the readout), ZVS in %6; black line: ZVS "
                       "boundary; %7 cells (small squares) have a second on-time at a lower frequency; "
                       "the large square is the nominal point; worst corner values in red.")
            .arg(Si(Request.Target, QStringLiteral("V")), Si(Request.FMin, QStringLiteral("Hz")),
                 Si(Request.FMax, QStringLiteral("Hz")))
            .arg(Regulated)
            .arg(All)
            .arg(Zvs)
            .arg(Doubled));
}

QStringList TDesignView::RangeReadout(Extended Vin, Extended Load) const
{
    if (!Range)
        return {};
    const TRangeRequest& Request = Range->Request;
    const Extended LoadScale = RangeSecondary ? Request.Ratio : 1;
    // The cell whose edges hold the point.
    const auto Find = [](const std::vector<Extended>& Centres, Extended Value) -> int {
        const std::vector<Extended> Edges = TGraph2D::TColorMap::CellEdges(Centres);
        for (std::size_t k = 0; k + 1 < Edges.size(); ++k)
            if (Value >= Edges[k] && Value < Edges[k + 1])
                return static_cast<int>(k);
        return -1;
    };
    std::vector<Extended> Loads;
    for (const Extended L : Request.Loads)
        Loads.push_back(L * LoadScale);
    const int v = Find(Request.Vins, Vin), l = Find(Loads, Load);
    if (v < 0 || l < 0)
        return {};
    const TRangeCell& Cell = Range->Cells[static_cast<std::size_t>(l)][static_cast<std::size_t>(v)];
    QStringList Lines{QStringLiteral("Vin = %1, %2 = %3")
                          .arg(Si(Request.Vins[static_cast<std::size_t>(v)], QStringLiteral("V")),
                               RangeSecondary ? QStringLiteral("Iout") : QStringLiteral("I'out"),
                               Si(Loads[static_cast<std::size_t>(l)], QStringLiteral("A")))};
    if (!Cell.Valid) {
        Lines << Cell.Reason;
        return Lines;
    }
    Lines << QStringLiteral("Ton = %1, V'out = %2").arg(Si(Cell.Ton, QStringLiteral("s")), Si(Cell.VoutSecondary, QStringLiteral("V")));
    for (const TRangeQuantity& Quantity : RangeQuantities())
        Lines << Quantity.Name + QStringLiteral(" = ") + FigureText(Cell, Quantity);
    Lines << (ZvsOf(Cell) ? QStringLiteral("ZVS: both switches") : QStringLiteral("ZVS: missed"));
    if (Cell.TwoOnTimes)
        Lines << QStringLiteral("a lower frequency gives V'out too; this is the higher");
    return Lines;
}

void TDesignView::FillCornersTable(const TOperatingRange& Shown)
{
    const TRangeRequest& Request = Shown.Request;
    const Extended LoadScale = RangeSecondary ? Request.Ratio : 1;
    const std::vector<TRangeCorner> Corners = RangeCorners(Shown);
    const std::vector<int> Worst = WorstCorners(Shown, Corners);
    const std::vector<TRangeQuantity>& Quantities = RangeQuantities();
    CornersTable->clear();
    CornersTable->setRowCount(static_cast<int>(Corners.size()));
    CornersTable->setColumnCount(static_cast<int>(Quantities.size()) + 2);
    QStringList Header{QStringLiteral("Vin"), RangeSecondary ? QStringLiteral("Iout") : QStringLiteral("I'out")};
    for (const TRangeQuantity& Quantity : Quantities)
        Header << Quantity.Name;
    CornersTable->setHorizontalHeaderLabels(Header);
    for (std::size_t c = 0; c < Corners.size(); ++c) {
        const TRangeCell& Cell = Shown.Cells[Corners[c].Load][Corners[c].Vin];
        const int Row = static_cast<int>(c);
        CornersTable->setItem(Row, 0, new QTableWidgetItem(Si(Request.Vins[Corners[c].Vin], QStringLiteral("V"))));
        CornersTable->setItem(Row, 1, new QTableWidgetItem(Si(Request.Loads[Corners[c].Load] * LoadScale, QStringLiteral("A"))));
        for (std::size_t q = 0; q < Quantities.size(); ++q) {
            auto* Item = new QTableWidgetItem(FigureText(Cell, Quantities[q]));
            if (!Cell.Valid)
                Item->setToolTip(Cell.Reason);
            if (Worst[q] == Row) {
                Item->setBackground(QColor(255, 190, 190));
                QFont Bold = Item->font();
                Bold.setBold(true);
                Item->setFont(Bold);
            }
            CornersTable->setItem(Row, static_cast<int>(q) + 2, Item);
        }
    }
    CornersTable->verticalHeader()->hide();
    CornersTable->resizeColumnsToContents();
    CornersTable->show();
}

}  // namespace srccalc
