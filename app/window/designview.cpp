/*
 * Builds the design view: settings panels for the gain curves, the ZVS map and the operating
 * range, a chart over a status line with progress bar and Cancel, and a table of the range's
 * corner cells. Start reads a request from the panels and the window's inputs, and Launch runs it
 * on a worker thread through QtConcurrent while a timer polls its progress counter. JobEnded,
 * called on the GUI thread when the future finishes, shows the result or launches a request that
 * was queued while a job ran, so at most one job runs at a time. The last shown result is kept in
 * Gain, Map or Range, so that a change of axes, colouring or quantity redraws it without computing
 * again.
 */
#include "designview.h"

#include "countlimits.h"
#include "fieldcolor.h"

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
// Colours from the lowest to the highest turn-on voltage; the cells at exactly 0 V take
// MapZvsColor through the map's level colour in ShowMap.
constexpr std::uint32_t MapPalette[] = {0x80F0FF, 0x0090FF, 0x0000D0};
// The margin map: hard switching red; a ZVS cell from yellow at no time to
// spare to green at the most.
constexpr std::uint32_t MarginHardColor = 0x0000D0;
// Colours from no spare time to the most; hard-switched cells sit at 0 and take MarginHardColor as
// the level colour.
constexpr std::uint32_t MarginPalette[] = {0x80F0FF, 0x60D080, 0x208000};

// How often the progress bar is refreshed while a job runs, ms.
constexpr int PollIntervalMs = 50;
// Upper bound of the points spin box; SetSettings clamps a stored value to 2 .. MaxPoints.
constexpr int MaxPoints = 5000;
// Upper bound of the range's Vin and load counts; SetRangeSettings clamps stored values to 1 ..
// MaxRangePoints.
constexpr int MaxRangePoints = 200;
// The operating range: low values blue over green to red at the high end;
// the nominal point a black cross.
constexpr std::uint32_t RangePalette[] = {0xC04000, 0x40C040, 0x00C0FF, 0x0000C0};

// Four significant digits with the unit: how every caption, readout, table cell and error message
// of the view writes a number.
QString Si(Extended Value, const QString& Unit)
{
    return FormatWithUnit(static_cast<double>(Value), 4, Unit);
}

}  // namespace

// Threads is fixed once here and handed to every job the view launches.
TDesignView::TDesignView(QWidget* Parent) : QWidget(Parent), Threads(DefaultThreadCount())
{
    // The settings, on a panel of their own that the window puts on its
    // Show page.
    SettingsPanel = new QWidget(this);
    // Kept hidden as a child of the view, outside the view's own layout, until the window shows it
    // elsewhere.
    SettingsPanel->hide();
    LabelRange = new QLabel(QStringLiteral("f from"), SettingsPanel);
    EditFrom = new QLineEdit(SettingsPanel);
    // The placeholder tells what an empty field means: ReadRequest then takes half the series
    // resonance.
    EditFrom->setPlaceholderText(QStringLiteral("fr/2"));
    LabelTo = new QLabel(QStringLiteral("to"), SettingsPanel);
    EditTo = new QLineEdit(SettingsPanel);
    // Empty: twice the series resonance, the default ReadRequest takes.
    EditTo->setPlaceholderText(QStringLiteral("2·fr"));
    LabelPoints = new QLabel(QStringLiteral("Hz,  points"), SettingsPanel);
    SpinPoints = new QSpinBox(SettingsPanel);
    SpinPoints->setRange(2, MaxPoints);
    SpinPoints->setValue(100);
    RadioLog = new QRadioButton(QStringLiteral("log"), SettingsPanel);
    RadioLinear = new QRadioButton(QStringLiteral("linear"), SettingsPanel);
    RadioLog->setChecked(true);
    // Its text depends on the family and on the side the loads are typed on; UpdateLoadsLabel
    // writes it.
    LabelLoads = new QLabel(SettingsPanel);
    EditLoads = new QLineEdit(SettingsPanel);
    ComboVertical = new QComboBox(SettingsPanel);
    // The item order matters: Settings and the Options handler read index 1 as the normalised
    // gain.
    ComboVertical->addItems({QStringLiteral("V'out [V]"), QStringLiteral("M = 2·ü·V'out/Vin")});
    ComboVertical->setToolTip(QStringLiteral("Vertical axis of the gain curves: the output voltage "
                                             "(secondary side) or the half bridge's normalised gain"));
    ComboHorizontal = new QComboBox(SettingsPanel);
    // Index 1 is read as RelativeFrequency, f over the series resonance.
    ComboHorizontal->addItems({QStringLiteral("f [Hz]"), QStringLiteral("f/fr")});
    ComboHorizontal->setToolTip(QStringLiteral("Horizontal axis: the switching frequency, or it over "
                                               "the series resonance fr"));
    ComboFamily = new QComboBox(SettingsPanel);
    // The item order must match TGainFamily's values: Settings casts the index to the enum and
    // SetSettings casts it back.
    ComboFamily->addItems({QStringLiteral("constant load current"), QStringLiteral("constant load resistance"),
                           QStringLiteral("Vin min / nominal / max")});
    ComboFamily->setToolTip(QStringLiteral(
        "What each gain curve holds: the output current, the load resistor R (the current follows "
        "the voltage; Q = √(Ls1/Cres)/Rac, Rac = 8·ü²·R/π²), or the "
        "load at several bus voltages"));
    ComboMapColour = new QComboBox(SettingsPanel);
    // Index 1 selects the dead-time margin colouring (MapMargin).
    ComboMapColour->addItems({QStringLiteral("map: V turn-on"), QStringLiteral("map: dead-time margin")});
    ComboMapColour->setToolTip(QStringLiteral("What the ZVS map colours: the larger turn-on voltage, or "
                                              "the dead time left once the midpoint reached the rail"));
    // Fills the loads label, placeholder and tip for the initial family before the first Start.
    UpdateLoadsLabel();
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
    auto* OptionRow = new QHBoxLayout;
    for (QWidget* Part :
         std::initializer_list<QWidget*>{ComboVertical, ComboHorizontal, ComboFamily, ComboMapColour})
        OptionRow->addWidget(Part);
    OptionRow->addStretch(1);
    Grid->addLayout(OptionRow, 1, 0, 1, 2);
    Grid->addWidget(LabelLoads, 2, 0);
    Grid->addWidget(EditLoads, 2, 1);
    // Rows 0 and 1 span two columns; column 2 takes all spare width so the loads field stays next
    // to its label.
    Grid->setColumnStretch(2, 1);

    // The operating range's settings.
    RangePanel = new QWidget(this);
    RangePanel->hide();
    // Factory for the range's line edits: each gets an object name, its empty default as
    // placeholder, a tip, a fixed width and the normal colour.
    const auto Field = [this](const char* Name, const QString& Placeholder, const QString& Tip) {
        auto* Edit = new QLineEdit(RangePanel);
        Edit->setObjectName(QLatin1String(Name));
        Edit->setPlaceholderText(Placeholder);
        Edit->setToolTip(Tip);
        Edit->setFixedWidth(62);
        SetFieldColor(Edit, FieldColorNormal);
        return Edit;
    };
    // Counts of 1 .. MaxRangePoints; a count of 1 is accepted by ReadRangeRequest only when from
    // equals to.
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
    // Load bounds are typed on the side the window shows; ReadRangeRequest converts them to I'out.
    EditLoadFrom = Field("RangeLoadFrom", QStringLiteral("10 %"),
                         QStringLiteral("Lightest load, A on the side the fields show; empty: 10 % of the load field"));
    EditLoadTo = Field("RangeLoadTo", QStringLiteral("100 %"),
                       QStringLiteral("Heaviest load, A on the side the fields show; empty: the load field"));
    SpinLoadPoints = Count("RangeLoadPoints", 10);
    EditFMin = Field("RangeFMin", QStringLiteral("fr/3"), QStringLiteral("The controller's lowest frequency, Hz; empty: fr/3"));
    EditFMax = Field("RangeFMax", QStringLiteral("3·fr"), QStringLiteral("The controller's highest frequency, Hz; empty: 3·fr"));
    ComboQuantity = new QComboBox(RangePanel);
    ComboQuantity->setObjectName(QStringLiteral("RangeQuantity"));
    // Each item carries the quantity's key as data, which RangeSettings stores and
    // SetRangeSettings finds again; the visible text is name and unit.
    for (const TRangeQuantity& Quantity : RangeQuantities())
        ComboQuantity->addItem(Quantity.Name + QStringLiteral(" [") + Quantity.Unit + QLatin1Char(']'), Quantity.Key);
    ComboQuantity->setToolTip(QStringLiteral("The figure the map colours"));
    auto* RangeGrid = new QGridLayout(RangePanel);
    RangeGrid->setContentsMargins(20, 0, 0, 0);
    // Each row is a horizontal layout ending in a stretch, so the fields sit at the left of the
    // grid's single column.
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
    // The corners table sits right of the chart, hidden except while a range is shown; the chart
    // takes three parts of the width, the table two.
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

    // The timer only refreshes the bar from JobProgress; the job's end arrives through Watcher's
    // finished signal.
    ProgressTimer = new QTimer(this);
    ProgressTimer->setInterval(PollIntervalMs);
    connect(ProgressTimer, &QTimer::timeout, this, &TDesignView::PollProgress);
    connect(&Watcher, &QFutureWatcher<TJobResult>::finished, this, &TDesignView::JobEnded);
    connect(ButtonCancel, &QPushButton::clicked, this, &TDesignView::Cancel);
    // Home or "Reset zoom": every curve, the low-frequency rise included.
    const auto Reshow = [this](bool All) {
        // The shown result is copied first: ShowGain, ShowMap and ShowRange start with ClearChart,
        // which resets Gain, Map and Range, so passing the member itself would hand them a
        // destroyed object. Only the gain view uses All, which lifts the narrowing of its vertical
        // axis for one draw.
        if (const std::optional<TGainCurves> Shown = Gain) {
            FitAll = All;
            ShowGain(*Shown);
            FitAll = false;
        } else if (const std::optional<TZvsMap> ShownMap = Map) {
            ShowMap(*ShownMap);
        } else if (const std::optional<TOperatingRange> ShownRange = Range) {
            ShowRange(*ShownRange);
        }
    };
    connect(Chart, &TGraph2D::ResetViewRequested, this, [Reshow] { Reshow(true); });
    // The axes and the map's colour change the picture, not the points.
    const auto Options = [this, Reshow] {
        // Display mirrors the combos; the Show functions and Caption read Display, not the combos.
        Display.Normalised = ComboVertical->currentIndex() == 1;
        Display.RelativeFrequency = ComboHorizontal->currentIndex() == 1;
        Display.MapMargin = ComboMapColour->currentIndex() == 1;
        Reshow(false);
    };
    for (QComboBox* Combo : {ComboVertical, ComboHorizontal, ComboMapColour})
        connect(Combo, &QComboBox::currentIndexChanged, this, Options);
    // The family changes what the loads field means, not the shown picture: only the label
    // follows, and new curves wait for the next Start.
    connect(ComboFamily, &QComboBox::currentIndexChanged, this, [this] { UpdateLoadsLabel(); });
    // Another quantity: the same cells drawn again.
    connect(ComboQuantity, &QComboBox::currentIndexChanged, this, [this] {
        // Copied for the same reason as in Reshow: ShowRange clears Range before it draws.
        if (const std::optional<TOperatingRange> ShownRange = Range)
            ShowRange(*ShownRange);
    });
}

