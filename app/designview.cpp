/*
 * A design view: a settings panel that picks a frequency range, a point count, the spacing and a
 * load list, and a chart pane that shows gain curves or a ZVS map for those settings. Start reads
 * the panel into a TGainRequest through ReadRequest, and Launch runs the computation on a worker
 * thread through QtConcurrent. A timer polls the job's progress object while it runs. JobEnded
 * either starts the one queued request or shows the result through ShowGain, ShowMap or
 * ShowNothing, then emits Finished. Running, Pending, EndIgnored, EndMessage and JobProgress carry
 * the job's state between these steps. Drawn owns every render object put on the chart, and Stop
 * must run before the widget goes away so that no worker outlives it.
 */
#include "designview.h"

#include "countlimits.h"
#include "inputparse.h"

#include <QComboBox>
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
// The grey of the dotted series-resonance bar, which both the gain chart and the map draw.
constexpr std::uint32_t ResonanceColor = 0x808080;
// The map: ZVS (0 V) green; hard switching from yellow at 0 V over orange
// to red at the highest turn-on voltage.
constexpr std::uint32_t MapZvsColor = 0x40B000;
// Spread from ScaleMin 0 to ScaleMax; a cell exactly at the level 0 takes MapZvsColor instead, and
// MarginPalette replaces these colours when the map shows the margin.
constexpr std::uint32_t MapPalette[] = {0x80F0FF, 0x0090FF, 0x0000D0};
// The margin map: hard switching red; a ZVS cell from yellow at no time to
// spare to green at the most.
constexpr std::uint32_t MarginHardColor = 0x0000D0;
constexpr std::uint32_t MarginPalette[] = {0x80F0FF, 0x60D080, 0x208000};

// The progress timer's period: at 50 ms the bar and the Cancel button are checked up to 20 times a
// second while a job runs.
constexpr int PollIntervalMs = 50;
// The upper bound of the points spin box and of the clamp in SetSettings, so a stored count of
// 9000 comes back as 5000.
constexpr int MaxPoints = 5000;

// Formats through the chart's own formatter, so the status line, the legend, the caption and the
// map readout show numbers the way the axes do.
QString Si(Extended Value, const QString& Unit)
{
    return TGraph2D::FormatWithUnit(static_cast<double>(Value), 4, Unit);
}

// A number of a settings field: prefix letters, the user's separator. The
// recompute's input-error flag belongs to the circuit's fields and stays.
Extended ReadNumber(const QString& Text, QLineEdit* Field)
{
    const bool SavedInputError = InputError;
    // Field goes on to ParseValue; single items of the loads list pass nullptr, and ReadRequest
    // colours EditLoads itself.
    const Extended Value = ParseValue(Text, Field);
    InputError = SavedInputError;
    return Value;
}

}  // namespace

