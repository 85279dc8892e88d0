/*
 * The calculator's main window. It builds the element, clocking, view, loss, export and log pages
 * around a plot, turns the fields into calculator inputs, and shows what comes back. An edit
 * reaches ScheduleRecompute, which arms TRecompute's timer; the timer's Due signal runs Recompute.
 * Recompute reads the fields, writes the derived fields and the secondary-side twins, and starts a
 * view through RunView, and the result returns through Computed to ShowResult, which fills the
 * plot, the sweep lines and the loss chart. Handlers connected through Bind run inside
 * TMessageReport::Guard, so a throw becomes an error report. The window also compares its inputs
 * with the last saved parameter set, and opens, saves and exports files.
 */
#include "mainwindow.h"

#include "arithmetic.h"
#include "calculator.h"
#include "designview.h"
#include "exportpage.h"
#include "fieldhelp.h"
#include "recompute.h"
#include "findton.h"
#include "enginenames.h"
#include "fieldcolor.h"
#include "messagereport.h"
#include "numbertext.h"
#include "operatingpanel.h"
#include "plotpicture.h"
#include "paramfile.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QSvgWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace srccalc {

namespace {

using TPlacement = TAnchorLayout::TPlacement;

// Size of the circuit picture the field positions refer to, px.
constexpr int DesignWidth = 961;
constexpr int DesignHeight = 271;
// Width in pixels of every value field on the Elements page. The time fields on the Clocking page
// are at least 16 px wider.
constexpr int ValueFieldWidth = 56;
// Starting height of the upper, plot pane. The lower pane starts at the picture's design height
// plus the tab bar.
constexpr int PlotPaneHeight = 420;

// Significant digits of the values the window shows.
constexpr std::uint8_t ShownDigits = 4;
// How long the Export button stays disabled after a click, in ms. The timer is single-shot.
constexpr int ExportHoldMs = 1000;

// The log page shows this many of the engine's last log lines.
constexpr qsizetype LogTailLines = 100;

// The captions of the load rows. The primed forms belong to the primary-referred fields, and
// SwitchShownSide swaps them when the shown side changes.
const QString LabelIoutPrimary = QStringLiteral("I'out = ");
const QString LabelIoutSecondary = QStringLiteral("Iout = ");
const QString LabelVoutPrimary = QStringLiteral("V'out = ");
const QString LabelVoutSecondary = QStringLiteral("Vout = ");

// Plain text, so a caption is never taken as rich text. adjustSize gives the label its text's size
// at once, before Anchors places anything next to it.
QLabel* NewLabel(QWidget* Parent, const QString& Caption)
{
    auto* Label = new QLabel(Caption, Parent);
    Label->setTextFormat(Qt::PlainText);
    Label->adjustSize();
    return Label;
}

// The picture lets mouse clicks through to the fields placed over it.
QSvgWidget* NewPicture(QWidget* Parent, const QString& Resource)
{
    auto* Picture = new QSvgWidget(Resource, Parent);
    Picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    return Picture;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction: the controls with their captions, defaults and events.

TMainWindow::TMainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // A provisional title. MarkSaved, at the end of the constructor, replaces it with the file
    // name and the modified marker.
    setWindowTitle(QStringLiteral("SRC / LLC calculator"));
    // BuildFrame must come first: it makes the pages and the Recomputer that the later steps fill
    // and connect. ConnectEvents and NameControls need every control to exist.
    BuildFrame();
    BuildElementsPage();
    BuildClockingPage();
    BuildShowPage();
    BuildExportPage();
    BuildLogPage();
    BuildLossesPage();
    ConnectEvents();
    NameControls();
    // Walks every TInputField value from 0 up to ExportName. Field throws std::logic_error for any
    // value in that range that it has no case for, so each one must map to a field.
    for (int Id = 0; Id <= static_cast<int>(TInputField::ExportName); ++Id)
        Field(static_cast<TInputField>(Id))->setToolTip(fieldhelp::ToolTip(static_cast<TInputField>(Id)));
    ResonanceSlider->setToolTip(fieldhelp::ResonanceToolTip());
    SpinEditExportResolution->setToolTip(fieldhelp::ExportResolutionToolTip());
    // Runs the first recompute and may load the file named on the command line. MarkSaved then
    // takes that state as saved, so the window opens unmodified. WatchEdits comes last, so the
    // set-up's own text changes never reach ShowFileState, and its findChildren sees every
    // control.
    CreatePlotAndStart(this);
    MarkSaved();
    WatchEdits();
}

// ---------------------------------------------------------------------------
// What the window offers.

QLineEdit* TMainWindow::Field(TInputField Id) const
{
    // Maps each input id to its line edit. An id without a case falls through to the throw below.
    switch (Id) {
    case TInputField::Vin: return EditVin;
    case TInputField::Cq1: return EditCq1;
    case TInputField::Cq2: return EditCq2;
    case TInputField::Cres: return EditCres;
    case TInputField::Ls1: return EditLs1;
    case TInputField::Ls2: return EditLs2;
    case TInputField::Lh: return EditLh;
    case TInputField::R2: return EditR2;
    case TInputField::Ratio: return EditRatio;
    case TInputField::Iout: return EditIout;
    case TInputField::Vout: return EditVout;
    case TInputField::Vf: return EditVf;
    case TInputField::Ls2Secondary: return EditLs2Secondary;
    case TInputField::R2Secondary: return EditR2Secondary;
    case TInputField::IoutSecondary: return EditIoutSecondary;
    case TInputField::VoutSecondary: return EditVoutSecondary;
    case TInputField::Ton: return EditTon;
    case TInputField::Toff: return EditToff;
    case TInputField::Steps: return EditSteps;
    case TInputField::ExportPath: return EditExportPath;
    case TInputField::ExportName: return EditExportName;
    }
    // Reached only for a value outside the listed cases.
    throw std::logic_error("no such input field");
}

QCheckBox* TMainWindow::Switch(TWindowSwitch Id) const
{
    switch (Id) {
    case TWindowSwitch::Ls2FollowsLs1: return Ls2FollowsLs1;
    case TWindowSwitch::Cq2FollowsCq1: return Cq2FollowsCq1;
    case TWindowSwitch::CresFollowsTiming: return CresFollowsTiming;
    case TWindowSwitch::ShowTransformed: return CheckBoxTransform;
    case TWindowSwitch::AutoZoom: return CheckBoxAutoView;
    case TWindowSwitch::PeriodSearch: return CheckBoxPeriodSearch;
    case TWindowSwitch::AutoDelete: return CheckBoxAutoDel;
    case TWindowSwitch::Log: return CheckBoxLog;
    }
    throw std::logic_error("no such switch");
}

QRadioButton* TMainWindow::Option(TWindowOption Id) const
{
    switch (Id) {
    case TWindowOption::IoutGiven: return IoutGivenButton;
    case TWindowOption::VoutGiven: return VoutGivenButton;
    case TWindowOption::StartupView: return StartupViewButton;
    case TWindowOption::SteadyView: return SteadyViewButton;
    case TWindowOption::LossSweepView: return LossSweepViewButton;
    case TWindowOption::GainView: return GainViewButton;
    case TWindowOption::ZvsMapView: return ZvsMapViewButton;
    case TWindowOption::RangeView: return RangeViewButton;
    }
    throw std::logic_error("no such option");
}

// Returns the converter that pairs a secondary-side field with its primary-referred one. Only the
// four secondary ids have one.
TSecondaryTwin& TMainWindow::Twin(TInputField Secondary) const
{
    switch (Secondary) {
    case TInputField::Ls2Secondary: return *Ls2Twin;
    case TInputField::R2Secondary: return *R2Twin;
    case TInputField::IoutSecondary: return *IoutTwin;
    case TInputField::VoutSecondary: return *VoutTwin;
    default: break;
    }
    throw std::logic_error("only Ls2, R2, Iout and Vout have secondary-side twins");
}

TGraph2D* TMainWindow::LossChartWidget() const
{
    return LossSweepChart->Chart();
}

TGraph2D::TLine* TMainWindow::SweepLine(TSweepLine Which) const
{
    switch (Which) {
    case TSweepLine::Vout: return LineVout;
    case TSweepLine::VSwitchOn: return LineVSwitchOn;
    case TSweepLine::ISwitchOn: return LineISwitchOn;
    case TSweepLine::ISwitchOff: return LineISwitchOff;
    }
    throw std::logic_error("no such sweep line");
}

// Reads the Export page as it is at the click. An empty ParameterFile makes the export folder
// relative to the program's current folder.
TExportRequest TMainWindow::ExportRequest() const
{
    TExportRequest Request;
    Request.ParameterFile = ParameterFile;
    Request.Folder = EditExportPath->text();
    // The current and voltage in the name are the secondary-side values,
    // whichever set of fields is shown.
    Request.Name = {EditExportName->text(), EditVin->text(), EditIoutSecondary->text(),
                    EditVoutSecondary->text(), FrequencyText()};
    // The spin box keeps this between 10 and 10000.
    Request.Resolution = SpinEditExportResolution->value();
    Request.DeleteEarlier = CheckBoxAutoDel->isChecked();
    return Request;
}

// Runs Recompute at once, with no sender and without waiting for the timer, then hands back the
// recomputer that holds its result.
TRecompute& TMainWindow::RecomputeNow()
{
    Recompute(nullptr);
    return *Recomputer;
}

bool TMainWindow::TankFollowsTiming() const
{
    return CresFollowsTiming->isChecked();
}

// setText emits textChanged, and ConnectEvents bound that to ScheduleRecompute, so a written Ton
// leads to a recompute.
void TMainWindow::WriteTon(const QString& Text)
{
    EditTon->setText(Text);
}

// The frequency as Recompute last wrote it. It is empty when the period has no length, and the
// export name uses this text as it stands.
QString TMainWindow::FrequencyText() const
{
    return LabelSwitchingFrequency->text();
}

void TMainWindow::NameControls()
{
    // Gives each control a fixed object name, so it can be looked up by name rather than by
    // pointer.
    const std::pair<QObject*, const char*> Controls[] = {
        {PlotPagesSplitter, "PlotPagesSplitter"}, {PanelPlot, "PanelPlot"}, {EditErr, "EditErr"},
        {PanelOperatingPoint, "PanelOperatingPoint"}, {Pages, "Pages"},
        {ElementsPage, "ElementsPage"}, {ClockingPage, "ClockingPage"}, {ShowPage, "ShowPage"},
        {ExportPage, "ExportPage"}, {LogPage, "LogPage"}, {LossesPage, "LossesPage"},
        {MenuOpen, "MenuOpen"}, {MenuSave, "MenuSave"}, {MenuSaveAs, "MenuSaveAs"},
        {MenuSavePicture, "MenuSavePicture"}, {MenuCopyPicture, "MenuCopyPicture"},
        {MenuQuit, "MenuQuit"}, {Recomputer, "Recomputer"},
        {ExportHoldTimer, "ExportHoldTimer"},
        {Circuit, "Circuit"}, {TransformerCircuit, "TransformerCircuit"},
        {LabelVin, "LabelVin"}, {LabelVinUnit, "LabelVinUnit"}, {LabelCq1Unit, "LabelCq1Unit"},
        {LabelCq2Unit, "LabelCq2Unit"}, {LabelCresUnit, "LabelCresUnit"},
        {LabelUnderResonance, "LabelUnderResonance"}, {ResonanceSlider, "ResonanceSlider"},
        {LabelOverResonance, "LabelOverResonance"}, {LabelLs1Unit, "LabelLs1Unit"},
        {LabelLs2Unit, "LabelLs2Unit"}, {LabelLhUnit, "LabelLhUnit"}, {LabelR2Unit, "LabelR2Unit"},
        {LabelRatio, "LabelRatio"}, {LabelIout, "LabelIout"}, {LabelIoutUnit, "LabelIoutUnit"},
        {LabelIoutDelivered, "LabelIoutDelivered"}, {LabelVout, "LabelVout"},
        {LabelVoutUnit, "LabelVoutUnit"}, {LabelAlert, "LabelAlert"},
        {LabelAlertFields, "LabelAlertFields"}, {LabelVf, "LabelVf"}, {LabelVfUnit, "LabelVfUnit"},
        {LabelSwitchingFrequency, "LabelSwitchingFrequency"},
        {TimeLegend, "TimeLegend"}, {LossSweepLegend, "LossSweepLegend"},
        {LabelExportPath, "LabelExportPath"}, {LabelExportName, "LabelExportName"},
        {LabelExportNameSuffix, "LabelExportNameSuffix"},
        {LabelExportResolution, "LabelExportResolution"},
        {SpinEditExportResolution, "SpinEditExportResolution"}, {ButtonExport, "ButtonExport"},
        {FindTon, "FindTon"}, {LogView, "LogView"},
        {GainViewButton, "GainViewButton"}, {ZvsMapViewButton, "ZvsMapViewButton"},
        {RangeViewButton, "RangeViewButton"},
        {Design, "Design"},
    };
    for (const auto& [Control, Name] : Controls)
        Control->setObjectName(QLatin1String(Name));
    // Each loss field is named "EditLoss" followed by its parameter key, indexed like LossFields.
    for (std::size_t i = 0; i < kLossFieldCount; ++i)
        EditLosses[i]->setObjectName(QStringLiteral("EditLoss") + QLatin1String(LossFields[i].Key));
}

// The destructor clears Observer after ClearStates, so the engine keeps no pointer to
// IntervalPlot, which goes with this window's members.
TMainWindow::~TMainWindow()
{
    // A design computation still running uses the engine: it ends first.
    if (Design)
        Design->Stop();
    // The intervals' waveforms and markers unregister from Plot, which must
    // still exist; the child widgets go after this body.
    Sim().ClearStates();
    Sim().Observer = nullptr;
}

// Builds the menu, the splitter with the plot pane and the tabbed pages, the starting window size,
// the recomputer and the export timer.
void TMainWindow::BuildFrame()
{
    MenuFile = menuBar()->addMenu(QStringLiteral("file"));
    MenuOpen = MenuFile->addAction(QStringLiteral("open"));
    MenuSave = MenuFile->addAction(QStringLiteral("save..."));
    MenuSaveAs = MenuFile->addAction(QStringLiteral("save as..."));
    MenuFile->addSeparator();
    MenuSavePicture = MenuFile->addAction(QStringLiteral("Save plot as image\u2026"));
    MenuCopyPicture = MenuFile->addAction(QStringLiteral("Copy plot as image"));
    MenuFile->addSeparator();
    MenuQuit = MenuFile->addAction(QStringLiteral("quit"));
    MenuOpen->setShortcut(QKeySequence::Open);
    MenuSave->setShortcut(QKeySequence::Save);
    // Save As has no standard key on every platform, so it gets Ctrl+Shift+S explicitly.
    MenuSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    MenuCopyPicture->setShortcut(QKeySequence::Copy);
    MenuQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // No pane can be dragged down to zero height.
    PlotPagesSplitter = new QSplitter(Qt::Vertical, this);
    PlotPagesSplitter->setChildrenCollapsible(false);
    setCentralWidget(PlotPagesSplitter);

    // The plot joins this pane in CreatePlotAndStart; the error line takes a
    // row under it while it has something to say.
    PanelPlot = new QWidget(PlotPagesSplitter);
    // Row 0 holds the plot, and row 1 holds the error line or the loss chart. Column 1 holds the
    // operating-point panel.
    PlotLayout = new QGridLayout(PanelPlot);
    PlotLayout->setContentsMargins(0, 0, 0, 0);
    EditErr = new QLineEdit(PanelPlot);
    EditErr->setReadOnly(true);
    EditErr->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette ErrPalette = EditErr->palette();
    ErrPalette.setColor(QPalette::Text, Qt::red);
    EditErr->setPalette(ErrPalette);
    EditErr->hide();
    // Under the plot, not over it: the plot's lowest axis labels stay seen.
    PlotLayout->addWidget(EditErr, 1, 0);
    // The panel spans both rows, so the error line and the loss chart only take the plot's width.
    PanelOperatingPoint = new TOperatingPanel(PanelPlot);
    PlotLayout->addWidget(PanelOperatingPoint, 0, 1, 2, 1);
    // Only row 0 grows, so row 1 stays as tall as its content.
    PlotLayout->setRowStretch(0, 1);

    // The tabs appear in a different order from the order the pages are built in: Losses comes
    // before Export.
    Pages = new QTabWidget(PlotPagesSplitter);
    ElementsPage = new QWidget;
    ClockingPage = new QWidget;
    ShowPage = new QWidget;
    ExportPage = new QWidget;
    LogPage = new QWidget;
    LossesPage = new QWidget;
    Pages->addTab(ElementsPage, QStringLiteral("Elements"));
    Pages->addTab(ClockingPage, QStringLiteral("Clocking"));
    Pages->addTab(ShowPage, QStringLiteral("Show"));
    Pages->addTab(LossesPage, QStringLiteral("Losses"));
    Pages->addTab(ExportPage, QStringLiteral("Export"));
    Pages->addTab(LogPage, QStringLiteral("Log"));

    // The window opens with the Elements page at the picture's design size.
    const int PageFrame = 2 * Pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int TabBarHeight = Pages->tabBar()->sizeHint().height();
    // Extra height from resizing the window goes to the plot. The pages keep the design height.
    PlotPagesSplitter->setStretchFactor(0, 1);
    PlotPagesSplitter->setStretchFactor(1, 0);
    PlotPagesSplitter->setSizes({PlotPaneHeight, DesignHeight + TabBarHeight + PageFrame});
    resize(DesignWidth + PageFrame,
           menuBar()->sizeHint().height() + PlotPaneHeight + PlotPagesSplitter->handleWidth() +
               DesignHeight + TabBarHeight + PageFrame);

    // Parented to the window, so Qt deletes the recomputer with it.
    Recomputer = new TRecompute(this);

    // Single-shot: one timeout per export click restores the button.
    ExportHoldTimer = new QTimer(this);
    ExportHoldTimer->setSingleShot(true);
    ExportHoldTimer->setInterval(ExportHoldMs);
}

// The field is placed at its design coordinates. Fields made at 0, 0 are placed later by Anchors.
// Setting the colour to exactly FieldColorNormal lets MarkReadFields recognise a white field by
// comparison.
QLineEdit* TMainWindow::NewValueField(int Left, int Top, const QString& Text)
{
    auto* Field = new QLineEdit(Text, ElementsPage);
    Field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Field->setGeometry(Left, Top, ValueFieldWidth, Field->sizeHint().height());
    SetFieldColor(Field, FieldColorNormal);
    return Field;
}

// The unit stands just right of its field and moves with it when Anchors.Apply runs.
QLabel* TMainWindow::NewUnitLabel(QLineEdit* Field, const QString& Unit)
{
    QLabel* Label = NewLabel(ElementsPage, Unit);
    Anchors.Add(Label, TPlacement::RightOf, Field);
    return Label;
}

void TMainWindow::BuildElementsPage()
{
    // The page starts at the picture's design size. SetUpPictureLayout later takes the picture's
    // size as the base for scaling.
    ElementsPage->resize(DesignWidth, DesignHeight);
    Circuit = NewPicture(ElementsPage, QStringLiteral(":/pictures/circuit.svg"));
    Circuit->setGeometry(0, 0, DesignWidth, DesignHeight);
    // The transformer picture is drawn while the secondary-side fields are shown; SwitchShownSide
    // swaps the two pictures.
    TransformerCircuit = NewPicture(ElementsPage, QStringLiteral(":/pictures/circuitu.svg"));
    TransformerCircuit->setGeometry(0, 0, DesignWidth, DesignHeight);
    TransformerCircuit->hide();

    // The controls that follow the picture stand at their design places; the
    // others are anchored to them below.
    LabelVin = NewLabel(ElementsPage, QStringLiteral("Vin = "));
    LabelVin->move(104, 16);
    // A gap of 0 puts the field directly against its caption.
    EditVin = NewValueField(0, 0, QStringLiteral("380"));
    Anchors.Add(EditVin, TPlacement::RightOf, LabelVin, 0);
    LabelVinUnit = NewUnitLabel(EditVin, QStringLiteral("V"));

    EditCq1 = NewValueField(112, 56, QStringLiteral("40p"));
    LabelCq1Unit = NewUnitLabel(EditCq1, QStringLiteral("F"));

    // Cq2 starts read-only and silver because "= Cq1" starts checked. ApplyCouplings keeps the two
    // in step afterwards.
    EditCq2 = NewValueField(112, 192, QStringLiteral("40p"));
    EditCq2->setReadOnly(true);
    SetFieldColor(EditCq2, FieldColorReadOnly);
    LabelCq2Unit = NewUnitLabel(EditCq2, QStringLiteral("F"));
    Cq2FollowsCq1 = new QCheckBox(QStringLiteral("= Cq1"), ElementsPage);
    Cq2FollowsCq1->setChecked(true);
    Cq2FollowsCq1->adjustSize();
    Anchors.Add(Cq2FollowsCq1, TPlacement::RightOf, LabelCq2Unit);

    EditCres = NewValueField(129, 144, QStringLiteral("100n"));
    LabelCresUnit = NewUnitLabel(EditCres, QStringLiteral("F"));
    // Unchecked at start, so Cres is typed. When it is checked, the slider row appears and
    // Recompute writes the derived Cres.
    CresFollowsTiming = new QCheckBox(QStringLiteral("auto"), ElementsPage);
    CresFollowsTiming->adjustSize();
    Anchors.Add(CresFollowsTiming, TPlacement::RightOf, LabelCresUnit);

    // The slider runs from 0 to 100 and starts at 50. It is shown only while Cres follows the
    // timing.
    LabelUnderResonance = NewLabel(ElementsPage, QStringLiteral("LC-Freq:   [under resonance]"));
    LabelUnderResonance->move(272, 11);
    ResonanceSlider = new QSlider(Qt::Horizontal, ElementsPage);
    ResonanceSlider->setRange(0, 100);
    ResonanceSlider->setValue(50);
    ResonanceSlider->setTickPosition(QSlider::TicksBelow);
    ResonanceSlider->setTickInterval(10);
    ResonanceSlider->resize(150, ResonanceSlider->sizeHint().height());
    LabelOverResonance = NewLabel(ElementsPage, QStringLiteral("[over resonance]"));
    Anchors.Add(ResonanceSlider, TPlacement::RightOf, LabelUnderResonance);
    Anchors.Add(LabelOverResonance, TPlacement::RightOf, ResonanceSlider);
    LabelUnderResonance->hide();
    ResonanceSlider->hide();
    LabelOverResonance->hide();

    EditLs1 = NewValueField(272, 64, QStringLiteral("5u"));
    LabelLs1Unit = NewUnitLabel(EditLs1, QStringLiteral("H"));

    EditLs2 = NewValueField(480, 64, QStringLiteral("5u"));
    LabelLs2Unit = NewUnitLabel(EditLs2, QStringLiteral("H"));
    // Unchecked at start. It sits above the Ls2 field, which it makes read-only while checked.
    Ls2FollowsLs1 = new QCheckBox(QStringLiteral("=L\u03C31"), ElementsPage);
    Ls2FollowsLs1->adjustSize();
    Anchors.Add(Ls2FollowsLs1, TPlacement::Above, EditLs2);

    EditLh = NewValueField(400, 200, QStringLiteral("700u"));
    LabelLhUnit = NewUnitLabel(EditLh, QStringLiteral("H"));

    EditR2 = NewValueField(600, 64, QStringLiteral("2"));
    LabelR2Unit = NewUnitLabel(EditR2, QStringLiteral("\u03A9"));

    // Vout starts read-only and silver, because the current is the given quantity at start.
    LabelVout = NewLabel(ElementsPage, LabelVoutPrimary);
    LabelVout->move(797, 80);
    EditVout = NewValueField(0, 0, QStringLiteral("180"));
    EditVout->setReadOnly(true);
    SetFieldColor(EditVout, FieldColorReadOnly);
    Anchors.Add(EditVout, TPlacement::RightOf, LabelVout, 0);
    LabelVoutUnit = NewUnitLabel(EditVout, QStringLiteral("V"));
    // The Iout field stands above Vout, and its caption and unit anchor to it.
    EditIout = NewValueField(0, 0, QStringLiteral("1"));
    Anchors.Add(EditIout, TPlacement::Above, EditVout);
    LabelIout = NewLabel(ElementsPage, LabelIoutPrimary);
    // As tall as its field, so that what stands above the caption clears the field.
    LabelIout->setFixedHeight(EditIout->height());
    Anchors.Add(LabelIout, TPlacement::LeftOf, EditIout, 0);
    LabelIoutUnit = NewUnitLabel(EditIout, QStringLiteral("A"));
    LabelIoutDelivered = NewLabel(ElementsPage, QString());
    // Over the I'out row, where the picture leaves the page's width free: at
    // the right of the unit it would run off the page.
    Anchors.Add(LabelIoutDelivered, TPlacement::Above, LabelIout);
    LabelIoutDelivered->hide();
    // Both buttons share the Elements page as their parent, so Qt's auto-exclusive radio buttons
    // form one group, apart from the view buttons on the Show page.
    IoutGivenButton = new QRadioButton(ElementsPage);
    IoutGivenButton->setChecked(true);
    IoutGivenButton->adjustSize();
    VoutGivenButton = new QRadioButton(ElementsPage);
    VoutGivenButton->adjustSize();
    Anchors.Add(VoutGivenButton, TPlacement::LeftOf, LabelVout);
    Anchors.Add(IoutGivenButton, TPlacement::Above, VoutGivenButton);

    LabelRatio = NewLabel(ElementsPage, QStringLiteral("\u00FC = "));
    LabelRatio->move(432, 163);
    // Left-aligned, unlike the other value fields, because ü stands right after its caption.
    EditRatio = NewValueField(0, 0, QStringLiteral("10"));
    EditRatio->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Anchors.Add(EditRatio, TPlacement::RightOf, LabelRatio, 0);
    // Checked at start, so the primary-referred fields are the ones shown first.
    CheckBoxTransform = new QCheckBox(QStringLiteral("show transformed"), ElementsPage);
    CheckBoxTransform->setChecked(true);
    CheckBoxTransform->adjustSize();
    Anchors.Add(CheckBoxTransform, TPlacement::RightOf, EditRatio);

    // The secondary-side twins lie exactly over their primary-referred fields.
    EditLs2Secondary = NewValueField(0, 0, QString());
    EditR2Secondary = NewValueField(0, 0, QString());
    EditIoutSecondary = NewValueField(0, 0, QString());
    EditVoutSecondary = NewValueField(0, 0, QString());
    EditVoutSecondary->setReadOnly(true);
    SetFieldColor(EditVoutSecondary, FieldColorReadOnly);
    Anchors.Add(EditLs2Secondary, TPlacement::Over, EditLs2);
    Anchors.Add(EditR2Secondary, TPlacement::Over, EditR2);
    Anchors.Add(EditIoutSecondary, TPlacement::Over, EditIout);
    Anchors.Add(EditVoutSecondary, TPlacement::Over, EditVout);
    for (QLineEdit* Twin : {EditLs2Secondary, EditR2Secondary, EditIoutSecondary, EditVoutSecondary})
        Twin->hide();
    // Ls2 and R2 scale with ü², Vout with ü, Iout with 1/ü.
    const auto TimesSquare = [](Extended x, Extended u) { return Multiply(x, Multiply(u, u)); };
    Ls2Twin = std::make_unique<TSecondaryTwin>(EditLs2Secondary, EditLs2, TimesSquare);
    R2Twin = std::make_unique<TSecondaryTwin>(EditR2Secondary, EditR2, TimesSquare);
    VoutTwin = std::make_unique<TSecondaryTwin>(EditVoutSecondary, EditVout, Multiply);
    IoutTwin = std::make_unique<TSecondaryTwin>(EditIoutSecondary, EditIout, Divide);

    // Hidden until Recompute finds a value that parsed but lies outside its range.
    LabelAlert = NewLabel(ElementsPage,
                          QStringLiteral("An input is out of its range:"));
    QFont AlertFont = LabelAlert->font();
    AlertFont.setBold(true);
    LabelAlert->setFont(AlertFont);
    QPalette AlertPalette = LabelAlert->palette();
    AlertPalette.setColor(QPalette::WindowText, Qt::red);
    LabelAlert->setPalette(AlertPalette);
    LabelAlert->adjustSize();
    LabelAlert->move(224, 240);
    LabelAlert->hide();
    LabelAlertFields = NewLabel(ElementsPage, QString());
    LabelAlertFields->setPalette(AlertPalette);
    Anchors.Add(LabelAlertFields, TPlacement::RightOf, LabelAlert);
    LabelAlertFields->hide();

    // The rectifier's forward drop sits over the bridge, where the picture
    // leaves room: beside the bridge it would cover "show transformed".
    LabelVf = NewLabel(ElementsPage, QStringLiteral("Vf = "));
    LabelVf->move(680, 36);
    EditVf = NewValueField(0, 0, QStringLiteral("0"));
    Anchors.Add(EditVf, TPlacement::RightOf, LabelVf, 0);
    LabelVfUnit = NewUnitLabel(EditVf, QStringLiteral("V"));

    // Places every anchored control once, now that all of them exist.
    Anchors.Apply();
}

void TMainWindow::BuildClockingPage()
{
    auto* Row = new QHBoxLayout;
    Row->addWidget(NewLabel(ClockingPage, QStringLiteral("Ton =")));
    EditTon = new QLineEdit(QStringLiteral("3u"), ClockingPage);
    Row->addWidget(EditTon);
    Row->addWidget(NewLabel(ClockingPage, QStringLiteral("s    Toff=")));
    EditToff = new QLineEdit(QStringLiteral("50n"), ClockingPage);
    Row->addWidget(EditToff);
    Row->addWidget(NewLabel(ClockingPage, QStringLiteral("s   } \u2259 ")));
    LabelSwitchingFrequency = NewLabel(ClockingPage, QStringLiteral("0"));
    Row->addWidget(LabelSwitchingFrequency);
    Row->addWidget(NewLabel(ClockingPage, QStringLiteral("Hz")));
    Row->addStretch(1);
    // Find Ton writes twelve significant digits with a prefix letter: the
    // fields are wide enough to show them whole.
    const int TimeFieldWidth =
        std::max(ValueFieldWidth + 16,
                 EditTon->fontMetrics().horizontalAdvance(QStringLiteral("-0.00000000000\u00B5")) +
                     2 * EditTon->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    for (QLineEdit* Field : {EditTon, EditToff}) {
        Field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Field->setFixedWidth(TimeFieldWidth);
        SetFieldColor(Field, FieldColorNormal);
    }
    auto* Page = new QVBoxLayout(ClockingPage);
    Page->addLayout(Row);
    // Find Ton gets the window itself, so it can read the fields, write Ton and recompute.
    FindTon = new TFindTon(*this, ClockingPage);
    Page->addWidget(FindTon);
    Page->addStretch(1);
}

void TMainWindow::BuildShowPage()
{
    // Steady state is the default view. These buttons share the Show page with the design views'
    // buttons and form their own group.
    StartupViewButton = new QRadioButton(QStringLiteral("Transient startup"), ShowPage);
    SteadyViewButton = new QRadioButton(QStringLiteral("Steady state period"), ShowPage);
    SteadyViewButton->setChecked(true);
    LossSweepViewButton = new QRadioButton(
        QStringLiteral("Switching losses       from I = 0 .. Iout in"), ShowPage);
    // Default of 20 sweep points. ReadInputs passes the text without a read-only flag, because the
    // field is never derived.
    EditSteps = new QLineEdit(QStringLiteral("20"), ShowPage);
    EditSteps->setAlignment(Qt::AlignCenter);
    EditSteps->setFixedWidth(ValueFieldWidth);
    SetFieldColor(EditSteps, FieldColorNormal);
    CheckBoxAutoView = new QCheckBox(QStringLiteral("auto zoom"), ShowPage);
    CheckBoxAutoView->setChecked(true);
    // The exact periodic solve is the default; the search is the option.
    CheckBoxPeriodSearch = new QCheckBox(QStringLiteral("period-by-period search"), ShowPage);
    // Only one legend shows at a time: the time legend for the time views, the loss legend for the
    // sweep.
    TimeLegend = NewPicture(ShowPage, QStringLiteral(":/pictures/legendtime.svg"));
    LossSweepLegend = NewPicture(ShowPage, QStringLiteral(":/pictures/legendloss.svg"));
    LossSweepLegend->hide();
    for (QSvgWidget* Legend : {TimeLegend, LossSweepLegend}) {
        Legend->setFixedWidth(140);
        Legend->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    auto* SweepRow = new QHBoxLayout;
    SweepRow->addWidget(LossSweepViewButton);
    SweepRow->addWidget(EditSteps);
    SweepRow->addWidget(NewLabel(ShowPage, QStringLiteral(" steps")));
    SweepRow->addStretch(1);

    auto* Views = new QVBoxLayout;
    Views->addWidget(StartupViewButton);
    Views->addWidget(SteadyViewButton);
    Views->addLayout(SweepRow);
    // The design views add their own rows to the same column, under the sweep row.
    BuildDesignViews(Views);
    Views->addStretch(1);

    auto* Page = new QHBoxLayout(ShowPage);
    Page->addLayout(Views, 1);
    auto* Switches = new QVBoxLayout;
    Switches->addWidget(CheckBoxAutoView);
    Switches->addWidget(CheckBoxPeriodSearch);
    Switches->addStretch(1);
    Page->addLayout(Switches);
    Page->addSpacing(12);
    Page->addWidget(TimeLegend);
    Page->addWidget(LossSweepLegend);
}

void TMainWindow::BuildExportPage()
{
    LabelExportPath = NewLabel(ExportPage, QStringLiteral("Export file path (Relative to settings path):"));
    EditExportPath = new QLineEdit(ExportPage);
    LabelExportName = NewLabel(ExportPage, QStringLiteral("Export name:"));
    // "analysis" is the default start of the name. The label beside the field shows the pieces
    // that exportpage appends.
    EditExportName = new QLineEdit(QStringLiteral("analysis"), ExportPage);
    EditExportName->setFixedWidth(160);
    LabelExportNameSuffix = NewLabel(ExportPage, QStringLiteral("_Vin_Iout_Vout_Freq"));
    LabelExportResolution = NewLabel(ExportPage, QStringLiteral("Resolution: "));
    // The same range and default as TExportRequest's Resolution.
    SpinEditExportResolution = new QSpinBox(ExportPage);
    SpinEditExportResolution->setRange(10, 10000);
    SpinEditExportResolution->setValue(4000);
    CheckBoxAutoDel = new QCheckBox(
        QStringLiteral("Automatically delete all other files beginning with the export name in "
                       "this folder"),
        ExportPage);
    ButtonExport = new QPushButton(QStringLiteral("Export"), ExportPage);
    ButtonExport->setMinimumSize(160, 48);

    auto* Grid = new QGridLayout(ExportPage);
    Grid->addWidget(LabelExportPath, 0, 0);
    Grid->addWidget(LabelExportName, 0, 1);
    Grid->addWidget(EditExportPath, 1, 0);
    Grid->addWidget(EditExportName, 1, 1);
    Grid->addWidget(LabelExportNameSuffix, 1, 2);
    auto* ResolutionRow = new QHBoxLayout;
    ResolutionRow->addWidget(LabelExportResolution);
    ResolutionRow->addWidget(SpinEditExportResolution);
    ResolutionRow->addStretch(1);
    Grid->addLayout(ResolutionRow, 2, 0, 1, 3);
    Grid->addWidget(CheckBoxAutoDel, 3, 0, 1, 3);
    Grid->addWidget(ButtonExport, 4, 0, 1, 3, Qt::AlignLeft);
    Grid->setColumnStretch(0, 1);
    Grid->setRowStretch(5, 1);
}

void TMainWindow::BuildLogPage()
{
    // The engine's LogEnabled follows this box only through ApplyLogSwitch, that is, only once the
    // box is toggled.
    CheckBoxLog = new QCheckBox(QStringLiteral("Log Enabled"), LogPage);
    LogView = new QPlainTextEdit(LogPage);
    LogView->setReadOnly(true);
    LogView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    LogView->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* Page = new QVBoxLayout(LogPage);
    Page->addWidget(CheckBoxLog);
    Page->addWidget(LogView, 1);
}

void TMainWindow::BuildLossesPage()
{
    // Three groups side by side: the switches, the windings, Cres and the
    // rectifier, the core. Each row: key, field, unit; the tooltip says
    // what the key means and its range.
    const std::array<std::vector<TLossKey>, 3> Groups = {{
        {TLossKey::RdsQ1, TLossKey::RdsQ2, TLossKey::FallQ1, TLossKey::FallQ2},
        {TLossKey::R1, TLossKey::Esr, TLossKey::RectifierR},
        {TLossKey::CoreK, TLossKey::CoreAlpha, TLossKey::CoreBeta, TLossKey::Ae, TLossKey::Ve,
         TLossKey::Np},
    }};
    const std::array<QString, 3> Titles = {QStringLiteral("Switches"),
                                           QStringLiteral("Windings, Cres, rectifier"),
                                           QStringLiteral("Core (iGSE)")};
    const TPerLossField<QString> Captions = {{
        QStringLiteral("Rds(on) Q1"), QStringLiteral("Rds(on) Q2"), QStringLiteral("t_f Q1"),
        QStringLiteral("t_f Q2"),     QStringLiteral("R1"),         QStringLiteral("ESR Cres"),
        QStringLiteral("r diode"),    QStringLiteral("k"),          QStringLiteral("\u03B1"),
        QStringLiteral("\u03B2"),     QStringLiteral("Ae"),         QStringLiteral("Ve"),
        QStringLiteral("Np")}};
    auto* Grid = new QGridLayout(LossesPage);
    for (std::size_t g = 0; g < Groups.size(); ++g) {
        // Each group takes three columns (caption, field, unit): columns 0–2, 3–5 and 6–8. Column
        // 9 takes the spare width.
        const int Column = static_cast<int>(3 * g);
        auto* Title = NewLabel(LossesPage, Titles[g]);
        QFont Bold = Title->font();
        Bold.setBold(true);
        Title->setFont(Bold);
        Grid->addWidget(Title, 0, Column, 1, 3);
        // Rows start under the title. The core group, the longest, ends at row 6, so the note at
        // row 7 lies below every group.
        int Row = 1;
        for (TLossKey Key : Groups[g]) {
            const TLossField& Field = LossFields[Key];
            EditLosses[Key] = new QLineEdit(LossesPage);
            EditLosses[Key]->setFixedWidth(90);
            QString Tip = QLatin1String(Field.Key) + QStringLiteral(": ") + QString::fromUtf8(Field.Quantity);
            // An empty unit string means a unitless key, whose tip has no ", in" part.
            if (*Field.Unit)
                Tip += QStringLiteral(", in ") + QString::fromUtf8(Field.Unit);
            Tip += QStringLiteral("; ") + LossRangeText(Field.Range) +
                   QStringLiteral(". Empty: the term is left out. Numbers take SI prefixes (p n u m K M).");
            EditLosses[Key]->setToolTip(Tip);
            Grid->addWidget(NewLabel(LossesPage, Captions[Key]), Row, Column);
            Grid->addWidget(EditLosses[Key], Row, Column + 1);
            Grid->addWidget(NewLabel(LossesPage, QString::fromUtf8(Field.Unit)), Row, Column + 2);
            ++Row;
        }
        // Keeps the unit column from collapsing when a group's units are short or empty.
        Grid->setColumnMinimumWidth(Column + 2, 24);
    }
    auto* Note = NewLabel(LossesPage,
                          QStringLiteral("Estimates on the waveforms of the model's circuit, which has no "
                                         "Rds(on), R1, ESR, diode slope or core loss in it."));
    Note->setWordWrap(true);
    Grid->addWidget(Note, 7, 0, 1, 9);
    Grid->setColumnStretch(9, 1);
    Grid->setRowStretch(8, 1);
}

// The lambda ignores the signal's arguments and passes the sending control to the handler. Guard
// turns any throw into a report, so no exception leaves a Qt slot.
template <typename TSender, typename TSignal>
void TMainWindow::Bind(TSender* Sender, TSignal Signal, void (TMainWindow::*Handler)(QObject*))
{
    connect(Sender, Signal, this,
            [this, Sender, Handler] { TMessageReport::Guard([&] { (this->*Handler)(Sender); }); });
}

void TMainWindow::ConnectEvents()
{
    // The secondary-side twins are bound too, so an edit on either side is recomputed after the
    // timer.
    for (QLineEdit* Field : {EditVin, EditCq1, EditCq2, EditCres, EditLs1, EditLs2, EditLh, EditR2,
                             EditRatio, EditIout, EditVout, EditLs2Secondary, EditR2Secondary, EditIoutSecondary, EditVoutSecondary,
                             EditTon, EditToff, EditSteps, EditVf})
        Bind(Field, &QLineEdit::textChanged, &TMainWindow::ScheduleRecompute);
    for (QLineEdit* Field : EditLosses)
        Bind(Field, &QLineEdit::textChanged, &TMainWindow::ScheduleRecompute);
    Bind(ResonanceSlider, &QSlider::valueChanged, &TMainWindow::ScheduleRecompute);

    // Toggling IoutGiven also fires when VoutGiven is chosen, because the two are exclusive, so
    // one connection covers both directions.
    for (QCheckBox* Coupling : {Ls2FollowsLs1, CresFollowsTiming, Cq2FollowsCq1})
        Bind(Coupling, &QCheckBox::toggled, &TMainWindow::ApplyCouplings);
    Bind(IoutGivenButton, &QRadioButton::toggled, &TMainWindow::ApplyCouplings);
    Bind(CheckBoxTransform, &QCheckBox::toggled, &TMainWindow::SwitchShownSide);
    // These switches change what is drawn, so they recompute at once rather than after the timer.
    Bind(CheckBoxAutoView, &QCheckBox::toggled, &TMainWindow::Recompute);
    Bind(CheckBoxPeriodSearch, &QCheckBox::toggled, &TMainWindow::Recompute);
    Bind(CheckBoxLog, &QCheckBox::toggled, &TMainWindow::ApplyLogSwitch);

    // A view runs once, for the button that became selected, not again for
    // the one that lost the selection.
    for (QRadioButton* View : {StartupViewButton, SteadyViewButton, LossSweepViewButton,
                               GainViewButton, ZvsMapViewButton, RangeViewButton})
        connect(View, &QRadioButton::toggled, this, [this, View](bool Selected) {
            if (Selected)
                TMessageReport::Guard([&] { RunView(View); });
        });

    // The timer's Due signal runs Recompute with the recomputer as sender. Computed goes straight
    // to ShowResult, outside Bind's guard.
    Bind(Recomputer, &TRecompute::Due, &TMainWindow::Recompute);
    connect(Recomputer, &TRecompute::Computed, this, &TMainWindow::ShowResult);
    Bind(ExportHoldTimer, &QTimer::timeout, &TMainWindow::EndExportHold);
    Bind(ButtonExport, &QPushButton::clicked, &TMainWindow::StartExport);
    Bind(MenuOpen, &QAction::triggered, &TMainWindow::OpenFile);
    Bind(MenuSave, &QAction::triggered, &TMainWindow::SaveFile);
    Bind(MenuSaveAs, &QAction::triggered, &TMainWindow::SaveFileAs);
    Bind(MenuSavePicture, &QAction::triggered, &TMainWindow::SavePicture);
    Bind(MenuCopyPicture, &QAction::triggered, &TMainWindow::CopyPicture);
    // close() goes through closeEvent, so quitting also asks about unsaved edits.
    connect(MenuQuit, &QAction::triggered, this, &QWidget::close);

    // The Log page is refreshed whenever it is shown. The Elements page's filter is installed
    // later, in SetUpPictureLayout.
    LogPage->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Start and end.

void TMainWindow::CreatePlotAndStart(QObject* Sender)
{
    // The plot fills the upper pane; the engine draws its waveforms on it.
    Plot = new TGraph2D(PanelPlot);
    PlotLayout->addWidget(Plot, 0, 0);
    // IntervalPlot must be the engine's Observer before the first simulation, or the intervals it
    // creates get no plot pieces.
    IntervalPlot = std::make_unique<TIntervalPlot>(Plot);
    Sim().Observer = IntervalPlot.get();
    // Shares row 1 with the error line. It stays hidden until a sweep runs with a loss input set.
    LossSweepChart = std::make_unique<TLossChart>(PanelPlot);
    LossSweepChart->Chart()->setObjectName(QStringLiteral("LossChart"));
    LossSweepChart->Chart()->hide();
    PlotLayout->addWidget(LossSweepChart->Chart(), 1, 0);

    // A starting range of 0 to 10 µs, which zooming replaces once a view has a period.
    Plot->XAxes[0]->Min = 0;
    Plot->XAxes[0]->Max = 1e-5L;

    // Voltages get their own blue axis, drawn at the right edge.
    auto* VoltageAxis = new TGraph2D::TAxis(1, Plot);
    VoltageAxis->Color = 0xFF0000;
    VoltageAxis->CrossValue = 1e10L;
    VoltageAxis->Min = 0;
    VoltageAxis->Max = 400;

    // The four sweep lines exist from the start, but RunView hides them while a time view is
    // shown.
    LineVout = new TGraph2D::TLine(Plot);
    LineVSwitchOn = new TGraph2D::TLine(Plot);
    LineISwitchOn = new TGraph2D::TLine(Plot);
    LineISwitchOff = new TGraph2D::TLine(Plot);
    LineVout->Name = QStringLiteral("V'out");
    LineVSwitchOn->Name = QStringLiteral("V switch on");
    LineISwitchOn->Name = QStringLiteral("I switch on");
    LineISwitchOff->Name = QStringLiteral("I switch off");

    // What the axes carry, for their captions and the readout.
    Plot->YAxes[0]->Caption = QStringLiteral("current [A]");
    Plot->YAxes[0]->Unit = QStringLiteral("A");
    VoltageAxis->Caption = QStringLiteral("voltage [V]");
    VoltageAxis->Unit = QStringLiteral("V");
    // The readout names the interval the mouse is over.
    Plot->ReadoutNote = [this](Extended t) {
        if (LossSweepViewButton->isChecked())
            return QString();
        for (const auto& Interval : Sim().Shown.Intervals)
            if (Interval && Interval->TStart <= t && t <= Interval->TEnd)
                return QStringLiteral("state ") +
                       QString::fromStdString(srccalc::Simulation::StateName(Interval->State));
        return QString();
    };
    connect(Plot, &TGraph2D::ResetViewRequested, this,
            [this] { TMessageReport::Guard([&] { ResetView(Plot); }); });
    connect(Plot, &TGraph2D::CopyRequested, this,
            [this] { TMessageReport::Guard([&] { CopyPicture(Plot); }); });
    LineVout->YAxis = VoltageAxis;
    LineVout->Style = TLineStyle::Dashed;
    LineVSwitchOn->YAxis = VoltageAxis;
    LineISwitchOff->Style = TLineStyle::Dashed;
    // Only these lines set AutoRange here.
    for (TGraph2D::TLine* Line : LossLines())
        Line->AutoRange = true;

    // Messages from the engine go to the window's message report.
    Sim().ShowMessage = [](const std::string& Text) {
        TMessageReport::ShowMessage(QString::fromStdString(Text));
    };

    // Keeps the error line on top of its neighbours in the pane.
    EditErr->raise();
    // Runs after Anchors.Apply has placed the Elements page's controls, so it records their design
    // positions.
    SetUpPictureLayout();
    Pages->setCurrentWidget(ElementsPage);
    // The working folder stays the caller's: a relative name on the command
    // line means what it means in the shell that started the program.

    const QStringList Arguments = QCoreApplication::arguments();
    // Only the first argument is used, and only when it names an existing file. OpenFile(nullptr)
    // then loads it without asking.
    if (Arguments.size() > 1 && QFileInfo(Arguments[1]).isFile()) {
        ParameterFile = Arguments[1];
        OpenFile(nullptr);
    }

    // The first recompute, which also fills the derived fields and the frequency.
    Recompute(Sender);
}

// Stops a running design computation before the states it may be using are cleared.
void TMainWindow::ReleaseIntervals(QObject* /*Sender*/)
{
    if (Design)
        Design->Stop();
    Sim().ClearStates();
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    // The question runs no handler that may throw out of this event; a
    // failed save keeps the window open.
    bool MayClose = false;
    // If the question throws, the report shows the error and MayClose stays false, so the window
    // stays open.
    TMessageReport::Guard([&] { MayClose = MayLoseEdits(QStringLiteral("closing")); });
    if (!MayClose) {
        event->ignore();
        return;
    }
    ReleaseIntervals(this);
    event->accept();
}

// ---------------------------------------------------------------------------
// Unsaved work.

bool TMainWindow::HasUnsavedEdits() const
{
    // Works on copies. A value that is derived both now and in the saved set is taken from the
    // saved set, so a recomputed Vout or an automatic Cres alone does not count as an edit. A
    // value derived in only one of the two is compared as it is.
    TParameterSet Now = ParameterSet();
    TParameterSet Saved = SavedInputs;
    const auto Derived = [](bool NowDerived, bool SavedDerived, QString& NowValue, QString& SavedValue) {
        if (NowDerived && SavedDerived)
            NowValue = SavedValue;
    };
    Derived(Now.CalcI, Saved.CalcI, Now.Vout, Saved.Vout);
    Derived(Now.Cq1Cq2, Saved.Cq1Cq2, Now.Cq2, Saved.Cq2);
    Derived(Now.Ls1Ls2, Saved.Ls1Ls2, Now.Ls2, Saved.Ls2);
    Derived(Now.CresAuto, Saved.CresAuto, Now.Cres, Saved.Cres);
    return !(Now == Saved);
}

// The current inputs become the baseline, and the title loses its modified marker.
void TMainWindow::MarkSaved()
{
    SavedInputs = ParameterSet();
    ShowFileState();
}

void TMainWindow::ShowFileState()
{
    const QString Name = ParameterFile.isEmpty() ? QStringLiteral("untitled")
                                                 : QFileInfo(ParameterFile).fileName();
    // Qt shows "*" in place of "[*]" while windowModified is true, and nothing otherwise.
    setWindowTitle(Name + QStringLiteral("[*] \u2014 SRC / LLC calculator"));
    setWindowModified(HasUnsavedEdits());
}

void TMainWindow::WatchEdits()
{
    // Every control, those of the design views and the export page included:
    // what the parameter file holds is decided by the comparison, not here.
    const auto Update = [this] { ShowFileState(); };
    // These connections come in addition to the recompute bindings. Every change recompares the
    // whole parameter set.
    for (QLineEdit* Field : findChildren<QLineEdit*>())
        connect(Field, &QLineEdit::textChanged, this, Update);
    for (QAbstractButton* Button : findChildren<QAbstractButton*>())
        connect(Button, &QAbstractButton::toggled, this, Update);
    for (QAbstractSlider* Slider : findChildren<QAbstractSlider*>())
        connect(Slider, &QAbstractSlider::valueChanged, this, Update);
    for (QSpinBox* Spin : findChildren<QSpinBox*>())
        connect(Spin, &QSpinBox::valueChanged, this, Update);
    for (QComboBox* Combo : findChildren<QComboBox*>())
        connect(Combo, &QComboBox::currentIndexChanged, this, Update);
}

bool TMainWindow::MayLoseEdits(const QString& Action)
{
    // An edit of a secondary-side field reaches the stored primary value
    // with the recompute, which may still be waiting for its timer.
    if (Recomputer->Waiting()) {
        Recomputer->Cancel();
        TMessageReport::Guard([this] { Recompute(Recomputer); });
    }
    ShowFileState();
    if (!HasUnsavedEdits())
        return true;
    const QString Name = ParameterFile.isEmpty() ? QStringLiteral("The parameters")
                                                 : QStringLiteral("\u201C%1\u201D").arg(QFileInfo(ParameterFile).fileName());
    QMessageBox Question(QMessageBox::Warning, QStringLiteral("Unsaved changes"),
                         Name + QStringLiteral(" changed since the last save."),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    Question.setInformativeText(QStringLiteral("Save the changes before %1?").arg(Action));
    Question.setDefaultButton(QMessageBox::Save);
    // Cancel, or closing the box, lands in the default branch and keeps the edits.
    switch (Question.exec()) {
    case QMessageBox::Save:
        try {
            return SaveEdits();
        } catch (...) {
            // Not saved: the edits stay, and so does the window.
            TMessageReport::ShowException(std::current_exception());
            return false;
        }
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

// Without a file, the save goes through the Save As dialog, and a cancelled dialog returns false.
// An exception from SaveFileTo passes to the caller.
bool TMainWindow::SaveEdits()
{
    if (ParameterFile.isEmpty())
        return SaveEditsAs();
    SaveFileTo(ParameterFile);
    return true;
}

bool TMainWindow::SaveEditsAs()
{
    const QString Name = paramfile::AskSaveName(this, ParameterFile);
    if (Name.isEmpty())
        return false;
    // The absolute name is kept, because exports resolve their folder against it.
    SaveFileTo(QFileInfo(Name).absoluteFilePath());
    return true;
}

// Every event is passed on after the reaction. A resize re-places the picture's fields, and
// showing the Log page reloads the log's tail.
bool TMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ElementsPage && event->type() == QEvent::Resize)
        FollowPicture(ElementsPage);
    else if (watched == LogPage && event->type() == QEvent::Show)
        ShowLog(LogPage);
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Recompute cycle.

void TMainWindow::ScheduleRecompute(QObject* /*Sender*/)
{
    // Rearms the recomputer's timer, so a burst of keystrokes leads to one recompute.
    Recomputer->Schedule();
}

// Four significant digits with an SI prefix.
void TMainWindow::ShowValue(QLineEdit* Field, Extended x)
{
    Field->setText(FormatSI(ToDouble(x), 4));
}

// Order matches TSweepLine: Vout, then the switch-on voltage, then the switch-on and switch-off
// currents.
std::array<TGraph2D::TLine*, 4> TMainWindow::LossLines() const
{
    return {LineVout, LineVSwitchOn, LineISwitchOn, LineISwitchOff};
}

// The panel shows only with a time view. The steady-state method and notice are passed only when
// the last view showed a steady period.
void TMainWindow::ShowOperatingPoint(bool TimeView)
{
    PanelOperatingPoint->setVisible(TimeView);
    const TRecomputeResult& Result = LastResult();
    const TViewResult& View = Result.View;
    if (TimeView)
        PanelOperatingPoint->ShowPoint(Result.OperatingPoint, View.SteadyShown ? View.SteadyMethod : QString(),
                                       View.SteadyShown ? View.SteadyNotice : QString(), Result.Losses,
                                       Result.Params.Losses.Any());
}

// One full switching period is 2·(Ton + Toff). The defaults 3u and 50n give 6.1 µs, which is about
// 163.9 kHz.
Extended TMainWindow::SwitchingPeriod() const
{
    return Multiply(2, Add(Sim().Params.Ton, Sim().Params.Toff));
}

// The same 6.1 µs with the defaults, summed in the order the half-periods run. The time views zoom
// to this end.
Extended TMainWindow::ScheduledPeriodEnd() const
{
    return Add(Add(Add(Sim().Params.Ton, Sim().Params.Toff), Sim().Params.Ton), Sim().Params.Toff);
}

// Typed carries each field's text, a flag set to false here, and whether the field is read-only.
TCalculatorInputs TMainWindow::ReadInputs(bool Transformed)
{
    TCalculatorInputs Inputs;
    const auto Typed = [](const QLineEdit* Field) {
        return TTypedValue{Field->text(), false, Field->isReadOnly()};
    };
    Inputs.Vin = Typed(EditVin);
    Inputs.Cq1 = Typed(EditCq1);
    Inputs.Cq2 = Typed(EditCq2);
    Inputs.Cres = Typed(EditCres);
    Inputs.Ls1 = Typed(EditLs1);
    Inputs.Ratio = Typed(EditRatio);
    Inputs.Lh = Typed(EditLh);
    Inputs.Vf = Typed(EditVf);
    Inputs.Ton = Typed(EditTon);
    Inputs.Toff = Typed(EditToff);
    Inputs.Steps = EditSteps->text();
    Inputs.Cq2FollowsCq1 = Cq2FollowsCq1->isChecked();
    Inputs.Ls2FollowsLs1 = Ls2FollowsLs1->isChecked();
    Inputs.CresFollowsTiming = CresFollowsTiming->isChecked();
    Inputs.Resonance = ResonanceSlider->value();
    for (std::size_t i = 0; i < kLossFieldCount; ++i)
        Inputs.Losses[i] = EditLosses[i]->text();
    // ü as the model reads it, for the secondary fields' own reading.
    const Extended RatioTyped = calculator::ReadRatio(Inputs.Ratio);
    if (Transformed) {
        Inputs.Ls2 = Typed(EditLs2);
        Inputs.R2 = Typed(EditR2);
        Inputs.Iout = Typed(EditIout);
        Inputs.Vout = Typed(EditVout);
    } else {
        // The primary-referred fields, which a file stores, keep what was
        // typed unless the secondary-side field was changed.
        if (!Inputs.Ls2FollowsLs1)
            Inputs.Ls2 = Ls2Twin->Input(RatioTyped);
        Inputs.R2 = R2Twin->Input(RatioTyped);
        Inputs.Vout = VoutTwin->Input(RatioTyped);
        Inputs.Iout = IoutTwin->Input(RatioTyped);
    }
    return Inputs;
}

void TMainWindow::Recompute(QObject* Sender)
{
    // The run about to happen covers any edits still waiting for the timer.
    Recomputer->Cancel();

    // The fields as the model reads them: whichever set of the four
    // transformed values is shown is read; the other is rewritten below.
    const bool Transformed = CheckBoxTransform->isChecked();
    const TCalculatorInputs Inputs = ReadInputs(Transformed);

    // The engine holds the parameters before the fields derived from them
    // are written, which may end the recompute through the error report.
    const TCalculatorParams& P = Recomputer->Read(Inputs);
    const Extended u = P.Ratio;
    MarkReadFields(P, Transformed);

    // The shown Cq2 and Ls2 texts follow Cq1 and Ls1 only after the read. The inputs themselves
    // carry the follow flags.
    if (Inputs.Cq2FollowsCq1)
        EditCq2->setText(EditCq1->text());
    if (Inputs.Ls2FollowsLs1) {
        EditLs2->setText(EditLs1->text());
        // The twin of a followed Ls2 is rewritten only when Ls1 read without error.
        if (!P.HasError(QStringLiteral("Ls1")))
            Ls2Twin->Show(Divide(P.Ls2, Multiply(u, u)), u, ShownDigits);
    }
    // A value out of its range stays as typed: its twin could not show it.
    const auto Usable = [&P](const char* Name) { return !P.HasError(QLatin1String(Name)); };
    if (Transformed) {
        if (Usable("Ls2"))
            Ls2Twin->Show(Divide(P.Ls2, Multiply(u, u)), u, ShownDigits);
        if (Usable("R2"))
            R2Twin->Show(Divide(P.R2, Multiply(u, u)), u, ShownDigits);
        if (Usable("Vout"))
            VoutTwin->Show(Divide(P.VoutGiven, u), u, ShownDigits);
        if (Usable("Iout"))
            IoutTwin->Show(Multiply(u, P.Iout), u, ShownDigits);
    } else {
        if (!Inputs.Ls2FollowsLs1 && Usable("Ls2"))
            Ls2Twin->Accept(Inputs.Ls2, P.Ls2, u);
        if (Usable("R2"))
            R2Twin->Accept(Inputs.R2, P.R2, u);
        if (Usable("Vout"))
            VoutTwin->Accept(Inputs.Vout, P.VoutGiven, u);
        if (Usable("Iout"))
            IoutTwin->Accept(Inputs.Iout, P.Iout, u);
    }

    // With automatic Cres, the derived value is written into the field. A NaN leaves the field
    // empty.
    if (Inputs.CresFollowsTiming) {
        if (!IsNaNValue(P.Cres)) {
            ShowValue(EditCres, P.Cres);
        } else {
            EditCres->setText(QString());
            LabelSwitchingFrequency->setText(QString());
        }
    }
    // No frequency for a period of no length (an unreadable one shows NaN).
    if (const Extended Period = SwitchingPeriod(); std::isnan(Period) || Period > 0)
        LabelSwitchingFrequency->setText(FormatSI(ToDouble(Divide(1, Period)), 10));
    else
        LabelSwitchingFrequency->setText(QString());

    // The fields written above have re-armed the timer through their change events.
    Recomputer->Cancel();

    // The view starts only after every field write, so the writes' change events cannot start
    // another run.
    RunView(Sender);

    // A red field already marks its own fault; the notice is for values that
    // parsed but lie outside their range (a negative Vf is no diode drop).
    const QString RangeNotice = P.RangeNotice();
    // The alert appears only when a value is out of range and none is unreadable.
    LabelAlert->setVisible(!RangeNotice.isEmpty() && !P.Unreadable());
    LabelAlertFields->setText(LabelAlert->isHidden() ? QString() : RangeNotice);
    LabelAlertFields->adjustSize();
    LabelAlertFields->setVisible(!LabelAlert->isHidden());
    // The alert's text width may have changed, so the anchored controls are placed again.
    Anchors.Apply();
}

// Read-only always comes with silver, and editable with white.
void TMainWindow::SetFieldEditable(QLineEdit* Field, bool Editable)
{
    Field->setReadOnly(!Editable);
    SetFieldColor(Field, Editable ? FieldColorNormal : FieldColorReadOnly);
}

// Only parse failures count as errors here. Range errors go to the alert instead. Fields that
// follow another field or hold a derived value are left alone.
void TMainWindow::MarkReadFields(const TCalculatorParams& Read, bool Transformed)
{
    // A field whose text failed turns light red; a light-red field that
    // reads again turns white, or silver when it holds a result. A result
    // field left empty holds no result and keeps its colour.
    const auto Mark = [&Read](QLineEdit* Field, const char* Name, bool Secondary = false) {
        const bool Failed = std::any_of(Read.Errors.begin(), Read.Errors.end(), [&](const TInputError& Error) {
            return !Error.OutOfRange && Error.Name == QLatin1String(Name) && Error.Secondary == Secondary;
        });
        if (Failed) {
            SetFieldColor(Field, FieldColorError);
            return;
        }
        if (Field->isReadOnly() && Field->text().trimmed().isEmpty())
            return;
        if (FieldColor(Field) == FieldColorError)
            SetFieldColor(Field, FieldColorNormal);
        // A read-only field that just turned white, or was white, becomes silver. One that is
        // already silver stays so.
        if (Field->isReadOnly() && FieldColor(Field) == FieldColorNormal)
            SetFieldColor(Field, FieldColorReadOnly);
    };
    Mark(EditVin, "Vin");
    Mark(EditCq1, "Cq1");
    if (!Cq2FollowsCq1->isChecked())
        Mark(EditCq2, "Cq2");
    if (!CresFollowsTiming->isChecked())
        Mark(EditCres, "Cres");
    Mark(EditLs1, "Ls1");
    Mark(EditRatio, "u");
    Mark(EditLh, "Lh");
    // The secondary-side fields were coloured as they were read.
    if (Transformed) {
        if (!Ls2FollowsLs1->isChecked())
            Mark(EditLs2, "Ls2");
        Mark(EditR2, "R2");
        Mark(EditIout, "Iout");
        Mark(EditVout, "Vout");
    }
    Mark(EditVf, "Vf");
    Mark(EditTon, "Ton");
    Mark(EditToff, "Toff");
    Mark(EditSteps, "Steps");
    for (std::size_t i = 0; i < kLossFieldCount; ++i)
        Mark(EditLosses[i], LossFields[i].Key);
}

// Applies every checkbox and the Iout/Vout choice to which fields are editable, then recomputes at
// once.
void TMainWindow::ApplyCouplings(QObject* Sender)
{
    SetFieldEditable(EditLs2, !Ls2FollowsLs1->isChecked());
    SetFieldEditable(EditLs2Secondary, !Ls2FollowsLs1->isChecked());

    const bool AutoCres = CresFollowsTiming->isChecked();
    SetFieldEditable(EditCres, !AutoCres);
    LabelUnderResonance->setVisible(AutoCres);
    LabelOverResonance->setVisible(AutoCres);
    ResonanceSlider->setVisible(AutoCres);

    SetFieldEditable(EditCq2, !Cq2FollowsCq1->isChecked());

    // On each side, exactly one of Iout and Vout is typed. The other is read-only and derived.
    const bool CurrentGiven = IoutGivenButton->isChecked();
    SetFieldEditable(EditIout, CurrentGiven);
    SetFieldEditable(EditIoutSecondary, CurrentGiven);
    SetFieldEditable(EditVout, !CurrentGiven);
    SetFieldEditable(EditVoutSecondary, !CurrentGiven);

    Recompute(Sender);
}

// Swaps the shown side: pictures, fields and captions change, but no values do.
void TMainWindow::SwitchShownSide(QObject* /*Sender*/)
{
    // Nothing is recomputed: the last Recompute kept the hidden set up to date.
    const bool Transformed = CheckBoxTransform->isChecked();
    // One field of each pair is seen: the other is hidden, not merely covered.
    for (QLineEdit* Twin : {EditLs2Secondary, EditR2Secondary, EditIoutSecondary, EditVoutSecondary})
        Twin->setVisible(!Transformed);
    for (QLineEdit* Primary : {EditLs2, EditR2, EditIout, EditVout})
        Primary->setVisible(Transformed);
    Circuit->setVisible(Transformed);
    TransformerCircuit->setVisible(!Transformed);
    LabelIout->setText(Transformed ? LabelIoutPrimary : LabelIoutSecondary);
    LabelVout->setText(Transformed ? LabelVoutPrimary : LabelVoutSecondary);
    LabelIout->adjustSize();
    LabelVout->adjustSize();
    // The delivered current is shown on the side now in view, so it is re-scaled.
    ShowIoutDelivered();
    Anchors.Apply();
}

// ---------------------------------------------------------------------------
// Views.

void TMainWindow::RunView(QObject* Sender)
{
    // The design views run through their own path and return here.
    if (DesignViewSelected()) {
        RunDesignView();
        return;
    }
    ShowDesignPane(false);

    // The sweep lines are hidden for a time view. ShowResult shows them again for a sweep.
    for (TGraph2D::TLine* Line : LossLines())
        Line->Visible = false;
    TimeLegend->show();
    LossSweepLegend->hide();

    TViewRequest Request;
    // With neither the startup nor the steady button checked, and no design view, the choice falls
    // to the load sweep.
    Request.View = StartupViewButton->isChecked() ? TCalculatorView::Startup
                   : SteadyViewButton->isChecked() ? TCalculatorView::Steady
                                                   : TCalculatorView::LossSweep;
    Request.CurrentGiven = IoutGivenButton->isChecked();
    Request.ExactSteady = !CheckBoxPeriodSearch->isChecked();
    Request.NoSteadyStateText = NoSteadyStateText();

    DrawingStopwatch.Reset();
    // The result comes back through Computed, to ShowResult.
    ShownSender = Sender;
    Recomputer->Run(Request);
}

void TMainWindow::ShowResult(const TRecomputeResult& Shown)
{
    QObject* const Sender = ShownSender;
    const TViewRequest& Request = Shown.Request;
    const TViewResult& Result = Shown.View;
    // A run that refused its inputs produced nothing, so it has its own, shorter display.
    if (Result.InputsRefused) {
        ShowRefusedInputs(Sender, Request);
        return;
    }
    const bool TimingParsed = Shown.TimingRead;

    Extended ViewEnd = 0;  // right end of the time or current axis
    // With the current given, the steady period yields Vout, which goes into the field and its
    // twin. Without a steady state the twin is emptied, and EditVout keeps its text.
    if (Request.View == TCalculatorView::Steady && Request.CurrentGiven) {
        if (!Result.NoSteadyState) {
            ShowValue(EditVout, Result.VoutBehind);
            VoutTwin->Show(Divide(Result.VoutBehind, Sim().Params.Ratio), Sim().Params.Ratio, ShownDigits);
        } else {
            VoutTwin->Clear();
        }
    }
    if (Request.View != TCalculatorView::LossSweep) {
        ViewEnd = ScheduledPeriodEnd();
    } else {
        if (Result.SweepSkipped) {
            LossSweepChart->Chart()->hide();
            ShowOperatingPoint(false);
            return;
        }
        // One point per sweep step. The four lines and SweepCurrents are sized to match.
        const auto Steps = static_cast<std::size_t>(Result.Sweep.size());
        for (TGraph2D::TLine* Line : LossLines())
            Line->Points.resize(Steps);
        // SweepCurrents keeps the primary-referred current of each point, whichever side is shown.
        SweepCurrents.resize(Steps);
        // The load axis in the current the user types: I'out, or Iout =
        // ü·I'out while the secondary-side fields are shown.
        const bool SecondaryLoad = !CheckBoxTransform->isChecked();
        for (std::size_t k = 0; k < Steps; ++k) {
            const TSweepPoint& Point = Result.Sweep[k];
            SweepCurrents[k] = Point.Iout;
            // On the secondary side, I'out = 0.5 A with ü = 10 is drawn at 5 A.
            const Extended Load = SecondaryLoad ? Multiply(Point.Iout, Sim().Params.Ratio) : Point.Iout;
            LineVout->Points[k] = {Load, Point.Vout};
            LineVSwitchOn->Points[k] = {Load, Point.VOnMax};
            LineISwitchOn->Points[k] = {Load, Point.IOnMax};
            LineISwitchOff->Points[k] = {Load, Point.IOffMax};
        }
        // The last point's intervals would stay on the plot, and "auto
        // zoom" would fit the axes to their i_1(0) and v_mid(0) instead of
        // to the curves.
        TIntervalPlot::ShowStatesOnPlot(Sim(), false);
        for (TGraph2D::TLine* Line : LossLines())
            Line->Visible = true;
        const Extended Iout = Shown.Params.Iout;
        // The axis ends at the typed load, converted the same way: I'out = 1 A with ü = 10 ends
        // the axis at 10 A.
        ViewEnd = SecondaryLoad ? Multiply(Iout, Sim().Params.Ratio) : Iout;
        TimeLegend->hide();
        LossSweepLegend->show();
        const bool LossesAsked = Shown.Params.Losses.Any();
        LossSweepChart->Chart()->setVisible(LossesAsked);
        // An infinite or NaN end would put that value into the loss chart's axis, so the chart is
        // not drawn then.
        if (LossesAsked && std::isfinite(ViewEnd))
            LossSweepChart->Show(Result.Sweep, SecondaryLoad, Sim().Params.Ratio, ViewEnd);
    }
    // Any time view hides the loss chart, whatever the last sweep showed.
    if (Request.View != TCalculatorView::LossSweep)
        LossSweepChart->Chart()->hide();

    // An interval that a time view reuses in place may come from a sweep,
    // which hid it.
    if (!LossSweepViewButton->isChecked())
        TIntervalPlot::ShowStatesOnPlot(Sim(), true);

    // EditVout and EditVoutSecondary re-armed the timer.
    Recomputer->Cancel();

    TGraph2D::TAxis& Horizontal = *Plot->XAxes[0];
    if (LossSweepViewButton->isChecked()) {
        Horizontal.Title = CheckBoxTransform->isChecked()
                               ? QStringLiteral("load current I'out (primary-referred)")
                               : QStringLiteral("load current Iout (secondary side)");
        Horizontal.Unit = QStringLiteral("A");
    } else {
        Horizontal.Title = QStringLiteral("time t");
        Horizontal.Unit = QStringLiteral("s");
    }
    // NaN when the timing was unreadable or the end is not finite. ResetView then leaves the axes
    // alone.
    LastViewEnd = TimingParsed && std::isfinite(ViewEnd) ? ViewEnd : NaNValue();

    // An unreadable I'out leaves the sweep without an end, as an unreadable
    // timing does the time views: zooming to it would put a NaN into the axis
    // range, where it stays while "auto zoom" is off.
    DrawingStopwatch.Time([&] {
        // Without auto zoom the axes keep their range, and only the data are redrawn.
        if (CheckBoxAutoView->isChecked() && TimingParsed && std::isfinite(ViewEnd)) {
            ZoomToView(Sender, ViewEnd);
        } else {
            Plot->Redraw(Sender);
        }
    });

    // The operating-point panel belongs to the time views.
    ShowOperatingPoint(!LossSweepViewButton->isChecked());
    ShowIoutDelivered();

    // The red line is for failures; how a shown result was found is the
    // operating-point panel's information.
    if (!Sim().ErrorText.empty()) {
        EditErr->setText(QString::fromStdString(Sim().ErrorText));
        EditErr->show();
    } else {
        EditErr->hide();
    }
}

// The refused run leaves the plot as it was. Only the red line and the figures change.
void TMainWindow::ShowRefusedInputs(QObject* Sender, const TViewRequest& Request)
{
    // Nothing ran: no waveform, no figure, and the red line names the inputs.
    if (Request.View == TCalculatorView::Steady && Request.CurrentGiven)
        VoutTwin->Clear();
    // Clears the view end, so Reset view does nothing until a run succeeds.
    LastViewEnd = NaNValue();
    Recomputer->Cancel();
    DrawingStopwatch.Time([&] { Plot->Redraw(Sender); });
    ShowOperatingPoint(Request.View != TCalculatorView::LossSweep);
    ShowIoutDelivered();
    EditErr->setText(QString::fromStdString(Sim().ErrorText));
    EditErr->show();
}

// The horizontal range starts at 0 and ends at ViewEnd, which is the period end for time views and
// the load end for the sweep.
void TMainWindow::ZoomToView(QObject* Sender, Extended ViewEnd)
{
    Plot->XAxes[0]->Min = 0;
    Plot->XAxes[0]->Max = ViewEnd;
    Plot->Redraw(Sender);  // gathers the data range of every vertical axis
    for (TGraph2D::TAxis* Axis : Plot->YAxes)
        Axis->Autoscale();
    Plot->Redraw(Sender);
}

// Does nothing until a run has left a finite end.
void TMainWindow::ResetView(QObject* /*Sender*/)
{
    // The samples stay valid: only the axes change.
    if (!IsNaNValue(LastViewEnd))
        ZoomToView(Plot, LastViewEnd);
}

// ---------------------------------------------------------------------------
// Pictures of the plot.

QString TMainWindow::PictureCaption() const
{
    // The caption follows the selected view: the design view's own caption, the sweep's step
    // count, or the operating point.
    if (DesignViewSelected())
        return Design->Caption();
    if (LossSweepViewButton->isChecked())
        return QStringLiteral("Load sweep 0 .. I'out in %1 steps").arg(LastParams().Steps);
    return OperatingPointCaption(LastResult().OperatingPoint);
}

// The image has room for the caption, which is drawn into it.
QImage TMainWindow::Picture() const
{
    const QString Caption = PictureCaption();
    TGraph2D& Shown = ShownChart();
    return plotpicture::Render(Shown, plotpicture::SizeWithCaption(Shown, Caption), Caption);
}

void TMainWindow::CopyPicture(QObject* /*Sender*/)
{
    QGuiApplication::clipboard()->setImage(Picture());
}

// The dialog opens in the parameter file's folder, or in the current folder while there is none,
// the same rule exportpage::BaseDir uses.
void TMainWindow::SavePicture(QObject* /*Sender*/)
{
    const QString Folder = ParameterFile.isEmpty() ? QDir::currentPath()
                                                   : QFileInfo(ParameterFile).absolutePath();
    const QString Name = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save plot as image"), Folder + QStringLiteral("/plot.png"),
        QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
    if (Name.isEmpty())
        return;
    const QString Caption = PictureCaption();
    TGraph2D& Shown = ShownChart();
    plotpicture::Save(Shown, Name, plotpicture::SizeWithCaption(Shown, Caption), Caption);
}

void TMainWindow::ShowIoutDelivered()
{
    // No period shown, or one that failed: nothing delivered to show.
    const Extended IoutDelivered = LastView().IoutDelivered;
    // Hidden for a NaN or infinite current, or for any engine error.
    if (IsNaNValue(IoutDelivered) || !std::isfinite(IoutDelivered) || !Sim().ErrorText.empty()) {
        LabelIoutDelivered->hide();
        return;
    }
    const bool Transformed = CheckBoxTransform->isChecked();
    // Converted to the shown side: 1 A primary-referred with ü = 10 is shown as 10 A on the
    // secondary side.
    const Extended Shown = Transformed ? IoutDelivered : Multiply(IoutDelivered, Sim().Params.Ratio);
    LabelIoutDelivered->setText(QStringLiteral("delivers ") +
                                FormatSI(ToDouble(Shown), ShownDigits) +
                                QStringLiteral(" A"));
    LabelIoutDelivered->adjustSize();
    LabelIoutDelivered->show();
    Anchors.Apply();
}

QString TMainWindow::NoSteadyStateText() const
{
    // The current as the user typed it, on the side the fields show.
    const QLineEdit* Typed = CheckBoxTransform->isChecked() ? EditIout : EditIoutSecondary;
    return calculator::NoSteadyStateText(Typed->text());
}

// ---------------------------------------------------------------------------
// Parameter files and export.

void TMainWindow::OpenFile(QObject* Sender)
{
    // Without a sender the name is already set (the command line at start).
    if (Sender) {
        if (!MayLoseEdits(QStringLiteral("opening another file")))
            return;
        const QString Name = paramfile::AskOpenName(this, ParameterFile);
        if (Name.isEmpty())
            return;
        ParameterFile = Name;
    }
    // Kept as a full name: the export resolves its folder against it.
    const QString Previous = ParameterFile;
    // If the load throws, the previous name comes back, so "save..." does not write to the
    // unreadable file. The rethrow lets the guard report the error.
    ParameterFile = QFileInfo(ParameterFile).absoluteFilePath();
    try {
        ShowParameterSet(TParameterSet::Load(ParameterFile));
    } catch (...) {
        // A file that cannot be read is not the one that "save..." writes.
        ParameterFile = Previous;
        ShowFileState();
        throw;
    }
    // The loaded values become the saved state.
    MarkSaved();
}

void TMainWindow::SaveFile(QObject* /*Sender*/)
{
    SaveEdits();
}

void TMainWindow::SaveFileAs(QObject* /*Sender*/)
{
    SaveEditsAs();
}

void TMainWindow::SaveFileTo(const QString& Path)
{
    // The new file is a copy of the one the parameters came from: its other
    // sections and comments go along. It is the parameter file from now on.
    ParameterSet().Save(Path, ParameterFile);
    // Set only after Save returns, so a failed save keeps the old name.
    ParameterFile = Path;
    MarkSaved();
}

void TMainWindow::StartExport(QObject* /*Sender*/)
{
    // The timer runs from here, so the button comes back a second after the
    // export whether it succeeded or not.
    ButtonExport->setEnabled(false);
    ButtonExport->setText(QStringLiteral("Exporting..."));
    ExportHoldTimer->start();
    // Run throws on a refused export, and Bind's guard reports it. The returned path is not used
    // here.
    exportpage::Run(ExportRequest(), *Plot);
}

void TMainWindow::EndExportHold(QObject* /*Sender*/)
{
    ButtonExport->setEnabled(true);
    ButtonExport->setText(QStringLiteral("Export"));
    // Stopping the timer here also covers a call made while it is still running.
    ExportHoldTimer->stop();
}

// ---------------------------------------------------------------------------
// Log page.

void TMainWindow::ShowLog(QObject* /*Sender*/)
{
    const std::vector<std::string>& Log = Sim().Log;
    QStringList Lines;
    // With 250 lines, First is 150: the view shows "[...]" and the last 100 lines. With 40 lines,
    // First is -60, which becomes 0, and all lines show without the marker.
    qsizetype First = static_cast<qsizetype>(Log.size()) - LogTailLines;
    if (First < 0)
        First = 0;
    else
        Lines << QStringLiteral("[...]");  // also at exactly 100 lines
    for (auto Line = Log.begin() + First; Line != Log.end(); ++Line)
        Lines << QString::fromStdString(*Line);
    LogView->setPlainText(Lines.join(QLatin1Char('\n')));
}

void TMainWindow::ApplyLogSwitch(QObject* /*Sender*/)
{
    Sim().LogEnabled = CheckBoxLog->isChecked();
}

// ---------------------------------------------------------------------------
// Picture layout.

void TMainWindow::SetUpPictureLayout()
{
    // The picture's size at this point is the base that every later page size is compared with.
    BaseHeight = Circuit->height();
    BaseWidth = Circuit->width();

    const auto Register = [this](QWidget* Control, bool KeepBottom) {
        // Records each control's design position. KeepBottom scales the control's bottom edge
        // instead of its top.
        RelPos.push_back({Control->y(), Control->x(), KeepBottom, Control});
    };
    Register(LabelVin, false);
    Register(LabelUnderResonance, false);
    Register(EditCres, false);
    Register(EditCq1, true);
    Register(EditCq2, true);
    Register(EditLs1, true);
    Register(EditLs2, true);
    Register(EditLh, false);
    Register(EditR2, true);
    Register(LabelVout, true);
    Register(LabelRatio, false);
    Register(LabelAlert, true);
    Register(LabelVf, false);

    // Both pictures are stretched over the whole page.
    Anchors.Add(Circuit, TPlacement::FillParent, nullptr);
    Anchors.Add(TransformerCircuit, TPlacement::FillParent, nullptr);
    // The filter is installed only now, so resizes before the base size was taken do not move
    // anything.
    ElementsPage->installEventFilter(this);
}

void TMainWindow::FollowPicture(QObject* /*Sender*/)
{
    // Example with base 271 × 961 and a page of 542 × 1922: Top 56 becomes 112 and Left 112
    // becomes 224. A KeepBottom field 20 px high becomes (56 + 20) / 271 · 542 − 20 = 132.
    const Extended H = ElementsPage->height();
    const Extended W = ElementsPage->width();
    for (const TRelPos& Entry : RelPos) {
        const int h = Entry.Control->height();
        const int Top = Entry.KeepBottom
                            ? static_cast<int>((Entry.Top + h) / Extended(BaseHeight) * H) - h
                            : static_cast<int>(Entry.Top / Extended(BaseHeight) * H);
        Entry.Control->move(Entry.Control->x(), Top);
        Entry.Control->move(static_cast<int>(Entry.Left / Extended(BaseWidth) * W), Top);
    }
    // The anchored controls follow the controls that just moved.
    Anchors.Apply();
}

}  // namespace srccalc
