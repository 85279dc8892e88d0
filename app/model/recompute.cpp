/*
 * Debounces recomputes with a single-shot timer and runs the calculator on one engine it owns,
 * keeping the latest parameters and results in Last. Read turns inputs into parameters and applies
 * them to the engine, so it must come before Run. Run computes the view, operating point and loss
 * budget from that engine state and emits Computed.
 */
#include "recompute.h"

#include "numbertext.h"

#include <QTimer>

namespace srccalc {

TRecompute::TRecompute(QObject* Parent) : QObject(Parent)
{
    Delay = new QTimer(this);
    Delay->setObjectName(QStringLiteral("RecomputeTimer"));
    Delay->setSingleShot(true);
    Delay->setInterval(DelayMs);
    Delay->setTimerType(Qt::PreciseTimer);
    connect(Delay, &QTimer::timeout, this, &TRecompute::Due);

    // The engine's log lines and messages write numbers with the user's
    // separator, which the core learns here.
    DecimalSeparator();
    Engine.EngineInit();
}

void TRecompute::Schedule()
{
    // Stopping first restarts the full delay, so a burst of calls fires Due once, DelayMs after
    // the last.
    Delay->stop();
    Delay->start();
}

void TRecompute::Cancel()
{
    Delay->stop();
}

bool TRecompute::Waiting() const
{
    return Delay->isActive();
}

const TCalculatorParams& TRecompute::Read(const TCalculatorInputs& Inputs)
{
    Last.Params = calculator::Read(Inputs);
    calculator::ApplyToEngine(Engine, Last.Params);
    return Last.Params;
}

const TRecomputeResult& TRecompute::Run(const TViewRequest& Request)
{
    Last.Request = Request;
    Last.TimingRead = !IsNaNValue(Engine.Params.Ton) && !IsNaNValue(Engine.Params.Toff);
    Last.View = calculator::RunView(Engine, Last.Params, Request);
    if (Last.View.SteadyShown)
        Last.SteadyFigures = Last.View.SteadyFigures;
    Last.OperatingPoint =
        calculator::OperatingPoint(Engine, Request.View != TCalculatorView::LossSweep, Last.Params.Vf);
    Last.Losses = calculator::LossBudget(Engine, Last.Params, Last.OperatingPoint);
    emit Computed(Last);
    return Last;
}

}  // namespace srccalc
