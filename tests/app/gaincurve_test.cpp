// The gain curves and the Ton solve: every point is the steady state the
// window shows for that on-time and load, the first-harmonic curve matches
// values worked out by hand, and the solve lands on its target or says why
// it cannot.
#include "windowfixture.h"

#include "findton.h"
#include "gaincurve.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <complex>
#include <numbers>

using namespace srccalc;

namespace {

using GainCurveTest = WindowTest;


// A gain point and the window's own steady run agree within this, V.
constexpr Extended kSameRun = 1e-9L;
// The solve's V'out and a fresh run at its Ton agree with the target within this, V.
constexpr Extended kOnTarget = 1e-6L;

QString FullText(Extended Value)
{
    return QString::number(static_cast<double>(Value), 'g', 17);
}

TGainRequest RequestOf(const TMainWindow& Form, std::vector<Extended> Loads)
{
    TGainRequest Request;
    Request.FMin = 100e3;
    Request.FMax = 260e3;
    Request.Points = 5;
    Request.Log = false;
    Request.Loads = std::move(Loads);
    Request.Ratio = Form.Sim().Params.Ratio;
    Request.Vf = Form.LastParams().Vf;
    return Request;
}

// With a diode drop, so that the secondary-side conversion is checked too.
// The window runs each point on its own, after the whole family ran: a
// point must not depend on the ones computed before it.
TEST_F(GainCurveTest, EveryPointIsTheWindowsSteadyStateAtThatOnTimeAndLoad)
{
    Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(false);
    Enter(Form->Field(TInputField::Vf), QStringLiteral("0.5"));
    const TGainRequest Request = RequestOf(*Form, {0.3L, 1.5L});
    const Extended WindowTon = Form->Sim().Params.Ton;
    const TGainCurves Curves = ComputeGainCurves(Form->Sim(), Request);
    ASSERT_EQ(Curves.Points.size(), 2u);
    EXPECT_EQ(Form->Sim().Params.Ton, WindowTon) << "the window's Ton is restored";

    int Zvs = 0;
    for (std::size_t l = 0; l < Curves.Loads.size(); ++l) {
        for (std::size_t k = 0; k < Curves.Frequencies.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "load " << l << ", frequency " << k);
            const Extended f = Curves.Frequencies[k];
            EXPECT_NEAR(f, 100e3L + 40e3L * k, 1e-9L);
            Enter(Form->Field(TInputField::Iout), FullText(Curves.Loads[l]));
            Enter(Form->Field(TInputField::Ton), FullText(1 / (2 * f) - 50e-9L));
            const TGainPoint& Point = Curves.Points[l][k];
            ASSERT_TRUE(Form->LastResult().OperatingPoint.Valid) << Form->LastResult().OperatingPoint.Reason.toStdString();
            EXPECT_NEAR(Point.VoutSecondary, Form->LastResult().OperatingPoint.VoutSecondary, kSameRun);
            const TSwitchFigures& Q1 = Form->LastResult().OperatingPoint.Q1;
            const TSwitchFigures& Q2 = Form->LastResult().OperatingPoint.Q2;
            EXPECT_EQ(Point.Zvs, Q1.ZeroVoltageTurnOn && Q2.ZeroVoltageTurnOn);
            EXPECT_NEAR(Point.VTurnOnMax, std::max(Q1.VoltageAtTurnOn, Q2.VoltageAtTurnOn), kSameRun);
            Zvs += Point.Zvs ? 1 : 0;
            EXPECT_TRUE(Point.Reason.isEmpty());
        }
    }
    // Both kinds of switching occur, so the flag is checked both ways.
    EXPECT_GT(Zvs, 0);
    EXPECT_LT(Zvs, 10);
}

TEST_F(GainCurveTest, PointsWithoutAnOnTimeOrASteadyStateAreGapsWithAReason)
{
    // f = 1/(2·Toff) leaves no on-time.
    TGainRequest Request = RequestOf(*Form, {1});
    Request.FMin = 1e6;
    Request.FMax = 1 / (2 * 50e-9L);
    Request.Points = 2;
    const TGainCurves Curves = ComputeGainCurves(Form->Sim(), Request);
    const TGainPoint& Last = Curves.Points[0][1];
    EXPECT_TRUE(std::isnan(Last.VoutSecondary));
    EXPECT_TRUE(std::isnan(Last.VTurnOnMax));
    EXPECT_FALSE(Last.Zvs);
    EXPECT_EQ(Last.Reason, QStringLiteral("Ton = 1/(2f) - Toff is not positive"));

    // A load far beyond what the tank can carry at any output voltage.
    Request.Loads = {1000};
    Request.FMin = 100e3;
    Request.FMax = 200e3;
    const TGainCurves Overload = ComputeGainCurves(Form->Sim(), Request);
    for (const TGainPoint& Point : Overload.Points[0]) {
        EXPECT_TRUE(std::isnan(Point.VoutSecondary));
        EXPECT_FALSE(Point.Reason.isEmpty());
        EXPECT_TRUE(std::isnan(Point.FhaSecondary));
    }
}