TDesignView::~TDesignView()
{
    // Waits for a running job, so the worker never outlives the progress counter this view owns
    // and passes to it by pointer.
    Stop();
}

TDesignSettings TDesignView::Settings() const
{
    // The gain and map settings as a parameter file stores them; Family is the combo index cast to
    // TGainFamily.
    TDesignSettings Settings;
    Settings.From = EditFrom->text();
    Settings.To = EditTo->text();
    Settings.Points = SpinPoints->value();
    Settings.Log = RadioLog->isChecked();
    Settings.Loads = EditLoads->text();
    Settings.Normalised = ComboVertical->currentIndex() == 1;
    Settings.RelativeFrequency = ComboHorizontal->currentIndex() == 1;
    Settings.Family = static_cast<TGainFamily>(ComboFamily->currentIndex());
    Settings.MapMargin = ComboMapColour->currentIndex() == 1;
    return Settings;
}

void TDesignView::SetSettings(const TDesignSettings& Settings)
{
    // A combo whose index changes here fires its handler, which redraws whatever result is shown
    // with the new display.
    EditFrom->setText(Settings.From);
    EditTo->setText(Settings.To);
    // A stored count outside the spin box's range is clamped to 2 .. MaxPoints.
    SpinPoints->setValue(std::clamp(Settings.Points, 2, MaxPoints));
    (Settings.Log ? RadioLog : RadioLinear)->setChecked(true);
    EditLoads->setText(Settings.Loads);
    ComboVertical->setCurrentIndex(Settings.Normalised ? 1 : 0);
    ComboHorizontal->setCurrentIndex(Settings.RelativeFrequency ? 1 : 0);
    ComboFamily->setCurrentIndex(static_cast<int>(Settings.Family));
    ComboMapColour->setCurrentIndex(Settings.MapMargin ? 1 : 0);
}

void TDesignView::UpdateLoadsLabel()
{
    // For currents the side follows Display.LoadsSecondary, which Start updates from the window's
    // inputs.
    const QString Side = Display.LoadsSecondary ? QStringLiteral("Iout (secondary)") : QStringLiteral("I'out (primary)");
    switch (static_cast<TGainFamily>(ComboFamily->currentIndex())) {
    case TGainFamily::Resistance:
        LabelLoads->setText(QStringLiteral("loads R (secondary) [Ω]"));
        EditLoads->setPlaceholderText(QStringLiteral("default: the load resistors of 10 % .. 100 % of Iout"));
        EditLoads->setToolTip(QStringLiteral(
            "Load resistors on the secondary side, separated by ';' or spaces; each gain curve carries "
            "Iout = Vout/R. Empty: those of five loads from 10 % to 100 % of the fields' load at their "
            "Vout. The ZVS map takes its default loads."));
        return;
    case TGainFamily::Vin:
        LabelLoads->setText(QStringLiteral("bus voltages Vin [V]"));
        EditLoads->setPlaceholderText(QStringLiteral("default: 90 %, 100 %, 110 % of Vin"));
        EditLoads->setToolTip(QStringLiteral(
            "Bus voltages (min / nominal / max), separated by ';' or spaces; every gain curve at the "
            "fields' load. Empty: 90 %, 100 % and 110 % of Vin. The ZVS map takes its default loads."));
        return;
    // Currents fall through to the texts after the switch, which name the side.
    case TGainFamily::Current: break;
    }
    LabelLoads->setText(QStringLiteral("loads %1 [A]").arg(Side));
    EditLoads->setPlaceholderText(QStringLiteral("default: 10 % .. 100 % of %1").arg(Side));
    EditLoads->setToolTip(QStringLiteral(
        "Output currents on the side the window shows (%1), separated by ';' or spaces. Empty: five "
        "from 10 % to 100 % of the fields' load for the gain curves, ten for the ZVS map.").arg(Side));
}

