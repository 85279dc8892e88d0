/*
 * Builds and runs the main window of the SRC / LLC calculator. It creates the menus, a vertical
 * splitter with the plot pane above and five tab pages below, places the Elements fields over an
 * SVG circuit picture, and wires every control through Bind so each handler runs inside
 * TMessageReport::Guard. Field edits restart a single-shot timer whose timeout calls SetValues,
 * which reads the fields into Sim.Params and derives the coupled values. SetValues then calls
 * ShowChange, which runs the selected view (start-up period, steady-state period or load sweep)
 * and updates the plot, the operating-point panel and the error line. FormCreate runs last in the
 * constructor because it creates the plot, hooks the engine's observer and does the first
 * computation. The destructor and FormClose clear the engine's intervals while the plot still
 * exists.
 */
#include "Unit1.h"

#include "arithmetic.h"
#include "exportpage.h"
#include "fieldhelp.h"
#include "findton.h"
#include "enginenames.h"
#include "inputparse.h"
#include "messagereport.h"
#include "numbertext.h"
#include "operatingpanel.h"
#include "plotpicture.h"
#include "paramfile.h"
#include "Prefixes.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QCheckBox>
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

#include <array>
#include <cmath>
#include <numbers>

// Name of the parameter file. OpenFile and SaveFileAs store it as an absolute path, and
// SavePicture starts its dialog in its folder. While it is empty, SaveFile asks for a name first.
QString SettingsPath;