// Builds the settings panel and the chart pane, then wires the progress timer, the watcher's end,
// Cancel, the chart's reset request and the combo boxes. Threads is taken once and handed to every
// job through TPointRun.
TDesignView::TDesignView(QWidget* Parent) : QWidget(Parent), Threads(DefaultThreadCount())
{
    // The settings, on a panel of their own that the window puts on its
    // Show page.
    SettingsPanel = new QWidget(this);
    SettingsPanel->hide();
    LabelRange = new QLabel(QStringLiteral("f from"), SettingsPanel);
    EditFrom = new QLineEdit(SettingsPanel);
    // The placeholders name the defaults that ReadRequest uses when a field is left empty: half
    // and twice the series resonance.
    EditFrom->setPlaceholderText(QStringLiteral("fr/2"));
    LabelTo = new QLabel(QStringLiteral("to"), SettingsPanel);
    EditTo = new QLineEdit(SettingsPanel);
    EditTo->setPlaceholderText(QStringLiteral("2·fr"));
    LabelPoints = new QLabel(QStringLiteral("Hz,  points"), SettingsPanel);
    SpinPoints = new QSpinBox(SettingsPanel);
    // At least two points, so a range always has its start and its end.
    SpinPoints->setRange(2, MaxPoints);
    SpinPoints->setValue(100);
    RadioLog = new QRadioButton(QStringLiteral("log"), SettingsPanel);
    RadioLinear = new QRadioButton(QStringLiteral("linear"), SettingsPanel);
    // Log spacing is the default; ReadRequest reads only RadioLog, so linear means simply "log not
    // checked".
    RadioLog->setChecked(true);
    LabelLoads = new QLabel(SettingsPanel);
    EditLoads = new QLineEdit(SettingsPanel);
    ComboVertical = new QComboBox(SettingsPanel);
    // Index 1 means the normalised axis in Settings(), in SetSettings and in the combo handler, so
    // the items must stay in this order.
    ComboVertical->addItems({QStringLiteral("V'out [V]"), QStringLiteral("M = 2·ü·V'out/Vin")});
    ComboVertical->setToolTip(QStringLiteral("Vertical axis of the gain curves: the output voltage "
                                             "(secondary side) or the half bridge's normalised gain"));
    ComboHorizontal = new QComboBox(SettingsPanel);
    ComboHorizontal->addItems({QStringLiteral("f [Hz]"), QStringLiteral("f/fr")});
    ComboHorizontal->setToolTip(QStringLiteral("Horizontal axis: the switching frequency, or it over "
                                               "the series resonance fr"));
    ComboFamily = new QComboBox(SettingsPanel);
    // The items are in the order of TGainFamily (Current, Resistance, Vin), because the index is
    // cast straight to that enum in Settings, UpdateLoadsLabel and ReadRequest.
    ComboFamily->addItems({QStringLiteral("constant load current"), QStringLiteral("constant load resistance"),
                           QStringLiteral("Vin min / nominal / max")});
    ComboFamily->setToolTip(QStringLiteral(
        "What each gain curve holds: the output current, the load resistor R (the current follows "
        "the voltage; Q = √(Ls1/Cres)/Rac, Rac = 8·ü²·R/π²), or the "
        "load at several bus voltages"));
    ComboMapColour = new QComboBox(SettingsPanel);
    // Index 1 selects the margin map, read as Display.MapMargin.
    ComboMapColour->addItems({QStringLiteral("map: V turn-on"), QStringLiteral("map: dead-time margin")});
    ComboMapColour->setToolTip(QStringLiteral("What the ZVS map colours: the larger turn-on voltage, or "
                                              "the dead time left once the midpoint reached the rail"));
    // Needs ComboFamily and Display to exist already, so it runs only after every combo box has
    // been made.
    UpdateLoadsLabel();
    for (QLineEdit* Field : {EditFrom, EditTo}) {
        Field->setFixedWidth(70);
        SetFieldColor(Field, FieldColorNormal);
    }
    SetFieldColor(EditLoads, FieldColorNormal);
    EditLoads->setMaximumWidth(360);
    auto* Grid = new QGridLayout(SettingsPanel);
    // The left indent sets the panel's rows off from the page it is placed on.
    Grid->setContentsMargins(20, 0, 0, 0);
    auto* RangeRow = new QHBoxLayout;
    for (QWidget* Part : std::initializer_list<QWidget*>{LabelRange, EditFrom, LabelTo, EditTo,
                                                         LabelPoints, SpinPoints, RadioLog, RadioLinear})
        RangeRow->addWidget(Part);
    RangeRow->addStretch(1);
    // The row spans both grid columns; column 2 below takes the spare width, so the loads field
    // keeps its maximum of 360 px.
    Grid->addLayout(RangeRow, 0, 0, 1, 2);
    auto* OptionRow = new QHBoxLayout;
    for (QWidget* Part :
         std::initializer_list<QWidget*>{ComboVertical, ComboHorizontal, ComboFamily, ComboMapColour})
        OptionRow->addWidget(Part);
    OptionRow->addStretch(1);
    Grid->addLayout(OptionRow, 1, 0, 1, 2);
    Grid->addWidget(LabelLoads, 2, 0);
    Grid->addWidget(EditLoads, 2, 1);
    Grid->setColumnStretch(2, 1);

    // The chart pane: the chart over a status line with the progress bar
    // and Cancel at its right end.
    Chart = new TGraph2D(this);
    LabelStatus = new QLabel(this);
    LabelStatus->setWordWrap(true);
    // The bar and Cancel stay hidden until PollProgress finds that a job has run for
    // ShowProgressAfterMs.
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

    // The starting axis; ShowGain retitles it to f/fr when the relative frequency is chosen and fr
    // is above 0.
    Chart->XAxes[0]->Title = QStringLiteral("f");
    Chart->XAxes[0]->Unit = QStringLiteral("Hz");

    ProgressTimer = new QTimer(this);
    // Started by Launch and stopped by JobEnded or Stop, so it only polls while a job runs.
    ProgressTimer->setInterval(PollIntervalMs);
    connect(ProgressTimer, &QTimer::timeout, this, &TDesignView::PollProgress);
    // The watcher's finished signal arrives on the GUI thread, so JobEnded may touch widgets.
    connect(&Watcher, &QFutureWatcher<TJobResult>::finished, this, &TDesignView::JobEnded);
    connect(ButtonCancel, &QPushButton::clicked, this, &TDesignView::Cancel);
    // Home or "Reset zoom": every curve, the low-frequency rise included.
    const auto Reshow = [this](bool All) {
        // Copied rather than referenced, because ShowGain goes through StartChart and ClearChart,
        // which reset Gain and Map; a reference into Gain would dangle while the curves are drawn.
        if (const std::optional<TGainCurves> Shown = Gain) {
            // FitAll holds only for this one call, so a later ShowGain from a finished job uses
            // the narrowed band again.
            FitAll = All;
            ShowGain(*Shown);
            FitAll = false;
        } else if (const std::optional<TZvsMap> ShownMap = Map) {
            ShowMap(*ShownMap);
        }
    };
    // Home or "Reset zoom" redraws with FitAll set, so the vertical axis keeps its full autoscale.
    connect(Chart, &TGraph2D::ResetViewRequested, this, [Reshow] { Reshow(true); });
    // The axes and the map's colour change the picture, not the points.
    const auto Options = [this, Reshow] {
        // Only Display changes and the shown result is redrawn; no new computation starts.
        Display.Normalised = ComboVertical->currentIndex() == 1;
        Display.RelativeFrequency = ComboHorizontal->currentIndex() == 1;
        Display.MapMargin = ComboMapColour->currentIndex() == 1;
        Reshow(false);
    };
    for (QComboBox* Combo : {ComboVertical, ComboHorizontal, ComboMapColour})
        connect(Combo, &QComboBox::currentIndexChanged, this, Options);
    // A new family only relabels the loads field; it takes effect at the next Start.
    connect(ComboFamily, &QComboBox::currentIndexChanged, this, [this] { UpdateLoadsLabel(); });
    // The readout answers for the map only; MapReadout returns nothing while gain curves or
    // nothing is shown.
    Chart->PointReadout = [this](Extended X, Extended Y) { return MapReadout(X, Y); };
}

