// The window's recompute without its widgets: the simulation whose period
// the window shows, the delay that makes a burst of edits one recompute,
// and the runs of one recompute from the inputs the form has read. The form
// reads its fields when Due fires and shows what Computed carries.
#pragma once

#include "calculator.h"
#include "enginenames.h"
#include "losses.h"
#include "operatingpoint.h"
#include "steadystate.h"

#include <QObject>

class QTimer;

namespace srccalc {

// What the last recompute gave.
struct TRecomputeResult {
    // What the last read gave, with the unreadable inputs.
    TCalculatorParams Params;
    // The view last run, and what its runs gave.
    TViewRequest Request;
    TViewResult View;
    // Whether Ton and Toff were readable when the view ran: the engine
    // replaces a rejected timing by its defaults, so this is decided first.
    bool TimingRead = false;
    // How the steady state of the last steady view that showed one (the
    // last point of a loss sweep) was found; other views keep it.
    TSteadyFigures SteadyFigures;
    // What the period of the last time view does; not Valid after a sweep.
    TOperatingPoint OperatingPoint;
    // The loss budget of that period; not Valid without a loss input.
    TLossBudget Losses;
};

class TRecompute : public QObject {
    Q_OBJECT

public:
    // The delay between the last edit and the recompute, ms.
    static constexpr int DelayMs = 500;

    // The engine is initialised; where its messages go is the owner's choice
    // (Sim().ShowMessage).
    explicit TRecompute(QObject* Parent = nullptr);

    // Restarts the delay: Due follows once the edits stop for DelayMs.
    void Schedule();
    // Drops a waiting Due (the form's own writes re-arm it).
    void Cancel();
    bool Waiting() const;

    // Reads the inputs and hands the parameters to the engine, with the
    // start values of every recompute.
    const TCalculatorParams& Read(const TCalculatorInputs& Inputs);
    // Runs the view at the parameters last read, the operating point and
    // the loss budget of its period; emits Computed with the result.
    const TRecomputeResult& Run(const TViewRequest& Request);

    srccalc::Simulation& Sim() { return Engine; }
    const srccalc::Simulation& Sim() const { return Engine; }
    const TRecomputeResult& Result() const { return Last; }

signals:
    // The delay ran out: the form reads its fields and recomputes.
    void Due();
    // A view ran; Result is valid until the next Read or Run.
    void Computed(const srccalc::TRecomputeResult& Result);

private:
    srccalc::Simulation Engine;
    QTimer* Delay = nullptr;  // child; its object name "RecomputeTimer"
    TRecomputeResult Last;
};

}  // namespace srccalc
