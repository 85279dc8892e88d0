// The steady views' check against the exact periodic orbit: where it lets the
// period-by-period result stand and where it replaces it, the "exact steady
// state" switch, and the same figures for the same inputs whatever ran before.
#include "windowfixture.h"

#include "operatingpanel.h"
#include "steadystate.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

using namespace srccalc;

namespace {

using SteadyStateTest = WindowTest;

// Figures of one point that must not depend on what ran before, within
// kHistoryAgreement of their scale.
constexpr Extended kHistoryAgreement = 1e-9L;

struct TShown {
    Extended Vout, VOnMax, IOnMax, IOffMax, QOut;
};

TShown ShownPoint(const TMainWindow& Form)
{
    return {Form.LastView().VoutEstimate, Form.Sim().Shown.VOnMax, Form.Sim().Shown.IOnMax, Form.Sim().Shown.IOffMax, Form.Sim().Shown.QOut};
}

void ExpectSamePoint(const TShown& a, const TShown& b, Extended Vin)
{
    const Extended CurrentScale = std::max(a.IOnMax, a.IOffMax);
    EXPECT_NEAR(a.Vout, b.Vout, kHistoryAgreement * Vin);
    EXPECT_NEAR(a.VOnMax, b.VOnMax, kHistoryAgreement * Vin);
    EXPECT_NEAR(a.IOnMax, b.IOnMax, kHistoryAgreement * CurrentScale);
    EXPECT_NEAR(a.IOffMax, b.IOffMax, kHistoryAgreement * CurrentScale);
    EXPECT_NEAR(a.QOut, b.QOut, kHistoryAgreement * a.QOut);
}

// The threshold itself: each figure moved by just under and just over the
// tolerance of its scale.
TEST(SteadyCheck, EveryFigureDecidesOnItsSideOfTheThreshold)
{
    const Extended Vin = 380;
    const TSteadyPoint Exact{190, 120, -0.4L, 0.1L, 400, 1.5L, 1.2L};
    const Extended CurrentScale = 1.5L;  // the largest current figure
    struct TCase {
        const char* Name;
        Extended TSteadyPoint::*Figure;
        Extended Scale;
    };
    const TCase Cases[] = {
        {"Vout", &TSteadyPoint::Vout, Vin},
        {"VcresStart", &TSteadyPoint::VcresStart, Vin},
        {"VOnMax (above Vin)", &TSteadyPoint::VOnMax, 400},
        {"IhStart", &TSteadyPoint::IhStart, CurrentScale},
        {"I2Start", &TSteadyPoint::I2Start, CurrentScale},
        {"IOnMax", &TSteadyPoint::IOnMax, CurrentScale},
        {"IOffMax", &TSteadyPoint::IOffMax, CurrentScale},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        for (Extended Share : {0.9L, 1.1L}) {
            TSteadyPoint Shown = Exact;
            Shown.*c.Figure += Share * SettledTolerance * c.Scale;
            EXPECT_EQ(SameSteadyPoint(Shown, Exact, Vin, SettledTolerance), Share < 1);
        }
    }
}

// With the period-by-period search switched on: R2 2 Ω settles within the
// threshold in the search's 81 periods (its charge is off by just under
// 1e-6); R2 1.5 Ω and 100 mΩ do not, and the exact orbit replaces the
// result. That is how the result was found, not a failure: the
// operating-point panel says it, the red error line stays hidden.
TEST_F(SteadyStateTest, TheSearchStandsWhereItSettledAndIsReplacedWhereNot)
{
    Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(true);
    struct TCase {
        const char* R2;
        bool Replaced;
    };
    for (const TCase c : {TCase{"2", false}, TCase{"1.5", true}, TCase{"100m", true}}) {
        SCOPED_TRACE(c.R2);
        Enter(Form->Field(TInputField::R2), QString::fromLatin1(c.R2));
        const TSteadyFigures& Figures = Form->LastResult().SteadyFigures;
        ASSERT_TRUE(Form->LastView().SteadyShown);
        EXPECT_EQ(Figures.Exact, c.Replaced);
        EXPECT_LT(Figures.Contraction, 1);
        EXPECT_LE(std::fabs(Figures.ChargeError), SettledTolerance);
        EXPECT_NEAR(static_cast<double>(Figures.Iout), 1.0, 1e-6);
        if (c.Replaced) {
            EXPECT_LE(Figures.Residual, 1e-12L);
            EXPECT_LE(std::fabs(Figures.ChargeError), 1e-12L);
            EXPECT_TRUE(Form->ErrorLine()->isHidden()) << Form->ErrorLine()->text().toStdString();
            EXPECT_EQ(Form->LastView().SteadyNotice, NotSettledNotice());
            EXPECT_TRUE(WindowControl<TOperatingPanel>(*Form, "PanelOperatingPoint")
                            ->TableText()
                            .contains(QStringLiteral("exact solve")));
        } else {
            EXPECT_TRUE(Form->ErrorLine()->isHidden());
        }
    }
}

// A new window solves for the exact orbit: the search is the option.
TEST_F(SteadyStateTest, ANewWindowSolvesEverySteadyPointExactly)
{
    EXPECT_FALSE(Form->Switch(TWindowSwitch::PeriodSearch)->isChecked());
    Enter(Form->Field(TInputField::R2), QStringLiteral("2"));
    EXPECT_TRUE(Form->LastResult().SteadyFigures.Exact);
    EXPECT_LE(Form->LastResult().SteadyFigures.Residual, 1e-12L);
    EXPECT_LE(std::fabs(Form->LastResult().SteadyFigures.ChargeError), 1e-12L);
    EXPECT_TRUE(Form->ErrorLine()->isHidden()) << Form->ErrorLine()->text().toStdString();

    // The voltage given, too.
    Form->Option(TWindowOption::VoutGiven)->setChecked(true);
    Enter(Form->Field(TInputField::Vout), QStringLiteral("180"));
    EXPECT_TRUE(Form->LastResult().SteadyFigures.Exact);
    EXPECT_TRUE(std::isnan(Form->LastResult().SteadyFigures.ChargeError));
    EXPECT_EQ(Form->Sim().Params.Vout, 180);
}

// Far below resonance with a small Lh and the rectifier blocked by a high
// V'out, every switching is soft and nothing damps the tank: its period map
// does not contract, yet the driven tank has one periodic orbit, which is
// shown (flagged as undamped) in place of a transient or a refusal. The
// reference checks the orbit in steady_answers_test.
TEST_F(SteadyStateTest, ExactSwitchShowsTheUndampedOrbitOfABlockedRectifier)
{
    for (bool Exact : {true, false}) {
        SCOPED_TRACE(Exact ? "exact steady state" : "search with check");
        Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(!Exact);
        Form->Option(TWindowOption::VoutGiven)->setChecked(true);
        Form->Field(TInputField::Lh)->setText(QStringLiteral("30u"));
        Form->Field(TInputField::Ton)->setText(QStringLiteral("9u"));
        Enter(Form->Field(TInputField::Vout), QStringLiteral("3800"));
        EXPECT_TRUE(Form->ErrorLine()->isHidden()) << Form->ErrorLine()->text().toStdString();
        EXPECT_TRUE(Form->LastResult().SteadyFigures.Exact);
        EXPECT_LE(Form->LastResult().SteadyFigures.Residual, 1e-9L);
        EXPECT_NEAR(static_cast<double>(Form->LastResult().SteadyFigures.Contraction), 1, 1e-6);
        EXPECT_EQ(Form->Sim().Shown.QOut, 0);
        EXPECT_FALSE(Form->Sim().Shown.Intervals.empty());
        EXPECT_TRUE(WindowControl<TOperatingPanel>(*Form, "PanelOperatingPoint")->TableText().contains(QStringLiteral("undamped orbit")));
    }
}

// The same inputs after another point, after the loss view, in either mode;
// and the loss view's last point is the steady view's point.
TEST_F(SteadyStateTest, SameInputsGiveTheSameFiguresWhateverRanBefore)
{
    for (bool Exact : {false, true}) {
        SCOPED_TRACE(Exact ? "exact steady state" : "search with check");
        Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(!Exact);
        Enter(Form->Field(TInputField::R2), QStringLiteral("1"));
        Enter(Form->Field(TInputField::Iout), QStringLiteral("1"));
        const TShown First = ShownPoint(*Form);

        Enter(Form->Field(TInputField::Iout), QStringLiteral("3"));
        Form->Option(TWindowOption::LossSweepView)->setChecked(true);
        Enter(Form->Field(TInputField::Iout), QStringLiteral("1"));
        ASSERT_EQ(Form->SweepLine(TSweepLine::Vout)->Points.size(), 20u);
        EXPECT_NEAR(Form->SweepLine(TSweepLine::Vout)->Points.back().Y, First.Vout, kHistoryAgreement * Form->Sim().Params.Vin);
        EXPECT_NEAR(Form->SweepLine(TSweepLine::VSwitchOn)->Points.back().Y, First.VOnMax, kHistoryAgreement * Form->Sim().Params.Vin);
        EXPECT_NEAR(Form->SweepLine(TSweepLine::ISwitchOn)->Points.back().Y, First.IOnMax, kHistoryAgreement * First.IOnMax);
        EXPECT_NEAR(Form->SweepLine(TSweepLine::ISwitchOff)->Points.back().Y, First.IOffMax, kHistoryAgreement * First.IOffMax);

        Form->Option(TWindowOption::SteadyView)->setChecked(true);
        Form->Recompute(nullptr);
        ExpectSamePoint(ShownPoint(*Form), First, Form->Sim().Params.Vin);
    }
}

}  // namespace
