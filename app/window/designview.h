// The design views of the window: the gain curves (exact V'out against the
// switching frequency, one curve per load, beside the first-harmonic curves)
// and the ZVS map (the turn-on voltage over load × frequency). They share
// the settings on the Show page — frequency range, points, spacing, loads —
// and one chart that takes the place of the waveform plot while one of them
// is selected.
//
// A family of curves or a map is hundreds of steady states: it is computed in
// the background on the point runner's workers, and the window stays
// responsive. When it takes longer than ShowProgressAfterMs a progress bar
// and a Cancel button appear. A cancelled or failed computation shows no
// curve at all, and the line under the chart says what happened.
#pragma once

#include "Graph2D.h"
#include "gaincurve.h"
#include "operatingrange.h"
#include "zvsmap.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QTableWidget;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace srccalc {

enum class TDesignKind { Gain, ZvsMap, Range };

// What the window hands over with each computation, as the last recompute
// read it: its simulation's parameters (copied; every worker makes its own
// simulation of them) and what the simulation does not hold.
struct TDesignInputs {
    TSimulationInputs Engine;
    Extended Iout = 0;   // primary-referred output current of the fields, A (default loads)
    Extended Vf = 0;     // forward drop of one rectifier diode, V
    // The operating point the fields give: its switching frequency, Hz, and
    // Vout (secondary side), V; NaN: none shown.
    Extended OperatingFrequency = NaNValue(), OperatingVout = NaNValue();
    Extended Target = NaNValue();  // Find Ton's wanted Vout, V; NaN: none
    bool LoadsSecondary = false;   // the window shows the secondary side
    TLossInputs Losses{};          // the Losses page's; the range's cells carry their budget
};

// The operating range's settings as typed; the parameter file keeps them in
// its [Range] section. Empty texts take the defaults.
struct TRangeSettings {
    QString Target;          // V'out, V; empty: the steady state's
    QString VinFrom, VinTo;  // V; empty: Vin ∓ 10 %
    int VinPoints = 5;
    QString LoadFrom, LoadTo;  // A on the side shown; empty: 10 % and 100 % of the load
    int LoadPoints = 10;
    QString FMin, FMax;      // Hz; empty: fr/3 and 3·fr
    QString Quantity = QStringLiteral("frequency");  // key of the quantity mapped

    bool operator==(const TRangeSettings&) const = default;
};

// The settings as the fields hold them; the parameter file keeps them in
// its [Show] section.
struct TDesignSettings {
    QString From;         // lowest frequency; empty: half the series resonance
    QString To;           // highest frequency; empty: twice the series resonance
    int Points = 100;     // frequencies per curve
    bool Log = true;      // log-spaced frequencies
    // The family's values separated by ';' or spaces (loads on the side the
    // window shows, resistances or bus voltages); empty: the defaults.
    QString Loads;
    bool Normalised = false;         // vertical axis M, else V'out
    bool RelativeFrequency = false;  // horizontal axis f/fr, else f
    TGainFamily Family = TGainFamily::Current;
    bool MapMargin = false;          // the map colours the dead-time margin

    bool operator==(const TDesignSettings&) const = default;
};

class TDesignView : public QWidget {
    Q_OBJECT

public:
    static constexpr int ShowProgressAfterMs = 300;

    // The chart and its status line; the settings fields are made here too,
    // without a parent: the window places them on its Show page.
    explicit TDesignView(QWidget* Parent = nullptr);
    // Cancels a running computation and waits for its end.
    ~TDesignView() override;

    TDesignView(const TDesignView&) = delete;
    TDesignView& operator=(const TDesignView&) = delete;

    // --- Settings (the window puts the panel on its Show page) ---
    QWidget* SettingsPanel = nullptr;
    QLabel* LabelRange = nullptr;       // "f from"
    QLineEdit* EditFrom = nullptr;      // Hz, prefix letters
    QLabel* LabelTo = nullptr;          // "to"
    QLineEdit* EditTo = nullptr;
    QLabel* LabelPoints = nullptr;      // "points"
    QSpinBox* SpinPoints = nullptr;
    QRadioButton* RadioLog = nullptr;
    QRadioButton* RadioLinear = nullptr;
    QLabel* LabelLoads = nullptr;       // "Iout (secondary) [A]", "R (secondary) [Ω]", "Vin [V]"
    QLineEdit* EditLoads = nullptr;
    QComboBox* ComboVertical = nullptr;    // V'out or M
    QComboBox* ComboHorizontal = nullptr;  // f or f/fr
    QComboBox* ComboFamily = nullptr;      // constant I'out, R or Vin min / nom / max
    QComboBox* ComboMapColour = nullptr;   // turn-on voltage or dead-time margin

    // The axes, the loads' side and the markers of what is shown; the
    // window's settings and last recompute write it.
    TDesignDisplay Display;
    // The family's field label and tooltip for the family and side chosen.
    void UpdateLoadsLabel();

