// The recompute cycle: the delayed timer, the coupling boxes, the
// conversions between the primary-referred and the secondary-side fields,
// the automatic Cres, the frequency label and the marking of bad input.
#include "windowfixture.h"

#include "Graph2D.h"
#include "inputparse.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSvgWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <numbers>

using namespace srccalc;

namespace {

QString Format(Extended x, int Digits = 4)
{
    return TGraph2D::FormatSI(static_cast<double>(x), static_cast<std::uint8_t>(Digits));
}

using RecomputeTest = WindowTest;

TEST_F(RecomputeTest, StartLeavesTheTimerIdle)
{
    // The first recompute writes EditVout, whose change event re-arms the
    // timer; the recompute must disarm it again.
    EXPECT_FALSE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive());
    EXPECT_EQ(WindowControl<QTimer>(*Form, "RecomputeTimer")->interval(), 500);
    EXPECT_EQ(Form->Sim().Params.Vin, 380);
}

TEST_F(RecomputeTest, BurstOfKeysGivesOneRecomputeHalfASecondAfterTheLast)
{
    QSignalSpy Fired(WindowControl<QTimer>(*Form, "RecomputeTimer"), &QTimer::timeout);
    Form->Field(TInputField::Vin)->selectAll();
    QTest::keyClicks(Form->Field(TInputField::Vin), QStringLiteral("4"));
    QTest::qWait(100);
    QTest::keyClicks(Form->Field(TInputField::Vin), QStringLiteral("0"));
    QTest::qWait(100);
    QElapsedTimer SinceLastKey;
    QTest::keyClicks(Form->Field(TInputField::Vin), QStringLiteral("0"));
    SinceLastKey.start();
    ASSERT_EQ(Form->Field(TInputField::Vin)->text(), QStringLiteral("400"));

    EXPECT_TRUE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive());
    EXPECT_EQ(Fired.count(), 0);
    EXPECT_EQ(Form->Sim().Params.Vin, 380) << "recomputed before the delay";

    ASSERT_TRUE(Fired.wait(5000));
    EXPECT_GE(SinceLastKey.nsecsElapsed(), 499'000'000);
    EXPECT_EQ(Form->Sim().Params.Vin, 400);

    // The recompute itself writes fields; it must not start another one.
    QTest::qWait(800);
    EXPECT_EQ(Fired.count(), 1);
    EXPECT_FALSE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive());
}

TEST_F(RecomputeTest, CouplingBoxesRecomputeAtOnce)
{
    // Every box is flipped right after a field edit that armed the timer;
    // the box must recompute without waiting and leave the timer idle.
    Form->Field(TInputField::Cq1)->setText(QStringLiteral("50p"));
    ASSERT_TRUE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive());
    Form->Switch(TWindowSwitch::Cq2FollowsCq1)->setChecked(false);  // Cq2 no longer follows Cq1
    EXPECT_FALSE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive());
    EXPECT_EQ(Form->Sim().Params.Cq1, 50e-12L);
    EXPECT_EQ(Form->Sim().Params.Cq2, 40e-12L);
    EXPECT_FALSE(Form->Field(TInputField::Cq2)->isReadOnly());
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Cq2)), FieldColorNormal);

    Form->Field(TInputField::Ls1)->setText(QStringLiteral("7u"));
    Form->Switch(TWindowSwitch::Ls2FollowsLs1)->setChecked(true);  // Ls2 follows Ls1
    EXPECT_FALSE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive());
    EXPECT_EQ(Form->Field(TInputField::Ls2)->text(), QStringLiteral("7u")) << "the text itself is copied";
    EXPECT_EQ(Form->Sim().Params.Ls2, 7e-6L);
    EXPECT_TRUE(Form->Field(TInputField::Ls2)->isReadOnly());
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Ls2)), FieldColorReadOnly);

    Form->Switch(TWindowSwitch::CresFollowsTiming)->setChecked(true);  // automatic Cres
    EXPECT_FALSE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive());
    EXPECT_TRUE(Form->Field(TInputField::Cres)->isReadOnly());
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Cres)), FieldColorReadOnly);
    EXPECT_FALSE(Form->Resonance()->isHidden());
    EXPECT_FALSE(WindowControl<QLabel>(*Form, "LabelUnderResonance")->isHidden());
    EXPECT_FALSE(WindowControl<QLabel>(*Form, "LabelOverResonance")->isHidden());

    Form->Field(TInputField::Vin)->setText(QStringLiteral("300"));
    Form->Option(TWindowOption::VoutGiven)->setChecked(true);  // output voltage given
    EXPECT_FALSE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive());
    EXPECT_EQ(Form->Sim().Params.Vin, 300);
    EXPECT_FALSE(Form->Field(TInputField::Vout)->isReadOnly());
    EXPECT_FALSE(Form->Field(TInputField::VoutSecondary)->isReadOnly());
    EXPECT_TRUE(Form->Field(TInputField::Iout)->isReadOnly());
    EXPECT_TRUE(Form->Field(TInputField::IoutSecondary)->isReadOnly());
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Iout)), FieldColorReadOnly);
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Vout)), FieldColorNormal);

    Form->Field(TInputField::Vin)->setText(QStringLiteral("310"));
    Form->Switch(TWindowSwitch::AutoZoom)->setChecked(false);
    EXPECT_FALSE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive());
    EXPECT_EQ(Form->Sim().Params.Vin, 310);
}

