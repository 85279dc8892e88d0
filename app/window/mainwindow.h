// The calculator window: the input fields on the circuit picture, the timing,
// the view selection, the export settings and the log, around the one plot
// widget that shows the engine's waveforms.
#pragma once

#include "Graph2D.h"
#include "anchorlayout.h"
#include "calculator.h"
#include "enginenames.h"
#include "intervalplot.h"
#include "losschart.h"
#include "findton.h"
#include "operatingpoint.h"
#include "paramset.h"
#include "recompute.h"
#include "secondarytwin.h"
#include "numbertype.h"
#include "steadystate.h"
#include "stopwatch.h"
#include "windowcontrols.h"

#include <QImage>
#include <QMainWindow>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QSvgWidget;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace srccalc {

class TFindTon;
class TOperatingPanel;
class TDesignView;

// A control that FollowPicture moves with the circuit picture, with its place
// on the picture at its design size.
struct TRelPos {
    std::int32_t Top;
    std::int32_t Left;
    bool KeepBottom;     // the bottom edge, not the top edge, follows the picture
    QWidget* Control;    // not owned
};

struct TExportRequest;

// The form: the controls, read into the model's inputs, and the result of
// the recompute object (TRecompute) shown on them.
class TMainWindow : public QMainWindow, private TTonForm {
    Q_OBJECT

public:
    // Builds every control with its default and runs CreatePlotAndStart, which ends
    // with the first recompute. Shows no dialog.
    explicit TMainWindow(QWidget* parent = nullptr);
    // Releases the engine's intervals while the plot widget still exists.
    ~TMainWindow() override;

    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    // --- What the window offers: its inputs, switches and views ---
    QLineEdit* Field(TInputField Id) const;
    // The Losses page's field of one loss input.
    QLineEdit* LossField(TLossKey Key) const { return EditLosses[Key]; }
    QCheckBox* Switch(TWindowSwitch Id) const;
    QRadioButton* Option(TWindowOption Id) const;
    // Cres's resonance with Ls1 + Ls2, 0 .. 100, while Cres follows the timing.
    QSlider* Resonance() const { return ResonanceSlider; }
    QSpinBox* ExportResolution() const { return SpinEditExportResolution; }
    // The secondary-side field of Ls2, R2, Iout or Vout with its stored value.
    TSecondaryTwin& Twin(TInputField Secondary) const;
    // The switching frequency as the Clocking page shows it.
    QString FrequencyText() const;
    TGraph2D* PlotWidget() const { return Plot; }
    // The load sweep's efficiency and stacked losses, under the plot while
    // the sweep is shown and a loss input is set.
    TGraph2D* LossChartWidget() const;
    // The gain curves and the ZVS map: their settings on the Show page and
    // their chart, which takes the plot's place while one of them is selected.
    TDesignView* DesignView() const { return Design; }
    // Find Ton's wanted V'out, which the gain view also draws as its target.
    QLineEdit* TargetField() const;
    // The line over the plot's bottom edge with the last recompute's error.
    const QLineEdit* ErrorLine() const { return EditErr; }

    // The recompute object the form reads its fields into, and its simulation,
    // whose intervals the plot shows.
    TRecompute& Model() const { return *Recomputer; }
    srccalc::Simulation& Sim() const { return Recomputer->Sim(); }
    // What the last recompute read from the fields, with the unreadable ones.
    const TCalculatorParams& LastParams() const { return Recomputer->Result().Params; }
    // What the view's runs of the last recompute gave.
    const TViewResult& LastView() const { return Recomputer->Result().View; }
    // All of the last recompute: the above, the steady figures, the
    // operating point and the loss budget.
    const TRecomputeResult& LastResult() const { return Recomputer->Result(); }
    // Wall time of the last view's redraws; zero for what it did not draw.
    const TStopwatch& DrawingTime() const { return DrawingStopwatch; }
    // The plot pieces of the simulation's intervals on the plot.
    TIntervalPlot* IntervalPieces() const { return IntervalPlot.get(); }
    // One of the load sweep's curves; registered with, and owned by, the plot.
    TGraph2D::TLine* SweepLine(TSweepLine Which) const;
    // The sweep's load currents, primary-referred, A; the curves' X values
    // are these or, with the secondary-side fields shown, ü times these.
    const std::vector<Extended>& SweepLoads() const { return SweepCurrents; }
    // The controls that follow the circuit picture, and the picture's size
    // their places refer to.
    const std::vector<TRelPos>& PictureAnchors() const { return RelPos; }
    QSize PictureDesignSize() const { return {BaseWidth, BaseHeight}; }

