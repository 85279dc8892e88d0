// The recompute object without a window: its delay, its runs and what it
// keeps between them. The program runs on a QCoreApplication, so a widget
// that the model built would abort it.
#include "calculator.h"
#include "enginenames.h"
#include "paramset.h"
#include "recompute.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace srccalc;

namespace {

TViewRequest RequestOf(TCalculatorView View)
{
    TViewRequest Request;
    Request.View = View;
    Request.NoSteadyStateText = calculator::NoSteadyStateText(QStringLiteral("1"));
    return Request;
}

TEST(RecomputeModelTest, ABurstOfSchedulesIsOneDueHalfASecondAfterTheLast)
{
    TRecompute Model;
    QSignalSpy Due(&Model, &TRecompute::Due);
    Model.Schedule();
    QTest::qWait(200);
    QElapsedTimer SinceLast;
    Model.Schedule();
    SinceLast.start();
    EXPECT_TRUE(Model.Waiting());
    EXPECT_EQ(Due.count(), 0);
    ASSERT_TRUE(Due.wait(5000));
    EXPECT_GE(SinceLast.nsecsElapsed(), 499'000'000);
    QTest::qWait(TRecompute::DelayMs + 200);
    EXPECT_EQ(Due.count(), 1) << "the first schedule of the burst fired as well";

    // A cancelled delay never fires.
    Model.Schedule();
    Model.Cancel();
    EXPECT_FALSE(Model.Waiting());
    QTest::qWait(TRecompute::DelayMs + 200);
    EXPECT_EQ(Due.count(), 1);
}

// Each run is one Computed with the view's period; the steady figures of
// the last steady view stay through a start-up view, the operating point
// does not survive a sweep.
TEST(RecomputeModelTest, EachRunEmitsItsResultOnceAndKeepsTheLastSteadyFigures)
{
    TRecompute Model;
    QSignalSpy Computed(&Model, &TRecompute::Computed);
    const TCalculatorParams& Read = Model.Read(calculator::FromParameterSet(TParameterSet{}));
    ASSERT_TRUE(Read.Errors.empty());

    const TRecomputeResult& Steady = Model.Run(RequestOf(TCalculatorView::Steady));
    ASSERT_EQ(Computed.count(), 1);
    ASSERT_TRUE(Steady.View.SteadyShown);
    EXPECT_TRUE(Steady.TimingRead);
    EXPECT_TRUE(Steady.OperatingPoint.Valid);
    // The period carries the output charge asked for: q_out/T = I'out.
    const srccalc::Simulation& Sim = Model.Sim();
    const Extended Period = 2 * (Sim.Params.Ton + Sim.Params.Toff);
    EXPECT_NEAR(static_cast<double>(Sim.Shown.QOut / Period), static_cast<double>(Read.Iout),
                1e-9 * static_cast<double>(Read.Iout));
    const TSteadyFigures Figures = Steady.SteadyFigures;

    const TRecomputeResult& Startup = Model.Run(RequestOf(TCalculatorView::Startup));
    ASSERT_EQ(Computed.count(), 2);
    EXPECT_FALSE(Startup.View.SteadyShown);
    EXPECT_TRUE(Startup.OperatingPoint.Valid);
    EXPECT_EQ(Startup.SteadyFigures.Iout, Figures.Iout);
    EXPECT_EQ(Startup.SteadyFigures.Periods, Figures.Periods);

    const TRecomputeResult& Sweep = Model.Run(RequestOf(TCalculatorView::LossSweep));
    ASSERT_EQ(Computed.count(), 3);
    EXPECT_FALSE(Sweep.OperatingPoint.Valid) << "a sweep shows no single period";
    EXPECT_EQ(Sweep.View.Sweep.size(), static_cast<std::size_t>(Read.Steps));
}

// Inputs the model refuses run nothing: no interval, no figure, and the
// engine's error names the field.
TEST(RecomputeModelTest, RefusedInputsRunNothing)
{
    TRecompute Model;
    Model.Run(RequestOf(TCalculatorView::Steady));  // a period to lose
    TCalculatorInputs Inputs = calculator::FromParameterSet(TParameterSet{});
    Inputs.Lh.Text = QStringLiteral("abc");
    const TCalculatorParams& Read = Model.Read(Inputs);
    ASSERT_TRUE(Read.HasError(QStringLiteral("Lh")));

    QSignalSpy Computed(&Model, &TRecompute::Computed);
    const TRecomputeResult& Refused = Model.Run(RequestOf(TCalculatorView::Steady));
    EXPECT_EQ(Computed.count(), 1);
    EXPECT_TRUE(Refused.View.InputsRefused);
    EXPECT_TRUE(Model.Sim().Shown.Intervals.empty());
    EXPECT_FALSE(Refused.OperatingPoint.Valid);
    EXPECT_NE(Model.Sim().ErrorText.find("Lh"), std::string::npos) << Model.Sim().ErrorText;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication Application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
