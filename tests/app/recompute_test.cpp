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
    EXPECT_FALSE(Form->Timer1->isActive());
    EXPECT_EQ(Form->Timer1->interval(), 500);
    EXPECT_EQ(Form->Sim.Params.Vin, 380);
}

TEST_F(RecomputeTest, BurstOfKeysGivesOneRecomputeHalfASecondAfterTheLast)
{
    QSignalSpy Fired(Form->Timer1, &QTimer::timeout);
    Form->EditVin->selectAll();
    QTest::keyClicks(Form->EditVin, QStringLiteral("4"));
    QTest::qWait(100);
    QTest::keyClicks(Form->EditVin, QStringLiteral("0"));
    QTest::qWait(100);
    QElapsedTimer SinceLastKey;
    QTest::keyClicks(Form->EditVin, QStringLiteral("0"));
    SinceLastKey.start();
    ASSERT_EQ(Form->EditVin->text(), QStringLiteral("400"));

    EXPECT_TRUE(Form->Timer1->isActive());
    EXPECT_EQ(Fired.count(), 0);
    EXPECT_EQ(Form->Sim.Params.Vin, 380) << "recomputed before the delay";

    ASSERT_TRUE(Fired.wait(5000));
    EXPECT_GE(SinceLastKey.nsecsElapsed(), 499'000'000);
    EXPECT_EQ(Form->Sim.Params.Vin, 400);

    // The recompute itself writes fields; it must not start another one.
    QTest::qWait(800);
    EXPECT_EQ(Fired.count(), 1);
    EXPECT_FALSE(Form->Timer1->isActive());
}

TEST_F(RecomputeTest, CouplingBoxesRecomputeAtOnce)
{
    // Every box is flipped right after a field edit that armed the timer;
    // the box must recompute without waiting and leave the timer idle.
    Form->EditCq1->setText(QStringLiteral("50p"));
    ASSERT_TRUE(Form->Timer1->isActive());
    Form->CheckBox3->setChecked(false);  // Cq2 no longer follows Cq1
    EXPECT_FALSE(Form->Timer1->isActive());
    EXPECT_EQ(Form->Sim.Params.Cq1, 50e-12L);
    EXPECT_EQ(Form->Sim.Params.Cq2, 40e-12L);
    EXPECT_FALSE(Form->EditCq2->isReadOnly());
    EXPECT_EQ(FieldColor(Form->EditCq2), FieldColorNormal);

    Form->EditLs1->setText(QStringLiteral("7u"));
    Form->CheckBox1->setChecked(true);  // Ls2 follows Ls1
    EXPECT_FALSE(Form->Timer1->isActive());
    EXPECT_EQ(Form->EditLs2->text(), QStringLiteral("7u")) << "the text itself is copied";
    EXPECT_EQ(Form->Sim.Params.Ls2, 7e-6L);
    EXPECT_TRUE(Form->EditLs2->isReadOnly());
    EXPECT_EQ(FieldColor(Form->EditLs2), FieldColorReadOnly);

    Form->CheckBox2->setChecked(true);  // automatic Cres
    EXPECT_FALSE(Form->Timer1->isActive());
    EXPECT_TRUE(Form->EditCres->isReadOnly());
    EXPECT_EQ(FieldColor(Form->EditCres), FieldColorReadOnly);
    EXPECT_FALSE(Form->TrackBar1->isHidden());
    EXPECT_FALSE(Form->Label16->isHidden());
    EXPECT_FALSE(Form->Label21->isHidden());

    Form->EditVin->setText(QStringLiteral("300"));
    Form->RadioButton2->setChecked(true);  // output voltage given
    EXPECT_FALSE(Form->Timer1->isActive());
    EXPECT_EQ(Form->Sim.Params.Vin, 300);
    EXPECT_FALSE(Form->EditVout->isReadOnly());
    EXPECT_FALSE(Form->EditVoutU->isReadOnly());
    EXPECT_TRUE(Form->EditIout->isReadOnly());
    EXPECT_TRUE(Form->EditIoutU->isReadOnly());
    EXPECT_EQ(FieldColor(Form->EditIout), FieldColorReadOnly);
    EXPECT_EQ(FieldColor(Form->EditVout), FieldColorNormal);

    Form->EditVin->setText(QStringLiteral("310"));
    Form->CheckBoxAutoView->setChecked(false);
    EXPECT_FALSE(Form->Timer1->isActive());
    EXPECT_EQ(Form->Sim.Params.Vin, 310);
}