TEST_F(RecomputeTest, CoupledCq2ShowsTheTextOfCq1)
{
    Enter(Form->Field(TInputField::Cq1), QStringLiteral("47.5p"));
    EXPECT_EQ(Form->Field(TInputField::Cq2)->text(), Local(QStringLiteral("47.5p")));
    EXPECT_EQ(Form->Sim().Params.Cq2, Form->Sim().Params.Cq1);
}

TEST_F(RecomputeTest, PrimaryReferredFieldsAreConvertedWithRatio)
{
    // ü = 10: Ls2 and R2 divide by ü², Vout by ü, Iout multiplies by ü.
    // With the output voltage given the view leaves EditVout as entered.
    Form->Option(TWindowOption::VoutGiven)->setChecked(true);
    Form->Field(TInputField::Vout)->setText(QStringLiteral("180"));
    Enter(Form->Field(TInputField::Iout), QStringLiteral("1"));
    EXPECT_EQ(Form->Field(TInputField::IoutSecondary)->text(), Format(10));
    EXPECT_EQ(Form->Field(TInputField::VoutSecondary)->text(), Format(18));
    EXPECT_EQ(Form->Field(TInputField::R2Secondary)->text(), Format(0.02L));
    EXPECT_EQ(Form->Field(TInputField::Ls2Secondary)->text(), Format(5e-8L));
    EXPECT_EQ(Form->Field(TInputField::VoutSecondary)->text(), QStringLiteral("18"));
    EXPECT_EQ(Form->Field(TInputField::R2Secondary)->text(), QStringLiteral("20m"));
    EXPECT_EQ(Form->LastParams().Iout, 1);
    EXPECT_EQ(Form->Sim().Params.Vout, 180);
    EXPECT_EQ(Form->Sim().Params.R2, 2);
}