TRangeSettings TDesignView::RangeSettings() const
{
    // The range panel's texts as typed, for the parameter file; Quantity is the selected item's
    // key, not its caption.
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
    // Stored counts are clamped to 1 .. MaxRangePoints.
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
    // Builds the operating range request from the panel and the window's inputs, or an error
    // naming the field. Every field reads as a finite value above 0 or, when empty, as its
    // default: V'out the operating V'out, f fr/3 .. 3·fr, Vin 90 % .. 110 % of the nominal, loads
    // 10 % .. 100 % of the fields' load on the shown side.
    TRangeRequestOrError Result;
    TRangeRequest& Request = Result.Request;
    const srccalc::CircuitParameters& Params = Inputs.Engine.Params;
    Request.Ratio = Params.Ratio;
    Request.Vf = Inputs.Vf;
    Request.Losses = Inputs.Losses;
    Request.NominalVin = Params.Vin;
    Request.NominalLoad = Inputs.Iout;
    // The loads are typed on the side the fields show; the model takes I'out.
    const Extended LoadScale = Inputs.LoadsSecondary ? Params.Ratio : 1;

    // A value of a field, or its default when empty; false with the error
    // set when it does not read as a value above 0.
    const auto Read = [&Result](QLineEdit* Edit, const QString& Name, const QString& Unit, Extended Default,
                                Extended& Value) {
        // An empty field takes its default, which fails only when the default itself is not finite
        // and above 0, so the user must then type a value.
        if (Edit->text().trimmed().isEmpty()) {
            SetFieldColor(Edit, FieldColorNormal);
            Value = Default;
            if (std::isfinite(Value) && Value > 0)
                return true;
            Result.Error = QStringLiteral("%1: no default (the fields give none); type a value").arg(Name);
            return false;
        }
        // A typed value must be finite and above 0; zero, a negative or unreadable text colours
        // the field as an error and stops the read.
        Value = ReadField(Edit);
        if (std::isfinite(Value) && Value > 0) {
            SetFieldColor(Edit, FieldColorNormal);
            return true;
        }
        SetFieldColor(Edit, FieldColorError);
        Result.Error = QStringLiteral("%1: \"%2\" is no value above 0 %3").arg(Name, Edit->text(), Unit);
        return false;
    };
    // The tank's series resonance fr; the frequency defaults are a third and three times it.
    const Extended Resonance = SeriesResonance(Params);
    Extended VinFrom = 0, VinTo = 0, LoadFrom = 0, LoadTo = 0;
    const QString V = QStringLiteral("V"), A = QStringLiteral("A"), Hz = QStringLiteral("Hz");
    // Fields are read in this order and the first failure returns, so the fields after it keep
    // their previous colour.
    if (!Read(EditTarget, QStringLiteral("range V'out"), V, Inputs.OperatingVout, Request.Target) ||
        !Read(EditFMin, QStringLiteral("range f from"), Hz, Resonance / 3, Request.FMin) ||
        !Read(EditFMax, QStringLiteral("range f to"), Hz, 3 * Resonance, Request.FMax) ||
        !Read(EditVinFrom, QStringLiteral("Vin from"), V, Params.Vin * 0.9L, VinFrom) ||
        !Read(EditVinTo, QStringLiteral("Vin to"), V, Params.Vin * 1.1L, VinTo) ||
        !Read(EditLoadFrom, QStringLiteral("load from"), A, Inputs.Iout * LoadScale * 0.1L, LoadFrom) ||
        !Read(EditLoadTo, QStringLiteral("load to"), A, Inputs.Iout * LoadScale, LoadTo))
        return Result;
    // A rising range needs at least two points, equal bounds give one point whatever the count,
    // falling bounds are refused: 342 .. 418 V with 1 point is an error, 380 .. 380 V with 5
    // points yields one Vin.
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
    // Loads are converted to I'out here: with a ratio of 10, secondary loads of 1 .. 10 A become
    // 0.1 .. 1 A in the request.
    Request.Loads = SpacedValues(LoadFrom / LoadScale, LoadTo / LoadScale,
                                 LoadFrom == LoadTo ? 1 : SpinLoadPoints->value());
    // CheckRangeRequest may still refuse the whole request; its message is prefixed so the status
    // line names the range.
    if (const QString Error = CheckRangeRequest(Request); !Error.isEmpty())
        Result.Error = QStringLiteral("range ") + Error;
    return Result;
}

TDesignView::TRequestOrError TDesignView::ReadRequest(TDesignKind Kind, const TDesignInputs& Inputs) const
{
    // Builds a gain-curve or ZVS-map request: frequency range, point count, spacing, and the
    // family's values from the loads field or their defaults. The first unreadable field ends the
    // read with a message naming it.
    TRequestOrError Result;
    TGainRequest& Request = Result.Request;
    Request.Ratio = Inputs.Engine.Params.Ratio;
    Request.Vf = Inputs.Vf;
    Request.Points = SpinPoints->value();
    Request.Log = RadioLog->isChecked();

    const Extended Resonance = SeriesResonance(Inputs.Engine.Params);
    // An empty frequency field takes its default unchecked; a non-finite default is caught right
    // after both reads.
    const auto Frequency = [&](QLineEdit* Field, const QString& Name, Extended Default, Extended& Value) {
        if (Field->text().trimmed().isEmpty()) {
            SetFieldColor(Field, FieldColorNormal);
            Value = Default;
            return true;
        }
        Value = ReadField(Field);
        if (std::isfinite(Value) && Value > 0)
            return true;
        Result.Error = QStringLiteral("%1: \"%2\" is no frequency above 0 Hz").arg(Name, Field->text());
        return false;
    };
    if (!Frequency(EditFrom, QStringLiteral("f from"), Resonance / 2, Request.FMin) ||
        !Frequency(EditTo, QStringLiteral("f to"), 2 * Resonance, Request.FMax))
        return Result;
    // Only an empty field can bring a non-finite value here, since a typed one must be finite
    // above 0: SeriesResonance gave none to default to.
    if (!std::isfinite(Request.FMin) || !std::isfinite(Request.FMax)) {
        Result.Error = QStringLiteral("f from, f to: the tank has no series resonance to default to");
        return Result;
    }
    // Written negated so that equal bounds fail too: 50 kHz .. 50 kHz is an empty range.
    if (!(Request.FMin < Request.FMax)) {
        Result.Error = QStringLiteral("f from, f to: the range %1 .. %2 is empty")
                           .arg(Si(Request.FMin, QStringLiteral("Hz")), Si(Request.FMax, QStringLiteral("Hz")));
        return Result;
    }

    // The field holds the family's values; the map reads loads only.
    const TGainFamily Family =
        Kind == TDesignKind::Gain ? static_cast<TGainFamily>(ComboFamily->currentIndex()) : TGainFamily::Current;
    // For the map Family is always Current, so the text is read for both kinds; MapOfOtherFamily
    // below then drops it when the field holds resistances or voltages.
    const QString LoadText = Kind == TDesignKind::Gain || Family == TGainFamily::Current
                                 ? EditLoads->text().trimmed()
                                 : QString();
    const QString FieldName = Family == TGainFamily::Resistance ? QStringLiteral("loads R")
                              : Family == TGainFamily::Vin      ? QStringLiteral("bus voltages Vin")
                              : Inputs.LoadsSecondary           ? QStringLiteral("loads Iout")
                                                                : QStringLiteral("loads I'out");
    // A map while the combo shows another family: the field's numbers are not currents, so the map
    // takes its default loads, as the field's tips say.
    const bool MapOfOtherFamily =
        Kind == TDesignKind::ZvsMap && static_cast<TGainFamily>(ComboFamily->currentIndex()) != TGainFamily::Current;
    std::vector<Extended> Values;
    if (!LoadText.isEmpty() && !MapOfOtherFamily) {
        // Resistances and voltages must be above 0; a current of exactly 0 A is accepted.
        const bool Positive = Family != TGainFamily::Current;
        // Items are split on ';' or runs of whitespace with empty pieces skipped: "1; 2  3" gives
        // 1, 2 and 3.
        for (const QString& Item : LoadText.split(QRegularExpression(QStringLiteral("[;\\s]+")),
                                                  Qt::SkipEmptyParts)) {
            const Extended Value = ParseValue(Item);
            if (!std::isfinite(Value) || Value < 0 || (Positive && Value == 0)) {
                SetFieldColor(EditLoads, FieldColorError);
                Result.Error = Family == TGainFamily::Resistance
                                   ? QStringLiteral("%1: \"%2\" is no resistance above 0 \u03a9").arg(FieldName, Item)
                               : Family == TGainFamily::Vin
                                   ? QStringLiteral("%1: \"%2\" is no voltage above 0 V").arg(FieldName, Item)
                                   : QStringLiteral("%1: \"%2\" is no current of at least 0 A").arg(FieldName, Item);
                return Result;
            }
            Values.push_back(Value);
            // Checked after each value, so the error comes as soon as one value more than
            // MaxDesignLoads is read, without parsing the rest.
            if (Values.size() > MaxDesignLoads) {
                SetFieldColor(EditLoads, FieldColorError);
                Result.Error = QStringLiteral("%1: more than %2 values").arg(FieldName).arg(MaxDesignLoads);
                return Result;
            }
        }
        // Text holding only separators, such as ";;", yields no value and is an error rather than
        // a silent default.
        if (Values.empty()) {
            SetFieldColor(EditLoads, FieldColorError);
            Result.Error = QStringLiteral("%1: \"%2\" gives no %3")
                               .arg(FieldName, LoadText,
                                    Family == TGainFamily::Resistance ? QStringLiteral("resistance")
                                    : Family == TGainFamily::Vin      ? QStringLiteral("voltage")
                                                                      : QStringLiteral("current"));
            return Result;
        }
    }
    // Past every check, the loads field has no fault and loses the error colour of an earlier
    // read.
    SetFieldColor(EditLoads, FieldColorNormal);
    const bool Defaults = Values.empty();
    // Written negated so that a NaN I'out fails too: every default value set is derived from the
    // fields' load.
    if (Defaults && !(Inputs.Iout >= 0)) {
        Result.Error = QStringLiteral("%1: the default loads need a readable I'out").arg(FieldName);
        return Result;
    }
    Request.Family = Family;
    const Extended Ratio = Inputs.Engine.Params.Ratio;
    switch (Family) {
    // Typed currents on the secondary side become I'out by dividing by the ratio: ratio 10 and a
    // typed 2 A give 0.2 A. Without typed values the map takes its own default set, the curves
    // theirs.
    case TGainFamily::Current:
        if (Defaults) {
            Request.Loads = Kind == TDesignKind::ZvsMap ? DefaultZvsLoads(Inputs.Iout) : DefaultLoads(Inputs.Iout);
        } else {
            // Typed on the side the window shows; the engine's are I'out.
            for (const Extended Value : Values)
                Request.Loads.push_back(Inputs.LoadsSecondary ? Value / Ratio : Value);
        }
        break;
    case TGainFamily::Resistance:
        if (Defaults) {
            // The default resistances need a positive operating point; the load passed is I'out
            // times the ratio, since the resistances are secondary-side ones.
            if (!(Inputs.OperatingVout > 0) || !(Inputs.Iout > 0)) {
                Result.Error = QStringLiteral("%1: the default resistances need an operating point with "
                                              "Vout and Iout above 0").arg(FieldName);
                return Result;
            }
            Request.Resistances = DefaultResistances(Inputs.OperatingVout, Inputs.Iout * Ratio);
        } else {
            Request.Resistances = Values;
        }
        break;
    case TGainFamily::Vin:
        // Every Vin curve carries the fields' one load; the typed values, or their defaults around
        // the nominal Vin, are bus voltages.
        Request.Loads = {Inputs.Iout};
        Request.Vins = Defaults ? DefaultVins(Inputs.Engine.Params.Vin) : Values;
        break;
    }
    return Result;
}