TEST_F(RecomputeTest, CoupledCq2ShowsTheTextOfCq1)
{
    Enter(Form->EditCq1, QStringLiteral("47.5p"));
    EXPECT_EQ(Form->EditCq2->text(), Local(QStringLiteral("47.5p")));
    EXPECT_EQ(Form->Sim.Params.Cq2, Form->Sim.Params.Cq1);
}

TEST_F(RecomputeTest, PrimaryReferredFieldsAreConvertedWithRatio)
{
    // ü = 10: Ls2 and R2 divide by ü², Vout by ü, Iout multiplies by ü.
    // With the output voltage given the view leaves EditVout as entered.
    Form->RadioButton2->setChecked(true);
    Form->EditVout->setText(QStringLiteral("180"));
    Enter(Form->EditIout, QStringLiteral("1"));
    EXPECT_EQ(Form->EditIoutU->text(), Format(10));
    EXPECT_EQ(Form->EditVoutU->text(), Format(18));
    EXPECT_EQ(Form->EditR2U->text(), Format(0.02L));
    EXPECT_EQ(Form->EditLs2U->text(), Format(5e-8L));
    EXPECT_EQ(Form->EditVoutU->text(), QStringLiteral("18"));
    EXPECT_EQ(Form->EditR2U->text(), QStringLiteral("20m"));
    EXPECT_EQ(Form->Iout, 1);
    EXPECT_EQ(Form->Sim.Params.Vout, 180);
    EXPECT_EQ(Form->Sim.Params.R2, 2);
}

TEST_F(RecomputeTest, SecondarySideFieldsAreConvertedBack)
{
    Form->CheckBoxTransform->setChecked(false);
    EXPECT_FALSE(Form->EditIoutU->isHidden());
    EXPECT_TRUE(Form->Circuit->isHidden());
    EXPECT_FALSE(Form->CircuitU->isHidden());
    EXPECT_EQ(Form->LabelIout->text(), QStringLiteral("Iout = "));
    EXPECT_EQ(Form->LabelVout->text(), QStringLiteral("Vout = "));

    Form->EditR2U->setText(Local(QStringLiteral("0.05")));
    Form->EditLs2U->setText(QStringLiteral("80n"));
    Enter(Form->EditIoutU, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(static_cast<double>(Form->Iout), 1.0);
    EXPECT_EQ(Form->EditIout->text(), Format(1));
    EXPECT_DOUBLE_EQ(static_cast<double>(Form->Sim.Params.R2), 5.0);
    EXPECT_EQ(Form->EditR2->text(), Format(5));
    EXPECT_DOUBLE_EQ(static_cast<double>(Form->Sim.Params.Ls2), 8e-6);
    EXPECT_EQ(Form->EditLs2->text(), Format(8e-6L));

    Form->CheckBoxTransform->setChecked(true);
    EXPECT_TRUE(Form->EditIoutU->isHidden());
    EXPECT_EQ(Form->LabelIout->text(), QStringLiteral("I'out = "));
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
        Form->CheckBoxTransform->setChecked(true);
        Form->EditU->setText(QString::fromLatin1(c.Ratio));
        Form->EditLs2->setText(Local(QString::fromLatin1(c.Ls2)));
        Form->EditR2->setText(Local(QString::fromLatin1(c.R2)));
        Enter(Form->EditIout, QString::fromLatin1(c.Iout));
        for (int Toggle = 0; Toggle < 3; ++Toggle) {
            Form->CheckBoxTransform->setChecked(false);
            Form->SetValues(nullptr);
            Form->CheckBoxTransform->setChecked(true);
            Form->SetValues(nullptr);
        }
        Form->CheckBoxTransform->setChecked(false);
        Form->SetValues(nullptr);
        EXPECT_EQ(Form->EditLs2->text(), Local(QString::fromLatin1(c.Ls2)));
        EXPECT_EQ(Form->EditR2->text(), Local(QString::fromLatin1(c.R2)));
        EXPECT_EQ(Form->EditIout->text(), Local(QString::fromLatin1(c.Iout)));
        EXPECT_FALSE(InputError);
    }

    // A value typed on the secondary side reaches the primary-referred field
    // in full, not rounded to four digits.
    Form->EditU->setText(QStringLiteral("10"));
    Enter(Form->EditLs2U, QStringLiteral("51.2345n"));
    EXPECT_NEAR(static_cast<double>(Form->Sim.Params.Ls2 / 5.12345e-6L), 1.0, 1e-15);
    const Extended Stored = ParseValue(Form->EditLs2->text(), nullptr);
    EXPECT_NEAR(static_cast<double>(Stored / 5.12345e-6L), 1.0, 1e-15);
}