TEST_F(RecomputeTest, SecondarySideFieldsAreConvertedBack)
{
    Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
    EXPECT_FALSE(Form->Field(TInputField::IoutSecondary)->isHidden());
    EXPECT_TRUE(WindowControl<QSvgWidget>(*Form, "Circuit")->isHidden());
    EXPECT_FALSE(WindowControl<QSvgWidget>(*Form, "TransformerCircuit")->isHidden());
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelIout")->text(), QStringLiteral("Iout = "));
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelVout")->text(), QStringLiteral("Vout = "));

    Form->Field(TInputField::R2Secondary)->setText(Local(QStringLiteral("0.05")));
    Form->Field(TInputField::Ls2Secondary)->setText(QStringLiteral("80n"));
    Enter(Form->Field(TInputField::IoutSecondary), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(static_cast<double>(Form->LastParams().Iout), 1.0);
    EXPECT_EQ(Form->Field(TInputField::Iout)->text(), Format(1));
    EXPECT_DOUBLE_EQ(static_cast<double>(Form->Sim().Params.R2), 5.0);
    EXPECT_EQ(Form->Field(TInputField::R2)->text(), Format(5));
    EXPECT_DOUBLE_EQ(static_cast<double>(Form->Sim().Params.Ls2), 8e-6);
    EXPECT_EQ(Form->Field(TInputField::Ls2)->text(), Format(8e-6L));

    Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(true);
    EXPECT_TRUE(Form->Field(TInputField::IoutSecondary)->isHidden());
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelIout")->text(), QStringLiteral("I'out = "));
}

// With the secondary side shown, every recompute rewrote the stored
// primary-referred fields from the four-digit secondary texts: open and save
// turned Ls2 = 5.12345u into 5.123µ, and a display toggled back and forth
// at ü = 3 turned 1 µH into 999.9 nH.
TEST_F(RecomputeTest, SecondarySideDisplayKeepsWhatWasTyped)
{
    struct Case {
        const char* Ratio;
        const char* Ls2;
        const char* R2;
        const char* Iout;
    };
    const Case Cases[] = {
        {"10", "5.12345u", "2.34567", "1.23456"},
        {"3", "1u", "1", "1"},
        {"7", "3.3u", "0.1", "2.5"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Ratio);
        Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(true);
        Form->Field(TInputField::Ratio)->setText(QString::fromLatin1(c.Ratio));
        Form->Field(TInputField::Ls2)->setText(Local(QString::fromLatin1(c.Ls2)));
        Form->Field(TInputField::R2)->setText(Local(QString::fromLatin1(c.R2)));
        Enter(Form->Field(TInputField::Iout), QString::fromLatin1(c.Iout));
        for (int Toggle = 0; Toggle < 3; ++Toggle) {
            Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
            Form->Recompute(nullptr);
            Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(true);
            Form->Recompute(nullptr);
        }
        Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
        Form->Recompute(nullptr);
        EXPECT_EQ(Form->Field(TInputField::Ls2)->text(), Local(QString::fromLatin1(c.Ls2)));
        EXPECT_EQ(Form->Field(TInputField::R2)->text(), Local(QString::fromLatin1(c.R2)));
        EXPECT_EQ(Form->Field(TInputField::Iout)->text(), Local(QString::fromLatin1(c.Iout)));
        EXPECT_FALSE(InputError);
    }

    // A value typed on the secondary side reaches the primary-referred field
    // in full, not rounded to four digits.
    Form->Field(TInputField::Ratio)->setText(QStringLiteral("10"));
    Enter(Form->Field(TInputField::Ls2Secondary), QStringLiteral("51.2345n"));
    EXPECT_NEAR(static_cast<double>(Form->Sim().Params.Ls2 / 5.12345e-6L), 1.0, 1e-15);
    const Extended Stored = ParseValue(Form->Field(TInputField::Ls2)->text(), nullptr);
    EXPECT_NEAR(static_cast<double>(Stored / 5.12345e-6L), 1.0, 1e-15);
}

// A result field that held no number (the output voltage after a failed
// search) turned light red, as an unreadable field does, and white once it
// held a number again: a result field goes back to silver.
TEST_F(RecomputeTest, ResultFieldsGoBackToSilver)
{
    for (QLineEdit* Result : {Form->Field(TInputField::Vout), Form->Field(TInputField::VoutSecondary)}) {
        SCOPED_TRACE(Result == Form->Field(TInputField::Vout) ? "V'out" : "Vout");
        Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(Result == Form->Field(TInputField::Vout));
        Result->setText(QStringLiteral("NaN"));
        Form->Recompute(nullptr);
        EXPECT_EQ(FieldColor(Result), FieldColorError);
        Form->Recompute(nullptr);  // the steady view wrote a number again
        EXPECT_EQ(FieldColor(Result), FieldColorReadOnly);
        EXPECT_FALSE(InputError);
    }
    // With the voltage given, the current fields are the results.
    Form->Option(TWindowOption::VoutGiven)->setChecked(true);
    Form->Field(TInputField::Vout)->setText(QStringLiteral("150"));
    Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(true);
    Enter(Form->Field(TInputField::Iout), QStringLiteral("NaN"));
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Iout)), FieldColorError);
    Enter(Form->Field(TInputField::Iout), QStringLiteral("1"));
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Iout)), FieldColorReadOnly);
}