bool TDesignView::Busy() const
{
    return Running;
}

void TDesignView::Start(TDesignKind Kind, const TDesignInputs& Inputs)
{
    // Only a change of side rewrites the loads label and hints.
    if (Display.LoadsSecondary != Inputs.LoadsSecondary) {
        Display.LoadsSecondary = Inputs.LoadsSecondary;
        UpdateLoadsLabel();
    }
    Display.OperatingFrequency = Inputs.OperatingFrequency;
    Display.OperatingVout = Inputs.OperatingVout;
    Display.OperatingVin = Inputs.Engine.Params.Vin;
    Display.Target = Inputs.Target;
    TRequestOrError Read;
    TRangeRequest RangeRequest;
    if (Kind == TDesignKind::Range) {
        TRangeRequestOrError ReadRange = ReadRangeRequest(Inputs);
        Read.Error = ReadRange.Error;
        RangeRequest = ReadRange.Request;
    } else {
        Read = ReadRequest(Kind, Inputs);
    }
    // A bad request while a job runs cancels the job, and its end shows this error (EndMessage)
    // instead of a result; Pending is dropped so that no older request starts after it.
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
    // Cancel drops Pending, so Pending is set after it; JobEnded launches it once the running job
    // has ended. Another Start before then replaces the queued request.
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
    // Launch runs only when no job is running (from Start when idle, or from JobEnded after
    // Running was cleared). Clears what an earlier Stop or error left behind.
    EndIgnored = false;
    ClearChart();
    EndMessage.clear();
    // The worker holds only a raw pointer to the counter; it is replaced only here, with no job
    // running, and Stop waits for the job before the view can go.
    JobProgress = std::make_unique<TPointProgress>();
    const TPointRun Run{Threads, JobProgress.get()};
    // Busy is true from here until JobEnded or Stop clears Running.
    Running = true;
    JobClock.start();
    // The count announced: range cells, or loads times frequency points.
    LabelStatus->setText(
        Kind == TDesignKind::Range
            ? QStringLiteral("Computing %1 regulated points\u2026").arg(RangeRequest.Loads.size() * RangeRequest.Vins.size())
            : QStringLiteral("Computing %1 points\u2026").arg(Request.Loads.size() * Request.Points));
    // The lambda captures copies of the requests and engine inputs, so the worker reads nothing of
    // the view; any exception becomes Result.Error and reaches JobEnded as text instead of
    // escaping the thread.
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
    // Drops a queued request and asks the job, through the progress counter it polls, to end
    // early; the job still ends through JobEnded.
    Pending.reset();
    if (JobProgress)
        JobProgress->Cancel();
}

void TDesignView::Stop()
{
    // Ends any job synchronously: queued request dropped, worker cancelled and awaited. When no
    // job ran, the view is left as it is.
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
    // Blocks until no job runs, processing events so that the queued JobEnded runs; a job JobEnded
    // launches from Pending keeps the loop going until it has ended too.
    while (Running) {
        Watcher.waitForFinished();
        QCoreApplication::processEvents();
    }
}

void TDesignView::PollProgress()
{
    if (!JobProgress)
        return;
    // A total of 0 would make the bar a busy indicator, so its maximum is at least 1.
    Progress->setMaximum(std::max(JobProgress->Total(), 1));
    Progress->setValue(JobProgress->Done());
    // Bar and Cancel appear only once a job has taken ShowProgressAfterMs, so short jobs never
    // flash them.
    if (JobClock.elapsed() >= ShowProgressAfterMs && Progress->isHidden()) {
        Progress->show();
        ButtonCancel->show();
    }
}

void TDesignView::JobEnded()
{
    // A job that Stop already closed: its end changes nothing, and the flag is reset for the next
    // job.
    if (EndIgnored) {
        EndIgnored = false;
        return;
    }
    // Ends the job's display, then either launches the queued request, dropping this result, or
    // shows, in order of precedence, the error message of a refused Start, the job's error, a
    // complete result, or how far a cancelled job got.
    ProgressTimer->stop();
    Progress->hide();
    ButtonCancel->hide();
    Running = false;
    const TJobResult Result = Watcher.result();
    const int Done = JobProgress ? JobProgress->Done() : 0;
    const int Total = JobProgress ? JobProgress->Total() : 0;
    // Counts and time are taken before a queued launch replaces the counter and restarts the
    // clock.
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
    // Emitted on every path that does not launch a queued request, errors and cancels included.
    emit Finished();
}

void TDesignView::ClearChart()
{
    // Drawn holds every chart object made for the current picture; deleting them here empties the
    // chart before the next picture.
    for (TGraph2D::TRenderObj* Object : Drawn)
        delete Object;
    Drawn.clear();
    Gain.reset();
    Map.reset();
    Range.reset();
    // The readout lambdas read Map or Range, which are now empty.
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
    Bar->Style = TLineStyle::Dotted;
    Bar->OwnColor = true;
    Bar->Color = ResonanceColor;
    Bar->Caption = QStringLiteral("fr = ") + Si(Frequency, QStringLiteral("Hz"));
    return Bar;
}

}  // namespace