// A result field that held no number (the output voltage after a failed
// search) turned light red, as an unreadable field does, and white once it
// held a number again: a result field goes back to silver.
TEST_F(RecomputeTest, ResultFieldsGoBackToSilver)
{
    for (QLineEdit* Result : {Form->EditVout, Form->EditVoutU}) {
        SCOPED_TRACE(Result == Form->EditVout ? "V'out" : "Vout");
        Form->CheckBoxTransform->setChecked(Result == Form->EditVout);
        Result->setText(QStringLiteral("NaN"));
        Form->SetValues(nullptr);
        EXPECT_EQ(FieldColor(Result), FieldColorError);
        Form->SetValues(nullptr);  // the steady view wrote a number again
        EXPECT_EQ(FieldColor(Result), FieldColorReadOnly);
        EXPECT_FALSE(InputError);
    }
    // With the voltage given, the current fields are the results.
    Form->RadioButton2->setChecked(true);
    Form->EditVout->setText(QStringLiteral("150"));
    Form->CheckBoxTransform->setChecked(true);
    Enter(Form->EditIout, QStringLiteral("NaN"));
    EXPECT_EQ(FieldColor(Form->EditIout), FieldColorError);
    Enter(Form->EditIout, QStringLiteral("1"));
    EXPECT_EQ(FieldColor(Form->EditIout), FieldColorReadOnly);
}

// With "=Lσ1" checked the secondary-side Ls2 field stayed white and took
// keys that the next recompute threw away.
TEST_F(RecomputeTest, CoupledLs2IsReadOnlyOnBothSides)
{
    Form->CheckBox1->setChecked(true);
    for (QLineEdit* Field : {Form->EditLs2, Form->EditLs2U}) {
        EXPECT_TRUE(Field->isReadOnly());
        EXPECT_EQ(FieldColor(Field), FieldColorReadOnly);
    }
    Form->CheckBox1->setChecked(false);
    for (QLineEdit* Field : {Form->EditLs2, Form->EditLs2U}) {
        EXPECT_FALSE(Field->isReadOnly());
        EXPECT_EQ(FieldColor(Field), FieldColorNormal);
    }
}

// With the output voltage given, the greyed I'out field keeps the current
// the user typed; beside it the window shows the current that the period
// delivers, as a result, on the side the fields show.
TEST_F(RecomputeTest, VoltageGivenShowsTheDeliveredCurrent)
{
    EXPECT_TRUE(Form->LabelIoutDelivered->isHidden()) << "current given: nothing to show";
    Form->RadioButton2->setChecked(true);
    Form->RadioButton4->setChecked(true);
    Enter(Form->EditVout, QStringLiteral("150"));
    EXPECT_EQ(Form->EditIout->text(), QStringLiteral("1"));
    ASSERT_FALSE(Form->LabelIoutDelivered->isHidden());
    const QString Shown = Form->LabelIoutDelivered->text();
    ASSERT_TRUE(Shown.startsWith(QStringLiteral("delivers ")) && Shown.endsWith(QStringLiteral(" A")))
        << Shown.toStdString();
    const Extended Delivered = ParseValue(Shown.mid(9, Shown.size() - 11), nullptr);
    ASSERT_FALSE(IsNaNValue(Delivered)) << Shown.toStdString();
    EXPECT_GT(Delivered, 0);

    // On the secondary side it is ü times as large.
    Form->CheckBoxTransform->setChecked(false);
    const QString ShownSecondary = Form->LabelIoutDelivered->text();
    const Extended DeliveredSecondary =
        ParseValue(ShownSecondary.mid(9, ShownSecondary.size() - 11), nullptr);
    EXPECT_NEAR(static_cast<double>(DeliveredSecondary / (10 * Delivered)), 1.0, 1e-3);
    Form->CheckBoxTransform->setChecked(true);

    // Asked for that current, the steady state comes back at about 150 V
    // (the delivered current is shown to four digits).
    Form->RadioButton1->setChecked(true);
    EXPECT_TRUE(Form->LabelIoutDelivered->isHidden());
    Enter(Form->EditIout, Shown.mid(9, Shown.size() - 11));
    EXPECT_NEAR(static_cast<double>(Form->VoutEstimate), 150.0, 1.5);
}