// With "=Lσ1" checked the secondary-side Ls2 field stayed white and took
// keys that the next recompute threw away.
TEST_F(RecomputeTest, CoupledLs2IsReadOnlyOnBothSides)
{
    Form->Switch(TWindowSwitch::Ls2FollowsLs1)->setChecked(true);
    for (QLineEdit* Field : {Form->Field(TInputField::Ls2), Form->Field(TInputField::Ls2Secondary)}) {
        EXPECT_TRUE(Field->isReadOnly());
        EXPECT_EQ(FieldColor(Field), FieldColorReadOnly);
    }
    Form->Switch(TWindowSwitch::Ls2FollowsLs1)->setChecked(false);
    for (QLineEdit* Field : {Form->Field(TInputField::Ls2), Form->Field(TInputField::Ls2Secondary)}) {
        EXPECT_FALSE(Field->isReadOnly());
        EXPECT_EQ(FieldColor(Field), FieldColorNormal);
    }
}

// With the output voltage given, the greyed I'out field keeps the current
// the user typed; beside it the window shows the current that the period
// delivers, as a result, on the side the fields show.
TEST_F(RecomputeTest, VoltageGivenShowsTheDeliveredCurrent)
{
    EXPECT_TRUE(WindowControl<QLabel>(*Form, "LabelIoutDelivered")->isHidden()) << "current given: nothing to show";
    Form->Option(TWindowOption::VoutGiven)->setChecked(true);
    Form->Option(TWindowOption::SteadyView)->setChecked(true);
    Enter(Form->Field(TInputField::Vout), QStringLiteral("150"));
    EXPECT_EQ(Form->Field(TInputField::Iout)->text(), QStringLiteral("1"));
    ASSERT_FALSE(WindowControl<QLabel>(*Form, "LabelIoutDelivered")->isHidden());
    const QString Shown = WindowControl<QLabel>(*Form, "LabelIoutDelivered")->text();
    ASSERT_TRUE(Shown.startsWith(QStringLiteral("delivers ")) && Shown.endsWith(QStringLiteral(" A")))
        << Shown.toStdString();
    const Extended Delivered = ParseValue(Shown.mid(9, Shown.size() - 11), nullptr);
    ASSERT_FALSE(IsNaNValue(Delivered)) << Shown.toStdString();
    EXPECT_GT(Delivered, 0);

    // On the secondary side it is ü times as large.
    Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
    const QString ShownSecondary = WindowControl<QLabel>(*Form, "LabelIoutDelivered")->text();
    const Extended DeliveredSecondary =
        ParseValue(ShownSecondary.mid(9, ShownSecondary.size() - 11), nullptr);
    EXPECT_NEAR(static_cast<double>(DeliveredSecondary / (10 * Delivered)), 1.0, 1e-3);
    Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(true);

    // Asked for that current, the steady state comes back at about 150 V
    // (the delivered current is shown to four digits).
    Form->Option(TWindowOption::IoutGiven)->setChecked(true);
    EXPECT_TRUE(WindowControl<QLabel>(*Form, "LabelIoutDelivered")->isHidden());
    Enter(Form->Field(TInputField::Iout), Shown.mid(9, Shown.size() - 11));
    EXPECT_NEAR(static_cast<double>(Form->LastView().VoutEstimate), 150.0, 1.5);
}

TEST_F(RecomputeTest, CoupledLs2ShowsItsSecondarySideValueInBothDisplays)
{
    Form->Switch(TWindowSwitch::Ls2FollowsLs1)->setChecked(true);
    EXPECT_EQ(Form->Field(TInputField::Ls2Secondary)->text(), Format(5e-8L));
    Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(false);
    Enter(Form->Field(TInputField::Ls1), QStringLiteral("20u"));
    EXPECT_EQ(Form->Sim().Params.Ls2, Form->Sim().Params.Ls1);
    EXPECT_EQ(Form->Field(TInputField::Ls2Secondary)->text(), Format(20e-6L / 100));
}

TEST_F(RecomputeTest, UnreadableRatioCountsAsOne)
{
    Form->Option(TWindowOption::VoutGiven)->setChecked(true);
    Form->Field(TInputField::Vout)->setText(QStringLiteral("180"));
    Enter(Form->Field(TInputField::Ratio), QStringLiteral("x"));
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Ratio)), FieldColorError);
    EXPECT_TRUE(InputError);
    EXPECT_EQ(Form->Sim().Params.Ratio, 1);
    EXPECT_EQ(Form->Field(TInputField::IoutSecondary)->text(), Format(1));
    EXPECT_EQ(Form->Field(TInputField::VoutSecondary)->text(), Format(180));

    // The engine rejecting a value as well does not show the notice: the
    // red field already tells what is wrong.
    Enter(Form->Field(TInputField::Vin), QStringLiteral("-5"));
    EXPECT_TRUE(Form->Sim().ParamsInvalid);
    EXPECT_TRUE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());
}