    // The inputs as a parameter file holds them: always the
    // primary-referred fields, whichever set is shown.
    TParameterSet ParameterSet() const;
    // Applies every value to its control in the file's order; the controls'
    // change events recompute as they do for a user's edit. Whatever those
    // recomputes rewrite is put back at the end, so the next recompute reads
    // the set as stored: the stored Ls2, R2, Iout and Vout take effect in
    // either display mode.
    void ShowParameterSet(const TParameterSet& Set);
    // What the Export page asks for, with the name's pieces as shown.
    TExportRequest ExportRequest() const;

public slots:
    // Restarts RecomputeTimer: a burst of edits costs one recompute.
    void ScheduleRecompute(QObject* Sender);
    // Reads every field, writes the engine parameters and runs the view.
    void Recompute(QObject* Sender);
    // Read-only states and colours of the coupled fields, then Recompute.
    void ApplyCouplings(QObject* Sender);
    // Shows the primary-referred or the secondary-side fields and picture.
    void SwitchShownSide(QObject* Sender);
    // Keeps the registered controls on their picture elements.
    void FollowPicture(QObject* Sender);
    // Runs the engine for the selected view and redraws the plot.
    void RunView(QObject* Sender);
    void OpenFile(QObject* Sender);
    void SaveFile(QObject* Sender);
    void SaveFileAs(QObject* Sender);
    // "Save as" to Path, which becomes the parameter file; keeps the other
    // contents of the file the parameters came from.
    void SaveFileTo(const QString& Path);
    void StartExport(QObject* Sender);
    void EndExportHold(QObject* Sender);
    // The last 100 lines of the engine's log.
    void ShowLog(QObject* Sender);
    void ApplyLogSwitch(QObject* Sender);
    // Releases the engine's intervals; nothing is stored.
    void ReleaseIntervals(QObject* Sender);
    // Asks for a PNG or SVG name and saves the plot with its legend and the
    // operating point's caption line.
    void SavePicture(QObject* Sender);
    void CopyPicture(QObject* Sender);
    // The auto-zoomed view of the last recompute (Home, the plot's menu).
    void ResetView(QObject* Sender);

public:
    // --- The parameter file ---
    // Full name of the parameter file last opened or saved; empty until then.
    const QString& FilePath() const { return ParameterFile; }
    // Names the file that OpenFile without a sender opens (the command line
    // at start, the batch mode) and that "save" writes.
    void SetFilePath(const QString& Path) { ParameterFile = Path; }

    // --- Unsaved work ---
    // Whether the inputs differ from the parameter file last opened or saved
    // (from the defaults before either). Values the window derives from
    // others (V'out for a given current, Cq2 = Cq1, Lσ2 = Lσ1, Cres from
    // the timing) are results, not edits.
    bool HasUnsavedEdits() const;
    // With unsaved edits, asks Save / Discard / Cancel before Action (the
    // question's "before ..." words) loses them; true when the work may go
    // on: nothing to lose, discarded, or saved.
    bool MayLoseEdits(const QString& Action);

    // The picture of the plot as saved or copied, at the plot's size plus
    // a caption line: the operating point of a time view.
    QImage Picture() const;
    QString PictureCaption() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // See FilePath(); a full name once opened: the export resolves its
    // folder against it.
    QString ParameterFile;
    // Find Ton's side of the form.
    TRecompute& RecomputeNow() override;
    bool TankFollowsTiming() const override;
    void WriteTon(const QString& Text) override;

