// The interval object of the half-bridge simulation and the engine's single,
// class-level state: parameter set, results, interval cache, error text, log.
#pragma once

#include "numbertype.h"
#include "switchstate.h"

#include "Graph2D.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>


class TEventSearch;
struct TEventWave;

// Scheduled gate command of the fixed switching pattern.
enum TSwitchAction { saQ1Open = 0, saQ1Close = 1, saQ2Open = 2, saQ2Close = 3 };

// One interval of a run: a fixed conduction state of Q1, Q2 and the output
// rectifier, solved in closed form from the end values of its predecessor.
// Times passed to the waveform operations are measured from TStart.
//
// Circuit (all secondary quantities referred to the primary): the midpoint
// drives Ls1 and Cres into the transformer, Lh in parallel with the branch
// Ls2 - R2 - rectifier (clamped to +-Vout while it conducts).
// i_1 = i_h + i_2*; positive i_1 leaves the midpoint and charges Cres.
class TSRCValues {
public:
    // --- Parameter set (SI units, primary-referred) ---
    static Extended Vin, Vout, VcresStart, IhStart, I2Start;
    static Extended Cq1, Cq2, Cres, Ls1, Lh, Ls2, R2, Ton, Toff;
    static Extended Ratio;  // turns ratio; never touched by ResetParams

    // --- Plot widget that shows every interval's waveforms. Null runs the
    // engine without a plot (tests, benchmarks); set it before the first
    // interval is created and clear the cache before the widget goes. ---
    static TGraph2D* Graph;

    // --- Interval cache: one object per position of the last run ---
    static std::vector<std::unique_ptr<TSRCValues>> States;

    // --- Results of the last run ---
    static Extended QRes;  // integral of i_h over the run, with sign
    static Extended QOut;  // sum of |integral of i_2*| over conducting intervals
    static Extended VOnMax, IOnMax, IOffMax;  // switching stresses
    static bool ParamsInvalid;                // a run reset a rejected parameter set
    static QString ErrorText;                 // message of the last failed run, "" if none
    // The start values the last run began with (after its parameter test)
    // and the number of runs since the caller last cleared the count: what
    // a check of the shown period needs to know about it.
    static Extended RunVcresStart, RunIhStart, RunI2Start;
    static long PeriodCount;
    // RunPeriod ends at Ton + Toff instead of the period end: the half-period
    // map of the periodic solve. Off everywhere else.
    static bool HalfPeriod;

    // --- Simulation log ---
    static QStringList Log;
    static bool LogEnabled;

    // Shows a message to the user (the window routes it to a message box).
    static std::function<void(const QString&)> ShowMessage;

    // Set by an interval's Calculate when it cannot produce a solution; the
    // driver checks it after every Calculate and ends the run with it.
    static QString CalcFailure;

    // --- Driver ---
    static void EngineInit();
    static void ResetParams();
    static void ClearStates();
    // Shows or hides the plot pieces of the last run's intervals; they stay
    // in the cache, with their results. A view that shows other curves
    // hides them, so that they neither draw nor widen "auto zoom".
    static void ShowStatesOnPlot(bool Visible);
    static void AddLog(const QString& Line);
    static TSwitchAction NextSwitchAction(Extended& TNext, Extended T0);
    static bool RunPeriod();
    static Extended FindSteadyState(Extended QTarget, Extended VoutFixed);

    // --- Interval cache ---
    static bool EnsureState(int Index, TSwitchState Key);

    // The intervals on show and their spares, set aside with the plot while
    // other runs use the engine without it (a check that must leave the plot
    // exactly as it was), and put back; the intervals of the runs in between
    // are destroyed.
    struct TParkedRuns {
        std::vector<std::unique_ptr<TSRCValues>> States, Spares;
        TGraph2D* Graph = nullptr;
    };
    static TParkedRuns ParkRuns();
    static void UnparkRuns(TParkedRuns& Parked);
    static QString StateName(TSwitchState Key);

    virtual ~TSRCValues();
    TSRCValues(const TSRCValues&) = delete;
    TSRCValues& operator=(const TSRCValues&) = delete;

    Extended TEnd = 0;         // absolute end time
    TSwitchState NextState;    // key of the follower; "i" = none
    const TSwitchState State;  // own key, fixed for life
    Extended Vcres0 = 0;       // v_Cres at TStart
    Extended Vq2_0 = 0;        // v_mid (voltage across Q2) at TStart
    Extended Ih0 = 0;          // i_h at TStart
    Extended I2_0 = 0;         // i_2* at TStart
    bool RectPositive = false; // rectifier clamps the branch at +Vout (else -Vout)
    Extended TStart = 0;       // absolute start time

    // The interval's pieces of the seven waveforms on Graph, in this order,
    // and the vertical marker at its end; null without a plot. Owned here:
    // destroying one removes it from the plot.
    std::unique_ptr<TGraph2D::TFunction> FuncI1, FuncIh, FuncI2, FuncVLh, FuncVMid, FuncVCres, FuncISec;
    std::unique_ptr<TGraph2D::TBar> EndMarker;

    Extended Duration() const { return TEnd - TStart; }

    // Takes over the initial values from Prev (null: the run's start values),
    // tracks switching stresses and logs the interval. Subclasses call it
    // first, then solve their interval and set TEnd and NextState.
    virtual void Calculate(const TSRCValues* Prev);

    virtual Extended Ih(Extended t) const = 0;
    virtual Extended I2(Extended t) const = 0;
    virtual Extended VLh(Extended t) const = 0;
    virtual Extended VMid(Extended t) const = 0;
    virtual Extended VCres(Extended t) const = 0;

    Extended I1(Extended t) const { return Ih(t) + I2(t); }
    Extended ISec(Extended t) const;

protected:
    explicit TSRCValues(TSwitchState Key);

private:
    void CreatePlotPieces();
    // Names, axes, styles and the empty sample caches of a new piece.
    void InitPlotPieces();
    // All eight, in their order on the plot; null without a plot.
    std::array<TGraph2D::TRenderObj*, 8> PlotPieces() const;
    // Off the plot while the object waits for reuse, and back on it.
    void HidePlotPieces();
    void ShowPlotPieces();

    // Intervals the cache no longer holds, kept for a later position of the
    // same kind instead of being destroyed: a steady-state search shifts its
    // intervals between positions from one period to the next, and a new
    // object would build its seven plot pieces and their sample caches anew.
    static std::vector<std::unique_ptr<TSRCValues>> Spares;
    static void Release(std::unique_ptr<TSRCValues> Interval);
    static std::unique_ptr<TSRCValues> Acquire(TSwitchState Key);
    static void ReleaseStatesFrom(std::size_t Index);

protected:

    // Moves this interval's end marker on the plot to TEnd.
    void PlaceEndMarker();

    // Size of the floating midpoint's voltage, against which its reaching a
    // rail is decided: the bus voltage, or the swing Swing of v_mid where
    // there is no bus voltage and no start voltage.
    Extended MidpointScale(Extended Swing) const
    {
        const Extended railScale = Vin + std::fabs(Vq2_0);
        return railScale > 0 ? railScale : Swing;
    }

    // The first instant in what is left of the interval, (0, TEnd - TStart],
    // at which h reaches its level; a search that gives up sets CalcFailure,
    // which ends the run.
    Extended FirstEvent(TEventSearch& Search, const TEventWave& h) const;

private:
    static void TestParams();
    static bool CheckFinished(const TSRCValues& Interval);
};