TDesignView::~TDesignView()
{
    // Cancels and waits for the worker, so the job never writes into a progress object or watcher
    // of a destroyed view.
    Stop();
}

// The panel as plain settings, read back by SetSettings; the combos map index 1 to true.
TDesignSettings TDesignView::Settings() const
{
    TDesignSettings Settings;
    Settings.From = EditFrom->text();
    Settings.To = EditTo->text();
    Settings.Points = SpinPoints->value();
    Settings.Log = RadioLog->isChecked();
    Settings.Loads = EditLoads->text();
    Settings.Normalised = ComboVertical->currentIndex() == 1;
    Settings.RelativeFrequency = ComboHorizontal->currentIndex() == 1;
    // Valid only as long as the family combo's items follow the enum's order.
    Settings.Family = static_cast<TGainFamily>(ComboFamily->currentIndex());
    Settings.MapMargin = ComboMapColour->currentIndex() == 1;
    return Settings;
}

void TDesignView::SetSettings(const TDesignSettings& Settings)
{
    EditFrom->setText(Settings.From);
    EditTo->setText(Settings.To);
    // A stored count outside 2..MaxPoints is clamped rather than rejected, e.g. 1 becomes 2.
    SpinPoints->setValue(std::clamp(Settings.Points, 2, MaxPoints));
    (Settings.Log ? RadioLog : RadioLinear)->setChecked(true);
    EditLoads->setText(Settings.Loads);
    ComboVertical->setCurrentIndex(Settings.Normalised ? 1 : 0);
    ComboHorizontal->setCurrentIndex(Settings.RelativeFrequency ? 1 : 0);
    ComboFamily->setCurrentIndex(static_cast<int>(Settings.Family));
    ComboMapColour->setCurrentIndex(Settings.MapMargin ? 1 : 0);
}