    // The recompute's result on the controls: the plot, the sweep's curves,
    // the derived fields, the operating point and the error line.
    void ShowResult(const TRecomputeResult& Result);
    // The sender of the recompute whose result is being shown: the plot
    // resamples unless its own request redraws it.
    QObject* ShownSender = nullptr;

    // Wall time of the last view's redraws.
    TStopwatch DrawingStopwatch;
    std::unique_ptr<TLossChart> LossSweepChart;
    // The plot pieces of the simulation's intervals.
    std::unique_ptr<TIntervalPlot> IntervalPlot;
    // The four curves of the load sweep; registered with, and owned by, Plot.
    TGraph2D::TLine* LineVout = nullptr;
    TGraph2D::TLine* LineVSwitchOn = nullptr;
    TGraph2D::TLine* LineISwitchOn = nullptr;
    TGraph2D::TLine* LineISwitchOff = nullptr;
    std::vector<Extended> SweepCurrents;
    // Picture layout.
    std::vector<TRelPos> RelPos;
    std::int32_t BaseHeight = 0;
    std::int32_t BaseWidth = 0;

    // The title: the parameter file's name and the modified mark.
    void ShowFileState();
    // Every control's change updates the modified mark.
    void WatchEdits();
    // The present inputs become the saved state.
    void MarkSaved();
    // Saves into the parameter file, asking a name when there is none yet;
    // false when the user cancels the name.
    bool SaveEdits();
    bool SaveEditsAs();

    void BuildFrame();
    void BuildElementsPage();
    void BuildClockingPage();
    void BuildShowPage();
    void BuildExportPage();
    void BuildLogPage();
    void BuildLossesPage();
    void ConnectEvents();
    void CreatePlotAndStart(QObject* Sender);
    void SetUpPictureLayout();
    // Every control's object name is its member's name, for tests and tools
    // that look at the window as a user does (WindowControl below).
    void NameControls();

    template <typename TSender, typename TSignal>
    void Bind(TSender* Sender, TSignal Signal, void (TMainWindow::*Handler)(QObject*));

    QLineEdit* NewValueField(int Left, int Top, const QString& Text);
    QLabel* NewUnitLabel(QLineEdit* Field, const QString& Unit);
    static void SetFieldEditable(QLineEdit* Field, bool Editable);
    // The field's text := FormatSI(x, 4).
    static void ShowValue(QLineEdit* Field, Extended x);
    // T = 2·(Ton + Toff) of the engine's parameters, s.
    Extended SwitchingPeriod() const;
    // The instant the last interval of a run ends: the schedule's own sum
    // ((Ton + Toff) + Ton) + Toff, which may differ from 2·(Ton + Toff) in
    // the last place. The time axis ends there so that the exported table's
    // last row still falls inside the run.
    Extended ScheduledPeriodEnd() const;
    std::array<TGraph2D::TLine*, 4> LossLines() const;
    void ShowOperatingPoint(bool TimeView);
    // The view of a parameter set the model refused before any run.
    void ShowRefusedInputs(QObject* Sender, const TViewRequest& Request);

    // Axis range and fit of the view's own zoom: X from 0 to ViewEnd, the
    // vertical axes fitted to what is drawn.
    void ZoomToView(QObject* Sender, Extended ViewEnd);
    Extended LastViewEnd = NaNValue();  // right end of the last view's axis, NaN: none
    // The fields as the model's inputs, the secondary-side set while it is
    // shown (Transformed false); parses and colours the secondary fields.
    TCalculatorInputs ReadInputs(bool Transformed);
    // The colours the last read leaves on the fields it read.
    void MarkReadFields(const TCalculatorParams& Read, bool Transformed);
    // LabelIoutDelivered from the last view's delivered current, on the side
    // the fields show.
    void ShowIoutDelivered();
    // "no steady state delivers 100 A at this timing", with the current as
    // typed in the field shown.
    QString NoSteadyStateText() const;