void TDesignView::StartChart(const QString& Quantity, const QString& Unit)
{
    // Clears the chart and sets the vertical axis's caption, unit and title; callers set the
    // horizontal axis themselves.
    ClearChart();
    TGraph2D::TAxis* Y = Chart->YAxes[0];
    // A ratio has no unit to bracket.
    Y->Caption = Unit.isEmpty() ? Quantity : Quantity + QStringLiteral(" [") + Unit + QLatin1Char(']');
    Y->Unit = Unit;
    Y->Title = Quantity;
}

namespace {

constexpr std::uint32_t PeakColor = 0x303030;
constexpr std::uint32_t CapacitiveColor = 0x0000B0;
constexpr std::uint32_t TargetColor = 0x008000;
constexpr std::uint32_t OperatingColor = 0x000000;

// What a curve of the family holds, for its legend entry and the caption.
QString CurveLabel(const TGainCurves& Curves, std::size_t c, const TDesignDisplay& Display)
{
    switch (Curves.Family) {
    case TGainFamily::Resistance:
        return QStringLiteral("R = %1, Q = %2")
            .arg(Si(Curves.Resistances[c], QStringLiteral("\u03a9")), FormatSI(static_cast<double>(Curves.Qualities[c]), 3));
    case TGainFamily::Vin: return QStringLiteral("Vin = ") + Si(Curves.Vins[c], QStringLiteral("V"));
    case TGainFamily::Current: break;
    }
    // Loads are stored as I'out; ShownLoad gives them on the side the window shows.
    return (Display.LoadsSecondary ? QStringLiteral("Iout = ") : QStringLiteral("I'out = ")) +
           Si(ShownLoad(Curves.Loads[c], Display, Curves.Ratio), QStringLiteral("A"));
}

// The family's parameter in one phrase, for the caption.
QString FamilyText(const TGainCurves& Curves, const TDesignDisplay& Display)
{
    // Many values: the first and the last.
    struct TValues : QStringList {
        QString join(const QString& Separator) const
        {
            // Up to three values are listed whole; more become first … last with the count, so
            // five loads read as "a … e (5 curves)".
            return size() > 3 ? front() + QStringLiteral(" \u2026 ") + back() + QStringLiteral(" (%1 curves)").arg(size())
                              : QStringList::join(Separator);
        }
    } Values;
    switch (Curves.Family) {
    case TGainFamily::Resistance:
        for (std::size_t c = 0; c < Curves.Resistances.size(); ++c)
            Values << Si(Curves.Resistances[c], QStringLiteral("\u03a9"));
        return QStringLiteral("constant load resistance R (secondary) = ") + Values.join(QStringLiteral(", "));
    case TGainFamily::Vin:
        for (const Extended Vin : Curves.Vins)
            Values << Si(Vin, QStringLiteral("V"));
        // Vin curves share one load, taken from the first entry.
        return QStringLiteral("Vin = %1 at %2 = %3")
            .arg(Values.join(QStringLiteral(", ")),
                 Display.LoadsSecondary ? QStringLiteral("Iout") : QStringLiteral("I'out"),
                 Si(ShownLoad(Curves.Loads.front(), Display, Curves.Ratio), QStringLiteral("A")));
    case TGainFamily::Current: break;
    }
    for (const Extended Load : Curves.Loads)
        Values << Si(ShownLoad(Load, Display, Curves.Ratio), QStringLiteral("A"));
    return (Display.LoadsSecondary ? QStringLiteral("constant Iout (secondary) = ")
                                   : QStringLiteral("constant I'out (primary) = ")) +
           Values.join(QStringLiteral(", "));
}

}  // namespace

