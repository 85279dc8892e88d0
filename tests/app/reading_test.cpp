// Reading the answer in the window: the rectifier's forward drop between the
// shown output and the engine's clamp, and the operating-point panel beside
// the plot.
#include "windowfixture.h"

#include "Graph2D.h"
#include "inputparse.h"
#include "operatingpanel.h"

#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cmath>

namespace {

using ReadingTest = WindowTest;
using ReadingFileTest = FileWindowTest;

// The default ü: every clamp shift below is ü·2·Vf = 20·Vf.
constexpr Extended DefaultRatio = 10;

// With the output voltage given, the engine runs at the typed V'out plus the
// bridge's two drops referred to the primary, and a drop of 0 leaves the
// typed value's bits as they are.
TEST_F(ReadingTest, TheClampIsTheOutputPlusTwoForwardDrops)
{
    Form->RadioButton2->setChecked(true);
    Enter(Form->EditVout, QStringLiteral("180"));
    EXPECT_TRUE(SameBits(E::Vout, 180));

    const struct {
        const char* Vf;
        Extended Clamp;
    } Cases[] = {{"0", 180}, {"0.5", 190}, {"0.7", 180 + DefaultRatio * 2 * 0.7L}, {"1", 200}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Vf);
        Enter(Form->EditVf, QString::fromLatin1(c.Vf));
        EXPECT_FALSE(E::ParamsInvalid);
        EXPECT_EQ(E::Vout, c.Clamp);
        EXPECT_TRUE(Form->OperatingPoint.Valid);
        EXPECT_NEAR(static_cast<double>(Form->OperatingPoint.VoutPrimary), 180, 1e-12);
    }
}

// With the current given the search finds the same clamp whatever the drop
// (the circuit the engine sees does not change); the shown V'out is that
// clamp less ü·2·Vf.
TEST_F(ReadingTest, TheShownOutputIsBehindTheDiodes)
{
    ASSERT_TRUE(Form->RadioButton1->isChecked());
    Enter(Form->EditVf, QStringLiteral("0"));
    const Extended Clamp = Form->VoutEstimate;
    EXPECT_EQ(Form->EditVout->text(), TGraph2D::FormatSI(static_cast<double>(Clamp), 4));

    Enter(Form->EditVf, QStringLiteral("0.5"));
    EXPECT_TRUE(SameBits(Form->VoutEstimate, Clamp));
    const Extended Behind = Clamp - DefaultRatio * 2 * 0.5L;
    EXPECT_EQ(Form->EditVout->text(), TGraph2D::FormatSI(static_cast<double>(Behind), 4));
    EXPECT_EQ(Form->EditVoutU->text(),
              TGraph2D::FormatSI(static_cast<double>(Behind / DefaultRatio), 4));
}

TEST_F(ReadingTest, ANegativeOrUnreadableDropGivesNoRun)
{
    Enter(Form->EditVf, QStringLiteral("-0.5"));
    EXPECT_FALSE(Form->LabelAlert->isHidden());
    EXPECT_FALSE(Form->OperatingPoint.Valid);
    EXPECT_EQ(Form->EditVout->text(), QStringLiteral("NaN")) << "no output voltage to show";
    Form->RadioButton2->setChecked(true);
    Enter(Form->EditVout, QStringLiteral("180"));
    EXPECT_FALSE(Form->LabelAlert->isHidden());
    EXPECT_FALSE(Form->OperatingPoint.Valid);

    Enter(Form->EditVf, QStringLiteral("half a volt"));
    EXPECT_EQ(FieldColor(Form->EditVf), FieldColorError);
    EXPECT_TRUE(Form->LabelAlert->isHidden()) << "the red field marks the fault";
    EXPECT_FALSE(Form->OperatingPoint.Valid);

    Enter(Form->EditVf, QStringLiteral("0"));
    EXPECT_FALSE(E::ParamsInvalid);
    EXPECT_TRUE(Form->LabelAlert->isHidden());
    EXPECT_TRUE(Form->OperatingPoint.Valid);
}

TEST_F(ReadingFileTest, AFileWithoutTheDropReadsAnIdealRectifier)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("old.ini"));
    QFile Old(Path);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("[Elements]\r\nVin=400\r\nVout=180\r\nCalcI=0\r\n");
    Old.close();
    Form->EditVf->setText(QStringLiteral("0.8"));
    SettingsPath = Path;
    Form->OpenFile(nullptr);
    Form->SetValues(nullptr);
    EXPECT_EQ(Form->EditVf->text(), QStringLiteral("0"));
    EXPECT_EQ(Form->Vf, 0);
    EXPECT_EQ(E::Vout, 180);
}

// The panel stands beside the plot in both time views, whatever page is
// open, and gives way to the load sweep, which has no single period.
TEST_F(ReadingTest, ThePanelShowsTheTimeViewsFigures)
{
    for (QRadioButton* View : {Form->RadioButton3, Form->RadioButton4}) {
        View->setChecked(true);
        Form->SetValues(nullptr);
        for (QWidget* Page : {Form->TabSheet1, Form->TabSheet5}) {
            Form->PageControl1->setCurrentWidget(Page);
            EXPECT_FALSE(Form->PanelOperatingPoint->isHidden());
        }
        ASSERT_TRUE(Form->OperatingPoint.Valid) << Form->OperatingPoint.Reason.toStdString();
        const QString Text = Form->PanelOperatingPoint->TableText();
        EXPECT_TRUE(Text.contains(TOperatingPanel::WithUnit(Form->OperatingPoint.Frequency,
                                                            QStringLiteral("Hz"))));
        EXPECT_TRUE(Text.contains(
            TOperatingPanel::WithUnit(Form->OperatingPoint.I1Rms, QStringLiteral("A"))));
        EXPECT_TRUE(Text.contains(QStringLiteral("ZVS")));
    }
    // The delivered current is the period's charge: in the steady state it
    // meets the requested I'out, which the start-up does not.
    EXPECT_NEAR(static_cast<double>(Form->OperatingPoint.IoutPrimary), 1, 2e-3);

    Form->RadioButton5->setChecked(true);
    EXPECT_TRUE(Form->PanelOperatingPoint->isHidden());
    EXPECT_FALSE(Form->OperatingPoint.Valid);
}

TEST_F(ReadingTest, ARejectedValueLeavesThePanelWithItsReason)
{
    Enter(Form->EditLh, QStringLiteral("-1m"));
    ASSERT_TRUE(E::ParamsInvalid);
    EXPECT_FALSE(Form->OperatingPoint.Valid);
    EXPECT_TRUE(Form->PanelOperatingPoint->TableText().contains(QStringLiteral("No figures")));
    EXPECT_TRUE(Form->PanelOperatingPoint->TableText().contains(QStringLiteral("out of its range")));
}

}  // namespace