TEST(GainCurve, DefaultLoadsAndFrequencies)
{
    const std::vector<Extended> Loads = DefaultLoads(2);
    ASSERT_EQ(Loads.size(), 5u);
    const Extended Expected[] = {0.2L, 0.65L, 1.1L, 1.55L, 2};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(Loads[k], Expected[k], 1e-18L);

    TGainRequest Request;
    Request.FMin = 10e3;
    Request.FMax = 1e6;
    Request.Points = 3;
    const std::vector<Extended> Log = GainFrequencies(Request);
    ASSERT_EQ(Log.size(), 3u);
    EXPECT_EQ(Log.front(), 10e3L);
    EXPECT_NEAR(Log[1], 100e3L, 1e-9L);
    EXPECT_EQ(Log.back(), 1e6L);
}

// First-harmonic values worked out with Python's complex arithmetic (double
// precision) from the formula in gaincurve.cpp, the largest root found by
// bisection between 1 V and 1 kV:
//   Zs = jωLs1 + 1/(jωCres), Zh = jωLh, Zo = jωLs2 + R2 + Rac,
//   H = (Zh∥Zo)/(Zs + Zh∥Zo)·Rac/Zo, Rac = 8/π²·Vc/I'out, Vc = |H|·Vin/2,
// at the default tank Vin = 380 V, Ls1 = Ls2 = 5 µH, Lh = 700 µH,
// Cres = 100 nF, R2 = 100 mΩ, ü = 10. Tolerance 1e-9 relative.
TEST(GainCurve, FirstHarmonicValuesWorkedOutByHand)
{
    srccalc::Simulation Sim;
    Sim.Params.Vin = 380;
    Sim.Params.Ls1 = 5e-6L;
    Sim.Params.Ls2 = 5e-6L;
    Sim.Params.Lh = 700e-6L;
    Sim.Params.Cres = 100e-9L;
    Sim.Params.R2 = 0.1L;
    struct TCase {
        Extended Frequency, Load, Vf, VoutSecondary;
    };
    const TCase Cases[] = {
        {120e3L, 0.5L, 0, 19.33841276895419L},
        {159e3L, 1.0L, 0, 19.124889329907376L},
        {159e3L, 1.0L, 0.5L, 19.124889329907376L - 1},
        {250e3L, 2.0L, 0, 18.809188431238923L},
    };
    TGainRequest Request;
    Request.Ratio = 10;
    for (const TCase& c : Cases) {
        SCOPED_TRACE(static_cast<double>(c.Frequency));
        Request.Vf = c.Vf;
        const Extended V = FhaVoutSecondary(Sim, c.Frequency, c.Load, Request);
        EXPECT_NEAR(V, c.VoutSecondary, 1e-9L * c.VoutSecondary);
    }

    // No load: the tank's open-circuit ratio Lh/(Lh + Ls1 − 1/(ω²Cres)),
    // here at 200 kHz: 1/(ω²Cres) = 6.3326 µH, so Vc = 190·700/(705 − 6.3326).
    const Extended Omega = 2 * std::numbers::pi_v<Extended> * 200e3L;
    const Extended OpenRatio = 700e-6L / (705e-6L - 1 / (Omega * Omega * 100e-9L));
    Request.Vf = 0;
    EXPECT_NEAR(FhaVoutSecondary(Sim, 200e3L, 0, Request), 190 * OpenRatio / 10, 1e-12L);

    // A load the tank cannot carry at any voltage: no value.
    Sim.Params.R2 = 1e3L;
    EXPECT_TRUE(std::isnan(FhaVoutSecondary(Sim, 159e3L, 10, Request)));
}

TEST_F(GainCurveTest, TonSolveHitsItsTargetAndSaysWhenItIsOutOfReach)
{
    Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(false);
    Enter(Form->Field(TInputField::Vf), QStringLiteral("0.3"));
    TGainRequest Request = RequestOf(*Form, {});
    Request.FMin = SeriesResonance(Form->Sim()) / 2;
    Request.FMax = 2 * SeriesResonance(Form->Sim());
    Request.Points = 20;
    Request.Log = true;

    for (const Extended Target : {17.6L, 18.6L}) {
        SCOPED_TRACE(static_cast<double>(Target));
        const TTonSolve Solve = SolveTon(Form->Sim(), Target, 1, Request);
        ASSERT_TRUE(Solve.Found) << Solve.Error.toStdString();
        EXPECT_NEAR(Solve.VoutSecondary, Target, kOnTarget);
        EXPECT_NEAR(Solve.Frequency, 1 / (2 * (Solve.Ton + 50e-9L)), 1e-9L);
        ASSERT_TRUE(Solve.Point.Valid);
        EXPECT_NEAR(Solve.Point.VoutSecondary, Target, kOnTarget);
        // The window at that Ton shows the target.
        Enter(Form->Field(TInputField::Ton), FullText(Solve.Ton));
        EXPECT_NEAR(Form->LastResult().OperatingPoint.VoutSecondary, Target, kOnTarget);
        Enter(Form->Field(TInputField::Ton), QStringLiteral("3u"));
    }

    // Above every steady state this range has.
    const Extended WindowTon = Form->Sim().Params.Ton;
    const TTonSolve Far = SolveTon(Form->Sim(), 40, 1, Request);
    EXPECT_FALSE(Far.Found);
    EXPECT_TRUE(Far.Error.startsWith(Local(QStringLiteral("V'out = 40 V is out of reach at Toff = 5E-8 s: from 79577.4715459477 Hz"))))
        << Far.Error.toStdString();
    EXPECT_EQ(Form->Sim().Params.Ton, WindowTon) << "the on-time is put back";
}

}  // namespace