void TDesignView::ShowGain(const TGainCurves& Curves)
{
    // Draws each curve as an exact line, a dashed FHA line and markers at hard-switched points,
    // then the peak locus, the capacitive edge, the resonance, the target line and the operating
    // point, and finally narrows the vertical axis to the band of interest.
    const bool Normalised = Display.Normalised;
    // The relative axis needs a positive fr; otherwise the chart stays in Hz whatever the combo
    // says.
    const bool Relative = Display.RelativeFrequency && Curves.SeriesResonance > 0;
    StartChart(Normalised ? QStringLiteral("M = 2\u00b7\u00fc\u00b7V'out/Vin") : QStringLiteral("V'out"),
               Normalised ? QString() : QStringLiteral("V"));
    TGraph2D::TAxis* X = Chart->XAxes[0];
    X->Title = QStringLiteral("f");
    X->Unit = QStringLiteral("Hz");
    TGraph2D::TAxis* Y = Chart->YAxes[0];
    X->Title = Relative ? QStringLiteral("f/fr") : QStringLiteral("f");
    X->Unit = Relative ? QString() : QStringLiteral("Hz");
    X->Caption = Relative ? QStringLiteral("f/fr") : QString();
    // The chart's coordinates of a frequency and of a Vout on a curve at Vin.
    const auto XOf = [&](Extended f) { return Relative ? f / Curves.SeriesResonance : f; };
    // The normalised gain uses each curve's own Vin, so curves at different bus voltages compare
    // on one scale.
    const auto YOf = [&](Extended Vout, Extended Vin) {
        return Normalised ? NormalisedGain(Vout, Curves.Ratio, Vin) : Vout;
    };

    int Gaps = 0, Hard = 0;
    Extended Lowest = NaNValue(), HighestPeak = NaNValue();
    for (std::size_t c = 0; c < Curves.Points.size(); ++c) {
        // Colours repeat after eight curves; each curve's three objects share its colour.
        const std::uint32_t Color = LoadColors[c % std::size(LoadColors)];
        const QString Label = CurveLabel(Curves, c, Display);
        const Extended Vin = Curves.Vins[c];
        auto* Exact = new TGraph2D::TLine(Chart);
        auto* Fha = new TGraph2D::TLine(Chart);
        auto* HardSwitching = new TGraph2D::TMarkers(Chart);
        Exact->Name = QStringLiteral("exact, ") + Label;
        Fha->Name = QStringLiteral("FHA, ") + Label;
        HardSwitching->Name = Exact->Name;
        Fha->Style = TLineStyle::Dashed;
        for (TGraph2D::TRenderObj* Object : std::initializer_list<TGraph2D::TRenderObj*>{Exact, Fha, HardSwitching}) {
            Object->OwnColor = true;
            Object->Color = Color;
            Drawn.push_back(Object);
        }
        Exact->AutoRange = Fha->AutoRange = true;
        for (std::size_t k = 0; k < Curves.Frequencies.size(); ++k) {
            const TGainPoint& Point = Curves.Points[c][k];
            const Extended f = XOf(Curves.Frequencies[k]);
            const Extended V = YOf(Point.VoutSecondary, Vin);
            // NaN lifts the pen: a point without a steady state is a gap.
            Exact->Points.push_back({f, V});
            Fha->Points.push_back({f, YOf(Point.FhaSecondary, Vin)});
            if (!std::isfinite(Point.VoutSecondary)) {
                ++Gaps;
                continue;
            }
            // Negated so that the first finite value replaces the NaN start; Lowest ends as the
            // smallest finite V over all curves.
            if (!(V >= Lowest))
                Lowest = V;
            // Only points with a steady state can be marked as hard switching.
            if (!Point.Zvs) {
                HardSwitching->Points.push_back({f, V});
                ++Hard;
            }
        }
    }

    // Where the converter can run: each curve's peak and their locus, and
    // the frequency below which a curve is capacitive, across the family.
    auto* PeakLocus = new TGraph2D::TLine(Chart);
    auto* Peaks = new TGraph2D::TMarkers(Chart);
    auto* Capacitive = new TGraph2D::TLine(Chart);
    auto* CapacitiveMarks = new TGraph2D::TMarkers(Chart);
    PeakLocus->Name = Peaks->Name = QStringLiteral("peak gain of each curve");
    PeakLocus->Style = TLineStyle::Dotted;
    Capacitive->Name = CapacitiveMarks->Name = QStringLiteral("capacitive below (I turn-off = 0)");
    Capacitive->Style = TLineStyle::DashDot;
    Peaks->HalfSize = CapacitiveMarks->HalfSize = 4;
    for (std::size_t c = 0; c < Curves.Marks.size(); ++c) {
        const TCurveMarks& Mark = Curves.Marks[c];
        if (std::isfinite(Mark.PeakVout)) {
            const TFloatPoint Peak{XOf(Mark.PeakFrequency), YOf(Mark.PeakVout, Curves.Vins[c])};
            PeakLocus->Points.push_back(Peak);
            Peaks->Points.push_back(Peak);
            // Negated like Lowest: the first finite peak replaces the NaN start, later ones only
            // when higher.
            if (!(Peak.Y <= HighestPeak))
                HighestPeak = Peak.Y;
        }
        if (std::isfinite(Mark.CapacitiveFrequency)) {
            const TFloatPoint Edge{XOf(Mark.CapacitiveFrequency),
                                                           YOf(Mark.CapacitiveVout, Curves.Vins[c])};
            Capacitive->Points.push_back(Edge);
            CapacitiveMarks->Points.push_back(Edge);
        }
    }
    for (TGraph2D::TRenderObj* Object :
         std::initializer_list<TGraph2D::TRenderObj*>{PeakLocus, Peaks, Capacitive, CapacitiveMarks}) {
        Object->OwnColor = true;
        Object->Color = Object == PeakLocus || Object == Peaks ? PeakColor : CapacitiveColor;
        Drawn.push_back(Object);
    }
    // The resonance bar goes through XOf, so on the relative axis it stands at 1.
    Drawn.push_back(ResonanceBar(Chart, XOf(Curves.SeriesResonance)));

    // Frequencies is taken as nonempty; the first and last frequency bound the target line and the
    // axis.
    const Extended FirstF = XOf(Curves.Frequencies.front()), LastF = XOf(Curves.Frequencies.back());
    // The wanted output, across the chart.
    const Extended Target = YOf(Display.Target, Display.OperatingVin);
    // A non-finite target draws no line.
    if (std::isfinite(Target)) {
        auto* TargetLine = new TGraph2D::TLine(Chart);
        TargetLine->Name = QStringLiteral("target V'out = ") + Si(Display.Target, QStringLiteral("V"));
        TargetLine->Points = {{FirstF, Target}, {LastF, Target}};
        TargetLine->Style = TLineStyle::Dashed;
        TargetLine->OwnColor = true;
        TargetLine->Color = TargetColor;
        Drawn.push_back(TargetLine);
    }
    // The operating point of the fields, on its curve.
    const Extended OperatingY = YOf(Display.OperatingVout, Display.OperatingVin);
    if (std::isfinite(Display.OperatingFrequency) && std::isfinite(OperatingY)) {
        auto* Operating = new TGraph2D::TMarkers(Chart);
        Operating->Points = {{XOf(Display.OperatingFrequency), OperatingY}};
        Operating->HalfSize = 6;
        // Its legend entry: a line that draws nothing.
        auto* OperatingEntry = new TGraph2D::TLine(Chart);
        OperatingEntry->Name = QStringLiteral("\u25a0 operating point: ") + Si(Display.OperatingVout, QStringLiteral("V")) +
                               QStringLiteral(" at ") + Si(Display.OperatingFrequency, QStringLiteral("Hz"));
        OperatingEntry->Style = TLineStyle::Invisible;
        // Two equal points: a line of no length, enough for a legend entry.
        OperatingEntry->Points = {{XOf(Display.OperatingFrequency), OperatingY}, {XOf(Display.OperatingFrequency), OperatingY}};
        for (TGraph2D::TRenderObj* Object : std::initializer_list<TGraph2D::TRenderObj*>{Operating, OperatingEntry}) {
            Object->OwnColor = true;
            Object->Color = OperatingColor;
            Drawn.push_back(Object);
        }
    }

    // Margins of 5 % of the span on each side: 50 .. 200 kHz give an axis of 42.5 .. 207.5 kHz.
    X->Min = FirstF - (LastF - FirstF) / 20;
    X->Max = LastF + (LastF - FirstF) / 20;
    Chart->Redraw(nullptr);
    // Autoscale follows a redraw with the new objects; the band below is checked against the
    // limits it sets.
    Y->Autoscale();
    // By default the band that matters: from the lowest curve's minimum to
    // 1.5 times the target (else the operating point), or up to the peaks
    // where they lie above, but not beyond 3 times it: the far low-frequency
    // rise stays out. Home shows everything.
    const Extended Wanted = std::isfinite(Target) ? Target : OperatingY;
    // Example with a target of 18 V: peaks up to 30 V give max(27, 31.5) = 31.5 V, a peak at 60 V
    // gives max(27, 63) capped at 54 V, no finite peak gives 27 V. Without a target or operating
    // point the highest peak is the top.
    const Extended Top =
        !std::isfinite(Wanted)     ? HighestPeak
        : std::isfinite(HighestPeak) ? std::min(std::max(1.5L * Wanted, 1.05L * HighestPeak), 3 * Wanted)
                                     : 1.5L * Wanted;
    // The band only narrows: it applies when Top lies below the autoscaled maximum, and the bottom
    // never drops below the autoscaled minimum. The margin is 5 % of the band: Lowest 10 V and Top
    // 31.5 V give a bottom of 8.925 V.
    if (!FitAll && std::isfinite(Lowest) && std::isfinite(Top) && Top > Lowest && Top < Y->Max) {
        const Extended Margin = (Top - Lowest) / 20;
        Y->Min = std::max(Y->Min, Lowest - Margin);
        Y->Max = Top;
    }
    // The frequency axis along the bottom, V'out along the left edge.
    X->CrossValue = Y->Min;
    Y->CrossValue = X->Min;
    Chart->Redraw(nullptr);

    // Kept after drawing because StartChart cleared the previous copy; Options and Home redraw
    // from it.
    Gain = Curves;
    LabelStatus->setText(
        QStringLiteral("Gain curves, %1: %2 curves \u00d7 %3 frequencies, exact (solid) and FHA (dashed); "
                       "\u25a1 hard switching (%4 points); %5 points without a stable steady state "
                       "left as gaps; series resonance fr = %6. Home shows every curve whole.")
            .arg(FamilyText(Curves, Display))
            .arg(Curves.Points.size())
            .arg(Curves.Frequencies.size())
            .arg(Hard)
            .arg(Gaps)
            .arg(Si(Curves.SeriesResonance, QStringLiteral("Hz"))));
}

QString TDesignView::Caption() const
{
    // One line describing the shown result, for a picture saved without the window; empty when
    // nothing is shown. The gain caption names the operating Vin for a Vin family and the first
    // curve's Vin otherwise.
    if (Gain)
        return QStringLiteral("Gain curves: %1 exact (solid) and FHA (dashed) against %2; Vin = %3, Toff = %4 held; "
                              "%5; \u25a1 hard switching; fr = %6")
            .arg(Display.Normalised ? QStringLiteral("M = 2\u00b7\u00fc\u00b7V'out/Vin") : QStringLiteral("V'out"),
                 Display.RelativeFrequency ? QStringLiteral("f/fr") : QStringLiteral("f"),
                 Si(Gain->Family == TGainFamily::Vin ? Display.OperatingVin : Gain->Vins.front(), QStringLiteral("V")),
                 Si(Gain->Toff, QStringLiteral("s")), FamilyText(*Gain, Display),
                 Si(Gain->SeriesResonance, QStringLiteral("Hz")));
    if (Map)
        return QStringLiteral("ZVS map: %1 over %2 and f; Toff = %3 held; %4, black line: ZVS boundary")
            .arg(Display.MapMargin ? QStringLiteral("dead-time margin of Q1 and Q2")
                                   : QStringLiteral("larger turn-on voltage of Q1 and Q2"),
                 Display.LoadsSecondary ? QStringLiteral("Iout (secondary)") : QStringLiteral("I'out (primary)"),
                 Si(Map->Toff, QStringLiteral("s")),
                 Display.MapMargin ? QStringLiteral("red: hard switching") : QStringLiteral("0 V = ZVS (green)"));
    if (Range) {
        const QString Key = ComboQuantity->currentData().toString();
        QString Name;
        // The name of the quantity picked in the combo, noted as empty when it needs losses and
        // the request had none.
        for (const TRangeQuantity& Quantity : RangeQuantities())
            if (Quantity.Key == Key)
                Name = Quantity.Name + (Quantity.NeedsLosses && !Range->Request.Losses.Any()
                                            ? QStringLiteral(" (none: no loss input is set on the Losses page)")
                                            : QString());
        // The small squares are named only where a cell has them: a picture
        // saved without the window's readout must still say what they mean.
        bool AnyTwoOnTimes = false;
        for (const std::vector<TRangeCell>& Row : Range->Cells)
            for (const TRangeCell& Cell : Row)
                AnyTwoOnTimes = AnyTwoOnTimes || (Cell.Valid && Cell.TwoOnTimes);
        return QStringLiteral("Operating range at V'out = %1: %2 over Vin and load, Toff held; "
                              "black line: ZVS boundary, large square: the nominal point%3")
            .arg(Si(Range->Request.Target, QStringLiteral("V")), Name,
                 AnyTwoOnTimes ? QStringLiteral(", small squares: a second on-time at a lower frequency")
                               : QString());
    }
    return QString();
}