    // The design views (mainwindowdesign.cpp). The radio buttons and the
    // settings panel join the Show page's list of views.
    void BuildDesignViews(QVBoxLayout* Views);
    bool DesignViewSelected() const;
    // What a picture shows: the design chart or the plot.
    TGraph2D& ShownChart() const;
    // Starts the selected design view's computation for the parameters the
    // recompute has just read.
    void RunDesignView();
    // The chart in the plot's place, or the plot back (a computation for the
    // chart is then cancelled).
    void ShowDesignPane(bool Shown);

    // --- Controls: reached from outside through the accessors above ---
    TGraph2D* Plot = nullptr; // child widget; shows the pieces of Sim's intervals
    TGraph2D*& Graph = Plot;

    // --- Frame ---
    QSplitter* PlotPagesSplitter = nullptr;
    QWidget* PanelPlot = nullptr;   // upper pane: the plot with the error line over it
    QLineEdit* EditErr = nullptr;
    TOperatingPanel* PanelOperatingPoint = nullptr;  // beside the plot in the time views
    QTabWidget* Pages = nullptr;
    QWidget* ElementsPage = nullptr;   // "Elements"
    QWidget* ClockingPage = nullptr;   // "Clocking"
    QWidget* ShowPage = nullptr;   // "Show"
    QWidget* ExportPage = nullptr;   // "Export"
    QWidget* LogPage = nullptr;   // "Log"
    QWidget* LossesPage = nullptr;   // "Losses"
    TPerLossField<QLineEdit*> EditLosses{};
    QMenu* MenuFile = nullptr;
    QAction* MenuOpen = nullptr;
    QAction* MenuSave = nullptr;
    QAction* MenuSaveAs = nullptr;
    QAction* MenuSavePicture = nullptr;  // "Save plot as image..."
    QAction* MenuCopyPicture = nullptr;  // Ctrl+C: the plot to the clipboard
    QAction* MenuQuit = nullptr;
    TRecompute* Recomputer = nullptr;  // child; owns the simulation and the recompute delay
    QTimer* ExportHoldTimer = nullptr;  // re-enables the Export button

    // --- Elements page ---
    QSvgWidget* Circuit = nullptr;   // primary-referred circuit
    QSvgWidget* TransformerCircuit = nullptr;  // circuit with the ideal transformer
    QLabel* LabelVin = nullptr;        // "Vin = "
    QLineEdit* EditVin = nullptr;
    QLabel* LabelVinUnit = nullptr;
    QLineEdit* EditCq1 = nullptr;
    QLabel* LabelCq1Unit = nullptr;
    QLineEdit* EditCq2 = nullptr;
    QLabel* LabelCq2Unit = nullptr;
    QCheckBox* Cq2FollowsCq1 = nullptr;  // "= Cq1"
    QLineEdit* EditCres = nullptr;
    QLabel* LabelCresUnit = nullptr;
    QCheckBox* CresFollowsTiming = nullptr;  // "auto"
    QLabel* LabelUnderResonance = nullptr;       // "LC-Freq:   [under resonance]"
    QSlider* ResonanceSlider = nullptr;
    QLabel* LabelOverResonance = nullptr;       // "[over resonance]"
    QLineEdit* EditLs1 = nullptr;
    QLabel* LabelLs1Unit = nullptr;
    QLineEdit* EditLs2 = nullptr;
    QLabel* LabelLs2Unit = nullptr;
    QCheckBox* Ls2FollowsLs1 = nullptr;  // "=Lσ1"
    QLineEdit* EditLh = nullptr;
    QLabel* LabelLhUnit = nullptr;
    QLineEdit* EditR2 = nullptr;
    QLabel* LabelR2Unit = nullptr;
    QLabel* LabelRatio = nullptr;       // "ü = "
    QLineEdit* EditRatio = nullptr;
    QCheckBox* CheckBoxTransform = nullptr;
    QRadioButton* IoutGivenButton = nullptr;  // output current given
    QLabel* LabelIout = nullptr;
    QLineEdit* EditIout = nullptr;
    QLabel* LabelIoutUnit = nullptr;
    // With the output voltage given: the current the shown period delivers,
    // a result beside the greyed I'out field, whose text stays as typed.
    QLabel* LabelIoutDelivered = nullptr;
    QRadioButton* VoutGivenButton = nullptr;  // output voltage given
    QLabel* LabelVout = nullptr;
    QLineEdit* EditVout = nullptr;
    QLabel* LabelVoutUnit = nullptr;
    QLineEdit* EditLs2Secondary = nullptr;   // secondary-side twins of EditLs2, EditR2,
    QLineEdit* EditR2Secondary = nullptr;    // EditIout and EditVout
    QLineEdit* EditIoutSecondary = nullptr;
    QLineEdit* EditVoutSecondary = nullptr;
    // Each secondary-side field with its primary-referred twin: what the
    // secondary field shows, and the stored value behind it.
    std::unique_ptr<TSecondaryTwin> Ls2Twin;
    std::unique_ptr<TSecondaryTwin> R2Twin;
    std::unique_ptr<TSecondaryTwin> IoutTwin;
    std::unique_ptr<TSecondaryTwin> VoutTwin;
    QLabel* LabelAlert = nullptr;
    QLabel* LabelAlertFields = nullptr;  // beside LabelAlert: which fields, what range
    QLabel* LabelVf = nullptr;       // "Vf = "
    QLineEdit* EditVf = nullptr;     // forward drop of one rectifier diode
    QLabel* LabelVfUnit = nullptr;