TEST_F(RecomputeTest, NoticeOnlyForParsedButRejectedValues)
{
    EXPECT_TRUE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());

    Enter(Form->Field(TInputField::Vin), QStringLiteral("-5"));
    EXPECT_TRUE(Form->Sim().ParamsInvalid);
    EXPECT_FALSE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Vin)), FieldColorNormal);

    Enter(Form->Field(TInputField::Vin), QStringLiteral("abc"));
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Vin)), FieldColorError);
    EXPECT_TRUE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());

    Enter(Form->Field(TInputField::Vin), QStringLiteral("380"));
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Vin)), FieldColorNormal);
    EXPECT_FALSE(Form->Sim().ParamsInvalid);
    EXPECT_TRUE(WindowControl<QLabel>(*Form, "LabelAlert")->isHidden());
}

TEST_F(RecomputeTest, AutomaticCresFollowsTheTrackBar)
{
    // Cres = (k·T)² / (4π²·(Ls1 + Ls2)) with T = 2·(3 µs + 50 ns) = 6.1 µs
    // and Ls1 + Ls2 = 10 µH; k = 0.5 + 1.5·p/100. Reference values worked
    // out by hand from that formula; tolerance 1e-12 relative.
    struct Case {
        int Position;
        double k;
        const char* Shown;
    };
    const Case Cases[] = {{0, 0.5, "23.56n"}, {50, 1.25, "147.3n"}, {100, 2.0, "377n"}};
    Form->Switch(TWindowSwitch::CresFollowsTiming)->setChecked(true);
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Position);
        Form->Resonance()->setValue(c.Position);
        EXPECT_TRUE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive()) << "the track bar starts the delay";
        Form->Recompute(nullptr);
        const double kT = c.k * 6.1e-6;
        const double Expected = kT * kT / (4 * std::numbers::pi * std::numbers::pi * 10e-6);
        // The engine's run may reset a parameter set it rejects; this one it keeps.
        ASSERT_FALSE(Form->Sim().ParamsInvalid);
        EXPECT_NEAR(static_cast<double>(Form->Sim().Params.Cres) / Expected, 1.0, 1e-12);
        EXPECT_EQ(Form->Field(TInputField::Cres)->text(), Local(QString::fromLatin1(c.Shown)));
    }
}

TEST_F(RecomputeTest, AutomaticCresWithUnreadableTiming)
{
    Form->Switch(TWindowSwitch::CresFollowsTiming)->setChecked(true);
    Enter(Form->Field(TInputField::Ton), QStringLiteral("3x"));
    EXPECT_TRUE(Form->Field(TInputField::Cres)->text().isEmpty());
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelSwitchingFrequency")->text(), QStringLiteral("NaN"));
}

TEST_F(RecomputeTest, FrequencyLabelShowsTenDigits)
{
    // 1 / (2·(3 µs + 50 ns)) = 163934.426229... Hz
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelSwitchingFrequency")->text(), Local(QStringLiteral("163.9344262K")));
    Enter(Form->Field(TInputField::Ton), QStringLiteral("1u"));
    Enter(Form->Field(TInputField::Toff), QStringLiteral("0"));
    ASSERT_TRUE(Reports.empty());
    EXPECT_EQ(WindowControl<QLabel>(*Form, "LabelSwitchingFrequency")->text(), QStringLiteral("500K"));
}

TEST_F(RecomputeTest, UnreadableStepsGiveZero)
{
    Enter(Form->Field(TInputField::Steps), QStringLiteral("many"));
    EXPECT_EQ(Form->LastParams().Steps, 0);
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Steps)), FieldColorError);
    Enter(Form->Field(TInputField::Steps), QStringLiteral("7"));
    EXPECT_EQ(Form->LastParams().Steps, 7);
    EXPECT_EQ(FieldColor(Form->Field(TInputField::Steps)), FieldColorNormal);
}

}  // namespace