void TDesignView::ShowMap(const TZvsMap& Shown)
{
    // Draws a colour cell per load and frequency, rows sorted by load, with the resonance line and
    // a readout of the cell under the mouse.
    StartChart(Display.LoadsSecondary ? QStringLiteral("Iout (secondary)") : QStringLiteral("I'out (primary)"),
               QStringLiteral("A"));
    TGraph2D::TAxis* X = Chart->XAxes[0];
    X->Title = QStringLiteral("f");
    X->Unit = QStringLiteral("Hz");
    TGraph2D::TAxis* Y = Chart->YAxes[0];
    Chart->PointReadout = [this](Extended X, Extended Y) { return MapReadout(X, Y); };

    // Rows by ascending load, whatever order they were asked in.
    std::vector<std::size_t> Rows(Shown.Loads.size());
    std::iota(Rows.begin(), Rows.end(), std::size_t{0});
    // Loads asked as 1, 0.5 and 2 A give rows 0.5, 1 and 2 A; equal loads keep their asked order.
    std::stable_sort(Rows.begin(), Rows.end(),
                     [&](std::size_t a, std::size_t b) { return Shown.Loads[a] < Shown.Loads[b]; });

    auto* Cells = new TGraph2D::TColorMap(Chart);
    Cells->XCentres = Shown.Frequencies;
    Extended Highest = 0;
    int Blank = 0, Zvs = 0;
    // The margin map: a ZVS cell's dead time to spare (above 0), a hard
    // switching cell at 0 in the level colour; either way the boundary is
    // where the value leaves 0.
    const bool Margin = Display.MapMargin;
    for (const std::size_t l : Rows) {
        Cells->YCentres.push_back(ShownLoad(Shown.Loads[l], Display, Shown.Ratio));
        std::vector<Extended>& Row = Cells->Values.emplace_back();
        for (const TZvsPoint& Point : Shown.Points[l]) {
            // NaN leaves a cell blank when it has no steady state; in the margin map a ZVS cell
            // holds its finite margin and every other valid cell 0; otherwise the cell holds the
            // turn-on voltage.
            const Extended Value = !Point.Valid ? NaNValue()
                                   : Margin     ? (Point.Zvs && std::isfinite(Point.TimeMargin) ? Point.TimeMargin : 0)
                                                : Point.VTurnOn;
            Row.push_back(Value);
            Blank += Point.Valid ? 0 : 1;
            Zvs += Point.Valid && Point.Zvs ? 1 : 0;
            // Highest starts at 0 and takes only valid cells; a map with no value above 0 keeps a
            // scale of 0 .. 1.
            if (Point.Valid)
                Highest = std::max(Highest, Value);
        }
    }
    Cells->Palette.assign(std::begin(MapPalette), std::end(MapPalette));
    if (Margin)
        Cells->Palette.assign(std::begin(MarginPalette), std::end(MarginPalette));
    Cells->ScaleMin = 0;
    Cells->ScaleMax = Highest > 0 ? Highest : 1;
    // The ZVS boundary: between cells at 0 and cells above.
    Cells->Level = 0;
    Cells->UseLevelColor = true;
    // Cells at level 0 take this colour instead of the palette: ZVS in the voltage map, hard
    // switching in the margin map.
    Cells->LevelColor = Margin ? MarginHardColor : MapZvsColor;
    Cells->OwnColor = true;
    Cells->Color = 0x000000;
    Cells->ScaleTitle = Margin ? QStringLiteral("dead-time margin") : QStringLiteral("V turn-on");
    Cells->ScaleUnit = Margin ? QStringLiteral("s") : QStringLiteral("V");
    Drawn.push_back(Cells);
    Drawn.push_back(ResonanceBar(Chart, Shown.SeriesResonance));

    // Room for the axes at the left and bottom and for the scale at the right.
    const std::vector<Extended> XEdges = TGraph2D::TColorMap::CellEdges(Cells->XCentres);
    const std::vector<Extended> YEdges = TGraph2D::TColorMap::CellEdges(Cells->YCentres);
    const Extended XSpan = XEdges.back() - XEdges.front();
    const Extended YSpan = YEdges.back() - YEdges.front();
    // Margins of 1/12 of the span at the left, 1/5 at the right for the scale, 1/8 above and
    // below: cell edges 40 .. 160 kHz give an axis of 30 .. 184 kHz.
    X->Min = XEdges.front() - XSpan / 12;
    X->Max = XEdges.back() + XSpan / 5;
    Y->Min = YEdges.front() - YSpan / 8;
    Y->Max = YEdges.back() + YSpan / 8;
    X->CrossValue = Y->Min;
    Y->CrossValue = X->Min;
    Chart->Redraw(nullptr);

    Map = Shown;
    LabelStatus->setText(
        (Margin ? QStringLiteral("ZVS map: the dead-time margin of Q1 and Q2 over load and frequency; "
                                 "red is hard switching, the black line the ZVS boundary ")
                : QStringLiteral("ZVS map: the larger turn-on voltage of Q1 and Q2 over load and frequency; "
                                 "0 V (green) is zero-voltage switching, the black line its boundary ")) +
        QStringLiteral("(%1 of %2 points ZVS); %3 points without a stable steady state left blank; "
                       "series resonance fr = %4.")
            .arg(Zvs)
            .arg(Shown.Loads.size() * Shown.Frequencies.size())
            .arg(Blank)
            .arg(Si(Shown.SeriesResonance, QStringLiteral("Hz"))));
}

QStringList TDesignView::MapReadout(Extended X, Extended Y) const
{
    // Returns the lines for the cell nearest the mouse, or none outside the map. The edges come
    // from sorted centres, as drawn, while the indices found address Map in its asked order.
    if (!Map || Map->Frequencies.empty() || Map->Loads.empty())
        return {};
    const TZvsMap& Shown = *Map;
    // The cell under the mouse: the nearest centre in each direction, none
    // outside the cells.
    const auto Nearest = [](const std::vector<Extended>& Centres, Extended Value) -> std::ptrdiff_t {
        std::vector<Extended> Sorted = Centres;
        std::sort(Sorted.begin(), Sorted.end());
        const std::vector<Extended> Edges = TGraph2D::TColorMap::CellEdges(Sorted);
        if (!(Value >= Edges.front() && Value <= Edges.back()))
            return -1;
        std::ptrdiff_t Best = 0;
        // The index is into the unsorted centres, so it addresses Points directly; a tie keeps the
        // earlier index.
        for (std::size_t k = 1; k < Centres.size(); ++k)
            if (std::fabs(Centres[k] - Value) < std::fabs(Centres[static_cast<std::size_t>(Best)] - Value))
                Best = static_cast<std::ptrdiff_t>(k);
        return Best;
    };
    std::vector<Extended> ShownLoads;
    for (const Extended Load : Shown.Loads)
        ShownLoads.push_back(ShownLoad(Load, Display, Shown.Ratio));
    // Loads are compared on the side the window shows, the values the rows were drawn at.
    const std::ptrdiff_t k = Nearest(Shown.Frequencies, X), l = Nearest(ShownLoads, Y);
    if (k < 0 || l < 0)
        return {};
    const TZvsPoint& Point = Shown.Points[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)];
    QStringList Lines{
        (Display.LoadsSecondary ? QStringLiteral("Iout (secondary) = ") : QStringLiteral("I'out (primary) = ")) +
            Si(ShownLoads[static_cast<std::size_t>(l)], QStringLiteral("A")),
        QStringLiteral("f = ") + Si(Shown.Frequencies[static_cast<std::size_t>(k)], QStringLiteral("Hz"))};
    if (!Point.Valid) {
        Lines << QStringLiteral("no steady state: ") + Point.Reason;
        return Lines;
    }
    Lines << QStringLiteral("V turn-on = ") + Si(Point.VTurnOn, QStringLiteral("V")) +
                 (Point.Zvs ? QStringLiteral(" (ZVS)") : QStringLiteral(" (hard switching)"));
    Lines << (std::isfinite(Point.TimeMargin)
                  ? QStringLiteral("dead-time margin = ") + Si(Point.TimeMargin, QStringLiteral("s"))
                  : QStringLiteral("dead-time margin: none, the midpoint misses the rail"));
    Lines << QStringLiteral("V'out = ") + Si(Point.VoutSecondary, QStringLiteral("V"));
    return Lines;
}