    // --- Clocking page ---
    QLineEdit* EditTon = nullptr;
    QLineEdit* EditToff = nullptr;
    QLabel* LabelSwitchingFrequency = nullptr;        // switching frequency

    // --- Show page ---
    QRadioButton* StartupViewButton = nullptr;  // "Transient startup"
    QRadioButton* SteadyViewButton = nullptr;  // "Steady state period"
    QRadioButton* LossSweepViewButton = nullptr;  // load sweep
    QRadioButton* GainViewButton = nullptr;  // "Gain curves"
    QRadioButton* ZvsMapViewButton = nullptr;  // "ZVS map"
    QRadioButton* RangeViewButton = nullptr;  // "Operating range"
    TDesignView* Design = nullptr;  // child of PanelPlot, in the plot's cell
    QLineEdit* EditSteps = nullptr;
    QCheckBox* CheckBoxAutoView = nullptr; // "auto zoom"
    QCheckBox* CheckBoxPeriodSearch = nullptr; // "period-by-period search"
    QSvgWidget* TimeLegend = nullptr;          // legend of the time views
    QSvgWidget* LossSweepLegend = nullptr;          // legend of the load sweep

    // --- Export page ---
    QLabel* LabelExportPath = nullptr;
    QLineEdit* EditExportPath = nullptr;
    QLabel* LabelExportName = nullptr;
    QLineEdit* EditExportName = nullptr;
    QLabel* LabelExportNameSuffix = nullptr;
    QLabel* LabelExportResolution = nullptr;
    QSpinBox* SpinEditExportResolution = nullptr;
    QCheckBox* CheckBoxAutoDel = nullptr;
    QPushButton* ButtonExport = nullptr;
    TFindTon* FindTon = nullptr;  // Clocking page: Ton for a wanted V'out

    // --- Log page ---
    QCheckBox* CheckBoxLog = nullptr;        // "Log Enabled"
    QPlainTextEdit* LogView = nullptr;

    TParameterSet SavedInputs;  // as last opened or saved
    QGridLayout* PlotLayout = nullptr;  // the plot (or the design chart) over the error line
    TAnchorLayout Anchors;
};

// The window's control of that object name (its member's name), for tests and
// tools that inspect what the user sees; throws std::logic_error when the
// window has no such control of type T.
template <class T>
T* WindowControl(const TMainWindow& Window, const char* Name)
{
    T* Control = Window.findChild<T*>(QLatin1String(Name));
    if (!Control)
        throw std::logic_error(std::string("the window has no control ") + Name);
    return Control;
}

}  // namespace srccalc
