// The calculator model without its window: which input failed and why, the
// parameters derived from the inputs, and the runs from explicit start values.
#include "windowfixture.h"

#include "calculator.h"
#include "fieldcolor.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <functional>
#include <numbers>

using namespace srccalc;

namespace {

// A number text in the user's decimal separator: "0.7" -> "0,7".
QString Local(const char* Text)
{
    return QString::fromLatin1(Text).replace(QLatin1Char('.'), DecimalSeparator());
}

// The window's defaults, as a parameter file holds them.
TCalculatorInputs DefaultInputs()
{
    TCalculatorInputs In;
    In.Vin.Text = QStringLiteral("380");
    In.Cq1.Text = QStringLiteral("40p");
    In.Cq2.Text = QStringLiteral("40p");
    In.Cres.Text = QStringLiteral("100n");
    In.Ls1.Text = QStringLiteral("5u");
    In.Ratio.Text = QStringLiteral("10");
    In.Lh.Text = QStringLiteral("700u");
    In.Ls2.Text = QStringLiteral("5u");
    In.R2.Text = QStringLiteral("2");
    In.Iout.Text = QStringLiteral("1");
    In.Vout = {QStringLiteral("180"), false, true};
    In.Vf.Text = QStringLiteral("0");
    In.Ton.Text = QStringLiteral("3u");
    In.Toff.Text = QStringLiteral("50n");
    In.Steps = QStringLiteral("20");
    In.Cq2FollowsCq1 = false;
    return In;
}

TEST(CalculatorReading, TheDefaultsReadWithoutErrors)
{
    const TCalculatorParams P = calculator::Read(DefaultInputs());
    EXPECT_TRUE(P.Errors.empty()) << P.ErrorNames().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(P.Vin, 380);
    EXPECT_EQ(P.Steps, 20);
    EXPECT_EQ(P.VoutClamp, 180);
}

// Every unreadable input is named as the parameter file names it, with the
// side it was typed on and the reason; the other inputs still read.
TEST(CalculatorReading, AnUnreadableInputIsNamedWithItsReason)
{
    struct Case {
        const char* Name;
        std::function<void(TCalculatorInputs&)> Spoil;
        const char* Field;
        bool Secondary;
        const char* Reason;
    };
    const Case Cases[] = {
        {"letters", [](TCalculatorInputs& In) { In.Vin.Text = QStringLiteral("abc"); }, "Vin", false,
         "\"abc\" is not a number"},
        {"empty", [](TCalculatorInputs& In) { In.Lh.Text.clear(); }, "Lh", false, "is empty"},
        {"two prefixes", [](TCalculatorInputs& In) { In.Cq1.Text = QStringLiteral("4pp"); }, "Cq1",
         false, "\"4pp\" is not a number"},
        {"turns ratio", [](TCalculatorInputs& In) { In.Ratio.Text = QStringLiteral("1,0,0"); }, "u",
         false, "\"1,0,0\" is not a number"},
        {"typed on the secondary side",
         [](TCalculatorInputs& In) { In.R2 = {QStringLiteral("x"), true, false}; }, "R2", true,
         "\"x\" is not a number"},
        {"a result that is no number",
         [](TCalculatorInputs& In) { In.Vout = {QStringLiteral("?"), false, true}; }, "Vout", false,
         "\"?\" is not a number"},
        {"steps with a prefix", [](TCalculatorInputs& In) { In.Steps = QStringLiteral("2K"); }, "Steps",
         false, "\"2K\" is not a whole number"},
        {"dead time", [](TCalculatorInputs& In) { In.Toff.Text = QStringLiteral("50nn"); }, "Toff",
         false, "\"50nn\" is not a number"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TCalculatorInputs In = DefaultInputs();
        c.Spoil(In);
        const TCalculatorParams P = calculator::Read(In);
        ASSERT_EQ(P.Errors.size(), 1u);
        EXPECT_EQ(P.Errors[0].Name, QLatin1String(c.Field));
        EXPECT_EQ(P.Errors[0].Secondary, c.Secondary);
        EXPECT_EQ(P.Errors[0].Reason, QString::fromUtf8(c.Reason));
        EXPECT_EQ(P.Vin == 380, QLatin1String(c.Field) != QLatin1String("Vin"));
    }
}

TEST(CalculatorReading, ErrorsFollowTheParameterFileOrder)
{
    TCalculatorInputs In = DefaultInputs();
    In.Steps = QStringLiteral("many");
    In.Ton.Text = QStringLiteral("?");
    In.Ls2.Text = QStringLiteral("?");
    In.Vin.Text = QStringLiteral("?");
    EXPECT_EQ(calculator::Read(In).ErrorNames(),
              QStringList({"Vin", "Ls2", "Ton", "Steps"}));
}

TEST(CalculatorReading, FollowersAndEmptyResultsAreNoErrors)
{
    TCalculatorInputs In = DefaultInputs();
    In.Cq2FollowsCq1 = true;
    In.Cq2.Text = QStringLiteral("not read");
    In.Ls2FollowsLs1 = true;
    In.Ls2.Text = QStringLiteral("not read");
    In.CresFollowsTiming = true;
    In.Cres.Text = QStringLiteral("not read");
    In.Vout = {QString(), false, true};  // no steady state gave a voltage
    const TCalculatorParams P = calculator::Read(In);
    EXPECT_TRUE(P.Errors.empty()) << P.ErrorNames().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(P.Cq2, P.Cq1);
    EXPECT_EQ(P.Ls2, P.Ls1);
    EXPECT_TRUE(IsNaNValue(P.VoutGiven));

    // An empty field the user types in is an error.
    In.Vout.Result = false;
    EXPECT_EQ(calculator::Read(In).ErrorNames(), QStringList({"Vout"}));
}

// The derived parameters against the circuit's own relations, computed here
// in double: the secondary side referred with ü (Ls2, R2 by ü², V by ü,
// I by 1/ü), the clamp V'out + 2·ü·Vf, and Cres resonating with Ls1 + Ls2
// at k·T, k = 0.5 + 1.5·p/100. Tolerance: 1e-12 relative (double rounding).
TEST(CalculatorReading, DerivedParametersFollowTheCircuit)
{
    constexpr double Tolerance = 1e-12;
    struct Case {
        const char* Name;
        std::function<void(TCalculatorInputs&)> Set;
        std::function<Extended(const TCalculatorParams&)> Got;
        double Expected;
    };
    const double Pi = std::numbers::pi;
    const Case Cases[] = {
        {"Ls2 typed on the secondary side",
         [](TCalculatorInputs& In) { In.Ls2 = {QStringLiteral("50n"), true, false}; },
         [](const TCalculatorParams& P) { return P.Ls2; }, 50e-9 * 100},
        {"R2 typed on the secondary side",
         [](TCalculatorInputs& In) { In.R2 = {QStringLiteral("20m"), true, false}; },
         [](const TCalculatorParams& P) { return P.R2; }, 20e-3 * 100},
        {"Iout typed on the secondary side",
         [](TCalculatorInputs& In) { In.Iout = {QStringLiteral("10"), true, false}; },
         [](const TCalculatorParams& P) { return P.Iout; }, 10.0 / 10},
        {"Vout typed on the secondary side",
         [](TCalculatorInputs& In) { In.Vout = {QStringLiteral("18"), true, true}; },
         [](const TCalculatorParams& P) { return P.VoutGiven; }, 18.0 * 10},
        {"clamp with a forward drop",
         [](TCalculatorInputs& In) { In.Vf.Text = Local("0.7"); },
         [](const TCalculatorParams& P) { return P.VoutClamp; }, 180 + 2 * 10 * 0.7},
        {"an unreadable ratio reads as 1",
         [](TCalculatorInputs& In) {
             In.Ratio.Text = QStringLiteral("?");
             In.Vf.Text = QStringLiteral("1");
         },
         [](const TCalculatorParams& P) { return P.VoutClamp; }, 180 + 2 * 1 * 1.0},
        {"Cres from the resonance setting",
         [](TCalculatorInputs& In) {
             In.CresFollowsTiming = true;
             In.Resonance = 20;
         },
         [](const TCalculatorParams& P) { return P.Cres; },
         std::pow((0.5 + 1.5 * 0.2) * 2 * (3e-6 + 50e-9), 2) / (4 * Pi * Pi * (5e-6 + 5e-6))},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TCalculatorInputs In = DefaultInputs();
        c.Set(In);
        const double Got = static_cast<double>(c.Got(calculator::Read(In)));
        EXPECT_NEAR(Got, c.Expected, Tolerance * std::abs(c.Expected));
    }
}

TEST(CalculatorReading, ANegativeOrUnreadableDropLeavesNoClamp)
{
    for (const char* Drop : {"-0.1", "?"}) {
        SCOPED_TRACE(Drop);
        TCalculatorInputs In = DefaultInputs();
        In.Vf.Text = Local(Drop);
        const TCalculatorParams P = calculator::Read(In);
        EXPECT_TRUE(IsNaNValue(P.Vf));
        EXPECT_TRUE(IsNaNValue(P.VoutClamp));
    }
}

// The start values are an input of a run like the parameters: the same
// parameters and start values give the same steady state bit for bit,
// whatever ran before. At Ton 1.4 µs a run at a heavy load before used to leave its
// end values behind and move V'out in the eighth digit.
using CalculatorRunTest = WindowTest;

TEST_F(CalculatorRunTest, SameInputsAndStartValuesGiveTheSamePoint)
{
    TCalculatorInputs In = DefaultInputs();
    In.Ton.Text = Local("1.4u");
    const TCalculatorParams P = calculator::Read(In);
    ASSERT_TRUE(P.Errors.empty());
    const Extended Period = calculator::SwitchingPeriod(P.Ton, P.Toff);
    const auto Run = [&](Extended Current) {
        calculator::ApplyToEngine(Form->Sim(), P);
        return calculator::RunSteadyPoint(Form->Sim(), calculator::RecomputeStart(), Period * Current, -1, false);
    };

    const TSteadyOutcome Fresh = Run(P.Iout);
    ASSERT_TRUE(std::isfinite(Fresh.Vout)) << Form->Sim().ErrorText;
    // 8 A: within reach (10 A is not: the most this timing delivers is
    // 8.78 A, and that load is refused).
    const TSteadyOutcome Heavy = Run(8);
    ASSERT_TRUE(std::isfinite(Heavy.Vout)) << Form->Sim().ErrorText;
    ASSERT_NE(Heavy.Vout, Fresh.Vout) << "the run in between must leave other end values";
    const TSteadyOutcome Again = Run(P.Iout);
    EXPECT_TRUE(SameBits(Again.Vout, Fresh.Vout)) << static_cast<double>(Again.Vout) << " vs "
                                                   << static_cast<double>(Fresh.Vout);
}

// The same through the window: the recompute at Ton 1.4 µs shows the same
// V'out fresh and right after one at 10 A.
TEST_F(CalculatorRunTest, TheWindowShowsTheSamePointAfterAnotherLoad)
{
    Enter(Form->Field(TInputField::Ton), QStringLiteral("1.4u"));
    const Extended Fresh = Form->LastView().VoutEstimate;
    ASSERT_TRUE(std::isfinite(Fresh)) << Form->Sim().ErrorText;
    Enter(Form->Field(TInputField::Iout), QStringLiteral("10"));
    ASSERT_NE(Form->LastView().VoutEstimate, Fresh);
    Enter(Form->Field(TInputField::Iout), QStringLiteral("1"));
    EXPECT_TRUE(SameBits(Form->LastView().VoutEstimate, Fresh))
        << static_cast<double>(Form->LastView().VoutEstimate) << " vs " << static_cast<double>(Fresh);
}

// The window reads its fields through the model: what failed there is what
// the batch reports as "input_errors", the fields' colours aside.
TEST_F(CalculatorRunTest, TheWindowKeepsTheModelsErrors)
{
    Form->Field(TInputField::Lh)->setText(QStringLiteral("?"));
    Enter(Form->Field(TInputField::Steps), QStringLiteral("x"));
    EXPECT_EQ(Form->LastParams().ErrorNames(), QStringList({"Lh", "Steps"}));
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Lh)), FieldColorError);
    EXPECT_TRUE(Form->LastParams().Unreadable());

    Form->Field(TInputField::Lh)->setText(QStringLiteral("700u"));
    Enter(Form->Field(TInputField::Steps), QStringLiteral("20"));
    EXPECT_TRUE(Form->LastParams().Errors.empty());
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Lh)), FieldColorNormal);
    EXPECT_FALSE(Form->LastParams().Unreadable());
}

}  // namespace