namespace {

// A family does not depend on what the engine ran before it: computed
// again after other runs, every point is the same to the last bit.
TEST_F(GainCurveTest, AFamilyIsTheSameWhateverRanBefore)
{
    TGainRequest Request = RequestOf(*Form, DefaultLoads(1));
    Request.FMin = SeriesResonance(Form->Sim()) / 2;
    Request.FMax = 2 * SeriesResonance(Form->Sim());
    Request.Points = 40;
    Request.Log = true;
    const TGainCurves First = ComputeGainCurves(Form->Sim(), Request);
    Form->Option(TWindowOption::LossSweepView)->setChecked(true);  // the load sweep runs in between
    Form->Recompute(nullptr);
    ComputeGainCurves(Form->Sim(), RequestOf(*Form, {0.7L}));
    Form->Option(TWindowOption::SteadyView)->setChecked(true);
    Form->Recompute(nullptr);
    const TGainCurves Again = ComputeGainCurves(Form->Sim(), Request);
    int Gaps = 0;
    for (std::size_t l = 0; l < First.Points.size(); ++l)
        for (std::size_t k = 0; k < First.Points[l].size(); ++k) {
            SCOPED_TRACE(testing::Message() << "load " << l << ", frequency " << k);
            const TGainPoint& a = First.Points[l][k];
            const TGainPoint& b = Again.Points[l][k];
            Gaps += a.Reason.isEmpty() ? 0 : 1;
            EXPECT_EQ(a.Reason, b.Reason);
            if (a.Reason.isEmpty()) {
                EXPECT_EQ(a.VoutSecondary, b.VoutSecondary);
                EXPECT_EQ(a.Zvs, b.Zvs);
                EXPECT_EQ(a.VTurnOnMax, b.VTurnOnMax);
            }
            EXPECT_EQ(a.FhaSecondary, b.FhaSecondary);
        }
    // The fallback to the checked search leaves no gap at the default tank.
    EXPECT_EQ(Gaps, 0);
}

}  // namespace

namespace {

// The Clocking page's button: Ton set so that the window shows the target,
// or an error report and Ton as it was.
TEST_F(GainCurveTest, FindTonButtonSetsTonForTheTargetOrSaysWhyNot)
{
    Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(false);
    WindowControl<QLineEdit>(*Form, "FindTonTarget")->setText(Local(QStringLiteral("18.5")));
    QTest::mouseClick(WindowControl<QPushButton>(*Form, "FindTonButton"), Qt::LeftButton);
    EXPECT_TRUE(Reports.empty());
    EXPECT_NE(Form->Field(TInputField::Ton)->text(), QStringLiteral("3u"));
    ASSERT_TRUE(Form->LastResult().OperatingPoint.Valid);
    // Ton written with 12 digits: the shown V'out is on target well within 1e-6.
    EXPECT_NEAR(Form->LastResult().OperatingPoint.VoutSecondary, 18.5L, kOnTarget);

    const QString Before = Form->Field(TInputField::Ton)->text();
    for (const char* Target : {"40", "x", "-3"}) {
        SCOPED_TRACE(Target);
        Reports.clear();
        WindowControl<QLineEdit>(*Form, "FindTonTarget")->setText(QLatin1String(Target));
        QTest::mouseClick(WindowControl<QPushButton>(*Form, "FindTonButton"), Qt::LeftButton);
        ASSERT_EQ(Reports.size(), 1u);
        EXPECT_TRUE(Reports[0].Text.startsWith(QStringLiteral("Find Ton: "))) << Reports[0].Text.toStdString();
        EXPECT_EQ(Form->Field(TInputField::Ton)->text(), Before);
    }
    EXPECT_TRUE(Reports[0].Text.contains(QStringLiteral("not a voltage above 0")));

    // With Cres following Ton the tank would move under the solve.
    Reports.clear();
    WindowControl<QLineEdit>(*Form, "FindTonTarget")->setText(Local(QStringLiteral("18.5")));
    Form->Switch(TWindowSwitch::CresFollowsTiming)->setChecked(true);
    const QString Coupled = Form->Field(TInputField::Ton)->text();
    QTest::mouseClick(WindowControl<QPushButton>(*Form, "FindTonButton"), Qt::LeftButton);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_TRUE(Reports[0].Text.contains(QStringLiteral("Cres follows Ton")));
    EXPECT_EQ(Form->Field(TInputField::Ton)->text(), Coupled);
}

}  // namespace
