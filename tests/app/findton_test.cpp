// Find Ton on a form that is no window: the button works through the
// model's recompute object and the three things it asks of its form.
#include "calculator.h"
#include "findton.h"
#include "messagereport.h"
#include "paramset.h"
#include "recompute.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace srccalc;

namespace {

// The inputs of a parameter file, recomputed in the steady view.
class TPlainTonForm : public TTonForm {
public:
    TCalculatorInputs Inputs = calculator::FromParameterSet(TParameterSet{});
    TRecompute Model;
    int Recomputes = 0;

    TRecompute& RecomputeNow() override
    {
        ++Recomputes;
        Model.Read(Inputs);
        TViewRequest Request;
        Request.NoSteadyStateText = calculator::NoSteadyStateText(Inputs.Iout.Text);
        Model.Run(Request);
        return Model;
    }
    bool TankFollowsTiming() const override { return Inputs.CresFollowsTiming; }
    void WriteTon(const QString& Text) override { Inputs.Ton.Text = Text; }
};

class FindTonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Previous = TMessageReport::SetHandler(
            [this](TMessageReport::TKind, const QString& Text) { Reports.push_back(Text); });
    }
    void TearDown() override { TMessageReport::SetHandler(std::move(Previous)); }

    std::vector<QString> Reports;
    TMessageReport::THandler Previous;
};

TEST_F(FindTonTest, TheOnTimeFoundGivesTheTargetOnThePlainForm)
{
    TPlainTonForm Form;
    TFindTon Button(Form, nullptr);
    Button.EditTarget->setText(QStringLiteral("19"));
    const QString TonBefore = Form.Inputs.Ton.Text;
    Button.Find();
    ASSERT_TRUE(Reports.empty()) << Reports.front().toStdString();
    EXPECT_NE(Form.Inputs.Ton.Text, TonBefore);

    // The form's last recompute ran at the Ton written: its steady state
    // gives 19 V behind the rectifier and carries the load's charge.
    const TRecomputeResult& Result = Form.Model.Result();
    const srccalc::Simulation& Sim = Form.Model.Sim();
    EXPECT_EQ(Sim.Params.Ton, Result.Params.Ton);
    EXPECT_NEAR(static_cast<double>(Result.View.VoutBehind / Sim.Params.Ratio), 19.0, 1e-6);
    const Extended Period = 2 * (Sim.Params.Ton + Sim.Params.Toff);
    EXPECT_NEAR(static_cast<double>(Sim.Shown.QOut / Period), static_cast<double>(Result.Params.Iout),
                1e-9 * static_cast<double>(Result.Params.Iout));
}

// What the form forbids or cannot read is a report, and Ton stays.
TEST_F(FindTonTest, RefusalsLeaveTonAsItWas)
{
    struct Case {
        const char* Name;
        void (*Change)(TPlainTonForm&, TFindTon&);
        const char* Reason;
    };
    const Case Cases[] = {
        {"Cres follows the timing", [](TPlainTonForm& f, TFindTon&) { f.Inputs.CresFollowsTiming = true; },
         "fixed tank"},
        {"unreadable input", [](TPlainTonForm& f, TFindTon&) { f.Inputs.Lh.Text = QStringLiteral("x"); },
         "cannot be read"},
        {"target of no voltage", [](TPlainTonForm&, TFindTon& b) { b.EditTarget->setText(QStringLiteral("-3")); },
         "not a voltage above 0"},
        {"target out of reach", [](TPlainTonForm&, TFindTon& b) { b.EditTarget->setText(QStringLiteral("1000")); },
         "out of reach"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        Reports.clear();
        TPlainTonForm Form;
        TFindTon Button(Form, nullptr);
        c.Change(Form, Button);
        const QString TonBefore = Form.Inputs.Ton.Text;
        Button.Find();
        ASSERT_EQ(Reports.size(), 1u);
        EXPECT_TRUE(Reports.front().contains(QLatin1String(c.Reason))) << Reports.front().toStdString();
        EXPECT_EQ(Form.Inputs.Ton.Text, TonBefore);
    }
}

}  // namespace