namespace {

// Every input has one range, checked when it is read: a value outside it is
// named with its range (the notice's text), a value beyond the double range
// included; the zeros that are a real circuit are no error.
TEST(CalculatorRanges, AValueOutsideItsRangeIsNamedWithTheRange)
{
    struct Case {
        const char* Name;
        std::function<void(TCalculatorInputs&)> Set;
        const char* Text;  // the range notice, empty for a value in range
    };
    const Case Cases[] = {
        {"turns ratio 0", [](TCalculatorInputs& In) { In.Ratio.Text = QStringLiteral("0"); }, "u: must be greater than 0"},
        {"negative turns ratio", [](TCalculatorInputs& In) { In.Ratio.Text = QStringLiteral("-16"); }, "u: must be greater than 0"},
        {"no bus voltage", [](TCalculatorInputs& In) { In.Vin.Text = QStringLiteral("0"); }, "Vin: must be greater than 0"},
        {"negative bus voltage", [](TCalculatorInputs& In) { In.Vin.Text = QStringLiteral("-380"); }, "Vin: must be greater than 0"},
        {"no Cres", [](TCalculatorInputs& In) { In.Cres.Text = QStringLiteral("0"); }, "Cres: must be greater than 0"},
        {"no on-time", [](TCalculatorInputs& In) { In.Ton.Text = QStringLiteral("0"); }, "Ton: must be greater than 0"},
        {"no dead time", [](TCalculatorInputs& In) { In.Toff.Text = QStringLiteral("0"); }, "Toff: must be greater than 0"},
        {"beyond the double range", [](TCalculatorInputs& In) { In.Ton.Text = QStringLiteral("1e4000"); },
         "Ton: must be greater than 0 and at most 1.7977e+308"},
        {"negative Lh", [](TCalculatorInputs& In) { In.Lh.Text = QStringLiteral("-1m"); }, "Lh: must be greater than 0"},
        {"negative diode drop", [](TCalculatorInputs& In) { In.Vf.Text = QStringLiteral("-1"); }, "Vf: must be 0 or greater"},
        {"negative load", [](TCalculatorInputs& In) { In.Iout.Text = QStringLiteral("-1"); }, "Iout: must be 0 or greater"},
        {"negative R2 on the secondary side", [](TCalculatorInputs& In) { In.R2 = {QStringLiteral("-1"), true, false}; },
         "R2 (secondary side): must be 0 or greater"},
        {"too many steps", [](TCalculatorInputs& In) { In.Steps = QStringLiteral("100000000"); },
         "Steps: must be a whole number from 0 to 10000"},
        {"negative steps", [](TCalculatorInputs& In) { In.Steps = QStringLiteral("-1"); },
         "Steps: must be a whole number from 0 to 10000"},
        {"no secondary resistance", [](TCalculatorInputs& In) { In.R2.Text = QStringLiteral("0"); }, ""},
        {"no switch capacitances", [](TCalculatorInputs& In) { In.Cq1.Text = In.Cq2.Text = QStringLiteral("0"); }, ""},
        {"no sweep", [](TCalculatorInputs& In) { In.Steps = QStringLiteral("0"); }, ""},
        {"a result field is no input", [](TCalculatorInputs& In) { In.Vout = {QStringLiteral("-5"), false, true}; }, ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TCalculatorInputs In = DefaultInputs();
        c.Set(In);
        const TCalculatorParams P = calculator::Read(In);
        EXPECT_EQ(P.RangeNotice(), QString::fromUtf8(c.Text));
        EXPECT_EQ(P.ErrorText(), QString::fromUtf8(c.Text));
        EXPECT_EQ(P.Errors.size(), *c.Text ? 1u : 0u);
    }
}

// A set the model refuses runs nothing: no interval, no figure, the
// engine's error names the inputs, and the set is marked invalid. Before,
// u = 0 ended in "Division by zero" and Vin = 0 gave figures for 0 V.
TEST_F(CalculatorRunTest, ARefusedSetRunsNothing)
{
    for (const TCalculatorView View : {TCalculatorView::Startup, TCalculatorView::Steady, TCalculatorView::LossSweep}) {
        SCOPED_TRACE(static_cast<int>(View));
        TCalculatorInputs In = DefaultInputs();
        In.Ratio.Text = QStringLiteral("0");
        In.Cres.Text = QStringLiteral("abc");
        const TCalculatorParams P = calculator::Read(In);
        calculator::ApplyToEngine(Form->Sim(), P);
        EXPECT_TRUE(Form->Sim().ParamsInvalid);
        TViewRequest Request;
        Request.View = View;
        const TViewResult Result = calculator::RunView(Form->Sim(), P, Request);
        EXPECT_TRUE(Result.InputsRefused);
        EXPECT_TRUE(Form->Sim().Shown.Intervals.empty());
        EXPECT_TRUE(Result.Sweep.empty());
        EXPECT_EQ(Form->Sim().Shown.QOut, 0);
        EXPECT_EQ(Form->Sim().ErrorText, "Cres: \"abc\" is not a number; u: must be greater than 0");
        EXPECT_TRUE(IsNaNValue(Result.VoutEstimate));
    }
}

// A set in the model's ranges that the engine refuses (no switch
// capacitance at all leaves the midpoint without a capacitor) names the
// engine's reason, for every view; before, a text that named no field.
TEST_F(CalculatorRunTest, ASetTheEngineRefusesNamesItsReason)
{
    for (const TCalculatorView View : {TCalculatorView::Startup, TCalculatorView::Steady, TCalculatorView::LossSweep}) {
        SCOPED_TRACE(static_cast<int>(View));
        TCalculatorInputs In = DefaultInputs();
        In.Cq1.Text = In.Cq2.Text = QStringLiteral("0");
        const TCalculatorParams P = calculator::Read(In);
        ASSERT_FALSE(P.Refused());
        calculator::ApplyToEngine(Form->Sim(), P);
        TViewRequest Request;
        Request.View = View;
        const TViewResult Result = calculator::RunView(Form->Sim(), P, Request);
        EXPECT_TRUE(Form->Sim().ParamsInvalid);
        EXPECT_TRUE(Form->Sim().Shown.Intervals.empty());
        EXPECT_TRUE(Result.Sweep.empty());
        EXPECT_EQ(Form->Sim().ErrorText,
                  "the simulation cannot run this parameter set: Cq1 + Cq2: must be greater than 0");
    }
}

// The window: the red line and the notice say the range, in English, and
// nothing opens a message box. Before: "Division by zero" for u = 0, "no
// steady state delivers" for Cres 0 and a German notice.
TEST_F(CalculatorRunTest, TheWindowShowsTheRangeInTheRedLine)
{
    for (const char* Text : {"0", "-16"}) {
        SCOPED_TRACE(Text);
        Enter(Form->Field(TInputField::Ratio), QString::fromLatin1(Text));
        EXPECT_FALSE(Form->ErrorLine()->isHidden());
        EXPECT_EQ(Form->ErrorLine()->text(), QStringLiteral("u: must be greater than 0"));
        EXPECT_TRUE(Form->Sim().Shown.Intervals.empty());
        EXPECT_FALSE(Form->LastResult().OperatingPoint.Valid);
    }
    Enter(Form->Field(TInputField::Ratio), QStringLiteral("10"));
    Enter(Form->Field(TInputField::Cres), QStringLiteral("0"));
    EXPECT_EQ(Form->ErrorLine()->text(), QStringLiteral("Cres: must be greater than 0"));
    const QString Notice = WindowControl<QLabel>(*Form, "LabelAlert")->text() + QLatin1Char(' ') +
                           WindowControl<QLabel>(*Form, "LabelAlertFields")->text();
    EXPECT_EQ(Notice, QStringLiteral("An input is out of its range: Cres: must be greater than 0"));
    Enter(Form->Field(TInputField::Cres), QStringLiteral("100n"));
    EXPECT_TRUE(Form->ErrorLine()->isHidden());
    EXPECT_FALSE(Form->Sim().Shown.Intervals.empty());
}

}  // namespace