TEST_F(RecomputeTest, CoupledLs2ShowsItsSecondarySideValueInBothDisplays)
{
    Form->CheckBox1->setChecked(true);
    EXPECT_EQ(Form->EditLs2U->text(), Format(5e-8L));
    Form->CheckBoxTransform->setChecked(false);
    Enter(Form->EditLs1, QStringLiteral("20u"));
    EXPECT_EQ(Form->Sim.Params.Ls2, Form->Sim.Params.Ls1);
    EXPECT_EQ(Form->EditLs2U->text(), Format(20e-6L / 100));
}

TEST_F(RecomputeTest, UnreadableRatioCountsAsOne)
{
    Form->RadioButton2->setChecked(true);
    Form->EditVout->setText(QStringLiteral("180"));
    Enter(Form->EditU, QStringLiteral("x"));
    EXPECT_EQ(FieldColor(Form->EditU), FieldColorError);
    EXPECT_TRUE(InputError);
    EXPECT_EQ(Form->Sim.Params.Ratio, 1);
    EXPECT_EQ(Form->EditIoutU->text(), Format(1));
    EXPECT_EQ(Form->EditVoutU->text(), Format(180));

    // The engine rejecting a value as well does not show the notice: the
    // red field already tells what is wrong.
    Enter(Form->EditVin, QStringLiteral("-5"));
    EXPECT_TRUE(Form->Sim.ParamsInvalid);
    EXPECT_TRUE(Form->LabelAlert->isHidden());
}

TEST_F(RecomputeTest, NoticeOnlyForParsedButRejectedValues)
{
    EXPECT_TRUE(Form->LabelAlert->isHidden());

    Enter(Form->EditVin, QStringLiteral("-5"));
    EXPECT_TRUE(Form->Sim.ParamsInvalid);
    EXPECT_FALSE(Form->LabelAlert->isHidden());
    EXPECT_EQ(FieldColor(Form->EditVin), FieldColorNormal);

    Enter(Form->EditVin, QStringLiteral("abc"));
    EXPECT_EQ(FieldColor(Form->EditVin), FieldColorError);
    EXPECT_TRUE(Form->LabelAlert->isHidden());

    Enter(Form->EditVin, QStringLiteral("380"));
    EXPECT_EQ(FieldColor(Form->EditVin), FieldColorNormal);
    EXPECT_FALSE(Form->Sim.ParamsInvalid);
    EXPECT_TRUE(Form->LabelAlert->isHidden());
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
    Form->CheckBox2->setChecked(true);
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Position);
        Form->TrackBar1->setValue(c.Position);
        EXPECT_TRUE(Form->Timer1->isActive()) << "the track bar starts the delay";
        Form->SetValues(nullptr);
        const double kT = c.k * 6.1e-6;
        const double Expected = kT * kT / (4 * std::numbers::pi * std::numbers::pi * 10e-6);
        // The engine's run may reset a parameter set it rejects; this one it keeps.
        ASSERT_FALSE(Form->Sim.ParamsInvalid);
        EXPECT_NEAR(static_cast<double>(Form->Sim.Params.Cres) / Expected, 1.0, 1e-12);
        EXPECT_EQ(Form->EditCres->text(), Local(QString::fromLatin1(c.Shown)));
    }
}

TEST_F(RecomputeTest, AutomaticCresWithUnreadableTiming)
{
    Form->CheckBox2->setChecked(true);
    Enter(Form->EditTon, QStringLiteral("3x"));
    EXPECT_TRUE(Form->EditCres->text().isEmpty());
    EXPECT_EQ(Form->LabelF->text(), QStringLiteral("NaN"));
}

TEST_F(RecomputeTest, FrequencyLabelShowsTenDigits)
{
    // 1 / (2·(3 µs + 50 ns)) = 163934.426229... Hz
    EXPECT_EQ(Form->LabelF->text(), Local(QStringLiteral("163.9344262K")));
    Enter(Form->EditTon, QStringLiteral("1u"));
    Enter(Form->EditToff, QStringLiteral("0"));
    ASSERT_TRUE(Reports.empty());
    EXPECT_EQ(Form->LabelF->text(), QStringLiteral("500K"));
}

TEST_F(RecomputeTest, UnreadableStepsGiveZero)
{
    Enter(Form->EditSteps, QStringLiteral("many"));
    EXPECT_EQ(Form->Steps, 0);
    EXPECT_EQ(FieldColor(Form->EditSteps), FieldColorError);
    Enter(Form->EditSteps, QStringLiteral("7"));
    EXPECT_EQ(Form->Steps, 7);
    EXPECT_EQ(FieldColor(Form->EditSteps), FieldColorNormal);
}

}  // namespace