namespace {

using TPlacement = TAnchorLayout::TPlacement;

// Size of the circuit picture the field positions refer to, px.
constexpr int DesignWidth = 961;
// Together with DesignWidth, this is the base size that SetUpPictureLayout records and FrameResize
// scales from when the page changes size.
constexpr int DesignHeight = 271;
// Width of every value field on the Elements page. The Steps field uses it too, and Ton and Toff
// use it plus 16 px.
constexpr int ValueFieldWidth = 56;
// Initial height of the upper splitter pane that holds the plot. BuildFrame uses it both for the
// splitter sizes and for the window height.
constexpr int PlotPaneHeight = 420;

// Quiet time after an edit: ParamChange restarts this single-shot countdown on every change, so
// typing "380" key by key gives one SetValues call, 500 ms after the last key.
constexpr int RecomputeDelayMs = 500;
// Significant digits of the values the window shows.
constexpr std::uint8_t ShownDigits = 4;
// How long the Export button stays disabled and relabelled after DoExport. TimerExport's timeout
// calls ExportFinish.
constexpr int ExportHoldMs = 1000;

// Start values of every recompute (fixed, not derived from Vin), V and A.
constexpr Extended RecomputeVcresStart = 190;
constexpr Extended RecomputeIhStart = 0;

// The log page shows this many of the engine's last log lines.
constexpr qsizetype LogTailLines = 100;

// Captions for the load fields. TransformChange switches between the primed, primary-referred
// captions and the plain, secondary-side ones.
const QString LabelIoutPrimary = QStringLiteral("I'out = ");
const QString LabelIoutSecondary = QStringLiteral("Iout = ");
const QString LabelVoutPrimary = QStringLiteral("V'out = ");
const QString LabelVoutSecondary = QStringLiteral("Vout = ");

// Reads one field through ParseValue with an empty first argument. Callers treat a NaNValue result
// as an unreadable field, as SetValues does for the ratio and Vf.
Extended Parse(QLineEdit* Field)
{
    return ParseValue(QString(), Field);
}

// A field the program fills (read-only) holds a result. Empty, it holds
// none (a load that no steady state delivers): no bad input. A text that
// does not parse turns it light red like any field; once it parses again it
// is silver, as a result field is, not white.
Extended ParseResult(QLineEdit* Field)
{
    // An editable field is input, so it parses and is colored like any other.
    if (!Field->isReadOnly())
        return Parse(Field);
    // An empty result field gives NaN and keeps its color, so a missing result is never shown as
    // an input fault.
    if (Field->text().trimmed().isEmpty())
        return NaNValue();
    const Extended Value = Parse(Field);
    // A successful parse leaves the input color; a read-only field gets its silver back. A red
    // color from a failed parse is kept.
    if (FieldColor(Field) == FieldColorNormal)
        SetFieldColor(Field, FieldColorReadOnly);
    return Value;
}

// Creates a plain-text label sized to its caption, so later moves and anchors work with its final
// width.
QLabel* NewLabel(QWidget* Parent, const QString& Caption)
{
    auto* Label = new QLabel(Caption, Parent);
    Label->setTextFormat(Qt::PlainText);
    Label->adjustSize();
    return Label;
}

// Creates a picture that passes mouse events through, so it does not take clicks meant for other
// widgets.
QSvgWidget* NewPicture(QWidget* Parent, const QString& Resource)
{
    auto* Picture = new QSvgWidget(Resource, Parent);
    Picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    return Picture;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction: the controls with their captions, defaults and events.

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
{
    // The pages must exist before ConnectEvents binds their controls and before the tooltips are
    // set. FormCreate comes last because it adds the plot and runs the first computation over the
    // finished controls.
    setWindowTitle(QStringLiteral("SRC / LLC calculator"));
    BuildFrame();
    BuildElementsPage();
    BuildClockingPage();
    BuildShowPage();
    BuildExportPage();
    BuildLogPage();
    ConnectEvents();
    TFieldHelp::SetToolTips(*this);
    FormCreate(this);
}

TForm1::~TForm1()
{
    // The intervals' waveforms and markers unregister from Plot, which must
    // still exist; the child widgets go after this body.
    Sim.ClearStates();
    // The engine must not keep a pointer to the interval plot, which goes away with this form's
    // members.
    Sim.Observer = nullptr;
}

void TForm1::BuildFrame()
{
    // File menu. Open, Save, Save As, the two picture commands and Quit each get a keyboard
    // shortcut below.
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
    MenuSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    MenuCopyPicture->setShortcut(QKeySequence::Copy);
    MenuQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // The splitter stacks the plot pane over the tab pages. Neither pane can be collapsed to
    // nothing.
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    // The plot joins this pane in FormCreate; the error line lies over its
    // bottom edge across the whole width.
    PanelPlot = new QWidget(Splitter1);
    PlotLayout = new QGridLayout(PanelPlot);
    PlotLayout->setContentsMargins(0, 0, 0, 0);
    // Error line: read-only, fixed-pitch, red text, hidden until ShowChange has an engine error or
    // a steady-state notice. It shares grid cell (0, 0) with the plot, aligned to the bottom.
    EditErr = new QLineEdit(PanelPlot);
    EditErr->setReadOnly(true);
    EditErr->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette ErrPalette = EditErr->palette();
    ErrPalette.setColor(QPalette::Text, Qt::red);
    EditErr->setPalette(ErrPalette);
    EditErr->hide();
    PlotLayout->addWidget(EditErr, 0, 0, Qt::AlignBottom);
    // The operating-point panel sits in column 1, beside the plot.
    PanelOperatingPoint = new TOperatingPanel(PanelPlot);
    PlotLayout->addWidget(PanelOperatingPoint, 0, 1);

    PageControl1 = new QTabWidget(Splitter1);
    // The pages are added in the order Elements, Clocking, Show, Export, Log, whatever their
    // member names.
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    TabSheet6 = new QWidget;
    TabSheet5 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Elements"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Clocking"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Show"));
    PageControl1->addTab(TabSheet6, QStringLiteral("Export"));
    PageControl1->addTab(TabSheet5, QStringLiteral("Log"));

    // The window opens with the Elements page at the picture's design size.
    const int PageFrame = 2 * PageControl1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int TabBarHeight = PageControl1->tabBar()->sizeHint().height();
    // When the window grows, the plot pane takes the extra height and the pages keep theirs.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({PlotPaneHeight, DesignHeight + TabBarHeight + PageFrame});
    resize(DesignWidth + PageFrame,
           menuBar()->sizeHint().height() + PlotPaneHeight + Splitter1->handleWidth() +
               DesignHeight + TabBarHeight + PageFrame);

    // Recompute timer: single-shot, so one burst of edits gives one SetValues. Precise timing
    // keeps the 500 ms delay from being coarsened.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(RecomputeDelayMs);
    Timer1->setTimerType(Qt::PreciseTimer);

    // Single-shot hold for the Export button, started in DoExport.
    TimerExport = new QTimer(this);
    TimerExport->setSingleShot(true);
    TimerExport->setInterval(ExportHoldMs);
}

// Creates a right-aligned value field on the Elements page with the fixed width and its natural
// height. Fields created at (0, 0) are placed later by Anchors.
QLineEdit* TForm1::NewValueField(int Left, int Top, const QString& Text)
{
    auto* Field = new QLineEdit(Text, TabSheet1);
    Field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Field->setGeometry(Left, Top, ValueFieldWidth, Field->sizeHint().height());
    SetFieldColor(Field, FieldColorNormal);
    return Field;
}

// Puts the unit label to the right of its field, using the anchor's gap that applies when no gap
// is given.
QLabel* TForm1::NewUnitLabel(QLineEdit* Field, const QString& Unit)
{
    QLabel* Label = NewLabel(TabSheet1, Unit);
    Anchors.Add(Label, TPlacement::RightOf, Field);
    return Label;
}

// Builds the Elements page: the circuit picture, its value fields at design coordinates, anchored
// captions and units, the coupling check boxes and the alert labels.
void TForm1::BuildElementsPage()
{
    TabSheet1->resize(DesignWidth, DesignHeight);
    Circuit = NewPicture(TabSheet1, QStringLiteral(":/pictures/circuit.svg"));
    Circuit->setGeometry(0, 0, DesignWidth, DesignHeight);
    // CircuitU shows while the secondary-side twin fields show; TransformChange switches the two
    // pictures.
    CircuitU = NewPicture(TabSheet1, QStringLiteral(":/pictures/circuitu.svg"));
    CircuitU->setGeometry(0, 0, DesignWidth, DesignHeight);
    CircuitU->hide();

    // The controls that follow the picture stand at their design places; the
    // others are anchored to them below.
    Label1 = NewLabel(TabSheet1, QStringLiteral("Vin = "));
    // Label1 stands at its design place. SetUpPictureLayout records that place so FrameResize can
    // scale it; EditVin follows through its anchor with no gap.
    Label1->move(104, 16);
    EditVin = NewValueField(0, 0, QStringLiteral("380"));
    Anchors.Add(EditVin, TPlacement::RightOf, Label1, 0);
    LabelVinUnit = NewUnitLabel(EditVin, QStringLiteral("V"));

    EditCq1 = NewValueField(112, 56, QStringLiteral("40p"));
    LabelCq1Unit = NewUnitLabel(EditCq1, QStringLiteral("F"));

    // Cq2 starts read-only because "= Cq1" starts checked. SetValues then copies Cq1 into it.
    EditCq2 = NewValueField(112, 192, QStringLiteral("40p"));
    EditCq2->setReadOnly(true);
    SetFieldColor(EditCq2, FieldColorReadOnly);
    LabelCq2Unit = NewUnitLabel(EditCq2, QStringLiteral("F"));
    CheckBox3 = new QCheckBox(QStringLiteral("= Cq1"), TabSheet1);
    CheckBox3->setChecked(true);
    CheckBox3->adjustSize();
    Anchors.Add(CheckBox3, TPlacement::RightOf, LabelCq2Unit);

    EditCres = NewValueField(129, 144, QStringLiteral("100n"));
    LabelCresUnit = NewUnitLabel(EditCres, QStringLiteral("F"));
    CheckBox2 = new QCheckBox(QStringLiteral("auto"), TabSheet1);
    CheckBox2->adjustSize();
    Anchors.Add(CheckBox2, TPlacement::RightOf, LabelCresUnit);

    // Track bar and captions for the automatic Cres. Position 50 of 0..100 gives k = 0.5 + 1.5·0.5
    // = 1.25 in SetValues. All three stay hidden until CheckBoxChange sees "auto" checked.
    Label16 = NewLabel(TabSheet1, QStringLiteral("LC-Freq:   [under resonance]"));
    Label16->move(272, 11);
    TrackBar1 = new QSlider(Qt::Horizontal, TabSheet1);
    TrackBar1->setRange(0, 100);
    TrackBar1->setValue(50);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(10);
    TrackBar1->resize(150, TrackBar1->sizeHint().height());
    Label21 = NewLabel(TabSheet1, QStringLiteral("[over resonance]"));
    Anchors.Add(TrackBar1, TPlacement::RightOf, Label16);
    Anchors.Add(Label21, TPlacement::RightOf, TrackBar1);
    Label16->hide();
    TrackBar1->hide();
    Label21->hide();

    EditLs1 = NewValueField(272, 64, QStringLiteral("5u"));
    LabelLs1Unit = NewUnitLabel(EditLs1, QStringLiteral("H"));

    EditLs2 = NewValueField(480, 64, QStringLiteral("5u"));
    LabelLs2Unit = NewUnitLabel(EditLs2, QStringLiteral("H"));
    CheckBox1 = new QCheckBox(QStringLiteral("=L\u03C31"), TabSheet1);
    CheckBox1->adjustSize();
    Anchors.Add(CheckBox1, TPlacement::Above, EditLs2);

    EditLh = NewValueField(400, 200, QStringLiteral("700u"));
    LabelLhUnit = NewUnitLabel(EditLh, QStringLiteral("H"));

    EditR2 = NewValueField(600, 64, QStringLiteral("2"));
    LabelR2Unit = NewUnitLabel(EditR2, QStringLiteral("\u03A9"));

    // V'out starts read-only and I'out editable, matching RadioButton1 (current given) being
    // checked. CheckBoxChange swaps them.
    LabelVout = NewLabel(TabSheet1, LabelVoutPrimary);
    LabelVout->move(797, 80);
    EditVout = NewValueField(0, 0, QStringLiteral("180"));
    EditVout->setReadOnly(true);
    SetFieldColor(EditVout, FieldColorReadOnly);
    Anchors.Add(EditVout, TPlacement::RightOf, LabelVout, 0);
    LabelVoutUnit = NewUnitLabel(EditVout, QStringLiteral("V"));
    EditIout = NewValueField(0, 0, QStringLiteral("1"));
    Anchors.Add(EditIout, TPlacement::Above, EditVout);
    LabelIout = NewLabel(TabSheet1, LabelIoutPrimary);
    Anchors.Add(LabelIout, TPlacement::LeftOf, EditIout, 0);
    LabelIoutUnit = NewUnitLabel(EditIout, QStringLiteral("A"));
    // Shows the current a given-voltage run delivers. ShowIoutDelivered fills it and shows or
    // hides it.
    LabelIoutDelivered = NewLabel(TabSheet1, QString());
    Anchors.Add(LabelIoutDelivered, TPlacement::RightOf, LabelIoutUnit);
    LabelIoutDelivered->hide();
    // RadioButton1 means the load current is given and V'out is the result; RadioButton2 means the
    // voltage is given. Both sit in TabSheet1, so they exclude each other.
    RadioButton1 = new QRadioButton(TabSheet1);
    RadioButton1->setChecked(true);
    RadioButton1->adjustSize();
    RadioButton2 = new QRadioButton(TabSheet1);
    RadioButton2->adjustSize();
    Anchors.Add(RadioButton2, TPlacement::LeftOf, LabelVout);
    Anchors.Add(RadioButton1, TPlacement::Above, RadioButton2);

    Label22 = NewLabel(TabSheet1, QStringLiteral("\u00FC = "));
    Label22->move(432, 163);
    EditU = NewValueField(0, 0, QStringLiteral("10"));
    EditU->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Anchors.Add(EditU, TPlacement::RightOf, Label22, 0);
    // Checked means the primary-referred fields are shown and read. Unchecked, the secondary-side
    // twins are.
    CheckBoxTransform = new QCheckBox(QStringLiteral("show transformed"), TabSheet1);
    CheckBoxTransform->setChecked(true);
    CheckBoxTransform->adjustSize();
    Anchors.Add(CheckBoxTransform, TPlacement::RightOf, EditU);

    // The secondary-side twins lie exactly over their primary-referred fields.
    EditLs2U = NewValueField(0, 0, QString());
    EditR2U = NewValueField(0, 0, QString());
    EditIoutU = NewValueField(0, 0, QString());
    EditVoutU = NewValueField(0, 0, QString());
    EditVoutU->setReadOnly(true);
    SetFieldColor(EditVoutU, FieldColorReadOnly);
    Anchors.Add(EditLs2U, TPlacement::Over, EditLs2);
    Anchors.Add(EditR2U, TPlacement::Over, EditR2);
    Anchors.Add(EditIoutU, TPlacement::Over, EditIout);
    Anchors.Add(EditVoutU, TPlacement::Over, EditVout);
    for (QLineEdit* Twin : {EditLs2U, EditR2U, EditIoutU, EditVoutU})
        Twin->hide();
    // Ls2 and R2 scale with ü², Vout with ü, Iout with 1/ü.
    const auto TimesSquare = [](Extended x, Extended u) { return Multiply(x, Multiply(u, u)); };
    Ls2Twin = std::make_unique<TSecondaryTwin>(EditLs2U, EditLs2, TimesSquare);
    R2Twin = std::make_unique<TSecondaryTwin>(EditR2U, EditR2, TimesSquare);
    VoutTwin = std::make_unique<TSecondaryTwin>(EditVoutU, EditVout, Multiply);
    IoutTwin = std::make_unique<TSecondaryTwin>(EditIoutU, EditIout, Divide);

    // SetValues shows this bold red notice when the engine rejected values or Vf is unusable while
    // no field is red. LabelAlertFields beside it names the fields.
    LabelAlert = NewLabel(TabSheet1,
                          QStringLiteral("Ein eingegebener Wert liegt nicht im erlaubten Bereich!"));
    QFont AlertFont = LabelAlert->font();
    AlertFont.setBold(true);
    LabelAlert->setFont(AlertFont);
    QPalette AlertPalette = LabelAlert->palette();
    AlertPalette.setColor(QPalette::WindowText, Qt::red);
    LabelAlert->setPalette(AlertPalette);
    LabelAlert->adjustSize();
    LabelAlert->move(224, 240);
    LabelAlert->hide();
    LabelAlertFields = NewLabel(TabSheet1, QString());
    LabelAlertFields->setPalette(AlertPalette);
    Anchors.Add(LabelAlertFields, TPlacement::RightOf, LabelAlert);
    LabelAlertFields->hide();

    // The rectifier's forward drop sits beside the bridge.
    LabelVf = NewLabel(TabSheet1, QStringLiteral("Vf = "));
    LabelVf->move(600, 150);
    EditVf = NewValueField(0, 0, QStringLiteral("0"));
    Anchors.Add(EditVf, TPlacement::RightOf, LabelVf, 0);
    LabelVfUnit = NewUnitLabel(EditVf, QStringLiteral("V"));

    // Places every anchored control now that all of them exist and have their sizes.
    Anchors.Apply();
}

// Builds the Clocking page: the Ton and Toff fields, the frequency label LabelF that SetValues
// fills, and the TFindTon panel, which gets the whole form.
void TForm1::BuildClockingPage()
{
    auto* Row = new QHBoxLayout;
    Row->addWidget(NewLabel(TabSheet2, QStringLiteral("Ton =")));
    EditTon = new QLineEdit(QStringLiteral("3u"), TabSheet2);
    Row->addWidget(EditTon);
    Row->addWidget(NewLabel(TabSheet2, QStringLiteral("s    Toff=")));
    EditToff = new QLineEdit(QStringLiteral("50n"), TabSheet2);
    Row->addWidget(EditToff);
    Row->addWidget(NewLabel(TabSheet2, QStringLiteral("s   } \u2259 ")));
    LabelF = NewLabel(TabSheet2, QStringLiteral("0"));
    Row->addWidget(LabelF);
    Row->addWidget(NewLabel(TabSheet2, QStringLiteral("Hz")));
    Row->addStretch(1);
    // Ton and Toff get the same alignment, a slightly wider field and the input color as the
    // Elements fields.
    for (QLineEdit* Field : {EditTon, EditToff}) {
        Field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Field->setFixedWidth(ValueFieldWidth + 16);
        SetFieldColor(Field, FieldColorNormal);
    }
    auto* Page = new QVBoxLayout(TabSheet2);
    Page->addLayout(Row);
    FindTon = new TFindTon(*this, TabSheet2);
    Page->addWidget(FindTon);
    Page->addStretch(1);
}

// Builds the Show page: three exclusive view buttons (steady state is the default), the sweep's
// step count, the auto-zoom and exact-steady switches, and two legends. Image2 belongs to the time
// views and Image3 to the sweep; ShowChange toggles them.
void TForm1::BuildShowPage()
{
    RadioButton3 = new QRadioButton(QStringLiteral("Transient startup"), TabSheet3);
    RadioButton4 = new QRadioButton(QStringLiteral("Steady state period"), TabSheet3);
    RadioButton4->setChecked(true);
    RadioButton5 = new QRadioButton(
        QStringLiteral("Switching losses       from I = 0 .. Iout in"), TabSheet3);
    // Number of sweep points, read with ParseInt in SetValues. Values below 1 make the sweep draw
    // nothing.
    EditSteps = new QLineEdit(QStringLiteral("20"), TabSheet3);
    EditSteps->setAlignment(Qt::AlignCenter);
    EditSteps->setFixedWidth(ValueFieldWidth);
    SetFieldColor(EditSteps, FieldColorNormal);
    CheckBoxAutoView = new QCheckBox(QStringLiteral("auto zoom"), TabSheet3);
    CheckBoxAutoView->setChecked(true);
    CheckBoxExactSteady = new QCheckBox(QStringLiteral("exact steady state"), TabSheet3);
    Image2 = NewPicture(TabSheet3, QStringLiteral(":/pictures/legendtime.svg"));
    Image3 = NewPicture(TabSheet3, QStringLiteral(":/pictures/legendloss.svg"));
    Image3->hide();
    for (QSvgWidget* Legend : {Image2, Image3}) {
        Legend->setFixedWidth(140);
        Legend->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    auto* SweepRow = new QHBoxLayout;
    SweepRow->addWidget(RadioButton5);
    SweepRow->addWidget(EditSteps);
    SweepRow->addWidget(NewLabel(TabSheet3, QStringLiteral(" steps")));
    SweepRow->addStretch(1);

    auto* Views = new QVBoxLayout;
    Views->addWidget(RadioButton3);
    Views->addWidget(RadioButton4);
    Views->addLayout(SweepRow);
    Views->addStretch(1);

    auto* Page = new QHBoxLayout(TabSheet3);
    Page->addLayout(Views, 1);
    auto* Switches = new QVBoxLayout;
    Switches->addWidget(CheckBoxAutoView);
    Switches->addWidget(CheckBoxExactSteady);
    Switches->addStretch(1);
    Page->addLayout(Switches);
    Page->addSpacing(12);
    Page->addWidget(Image2);
    Page->addWidget(Image3);
}

// Lays out the export inputs only. TExportPage::Run reads them when DoExport fires.
void TForm1::BuildExportPage()
{
    Label9 = NewLabel(TabSheet6, QStringLiteral("Export file path (Relative to settings path):"));
    EditExportPath = new QLineEdit(TabSheet6);
    Label23 = NewLabel(TabSheet6, QStringLiteral("Export name:"));
    EditExportName = new QLineEdit(QStringLiteral("analysis"), TabSheet6);
    EditExportName->setFixedWidth(160);
    Label24 = NewLabel(TabSheet6, QStringLiteral("_Vin_Iout_Vout_Freq"));
    Label17 = NewLabel(TabSheet6, QStringLiteral("Resolution: "));
    SpinEditExportResolution = new QSpinBox(TabSheet6);
    // The export resolution can be set from 10 to 10000 and starts at 4000.
    SpinEditExportResolution->setRange(10, 10000);
    SpinEditExportResolution->setValue(4000);
    CheckBoxAutoDel = new QCheckBox(
        QStringLiteral("Automatically delete all other files beginning with the export name in "
                       "this folder"),
        TabSheet6);
    ButtonExport = new QPushButton(QStringLiteral("Export"), TabSheet6);
    ButtonExport->setMinimumSize(160, 48);

    auto* Grid = new QGridLayout(TabSheet6);
    Grid->addWidget(Label9, 0, 0);
    Grid->addWidget(Label23, 0, 1);
    Grid->addWidget(EditExportPath, 1, 0);
    Grid->addWidget(EditExportName, 1, 1);
    Grid->addWidget(Label24, 1, 2);
    auto* ResolutionRow = new QHBoxLayout;
    ResolutionRow->addWidget(Label17);
    ResolutionRow->addWidget(SpinEditExportResolution);
    ResolutionRow->addStretch(1);
    Grid->addLayout(ResolutionRow, 2, 0, 1, 3);
    Grid->addWidget(CheckBoxAutoDel, 3, 0, 1, 3);
    Grid->addWidget(ButtonExport, 4, 0, 1, 3, Qt::AlignLeft);
    Grid->setColumnStretch(0, 1);
    Grid->setRowStretch(5, 1);
}

// Builds the Log page: the enable switch sets Sim.LogEnabled, and the memo is refilled by ShowLog
// each time the page is shown.
void TForm1::BuildLogPage()
{
    CheckBox4 = new QCheckBox(QStringLiteral("Log Enabled"), TabSheet5);
    MemoLog = new QPlainTextEdit(TabSheet5);
    MemoLog->setReadOnly(true);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* Page = new QVBoxLayout(TabSheet5);
    Page->addWidget(CheckBox4);
    Page->addWidget(MemoLog, 1);
}

// Connects a signal to a handler, dropping the signal's arguments so every handler gets its sender
// as a QObject*. Each call runs inside TMessageReport::Guard.
template <typename TSender, typename TSignal>
void TForm1::Bind(TSender* Sender, TSignal Signal, void (TForm1::*Handler)(QObject*))
{
    connect(Sender, Signal, this,
            [this, Sender, Handler] { TMessageReport::Guard([&] { (this->*Handler)(Sender); }); });
}

// Every field edit, including text the program writes itself, arms the recompute timer through
// ParamChange. This is why SetValues and ShowChange stop the timer after writing fields. Check
// boxes and view buttons recompute at once instead.
void TForm1::ConnectEvents()
{
    for (QLineEdit* Field : {EditVin, EditCq1, EditCq2, EditCres, EditLs1, EditLs2, EditLh, EditR2,
                             EditU, EditIout, EditVout, EditLs2U, EditR2U, EditIoutU, EditVoutU,
                             EditTon, EditToff, EditSteps, EditVf})
        Bind(Field, &QLineEdit::textChanged, &TForm1::ParamChange);
    Bind(TrackBar1, &QSlider::valueChanged, &TForm1::ParamChange);

    for (QCheckBox* Coupling : {CheckBox1, CheckBox2, CheckBox3})
        Bind(Coupling, &QCheckBox::toggled, &TForm1::CheckBoxChange);
    // Only RadioButton1 is connected: selecting RadioButton2 unchecks RadioButton1, so this one
    // connection catches both choices.
    Bind(RadioButton1, &QRadioButton::toggled, &TForm1::CheckBoxChange);
    // Switching sides only swaps the visible fields and pictures; there is no recompute.
    Bind(CheckBoxTransform, &QCheckBox::toggled, &TForm1::TransformChange);
    Bind(CheckBoxAutoView, &QCheckBox::toggled, &TForm1::SetValues);
    Bind(CheckBoxExactSteady, &QCheckBox::toggled, &TForm1::SetValues);
    Bind(CheckBox4, &QCheckBox::toggled, &TForm1::LogEnableDisable);

    // A view runs once, for the button that became selected, not again for
    // the one that lost the selection.
    for (QRadioButton* View : {RadioButton3, RadioButton4, RadioButton5})
        connect(View, &QRadioButton::toggled, this, [this, View](bool Selected) {
            if (Selected)
                TMessageReport::Guard([&] { ShowChange(View); });
        });

    // The end of the 500 ms quiet time runs the recompute.
    Bind(Timer1, &QTimer::timeout, &TForm1::SetValues);
    Bind(TimerExport, &QTimer::timeout, &TForm1::ExportFinish);
    Bind(ButtonExport, &QPushButton::clicked, &TForm1::DoExport);
    Bind(MenuOpen, &QAction::triggered, &TForm1::OpenFile);
    Bind(MenuSave, &QAction::triggered, &TForm1::SaveFile);
    Bind(MenuSaveAs, &QAction::triggered, &TForm1::SaveFileAs);
    Bind(MenuSavePicture, &QAction::triggered, &TForm1::SavePicture);
    Bind(MenuCopyPicture, &QAction::triggered, &TForm1::CopyPicture);
    // Quit closes the window, which passes through closeEvent and FormClose.
    connect(MenuQuit, &QAction::triggered, this, &QWidget::close);

    // Lets eventFilter refill the log whenever the Log page is shown. The Elements page's filter
    // is installed in SetUpPictureLayout.
    TabSheet5->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Start and end.

void TForm1::FormCreate(QObject* Sender)
{
    // The plot fills the upper pane; the engine draws its waveforms on it.
    Plot = new TGraph2D(PanelPlot);
    // The plot shares cell (0, 0) with the error line, which is raised above it further down.
    PlotLayout->addWidget(Plot, 0, 0);
    // The interval plot draws the engine's intervals on the plot. The engine reports to it through
    // Observer until the destructor clears that pointer.
    IntervalPlot = std::make_unique<TIntervalPlot>(Plot);
    Sim.Observer = IntervalPlot.get();

    // Initial time axis: 0 to 10 µs, until the first view zooms.
    Plot->XAxes[0]->Min = 0;
    Plot->XAxes[0]->Max = 1e-5L;

    // Voltages get their own blue axis, drawn at the right edge.
    auto* VoltageAxis = new TGraph2D::TAxis(1, Plot);
    VoltageAxis->Color = 0xFF0000;
    VoltageAxis->CrossValue = 1e10L;
    VoltageAxis->Min = 0;
    VoltageAxis->Max = 400;

    // The four sweep curves. ShowChange hides them for time views, fills them point by point in
    // the sweep, and shows them only there.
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
        if (RadioButton5->isChecked())
            return QString();
        for (const auto& Interval : Sim.States)
            if (Interval && Interval->TStart <= t && t <= Interval->TEnd)
                return QStringLiteral("state ") +
                       QString::fromStdString(srccalc::Simulation::StateName(Interval->State));
        return QString();
    };
    // The plot's own reset and copy requests go through the same guarded handlers as the menu.
    connect(Plot, &TGraph2D::ResetViewRequested, this,
            [this] { TMessageReport::Guard([&] { ResetView(Plot); }); });
    connect(Plot, &TGraph2D::CopyRequested, this,
            [this] { TMessageReport::Guard([&] { CopyPicture(Plot); }); });
    // V'out and the switch-on voltage use the right-hand voltage axis; the two switch currents
    // stay on the current axis.
    LineVout->YAxis = VoltageAxis;
    LineVout->Style = 1;
    LineVSwitchOn->YAxis = VoltageAxis;
    LineISwitchOff->Style = 1;
    for (TGraph2D::TLine* Line : LossLines())
        Line->AutoRange = true;

    // Engine messages are shown through TMessageReport.
    Sim.ShowMessage = [](const std::string& Text) {
        TMessageReport::ShowMessage(QString::fromStdString(Text));
    };
    // The engine's log lines and messages write numbers with the user's
    // separator, which the core learns here.
    DecimalSeparator();
    // The engine starts only after the separator is known, as the comment above requires.
    Sim.EngineInit();

    // Keeps the error line drawn over the plot that was just added to its cell.
    EditErr->raise();
    // Records the design positions while the controls still stand where BuildElementsPage put
    // them.
    SetUpPictureLayout();
    PageControl1->setCurrentWidget(TabSheet1);
    // Relative paths resolve against the program's folder from here on, until something changes
    // the current folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // A first command-line argument that names an existing file is loaded as parameters. OpenFile
    // gets no sender, so it shows no dialog.
    const QStringList Arguments = QCoreApplication::arguments();
    if (Arguments.size() > 1 && QFileInfo(Arguments[1]).isFile()) {
        SettingsPath = Arguments[1];
        OpenFile(nullptr);
    }

    // First computation, so the window opens with results.
    SetValues(Sender);
}

void TForm1::FormClose(QObject* /*Sender*/)
{
    // Drops the engine's intervals while the plot they are drawn on still exists.
    Sim.ClearStates();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose(this);
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Resizing the Elements page rescales the picture layout, and showing the Log page refreshes
    // its text. The filter only observes, and the base filter's result decides the rest.
    if (watched == TabSheet1 && event->type() == QEvent::Resize)
        FrameResize(TabSheet1);
    else if (watched == TabSheet5 && event->type() == QEvent::Show)
        ShowLog(TabSheet5);
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Recompute cycle.

void TForm1::ParamChange(QObject* /*Sender*/)
{
    // Stopping and starting again restarts the full 500 ms wait, so each new edit pushes the
    // recompute back.
    Timer1->stop();
    Timer1->start();
}

void TForm1::ShowValue(QLineEdit* Field, Extended x)
{
    // Writes four significant digits with an SI prefix. Writing the field fires textChanged, which
    // re-arms the recompute timer.
    Field->setText(TGraph2D::FormatSI(ToDouble(x), 4));
}

std::array<TGraph2D::TLine*, 4> TForm1::LossLines() const
{
    // The four sweep curves in a fixed order, for loops that treat them alike.
    return {LineVout, LineVSwitchOn, LineISwitchOn, LineISwitchOff};
}

Extended TForm1::RectifierDrop() const
{
    // Forward drop of the bridge's two diodes, referred to the primary as 2·ü·Vf. With ü = 10 and
    // Vf = 0.7 V, that is 14 V, which SetValues adds to V'out for the engine's clamp.
    return Multiply(Multiply(Sim.Params.Ratio, 2), Vf);
}

void TForm1::ShowOperatingPoint(bool TimeView)
{
    // Starts from an empty point every time, so a sweep never shows a stale period's figures. The
    // panel shows only for time views.
    OperatingPoint = TOperatingPoint();
    PanelOperatingPoint->setVisible(TimeView);
    if (!TimeView) {
        OperatingPoint.Reason = QStringLiteral("the load sweep shows no single period");
        return;
    }
    TOperatingInputs Inputs = EngineOperatingInputs(Sim, Vf);
    // An out-of-range parameter is reported before an unusable Vf; either becomes the inputs'
    // error text instead of a computed point.
    if (Sim.ParamsInvalid)
        Inputs.ErrorText = QStringLiteral("an input value is out of its range");
    else if (IsNaNValue(Vf))
        Inputs.ErrorText = QStringLiteral("Vf is not a forward drop of 0 V or more");
    OperatingPoint = ComputeOperatingPoint(Sim.States, Inputs);
    PanelOperatingPoint->ShowPoint(OperatingPoint);
}

Extended TForm1::SwitchingPeriod() const
{
    // Switching period T = 2·(Ton + Toff). With Ton = 3 µs and Toff = 50 ns, T = 6.1 µs.
    return Multiply(2, Add(Sim.Params.Ton, Sim.Params.Toff));
}

Extended TForm1::ScheduledPeriodEnd() const
{
    // Right end of the time views: Ton + Toff + Ton + Toff, which is 6.1 µs for the default
    // timing.
    return Add(Add(Add(Sim.Params.Ton, Sim.Params.Toff), Sim.Params.Ton), Sim.Params.Toff);
}

void TForm1::SetValues(QObject* Sender)
{
    // This call is the recompute, so any pending timer run is dropped.
    Timer1->stop();
    // Cleared here and read at the end to decide whether the alert notice is needed.
    InputError = false;

    Sim.Params.Vin = Parse(EditVin);
    Sim.Params.Cq1 = Parse(EditCq1);

    // With "= Cq1" checked, Cq2 takes both Cq1's value and its text. Writing the text re-arms the
    // timer, which the stop further down undoes.
    if (CheckBox3->isChecked()) {
        Sim.Params.Cq2 = Sim.Params.Cq1;
        EditCq2->setText(EditCq1->text());
    } else {
        Sim.Params.Cq2 = Parse(EditCq2);
    }

    Sim.Params.Ls1 = Parse(EditLs1);
    Sim.Params.Lh = Parse(EditLh);
    Sim.Params.Ratio = Parse(EditU);
    if (IsNaNValue(Sim.Params.Ratio))
        Sim.Params.Ratio = 1;  // the field stays red; the conversions still work
    const Extended u = Sim.Params.Ratio;

    // Secondary-side values: Ls2 and R2 scale with ü², Vout with ü, Iout with 1/ü.
    if (CheckBox1->isChecked()) {
        Sim.Params.Ls2 = Sim.Params.Ls1;
        EditLs2->setText(EditLs1->text());
        Ls2Twin->Show(Divide(Sim.Params.Ls2, Multiply(u, u)), u, ShownDigits);
    }

    // Whichever set of fields is shown is read; the other is rewritten.
    if (CheckBoxTransform->isChecked()) {
        if (!CheckBox1->isChecked())
            Sim.Params.Ls2 = Parse(EditLs2);
        Sim.Params.R2 = Parse(EditR2);
        // One of Vout and Iout is a result field, so both go through ParseResult, where an empty
        // result is NaN and not a fault.
        Sim.Params.Vout = ParseResult(EditVout);
        Iout = ParseResult(EditIout);

        // Rewrites the hidden twins from the values just read. With ü = 10: Ls2 = 5 µH gives 50
        // nH, R2 = 2 Ω gives 0.02 Ω, V'out = 180 V gives 18 V, and I'out = 1 A gives 10 A.
        Ls2Twin->Show(Divide(Sim.Params.Ls2, Multiply(u, u)), u, ShownDigits);
        R2Twin->Show(Divide(Sim.Params.R2, Multiply(u, u)), u, ShownDigits);
        VoutTwin->Show(Divide(Sim.Params.Vout, u), u, ShownDigits);
        IoutTwin->Show(Multiply(u, Iout), u, ShownDigits);
    } else {
        // The primary-referred fields, which a file stores, keep what was
        // typed unless the secondary-side field was changed.
        if (!CheckBox1->isChecked())
            Sim.Params.Ls2 = Ls2Twin->Read(u);
        Sim.Params.R2 = R2Twin->Read(u);
        Sim.Params.Vout = VoutTwin->Read(u);
        Iout = IoutTwin->Read(u);
    }

    // The fields hold the output behind the diodes; the engine clamps the
    // secondary branch at that plus the bridge's two forward drops. An
    // unreadable or negative drop leaves the engine no clamp to run with.
    Vf = Parse(EditVf);
    // A negative drop parses but becomes NaN, so it takes the same path as an unreadable one.
    if (!IsNaNValue(Vf) && Vf < 0)
        Vf = NaNValue();
    if (IsNaNValue(Vf))
        Sim.Params.Vout = NaNValue();
    else if (Vf != 0)
        Sim.Params.Vout = Add(Sim.Params.Vout, RectifierDrop());

    Sim.Params.Ton = Parse(EditTon);
    Sim.Params.Toff = Parse(EditToff);

    // The automatic Cres needs a readable timing and both leakage inductances; otherwise Cres
    // becomes NaN and its field is emptied.
    if (CheckBox2->isChecked()) {
        if (!IsNaNValue(Sim.Params.Ton) && !IsNaNValue(Sim.Params.Toff) && !IsNaNValue(Sim.Params.Ls1) &&
            !IsNaNValue(Sim.Params.Ls2)) {
            // Cres resonates with Ls1 + Ls2 at the k-fold switching period:
            //   Cres = (k·T)² / (4π²·(Ls1 + Ls2)),  T = 2·(Ton + Toff),
            //   k = 0.5 .. 2.0 over the track bar (p = 0 .. 100).
            const Extended p = TrackBar1->value();
            const Extended k = 0.5L + 1.5L * p / 100;
            const Extended kT = Multiply(k, SwitchingPeriod());
            const Extended FourPiSquared = 4 * std::numbers::pi_v<Extended> * std::numbers::pi_v<Extended>;
            // With T = 6.1 µs, p = 50 (k = 1.25) and Ls1 + Ls2 = 10 µH: kT = 7.625 µs, and Cres =
            // (7.625 µs)² / (39.48 · 10 µH), about 147.3 nF.
            Sim.Params.Cres = Divide(Multiply(kT, kT), Multiply(FourPiSquared, Add(Sim.Params.Ls1, Sim.Params.Ls2)));
            ShowValue(EditCres, Sim.Params.Cres);
        } else {
            Sim.Params.Cres = NaNValue();
            EditCres->setText(QString());
            LabelF->setText(QString());
        }
    } else {
        Sim.Params.Cres = Parse(EditCres);
    }

    // Shows 1/T with ten significant digits; the default timing gives about 163.9344262 kHz.
    LabelF->setText(TGraph2D::FormatSI(ToDouble(Divide(1, SwitchingPeriod())), 10));

    Steps = ParseInt(EditSteps);

    // The fields written above have re-armed the timer through their change events.
    Timer1->stop();

    // The flag is cleared before the run so that only this run can set it. The start values are
    // the fixed recompute starts, not those of the previous run.
    Sim.ParamsInvalid = false;
    Sim.Start.Ih = RecomputeIhStart;
    Sim.Start.Vcres = RecomputeVcresStart;

    // Runs the selected view with the parameters just read.
    ShowChange(Sender);

    // A red field already marks its own fault; the notice is for values that
    // parsed but were rejected by the engine.
    // A negative Vf parses but is no diode drop.
    LabelAlert->setVisible((Sim.ParamsInvalid || IsNaNValue(Vf)) && !InputError);
    // Lists the out-of-range fields from TFieldHelp, joined with "; ", and leaves the text empty
    // while the notice is hidden.
    LabelAlertFields->setText(LabelAlert->isHidden()
                                  ? QString()
                                  : TFieldHelp::OutOfRange(*this).join(QStringLiteral("; ")));
    LabelAlertFields->adjustSize();
    LabelAlertFields->setVisible(!LabelAlert->isHidden());
    // Re-anchors after the alert labels changed size or visibility.
    Anchors.Apply();
}

void TForm1::SetFieldEditable(QLineEdit* Field, bool Editable)
{
    // Editability and color change together, so a read-only field always shows silver and an input
    // field the normal color.
    Field->setReadOnly(!Editable);
    SetFieldColor(Field, Editable ? FieldColorNormal : FieldColorReadOnly);
}

void TForm1::CheckBoxChange(QObject* Sender)
{
    // Applies every coupling at once, whichever control changed, then recomputes at once instead
    // of through the timer.
    SetFieldEditable(EditLs2, !CheckBox1->isChecked());
    SetFieldEditable(EditLs2U, !CheckBox1->isChecked());

    const bool AutoCres = CheckBox2->isChecked();
    SetFieldEditable(EditCres, !AutoCres);
    Label16->setVisible(AutoCres);
    Label21->setVisible(AutoCres);
    TrackBar1->setVisible(AutoCres);

    SetFieldEditable(EditCq2, !CheckBox3->isChecked());

    // The given quantity is editable on both sides and the other becomes a result field; for
    // example, with RadioButton1 checked, I'out and Iout are editable and V'out and Vout are
    // read-only.
    const bool CurrentGiven = RadioButton1->isChecked();
    SetFieldEditable(EditIout, CurrentGiven);
    SetFieldEditable(EditIoutU, CurrentGiven);
    SetFieldEditable(EditVout, !CurrentGiven);
    SetFieldEditable(EditVoutU, !CurrentGiven);

    SetValues(Sender);
}

void TForm1::TransformChange(QObject* /*Sender*/)
{
    // Nothing is recomputed: the last SetValues kept the hidden set up to date.
    const bool Transformed = CheckBoxTransform->isChecked();
    for (QLineEdit* Twin : {EditLs2U, EditR2U, EditIoutU, EditVoutU})
        Twin->setVisible(!Transformed);
    Circuit->setVisible(Transformed);
    CircuitU->setVisible(!Transformed);
    LabelIout->setText(Transformed ? LabelIoutPrimary : LabelIoutSecondary);
    LabelVout->setText(Transformed ? LabelVoutPrimary : LabelVoutSecondary);
    LabelIout->adjustSize();
    LabelVout->adjustSize();
    ShowIoutDelivered();
    Anchors.Apply();
}

// ---------------------------------------------------------------------------
// Views.

void TForm1::ResetStartValues()
{
    // Same starting state as a recompute, plus no secondary current. Each steady point starts from
    // here, not from the previous point's end.
    Sim.Start.Vcres = RecomputeVcresStart;
    Sim.Start.Ih = RecomputeIhStart;
    Sim.Start.I2 = 0;
}

// Runs one steady-state search, timed into Simulation. A QTarget or VoutGiven of -1 marks the
// input that is not given, as the callers pass it. Each run sets SteadyFigures and SteadyShown.
TSteadyOutcome TForm1::RunSteadyPoint(Extended QTarget, Extended VoutGiven)
{
    ResetStartValues();
    const TSteadyOutcome Outcome = Simulation.Time(
        [&] { return RunSteadyState(Sim, QTarget, VoutGiven, CheckBoxExactSteady->isChecked()); });
    SteadyFigures = Outcome.Figures;
    SteadyShown = true;
    // A failed point of a sweep is followed by others that clear the error text.
    const QString Notice = !Outcome.Notice.isEmpty() ? Outcome.Notice
                           : std::isfinite(Outcome.Vout) ? QString()
                                                         : QString::fromStdString(Sim.ErrorText);
    // Keeps the first notice of the run, so later sweep points cannot replace it.
    if (SteadyNotice.isEmpty())
        SteadyNotice = Notice;
    return Outcome;
}

void TForm1::ShowChange(QObject* Sender)
{
    // A run replaces a rejected timing by the defaults, so whether the timing
    // was readable is decided before any run.
    const bool TimingParsed = !IsNaNValue(Sim.Params.Ton) && !IsNaNValue(Sim.Params.Toff);

    // Each run starts with the sweep curves hidden and the time legend shown; the sweep turns them
    // back.
    for (TGraph2D::TLine* Line : LossLines())
        Line->Visible = false;
    Image2->show();
    Image3->hide();

    Extended ViewEnd = 0;  // right end of the time or current axis
    // Clears the results of the previous view, so nothing carries over when a run fails.
    VoutEstimate = NaNValue();
    SteadyShown = false;
    SteadyNotice.clear();
    IoutDelivered = NaNValue();
    Simulation.Reset();
    Drawing.Reset();
    // Start-up view: one period from the start-up state.
    if (RadioButton3->isChecked()) {
        // Start-up: no current, Cres charged to half the bus voltage.
        Sim.Start.I2 = 0;
        Sim.Start.Ih = 0;
        Sim.Start.Vcres = Multiply(0.5L, Sim.Params.Vin);
        Simulation.Time([this] { return Sim.RunPeriod(); });
        if (!RadioButton1->isChecked())
            IoutDelivered = Divide(Sim.QOut, SwitchingPeriod());
        ViewEnd = ScheduledPeriodEnd();
    } else if (RadioButton4->isChecked()) {
        if (RadioButton1->isChecked()) {
            // The output charge per period is T·I'out.
            const Extended QTarget = Multiply(SwitchingPeriod(), Iout);
            const Extended V = RunSteadyPoint(QTarget, -1).Vout;
            if (std::isfinite(V) && V >= 0) {
                VoutEstimate = V;
                // The engine's voltage includes the bridge drop, so the field gets the value
                // behind the diodes again: 194 V − 14 V = 180 V.
                const Extended Behind = Vf != 0 ? Add(V, -RectifierDrop()) : V;
                ShowValue(EditVout, Behind);
                VoutTwin->Show(Divide(Behind, Sim.Params.Ratio), Sim.Params.Ratio, ShownDigits);
            } else {
                // A refused point, or a search that ran below zero volts: no
                // output voltage makes this timing deliver the current, and a
                // negative V'out is no answer.
                VoutTwin->Clear();
                Sim.Params.Vout = NaNValue();
                if (Sim.ErrorText.empty())
                    Sim.ErrorText = NoSteadyStateText().toStdString();
            }
        } else {
            // Voltage given: the search runs at the given V'out, and the charge it delivers gives
            // the current.
            RunSteadyPoint(-1, Sim.Params.Vout);
            IoutDelivered = Divide(Sim.QOut, SwitchingPeriod());
        }
        ViewEnd = ScheduledPeriodEnd();
    } else {
        // Load sweep: the previous intervals are dropped, and each point runs its own steady-state
        // search.
        Sim.ClearStates();
        if (Steps < 1) {
            // With fewer than one step nothing is swept; only the operating panel is hidden before
            // returning.
            ShowOperatingPoint(false);
            return;
        }
        for (TGraph2D::TLine* Line : LossLines())
            Line->Points.resize(static_cast<std::size_t>(Steps));
        SweepCurrents.resize(static_cast<std::size_t>(Steps));
        // The load axis in the current the user types: I'out, or Iout =
        // ü·I'out while the secondary-side fields are shown.
        const bool SecondaryLoad = !CheckBoxTransform->isChecked();
        // Load currents 0 .. I'out in Steps - 1 equal steps; a single step
        // is the no-load point.
        for (std::int32_t i = 0; i < Steps; ++i) {
            // With Steps = 20 and I'out = 1 A, the currents are i/19 A: 0, 0.0526 A, up to 1 A.
            const Extended I = Steps == 1 ? 0 : Multiply(Divide(i, Steps - 1), Iout);
            const auto k = static_cast<std::size_t>(i);
            const Extended QTarget = Multiply(SwitchingPeriod(), I);
            const Extended V = RunSteadyPoint(QTarget, -1).Vout;
            SweepCurrents[k] = I;
            // On the secondary side the axis shows Iout = ü·I'out: 1 A primary-referred is 10 A
            // with ü = 10.
            const Extended Load = SecondaryLoad ? Multiply(I, Sim.Params.Ratio) : I;
            // A refused point is a gap in every curve.
            const bool Given = std::isfinite(V);
            // V'out is shown behind the diodes like the field. A NaN V, from a refused point,
            // stays NaN and breaks the curve.
            LineVout->Points[k] = {Load, Given && Vf != 0 ? Add(V, -RectifierDrop()) : V};
            // The engine's switch-on voltage and switch-on and switch-off current maxima from this
            // point's run.
            LineVSwitchOn->Points[k] = {Load, Given ? Sim.VOnMax : NaNValue()};
            LineISwitchOn->Points[k] = {Load, Given ? Sim.IOnMax : NaNValue()};
            LineISwitchOff->Points[k] = {Load, Given ? Sim.IOffMax : NaNValue()};
        }
        // The last point's intervals would stay on the plot, and "auto
        // zoom" would fit the axes to their i_1(0) and v_mid(0) instead of
        // to the curves.
        TIntervalPlot::ShowStatesOnPlot(Sim, false);
        for (TGraph2D::TLine* Line : LossLines())
            Line->Visible = true;
        // The sweep's horizontal axis ends at the largest load, in the same units as the points.
        ViewEnd = SecondaryLoad ? Multiply(Iout, Sim.Params.Ratio) : Iout;
        Image2->hide();
        Image3->show();
    }

    // An interval that a time view reuses in place may come from a sweep,
    // which hid it.
    if (!RadioButton5->isChecked())
        TIntervalPlot::ShowStatesOnPlot(Sim, true);

    // EditVout and EditVoutU re-armed the timer.
    Timer1->stop();

    // The horizontal axis is load current in the sweep and time in the other views.
    TGraph2D::TAxis& Horizontal = *Plot->XAxes[0];
    if (RadioButton5->isChecked()) {
        Horizontal.Title = CheckBoxTransform->isChecked()
                               ? QStringLiteral("load current I'out (primary-referred)")
                               : QStringLiteral("load current Iout (secondary side)");
        Horizontal.Unit = QStringLiteral("A");
    } else {
        Horizontal.Title = QStringLiteral("time t");
        Horizontal.Unit = QStringLiteral("s");
    }
    // Kept for ResetView. It is NaN when the timing was unreadable or the end is not finite, and
    // then ResetView does nothing.
    LastViewEnd = TimingParsed && std::isfinite(ViewEnd) ? ViewEnd : NaNValue();

    // An unreadable I'out leaves the sweep without an end, as an unreadable
    // timing does the time views: zooming to it would put a NaN into the axis
    // range, where it stays while "auto zoom" is off.
    Drawing.Time([&] {
        if (CheckBoxAutoView->isChecked() && TimingParsed && std::isfinite(ViewEnd)) {
            ZoomToView(Sender, ViewEnd);
        } else {
            Plot->Redraw(Sender);
        }
    });

    // The operating point and the delivered current follow the new run.
    ShowOperatingPoint(!RadioButton5->isChecked());
    ShowIoutDelivered();

    // The engine's error text wins over a steady-state notice; with neither, the error line is
    // hidden.
    if (!Sim.ErrorText.empty() || !SteadyNotice.isEmpty()) {
        EditErr->setText(!Sim.ErrorText.empty() ? QString::fromStdString(Sim.ErrorText) : SteadyNotice);
        EditErr->show();
    } else {
        EditErr->hide();
    }
}

// Sets the horizontal range to 0..ViewEnd, then fits each vertical axis to the data drawn in that
// range.
void TForm1::ZoomToView(QObject* Sender, Extended ViewEnd)
{
    Plot->XAxes[0]->Min = 0;
    Plot->XAxes[0]->Max = ViewEnd;
    Plot->Redraw(Sender);  // gathers the data range of every vertical axis
    for (TGraph2D::TAxis* Axis : Plot->YAxes)
        Axis->Autoscale();
    // The second redraw draws with the fitted vertical ranges.
    Plot->Redraw(Sender);
}

void TForm1::ResetView(QObject* /*Sender*/)
{
    // The samples stay valid: only the axes change.
    if (!IsNaNValue(LastViewEnd))
        ZoomToView(Plot, LastViewEnd);
}

// ---------------------------------------------------------------------------
// Pictures of the plot.

QString TForm1::PictureCaption() const
{
    if (RadioButton5->isChecked())
        return QStringLiteral("Load sweep 0 .. I'out in %1 steps").arg(Steps);
    return TOperatingPanel::CaptionLine(OperatingPoint);
}

QImage TForm1::Picture() const
{
    const QString Caption = PictureCaption();
    // Renders at a size that leaves room for the caption below the plot.
    return TPlotPicture::Render(*Plot, TPlotPicture::SizeWithCaption(*Plot, Caption), Caption);
}

void TForm1::CopyPicture(QObject* /*Sender*/)
{
    // Puts the rendered plot and caption on the clipboard as an image.
    QGuiApplication::clipboard()->setImage(Picture());
}

void TForm1::SavePicture(QObject* /*Sender*/)
{
    // The dialog starts beside the parameter file, or in the current folder when there is none.
    // PNG and SVG are offered.
    const QString Folder = SettingsPath.isEmpty() ? QDir::currentPath()
                                                  : QFileInfo(SettingsPath).absolutePath();
    const QString Name = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save plot as image"), Folder + QStringLiteral("/plot.png"),
        QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
    // A cancelled dialog returns an empty name, and nothing is saved.
    if (Name.isEmpty())
        return;
    const QString Caption = PictureCaption();
    TPlotPicture::Save(*Plot, Name, TPlotPicture::SizeWithCaption(*Plot, Caption), Caption);
}

void TForm1::ShowIoutDelivered()
{
    // No period shown, or one that failed: nothing delivered to show.
    if (IsNaNValue(IoutDelivered) || !std::isfinite(IoutDelivered) || !Sim.ErrorText.empty()) {
        LabelIoutDelivered->hide();
        return;
    }
    const bool Transformed = CheckBoxTransform->isChecked();
    // IoutDelivered is primary-referred; the secondary side shows ü times it, so 1 A with ü = 10
    // reads "delivers 10 A".
    const Extended Shown = Transformed ? IoutDelivered : Multiply(IoutDelivered, Sim.Params.Ratio);
    LabelIoutDelivered->setText(QStringLiteral("delivers ") +
                                TGraph2D::FormatSI(ToDouble(Shown), ShownDigits) +
                                QStringLiteral(" A"));
    LabelIoutDelivered->adjustSize();
    LabelIoutDelivered->show();
    Anchors.Apply();
}

QString TForm1::NoSteadyStateText() const
{
    // The current as the user typed it, on the side the fields show.
    const QLineEdit* Typed = CheckBoxTransform->isChecked() ? EditIout : EditIoutU;
    QString Current = Typed->text().trimmed();
    QString Prefix;
    // A trailing character found in PrefixChars, other than the entry at NoPrefixIndex, is split
    // off so it can stand before the unit. "2" followed by such a character c reads "2 cA"; "2"
    // alone reads "2 A".
    for (std::size_t i = 0; i < PrefixCount; ++i) {
        if (i != NoPrefixIndex && Current.endsWith(PrefixChars[i])) {
            Prefix = Current.right(1);
            Current.chop(1);
            break;
        }
    }
    return QStringLiteral("no steady state delivers ") + Current + QLatin1Char(' ') + Prefix +
           QStringLiteral("A at this timing");
}

// ---------------------------------------------------------------------------
// Parameter files and export.

void TForm1::OpenFile(QObject* Sender)
{
    // Without a sender the name is already set (the command line at start).
    if (Sender) {
        const QString Name = TParamFile::AskOpenName(this, SettingsPath);
        if (Name.isEmpty())
            return;
        SettingsPath = Name;
    }
    // Kept as a full name: the export resolves its folder against it, and
    // the current folder changes with every export.
    SettingsPath = QFileInfo(SettingsPath).absoluteFilePath();
    // Reads the parameters from the absolute name into the form.
    TParamFile::Open(*this, SettingsPath);
}

void TForm1::SaveFile(QObject* Sender)
{
    // With no file name yet, saving asks for one first.
    if (SettingsPath.isEmpty()) {
        SaveFileAs(Sender);
        return;
    }
    TParamFile::Save(*this, SettingsPath);
}

void TForm1::SaveFileAs(QObject* Sender)
{
    // A cancelled dialog leaves the old name and saves nothing. Otherwise, the new absolute name
    // is stored and SaveFile writes it.
    const QString Name = TParamFile::AskSaveName(this, SettingsPath);
    if (Name.isEmpty())
        return;
    SettingsPath = QFileInfo(Name).absoluteFilePath();
    SaveFile(Sender);
}

void TForm1::DoExport(QObject* /*Sender*/)
{
    // The timer runs from here, so the button comes back a second after the
    // export whether it succeeded or not.
    ButtonExport->setEnabled(false);
    ButtonExport->setText(QStringLiteral("Exporting..."));
    TimerExport->start();
    // The export runs after the button has been disabled and the hold timer started.
    TExportPage::Run(*this);
}

void TForm1::ExportFinish(QObject* /*Sender*/)
{
    // Restores the button and stops the timer, which is harmless when the timer has already fired.
    ButtonExport->setEnabled(true);
    ButtonExport->setText(QStringLiteral("Export"));
    TimerExport->stop();
}

// ---------------------------------------------------------------------------
// Log page.

void TForm1::ShowLog(QObject* /*Sender*/)
{
    const std::vector<std::string>& Log = Sim.Log;
    QStringList Lines;
    qsizetype First = static_cast<qsizetype>(Log.size()) - LogTailLines;
    if (First < 0)
        First = 0;
    else
        Lines << QStringLiteral("[...]");  // also at exactly 100 lines
    for (auto Line = Log.begin() + First; Line != Log.end(); ++Line)
        Lines << QString::fromStdString(*Line);
    MemoLog->setPlainText(Lines.join(QLatin1Char('\n')));
}

void TForm1::LogEnableDisable(QObject* /*Sender*/)
{
    // The engine logs only while the Log page's switch is checked.
    Sim.LogEnabled = CheckBox4->isChecked();
}

// ---------------------------------------------------------------------------
// Picture layout.

void TForm1::SetUpPictureLayout()
{
    // The base size is the picture's design size set in BuildElementsPage, 961 × 271. Positions
    // are scaled against it.
    BaseHeight = Circuit->height();
    BaseWidth = Circuit->width();

    // Records each control's design top and left. KeepBottom controls keep their bottom edge
    // proportional; the others keep their top edge proportional.
    const auto Register = [this](QWidget* Control, bool KeepBottom) {
        RelPos.push_back({Control->y(), Control->x(), KeepBottom, Control});
    };
    Register(Label1, false);
    Register(Label16, false);
    Register(EditCres, false);
    Register(EditCq1, true);
    Register(EditCq2, true);
    Register(EditLs1, true);
    Register(EditLs2, true);
    Register(EditLh, false);
    Register(EditR2, true);
    Register(LabelVout, true);
    Register(Label22, false);
    Register(LabelAlert, true);
    Register(LabelVf, false);

    // Both circuit pictures fill the page, whatever its size.
    Anchors.Add(Circuit, TPlacement::FillParent, nullptr);
    Anchors.Add(CircuitU, TPlacement::FillParent, nullptr);
    // Installed here so that FrameResize runs only once RelPos is filled.
    TabSheet1->installEventFilter(this);
}

void TForm1::FrameResize(QObject* /*Sender*/)
{
    // Scales each recorded position by the page size over the design size. For EditCq1 (top 56,
    // height 22, KeepBottom) on a 542 px page, the top becomes (56 + 22)/271 · 542 − 22 = 134;
    // Label1's top 16 becomes 32.
    const Extended H = TabSheet1->height();
    const Extended W = TabSheet1->width();
    for (const TRelPos& Entry : RelPos) {
        const int h = Entry.Control->height();
        const int Top = Entry.KeepBottom
                            ? static_cast<int>((Entry.Top + h) / Extended(BaseHeight) * H) - h
                            : static_cast<int>(Entry.Top / Extended(BaseHeight) * H);
        Entry.Control->move(Entry.Control->x(), Top);
        Entry.Control->move(static_cast<int>(Entry.Left / Extended(BaseWidth) * W), Top);
    }
    // The anchored controls follow their moved reference controls.
    Anchors.Apply();
}