namespace {

const TRangeQuantity& QuantityOf(const QString& Key)
{
    // An unknown key falls back to the first quantity, as the combo does.
    for (const TRangeQuantity& Quantity : RangeQuantities())
        if (Quantity.Key == Key)
            return Quantity;
    return RangeQuantities().front();
}

bool ZvsOf(const TRangeCell& Cell)
{
    // ZVS only when both switches turn on at zero voltage.
    return Cell.Point.Q1.ZeroVoltageTurnOn && Cell.Point.Q2.ZeroVoltageTurnOn;
}

// A cell's figure as the readout and the table write it; a valid cell
// without the figure says why in the quantity's words.
QString FigureText(const TRangeCell& Cell, const TRangeQuantity& Quantity)
{
    // An invalid cell shows a dash; its reason goes to a tooltip or the readout instead.
    if (!Cell.Valid)
        return QStringLiteral("\u2014");
    const Extended Value = Quantity.Value(Cell);
    return std::isfinite(Value) ? Si(Value, Quantity.Unit) : Quantity.Missing;
}

}  // namespace

void TDesignView::ShowRange(const TOperatingRange& Shown)
{
    // Draws a colour cell per Vin and load for the picked quantity, an unfilled map of the larger
    // turn-on voltage whose level-0 line is the ZVS boundary, small markers at cells with a second
    // on-time, a large one at the nominal point, and fills the corners table.
    const TRangeRequest& Request = Shown.Request;
    // Loads are stored as I'out and shown on the window's side: times the ratio when secondary.
    const Extended LoadScale = Display.LoadsSecondary ? Request.Ratio : 1;
    const QString LoadName = Display.LoadsSecondary ? QStringLiteral("Iout") : QStringLiteral("I'out");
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
    // Rows follow the request's load order and columns its Vins: Cells[l][v] is load l at Vin v.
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
            // The boundary map holds the larger turn-on voltage, so its level 0 separates ZVS
            // cells from hard-switched ones whatever quantity colours the cells.
            Turn.push_back(Cell.Valid ? std::max(Cell.Point.Q1.VoltageAtTurnOn, Cell.Point.Q2.VoltageAtTurnOn)
                                      : NaNValue());
            Regulated += Cell.Valid ? 1 : 0;
            Zvs += Cell.Valid && ZvsOf(Cell) ? 1 : 0;
            if (Cell.Valid && Cell.TwoOnTimes) {
                TwoOnTimes->Points.push_back({Request.Vins[v], Load});
                ++Doubled;
            }
            if (std::isfinite(Value)) {
                // Lowest and Highest start as NaN and take the first finite value; a quantity that
                // is NaN in every cell leaves the scale at 0 .. 1.
                Lowest = std::isfinite(Lowest) ? std::min(Lowest, Value) : Value;
                Highest = std::isfinite(Highest) ? std::max(Highest, Value) : Value;
            }
        }
    }
    Cells->Palette.assign(std::begin(RangePalette), std::end(RangePalette));
    Cells->ScaleMin = std::isfinite(Lowest) ? Lowest : 0;
    // A flat quantity gets a unit span: every cell at 5 gives a scale of 5 .. 6.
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
    // 1/12 of the span at both sides, 1/8 above and below.
    X->Min = XEdges.front() - XSpan / 12;
    X->Max = XEdges.back() + XSpan / 12;
    Y->Min = YEdges.front() - YSpan / 8;
    Y->Max = YEdges.back() + YSpan / 8;
    X->CrossValue = Y->Min;
    Y->CrossValue = X->Min;
    // Installed after StartChart cleared the old one; it answers until the next picture clears it.
    Chart->PointReadout = [this](Extended Vin, Extended Load) { return RangeReadout(Vin, Load); };
    Chart->Redraw(nullptr);

    Range = Shown;
    // FillCornersTable reads only its argument, so the order against setting Range does not
    // matter.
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
    // Finds the cell whose edges hold the point, half-open on the right, so a point exactly on the
    // last edge finds none.
    if (!Range)
        return {};
    const TRangeRequest& Request = Range->Request;
    const Extended LoadScale = Display.LoadsSecondary ? Request.Ratio : 1;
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
    // Loads scaled as drawn, so the mouse's vertical value meets the rows' edges.
    const int v = Find(Request.Vins, Vin), l = Find(Loads, Load);
    if (v < 0 || l < 0)
        return {};
    const TRangeCell& Cell = Range->Cells[static_cast<std::size_t>(l)][static_cast<std::size_t>(v)];
    QStringList Lines{QStringLiteral("Vin = %1, %2 = %3")
                          .arg(Si(Request.Vins[static_cast<std::size_t>(v)], QStringLiteral("V")),
                               Display.LoadsSecondary ? QStringLiteral("Iout") : QStringLiteral("I'out"),
                               Si(Loads[static_cast<std::size_t>(l)], QStringLiteral("A")))};
    if (!Cell.Valid) {
        Lines << Cell.Reason;
        return Lines;
    }
    Lines << QStringLiteral("Ton = %1, V'out = %2").arg(Si(Cell.Ton, QStringLiteral("s")), Si(Cell.VoutSecondary, QStringLiteral("V")));
    // Every quantity that applies to the request, not only the one the map colours.
    for (const TRangeQuantity& Quantity : RangeQuantitiesOf(Request))
        Lines << Quantity.Name + QStringLiteral(" = ") + FigureText(Cell, Quantity);
    Lines << (ZvsOf(Cell) ? QStringLiteral("ZVS: both switches") : QStringLiteral("ZVS: missed"));
    if (Cell.TwoOnTimes)
        Lines << QStringLiteral("a lower frequency gives V'out too; this is the higher");
    return Lines;
}

void TDesignView::FillCornersTable(const TOperatingRange& Shown)
{
    // Fills one row per corner cell with Vin, load and every applicable quantity, and marks in red
    // and bold, per quantity, the corner WorstCorners picks.
    const TRangeRequest& Request = Shown.Request;
    const Extended LoadScale = Display.LoadsSecondary ? Request.Ratio : 1;
    const std::vector<TRangeCorner> Corners = RangeCorners(Shown);
    const std::vector<TRangeQuantity> Quantities = RangeQuantitiesOf(Request);
    const std::vector<int> Worst = WorstCorners(Shown, Corners, Quantities);
    // clear() also drops the header labels, which are set again below.
    CornersTable->clear();
    CornersTable->setRowCount(static_cast<int>(Corners.size()));
    CornersTable->setColumnCount(static_cast<int>(Quantities.size()) + 2);
    QStringList Header{QStringLiteral("Vin"), Display.LoadsSecondary ? QStringLiteral("Iout") : QStringLiteral("I'out")};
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
            // An invalid corner's dashes carry its reason as a tooltip.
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