// Sets the loads field's label, placeholder and tooltip for the family chosen. In the current
// family the side comes from Display.LoadsSecondary, which Start keeps in step with the inputs.
void TDesignView::UpdateLoadsLabel()
{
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
    case TGainFamily::Current: break;
    }
    // The current family: loads are typed on the side the window shows.
    LabelLoads->setText(QStringLiteral("loads %1 [A]").arg(Side));
    EditLoads->setPlaceholderText(QStringLiteral("default: 10 % .. 100 % of %1").arg(Side));
    EditLoads->setToolTip(QStringLiteral(
        "Output currents on the side the window shows (%1), separated by ';' or spaces. Empty: five "
        "from 10 % to 100 % of the fields' load for the gain curves, ten for the ZVS map.").arg(Side));
}

// Turns the panel and Inputs into one request, or into the first error found with its message. It
// colours the fields it checks, and it gives up at the first bad value, so a later field is left
// unchecked.
TDesignView::TRequestOrError TDesignView::ReadRequest(TDesignKind Kind, const TDesignInputs& Inputs) const
{
    TRequestOrError Result;
    TGainRequest& Request = Result.Request;
    // Ratio goes into the request so the result can show loads on either side.
    Request.Ratio = Inputs.Engine.Params.Ratio;
    Request.Vf = Inputs.Vf;
    Request.Points = SpinPoints->value();
    Request.Log = RadioLog->isChecked();

    // The default range is fr/2 .. 2·fr; e.g. fr = 100 kHz gives 50 kHz .. 200 kHz.
    const Extended Resonance = SeriesResonance(Inputs.Engine.Params);
    // An empty field takes Default and the normal colour; a typed one must parse to a finite
    // frequency above 0.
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
    // Short-circuit: when "f from" fails, "f to" is not read and the first error stands.
    if (!Frequency(EditFrom, QStringLiteral("f from"), Resonance / 2, Request.FMin) ||
        !Frequency(EditTo, QStringLiteral("f to"), 2 * Resonance, Request.FMax))
        return Result;
    // Typed values are finite already, so only a default can fail here, when SeriesResonance gives
    // no finite fr.
    if (!std::isfinite(Request.FMin) || !std::isfinite(Request.FMax)) {
        Result.Error = QStringLiteral("f from, f to: the tank has no series resonance to default to");
        return Result;
    }
    // Written as !(a < b) so that equal ends fail too: 100 kHz .. 100 kHz is an empty range.
    if (!(Request.FMin < Request.FMax)) {
        Result.Error = QStringLiteral("f from, f to: the range %1 .. %2 is empty")
                           .arg(Si(Request.FMin, QStringLiteral("Hz")), Si(Request.FMax, QStringLiteral("Hz")));
        return Result;
    }

    // The field holds the family's values; the map reads loads only.
    const TGainFamily Family =
        Kind == TDesignKind::Gain ? static_cast<TGainFamily>(ComboFamily->currentIndex()) : TGainFamily::Current;
    const QString LoadText = Kind == TDesignKind::Gain || Family == TGainFamily::Current
                                 ? EditLoads->text().trimmed()
                                 : QString();
    const QString FieldName = Family == TGainFamily::Resistance ? QStringLiteral("loads R")
                              : Family == TGainFamily::Vin      ? QStringLiteral("bus voltages Vin")
                              : Inputs.LoadsSecondary           ? QStringLiteral("loads Iout")
                                                                : QStringLiteral("loads I'out");
    // A map asked while the combo shows the resistance or Vin family: the field then holds R or
    // Vin values, so they are ignored and the map takes its default loads.
    const bool MapOfOtherFamily =
        Kind == TDesignKind::ZvsMap && static_cast<TGainFamily>(ComboFamily->currentIndex()) != TGainFamily::Current;
    std::vector<Extended> Values;
    if (!LoadText.isEmpty() && !MapOfOtherFamily) {
        // Resistances and bus voltages must lie above 0, while a load current may be 0.
        const bool Positive = Family != TGainFamily::Current;
        // Items split on ';' or whitespace, empty parts dropped; e.g. "1; 2  3" gives three
        // values.
        for (const QString& Item : LoadText.split(QRegularExpression(QStringLiteral("[;\\s]+")),
                                                  Qt::SkipEmptyParts)) {
            const Extended Value = ReadNumber(Item, nullptr);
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
            // Checked after the push, so the error comes with the value that exceeds
            // MaxDesignLoads.
            if (Values.size() > MaxDesignLoads) {
                SetFieldColor(EditLoads, FieldColorError);
                Result.Error = QStringLiteral("%1: more than %2 values").arg(FieldName).arg(MaxDesignLoads);
                return Result;
            }
        }
        // Text made only of separators, e.g. ";;", splits into no items at all.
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
    // Reached with valid values or with no text at all, so any earlier error colour is cleared.
    SetFieldColor(EditLoads, FieldColorNormal);
    const bool Defaults = Values.empty();
    // Written as !(Iout >= 0) so that a NaN from an unreadable field fails too; every family's
    // defaults rest on Iout.
    if (Defaults && !(Inputs.Iout >= 0)) {
        Result.Error = QStringLiteral("%1: the default loads need a readable I'out").arg(FieldName);
        return Result;
    }
    Request.Family = Family;
    const Extended Ratio = Inputs.Engine.Params.Ratio;
    switch (Family) {
    case TGainFamily::Current:
        if (Defaults) {
            // The gain curves and the map take different default sets of loads, both derived from
            // the fields' I'out.
            Request.Loads = Kind == TDesignKind::ZvsMap ? DefaultZvsLoads(Inputs.Iout) : DefaultLoads(Inputs.Iout);
        } else {
            // Typed on the side the window shows; the engine's are I'out.
            for (const Extended Value : Values)
                Request.Loads.push_back(Inputs.LoadsSecondary ? Value / Ratio : Value);
        }
        break;
    case TGainFamily::Resistance:
        if (Defaults) {
            if (!(Inputs.OperatingVout > 0) || !(Inputs.Iout > 0)) {
                Result.Error = QStringLiteral("%1: the default resistances need an operating point with "
                                              "Vout and Iout above 0").arg(FieldName);
                return Result;
            }
            // The defaults are derived from the operating Vout and from the secondary current
            // Iout·Ratio.
            Request.Resistances = DefaultResistances(Inputs.OperatingVout, Inputs.Iout * Ratio);
        } else {
            Request.Resistances = Values;
        }
        break;
    case TGainFamily::Vin:
        // Every Vin curve carries the one load of the fields.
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

// Display is updated first, so labels and marks follow Inputs even when the request fails. A bad
// request while a job runs is kept in EndMessage and shown when that job ends; a good one is
// queued and the running job cancelled. Only the newest request is kept.
void TDesignView::Start(TDesignKind Kind, const TDesignInputs& Inputs)
{
    if (Display.LoadsSecondary != Inputs.LoadsSecondary) {
        Display.LoadsSecondary = Inputs.LoadsSecondary;
        UpdateLoadsLabel();
    }
    Display.OperatingFrequency = Inputs.OperatingFrequency;
    Display.OperatingVout = Inputs.OperatingVout;
    Display.OperatingVin = Inputs.Engine.Params.Vin;
    Display.Target = Inputs.Target;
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

// Runs only while no job runs: from Start when idle, or from JobEnded. Request, Engine and Run are
// copied into the worker, so it reads none of the GUI's state; the fresh progress object replaces
// that of the ended job.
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
        // Every failure becomes text in the result, so no exception leaves the worker thread.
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
    // The first poll comes one interval after the start.
    ProgressTimer->start();
}

// Drops the queued request and asks the job to stop; the job still ends through JobEnded, which
// then shows EndMessage or how far it got.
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
    // Blocks the GUI thread until the worker returns; the Cancel above lets it return early.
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

// Loops because JobEnded may launch the queued request and set Running again; processEvents
// delivers the watcher's finished signal that runs JobEnded.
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
    // A maximum of 0 would turn the bar into a busy indicator, so it is at least 1 before the
    // total is known.
    Progress->setMaximum(std::max(JobProgress->Total(), 1));
    Progress->setValue(JobProgress->Done());
    // Shown only after ShowProgressAfterMs, so a short job does not flash the bar and Cancel.
    if (JobClock.elapsed() >= ShowProgressAfterMs && Progress->isHidden()) {
        Progress->show();
        ButtonCancel->show();
    }
}

// Ends a job on the GUI thread. A queued request replaces the result outright. Otherwise the first
// of these is shown: the kept error, the job's error, complete gain curves, a complete map, else
// the count of points done.
void TDesignView::JobEnded()
{
    // Set by Stop, which has already shown its message; this end is consumed and nothing else
    // happens.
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
    // Kept as the duration of the last job, the cancelled ones included.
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
    // Drawn owns every render object this view made; the objects are deleted here and nowhere
    // else.
    for (TGraph2D::TRenderObj* Object : Drawn)
        delete Object;
    Drawn.clear();
    // With Gain and Map reset, Reshow and MapReadout find nothing to redraw or read.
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
    // Every chart starts empty, so a map never draws over curves or the other way round.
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
            .arg(Si(Curves.Resistances[c], QStringLiteral("\u03a9")), TGraph2D::FormatSI(static_cast<double>(Curves.Qualities[c]), 3));
    case TGainFamily::Vin: return QStringLiteral("Vin = ") + Si(Curves.Vins[c], QStringLiteral("V"));
    case TGainFamily::Current: break;
    }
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
        // The Vin family has one load, hence Loads.front().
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

// Draws each curve's exact and FHA lines and its hard-switching points, then the peaks with their
// locus, the capacitive edge, fr, the target and the operating point. Last it sets the axes and
// the vertical band. Curves is stored in Gain only at the end, because StartChart clears it.
void TDesignView::ShowGain(const TGainCurves& Curves)
{
    const bool Normalised = Display.Normalised;
    // Without a positive fr the axis stays in Hz even when f/fr is asked for.
    const bool Relative = Display.RelativeFrequency && Curves.SeriesResonance > 0;
    StartChart(Normalised ? QStringLiteral("M = 2\u00b7\u00fc\u00b7V'out/Vin") : QStringLiteral("V'out"),
               Normalised ? QString() : QStringLiteral("V"));
    TGraph2D::TAxis* X = Chart->XAxes[0];
    TGraph2D::TAxis* Y = Chart->YAxes[0];
    X->Title = Relative ? QStringLiteral("f/fr") : QStringLiteral("f");
    X->Unit = Relative ? QString() : QStringLiteral("Hz");
    X->Caption = Relative ? QStringLiteral("f/fr") : QString();
    // The chart's coordinates of a frequency and of a Vout on a curve at Vin.
    const auto XOf = [&](Extended f) { return Relative ? f / Curves.SeriesResonance : f; };
    const auto YOf = [&](Extended Vout, Extended Vin) {
        // Each curve is normalised by its own bus voltage, which differs between the curves of the
        // Vin family.
        return Normalised ? NormalisedGain(Vout, Curves.Ratio, Vin) : Vout;
    };

    // Counted for the status line: points without a steady state, and ZVS-less points.
    int Gaps = 0, Hard = 0;
    // NaN until the first finite value; the !(V >= Lowest) test below is true against NaN, so that
    // value is taken.
    Extended Lowest = NaNValue(), HighestPeak = NaNValue();
    for (std::size_t c = 0; c < Curves.Points.size(); ++c) {
        // Colours repeat after eight curves: curve 9 takes the colour of curve 1.
        const std::uint32_t Color = LoadColors[c % std::size(LoadColors)];
        const QString Label = CurveLabel(Curves, c, Display);
        const Extended Vin = Curves.Vins[c];
        auto* Exact = new TGraph2D::TLine(Chart);
        auto* Fha = new TGraph2D::TLine(Chart);
        auto* HardSwitching = new TGraph2D::TMarkers(Chart);
        Exact->Name = QStringLiteral("exact, ") + Label;
        Fha->Name = QStringLiteral("FHA, ") + Label;
        HardSwitching->Name = Exact->Name;
        // Style 1 dashes the FHA line, as the status line says.
        Fha->Style = 1;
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
            // Only finite points reach here, so Lowest ignores the gaps.
            if (!(V >= Lowest))
                Lowest = V;
            // Hard-switching points get a marker on top of the exact line.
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
    PeakLocus->Style = 2;
    Capacitive->Name = CapacitiveMarks->Name = QStringLiteral("capacitive below (I turn-off = 0)");
    Capacitive->Style = 3;
    Peaks->HalfSize = CapacitiveMarks->HalfSize = 4;
    for (std::size_t c = 0; c < Curves.Marks.size(); ++c) {
        const TCurveMarks& Mark = Curves.Marks[c];
        if (std::isfinite(Mark.PeakVout)) {
            const TFloatPoint Peak{XOf(Mark.PeakFrequency), YOf(Mark.PeakVout, Curves.Vins[c])};
            PeakLocus->Points.push_back(Peak);
            Peaks->Points.push_back(Peak);
            // Like Lowest, NaN at first, so the first peak sets it.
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
    // In relative mode the bar lies at 1.
    Drawn.push_back(ResonanceBar(Chart, XOf(Curves.SeriesResonance)));

    const Extended FirstF = XOf(Curves.Frequencies.front()), LastF = XOf(Curves.Frequencies.back());
    // The wanted output, across the chart.
    const Extended Target = YOf(Display.Target, Display.OperatingVin);
    if (std::isfinite(Target)) {
        auto* TargetLine = new TGraph2D::TLine(Chart);
        TargetLine->Name = QStringLiteral("target V'out = ") + Si(Display.Target, QStringLiteral("V"));
        TargetLine->Points = {{FirstF, Target}, {LastF, Target}};
        TargetLine->Style = 1;
        TargetLine->OwnColor = true;
        TargetLine->Color = TargetColor;
        Drawn.push_back(TargetLine);
    }
    // The operating point of the fields, on its curve.
    const Extended OperatingY = YOf(Display.OperatingVout, Display.OperatingVin);
    // Drawn only when both the frequency and the Y value are finite.
    if (std::isfinite(Display.OperatingFrequency) && std::isfinite(OperatingY)) {
        auto* Operating = new TGraph2D::TMarkers(Chart);
        Operating->Points = {{XOf(Display.OperatingFrequency), OperatingY}};
        Operating->HalfSize = 6;
        // Its legend entry: a line that draws nothing.
        auto* OperatingEntry = new TGraph2D::TLine(Chart);
        OperatingEntry->Name = QStringLiteral("\u25a0 operating point: ") + Si(Display.OperatingVout, QStringLiteral("V")) +
                               QStringLiteral(" at ") + Si(Display.OperatingFrequency, QStringLiteral("Hz"));
        OperatingEntry->Style = 4;
        OperatingEntry->Points = {{XOf(Display.OperatingFrequency), OperatingY}, {XOf(Display.OperatingFrequency), OperatingY}};
        for (TGraph2D::TRenderObj* Object : std::initializer_list<TGraph2D::TRenderObj*>{Operating, OperatingEntry}) {
            Object->OwnColor = true;
            Object->Color = OperatingColor;
            Drawn.push_back(Object);
        }
    }

    // Pads 5 % of the span at each end; e.g. 50 kHz .. 200 kHz gives 42.5 kHz .. 207.5 kHz.
    X->Min = FirstF - (LastF - FirstF) / 20;
    X->Max = LastF + (LastF - FirstF) / 20;
    Chart->Redraw(nullptr);
    // Y is autoscaled over everything drawn, then narrowed below and drawn again.
    Y->Autoscale();
    // By default the band that matters: from the lowest curve's minimum to
    // 1.5 times the target (else the operating point), or up to the peaks
    // where they lie above, but not beyond 3 times it: the far low-frequency
    // rise stays out. Home shows everything.
    const Extended Wanted = std::isfinite(Target) ? Target : OperatingY;
    // E.g. a target of 48 V: peaks at 60 V give max(72, 63) = 72 V; peaks at 120 V give 126 V;
    // peaks at 200 V give 210 V, capped at 144 V.
    const Extended Top =
        !std::isfinite(Wanted)     ? HighestPeak
        : std::isfinite(HighestPeak) ? std::min(std::max(1.5L * Wanted, 1.05L * HighestPeak), 3 * Wanted)
                                     : 1.5L * Wanted;
    // Only narrows: the band applies when it lies inside the autoscale and FitAll is off.
    if (!FitAll && std::isfinite(Lowest) && std::isfinite(Top) && Top > Lowest && Top < Y->Max) {
        // 5 % of the band below the lowest value, but never below the autoscaled minimum.
        const Extended Margin = (Top - Lowest) / 20;
        Y->Min = std::max(Y->Min, Lowest - Margin);
        Y->Max = Top;
    }
    // The frequency axis along the bottom, V'out along the left edge.
    X->CrossValue = Y->Min;
    Y->CrossValue = X->Min;
    Chart->Redraw(nullptr);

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

// The caption for a saved picture of what is shown, empty when nothing is shown.
QString TDesignView::Caption() const
{
    // The Vin family states the operating Vin; the other families state their first curve's.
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
    return QString();
}

// Colours one cell per load and frequency with either the turn-on voltage or the dead-time margin,
// adds fr, and pads the axes for the scale. Shown is stored in Map at the end, because StartChart
// clears it.
void TDesignView::ShowMap(const TZvsMap& Shown)
{
    StartChart(Display.LoadsSecondary ? QStringLiteral("Iout (secondary)") : QStringLiteral("I'out (primary)"),
               QStringLiteral("A"));
    TGraph2D::TAxis* X = Chart->XAxes[0];
    TGraph2D::TAxis* Y = Chart->YAxes[0];

    // Rows by ascending load, whatever order they were asked in.
    std::vector<std::size_t> Rows(Shown.Loads.size());
    std::iota(Rows.begin(), Rows.end(), std::size_t{0});
    // Stable, so equal loads keep the order they were asked in; l still indexes Shown.Points.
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
            // Invalid cells are NaN and stay blank. In the margin map a ZVS cell with a finite
            // margin keeps it, and anything else becomes 0, so a ZVS cell whose midpoint misses
            // the rail is coloured like hard switching.
            const Extended Value = !Point.Valid ? NaNValue()
                                   : Margin     ? (Point.Zvs && std::isfinite(Point.TimeMargin) ? Point.TimeMargin : 0)
                                                : Point.VTurnOn;
            Row.push_back(Value);
            Blank += Point.Valid ? 0 : 1;
            Zvs += Point.Valid && Point.Zvs ? 1 : 0;
            // Only valid cells count; Highest starts at 0, so the scale never reaches below 0.
            if (Point.Valid)
                Highest = std::max(Highest, Value);
        }
    }
    Cells->Palette.assign(std::begin(MapPalette), std::end(MapPalette));
    if (Margin)
        Cells->Palette.assign(std::begin(MarginPalette), std::end(MarginPalette));
    Cells->ScaleMin = 0;
    // An all-zero map, e.g. every cell ZVS at 0 V, still gets a scale of 0 .. 1.
    Cells->ScaleMax = Highest > 0 ? Highest : 1;
    // The ZVS boundary: between cells at 0 and cells above.
    Cells->Level = 0;
    Cells->UseLevelColor = true;
    Cells->LevelColor = Margin ? MarginHardColor : MapZvsColor;
    Cells->OwnColor = true;
    // Black draws the boundary line at the level, the "black line" of the status and the caption.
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
    // Asymmetric room: 1/12 of the span on the left for the axis and 1/5 on the right for the
    // colour scale; e.g. a 120 kHz span gives 10 kHz and 24 kHz.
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

// The readout for the cell under the mouse: the load, the frequency and either the reason there is
// no steady state or the turn-on voltage, margin and V'out.
QStringList TDesignView::MapReadout(Extended X, Extended Y) const
{
    if (!Map || Map->Frequencies.empty() || Map->Loads.empty())
        return {};
    const TZvsMap& Shown = *Map;
    // The cell under the mouse: the nearest centre in each direction, none
    // outside the cells.
    const auto Nearest = [](const std::vector<Extended>& Centres, Extended Value) -> std::ptrdiff_t {
        // The edges come from the sorted centres, but the nearest index is searched in the
        // unsorted ones, so it still indexes Shown.Points.
        std::vector<Extended> Sorted = Centres;
        std::sort(Sorted.begin(), Sorted.end());
        const std::vector<Extended> Edges = TGraph2D::TColorMap::CellEdges(Sorted);
        // Outside the outer cell edges there is no cell, hence no readout.
        if (!(Value >= Edges.front() && Value <= Edges.back()))
            return -1;
        std::ptrdiff_t Best = 0;
        for (std::size_t k = 1; k < Centres.size(); ++k)
            if (std::fabs(Centres[k] - Value) < std::fabs(Centres[static_cast<std::size_t>(Best)] - Value))
                Best = static_cast<std::ptrdiff_t>(k);
        return Best;
    };
    std::vector<Extended> ShownLoads;
    for (const Extended Load : Shown.Loads)
        ShownLoads.push_back(ShownLoad(Load, Display, Shown.Ratio));
    // The loads are compared on the side the Y axis shows.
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
    // A NaN margin means the midpoint never reached the rail.
    Lines << (std::isfinite(Point.TimeMargin)
                  ? QStringLiteral("dead-time margin = ") + Si(Point.TimeMargin, QStringLiteral("s"))
                  : QStringLiteral("dead-time margin: none, the midpoint misses the rail"));
    Lines << QStringLiteral("V'out = ") + Si(Point.VoutSecondary, QStringLiteral("V"));
    return Lines;
}

}  // namespace srccalc