    // --- The operating range's settings (a panel of their own) ---
    QWidget* RangePanel = nullptr;
    QLineEdit* EditTarget = nullptr;
    QLineEdit* EditVinFrom = nullptr;
    QLineEdit* EditVinTo = nullptr;
    QSpinBox* SpinVinPoints = nullptr;
    QLineEdit* EditLoadFrom = nullptr;
    QLineEdit* EditLoadTo = nullptr;
    QSpinBox* SpinLoadPoints = nullptr;
    QLineEdit* EditFMin = nullptr;
    QLineEdit* EditFMax = nullptr;
    QComboBox* ComboQuantity = nullptr;  // the quantity the map colours

    // --- The chart pane ---
    QTableWidget* CornersTable = nullptr;  // beside the chart while the range is shown
    TGraph2D* Chart = nullptr;
    QLabel* LabelStatus = nullptr;      // what is shown, or why nothing is
    QProgressBar* Progress = nullptr;   // points done of all, after ShowProgressAfterMs
    QPushButton* ButtonCancel = nullptr;

    TDesignSettings Settings() const;
    void SetSettings(const TDesignSettings& Settings);
    TRangeSettings RangeSettings() const;
    void SetRangeSettings(const TRangeSettings& Settings);

    // Starts computing Kind for Inputs. A running
    // computation is cancelled first; the new one starts when it has ended.
    // Fields that do not read, or a range that is empty, show an error on
    // the status line instead (the field named and why).
    void Start(TDesignKind Kind, const TDesignInputs& Inputs);
    bool Busy() const;
    // Asks the running computation to stop after the points in hand, and
    // drops the one asked for next.
    void Cancel();
    // Blocks until no computation runs and its end has been handled
    // (processes events; for tests and the screenshots).
    void WaitForIdle();
    // Cancels, drops what was asked for next and waits for the running
    // computation to end, without handling its end (the window's close).
    void Stop();
    // Wall time of the last computation that ended, ms.
    qint64 LastMilliseconds = 0;

    // Draws a complete result on the chart (as a finished computation does;
    // the batch's --png draws its own results this way).
    void ShowGain(const TGainCurves& Curves);
    void ShowMap(const TZvsMap& Map);
    // The map of the quantity picked in ComboQuantity, the ZVS boundary, the
    // nominal point and the corners table.
    void ShowRange(const TOperatingRange& Range);
    // The readout's lines at a point of the range's chart: the cell's every
    // figure, or its reason; empty outside the grid.
    QStringList RangeReadout(Extended Vin, Extended Load) const;
    // An empty chart with Text on the status line.
    void ShowMessage(const QString& Text) { ShowNothing(Text); }
    // One line for a saved picture: what the chart shows.
    QString Caption() const;

    // The last complete result shown, if any.
    const std::optional<TGainCurves>& ShownGain() const { return Gain; }
    const std::optional<TZvsMap>& ShownMap() const { return Map; }
    const std::optional<TOperatingRange>& ShownRange() const { return Range; }
    // Workers of the next computation; default all cores.
    int Threads;

    // The request the fields give with Inputs, or an error text.
    struct TRequestOrError {
        TGainRequest Request;
        QString Error;
    };
    TRequestOrError ReadRequest(TDesignKind Kind, const TDesignInputs& Inputs) const;
    struct TRangeRequestOrError {
        TRangeRequest Request;
        QString Error;
    };
    TRangeRequestOrError ReadRangeRequest(const TDesignInputs& Inputs) const;

signals:
    // A computation ended: shown, cancelled or failed.
    void Finished();

private:
    struct TJobResult {
        std::optional<TGainCurves> Gain;
        std::optional<TZvsMap> Map;
        std::optional<TOperatingRange> Range;
        QString Error;
    };
    void Launch(TDesignKind Kind, const TGainRequest& Request, const TRangeRequest& RangeRequest,
                const TSimulationInputs& Engine);
    void JobEnded();
    void PollProgress();
    void ClearChart();
    // An empty chart whose vertical axis carries Quantity in Unit.
    void StartChart(const QString& Quantity, const QString& Unit);
    void ShowNothing(const QString& Why);
    // The readout of the map's cell under the mouse.
    QStringList MapReadout(Extended X, Extended Y) const;
    // Home: the next ShowGain fits every curve, not the band that matters.
    bool FitAll = false;

    QFutureWatcher<TJobResult> Watcher;
    std::unique_ptr<TPointProgress> JobProgress;
    QElapsedTimer JobClock;
    QTimer* ProgressTimer = nullptr;
    // The computation asked for while another still ran.
    struct TPending {
        TDesignKind Kind;
        TGainRequest Request;
        TRangeRequest RangeRequest;
        TSimulationInputs Engine;
    };
    std::optional<TPending> Pending;
    bool Running = false;  // launched, and its end not yet handled
    bool EndIgnored = false;  // the end of a stopped computation, still on its way
    QString EndMessage;    // shown instead of the result when the running job ends

    std::optional<TGainCurves> Gain;
    std::optional<TZvsMap> Map;
    std::optional<TOperatingRange> Range;
    void FillCornersTable(const TOperatingRange& Shown);
    // Drawables of the shown result; registered with, and owned by, Chart.
    std::vector<TGraph2D::TRenderObj*> Drawn;
};

}  // namespace srccalc
