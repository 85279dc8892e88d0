// The three views: what each does to the engine's start values, the axes,
// the output-voltage fields, the legend pictures and the four loss curves.
#include "windowfixture.h"

#include "Graph2D.h"
#include "fieldcolor.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSvgWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace srccalc;

namespace {

using ViewsTest = WindowTest;

// The default timing: T = 2·(3 µs + 50 ns).
constexpr double DefaultPeriod = 6.1e-6;

// The time axis ends at the period, up to the rounding of the parsed inputs.
void ExpectTimeAxisEndsAt(const TGraph2D& Plot, double End)
{
    EXPECT_EQ(Plot.XAxes[0]->Min, 0);
    EXPECT_NEAR(static_cast<double>(Plot.XAxes[0]->Max) / End, 1.0, 1e-15);
}

Extended ParseShown(const QLineEdit* Field)
{
    QString Text = Field->text();
    Text.replace(DecimalSeparator(), QLatin1Char('.'));
    Text.replace(QChar(0x00B5), QLatin1Char('u'));
    Extended Factor = 1;
    if (Text.endsWith(QLatin1Char('m'))) {
        Factor = 1e-3L;
        Text.chop(1);
    } else if (Text.endsWith(QLatin1Char('K'))) {
        Factor = 1e3L;
        Text.chop(1);
    }
    bool Ok = false;
    const double Value = Text.toDouble(&Ok);
    EXPECT_TRUE(Ok) << Field->text().toStdString();
    return Value * Factor;
}

// After "auto zoom" every vertical axis spans the gathered data range
// widened by a tenth of its span on each side.
void ExpectFittedToData(const TGraph2D& Plot)
{
    for (std::size_t i = 0; i < Plot.YAxes.size(); ++i) {
        SCOPED_TRACE(i);
        const TGraph2D::TAxis& Axis = *Plot.YAxes[i];
        ASSERT_LT(Axis.DataMin, Axis.DataMax) << "nothing drawn against the axis";
        const Extended Margin = (Axis.DataMax - Axis.DataMin) / 10;
        EXPECT_EQ(Axis.Min, Axis.DataMin - Margin);
        EXPECT_EQ(Axis.Max, Axis.DataMax + Margin);
    }
}

void ExpectLossCurvesVisible(const TMainWindow& Form, bool Visible)
{
    for (const TGraph2D::TLine* Line :
         {Form.SweepLine(TSweepLine::Vout), Form.SweepLine(TSweepLine::VSwitchOn), Form.SweepLine(TSweepLine::ISwitchOn), Form.SweepLine(TSweepLine::ISwitchOff)})
        EXPECT_EQ(Line->Visible, Visible);
}

TEST_F(ViewsTest, PlotIsSetUpForCurrentsAndVoltages)
{
    TGraph2D& Plot = *Form->PlotWidget();
    ASSERT_NE(Form->IntervalPieces(), nullptr);
    EXPECT_EQ(Form->Sim().Observer, Form->IntervalPieces());
    EXPECT_EQ(Form->IntervalPieces()->Graph, &Plot);
    EXPECT_EQ(Form->PlotWidget(), &Plot);
    ASSERT_EQ(Plot.XAxes.size(), 1u);
    ASSERT_EQ(Plot.YAxes.size(), 2u);
    const TGraph2D::TAxis& Voltages = *Plot.YAxes[1];
    EXPECT_EQ(Voltages.Color, 0xFF0000u);
    EXPECT_EQ(Voltages.CrossValue, 1e10L);

    struct Curve {
        const char* Name;
        const TGraph2D::TLine* Line;
        const TGraph2D::TAxis* Axis;
        TLineStyle Style;
    };
    const Curve Curves[] = {
        {"Vout", Form->SweepLine(TSweepLine::Vout), Plot.YAxes[1], TLineStyle::Dashed},
        {"VSwitchOn", Form->SweepLine(TSweepLine::VSwitchOn), Plot.YAxes[1], TLineStyle::Solid},
        {"ISwitchOn", Form->SweepLine(TSweepLine::ISwitchOn), Plot.YAxes[0], TLineStyle::Solid},
        {"ISwitchOff", Form->SweepLine(TSweepLine::ISwitchOff), Plot.YAxes[0], TLineStyle::Dashed},
    };
    for (std::size_t i = 0; i < std::size(Curves); ++i) {
        SCOPED_TRACE(Curves[i].Name);
        EXPECT_EQ(Curves[i].Line->YAxis, Curves[i].Axis);
        EXPECT_EQ(Curves[i].Line->Style, Curves[i].Style);
        EXPECT_TRUE(Curves[i].Line->AutoRange);
        // Created in this order, before any interval of the engine.
        EXPECT_EQ(Plot.RenderObjects[i], Curves[i].Line);
    }
}

TEST_F(ViewsTest, SteadyStateWritesTheOutputVoltage)
{
    const Extended V = ParseShown(Form->Field(TInputField::Vout));
    const Extended VU = ParseShown(Form->Field(TInputField::VoutSecondary));
    EXPECT_NE(Form->Field(TInputField::Vout)->text(), QStringLiteral("180")) << "not rewritten";
    EXPECT_GT(V, 0);
    // Both are rounded to 4 digits.
    EXPECT_NEAR(static_cast<double>(VU / (V / 10)), 1.0, 1e-3);

    ExpectTimeAxisEndsAt(*Form->PlotWidget(), DefaultPeriod);
    ExpectFittedToData(*Form->PlotWidget());
    EXPECT_FALSE(WindowControl<QSvgWidget>(*Form, "TimeLegend")->isHidden());
    EXPECT_TRUE(WindowControl<QSvgWidget>(*Form, "LossSweepLegend")->isHidden());
    ExpectLossCurvesVisible(*Form, false);
    EXPECT_TRUE(Form->ErrorLine()->isHidden());
    EXPECT_FALSE(Form->Sim().Shown.Intervals.empty());
}

TEST_F(ViewsTest, TransientStartsFromRestWithHalfTheBusOnCres)
{
    Enter(Form->Field(TInputField::Vin), QStringLiteral("400"));
    Form->Option(TWindowOption::StartupView)->setChecked(true);
    EXPECT_EQ(Form->Sim().Start.I2, 0);
    EXPECT_EQ(Form->Sim().Start.Ih, 0);
    EXPECT_EQ(Form->Sim().Start.Vcres, 200);
    ASSERT_FALSE(Form->Sim().Shown.Intervals.empty());
    EXPECT_EQ(Form->Sim().Shown.Intervals[0]->Vcres0, 200);
    EXPECT_EQ(Form->Sim().Shown.Intervals[0]->Ih0, 0);
    ExpectTimeAxisEndsAt(*Form->PlotWidget(), DefaultPeriod);
    ExpectFittedToData(*Form->PlotWidget());
    EXPECT_FALSE(WindowControl<QSvgWidget>(*Form, "TimeLegend")->isHidden());

    // The view stays selected for the next recompute.
    Enter(Form->Field(TInputField::Vin), QStringLiteral("300"));
    EXPECT_EQ(Form->Sim().Start.Vcres, 150);
}

TEST_F(ViewsTest, LossSweepFillsTheFourCurves)
{
    Form->Option(TWindowOption::LossSweepView)->setChecked(true);
    ASSERT_EQ(Form->LastParams().Steps, 20);
    for (const TGraph2D::TLine* Line :
         {Form->SweepLine(TSweepLine::Vout), Form->SweepLine(TSweepLine::VSwitchOn), Form->SweepLine(TSweepLine::ISwitchOn), Form->SweepLine(TSweepLine::ISwitchOff)}) {
        ASSERT_EQ(Line->Points.size(), 20u);
        for (std::size_t i = 0; i < 20; ++i) {
            // Load currents 0, 1/19, ..., 1 A.
            EXPECT_NEAR(static_cast<double>(Line->Points[i].X), i / 19.0, 1e-15);
            EXPECT_TRUE(std::isfinite(Line->Points[i].Y));
        }
    }
    ExpectLossCurvesVisible(*Form, true);
    EXPECT_TRUE(WindowControl<QSvgWidget>(*Form, "TimeLegend")->isHidden());
    EXPECT_FALSE(WindowControl<QSvgWidget>(*Form, "LossSweepLegend")->isHidden());
    EXPECT_EQ(Form->PlotWidget()->XAxes[0]->Min, 0);
    EXPECT_EQ(Form->PlotWidget()->XAxes[0]->Max, 1);
    ExpectFittedToData(*Form->PlotWidget());

    // Back to a time view: the curves are hidden, not emptied.
    Form->Option(TWindowOption::SteadyView)->setChecked(true);
    ExpectLossCurvesVisible(*Form, false);
    EXPECT_EQ(Form->SweepLine(TSweepLine::Vout)->Points.size(), 20u);
    EXPECT_FALSE(WindowControl<QSvgWidget>(*Form, "TimeLegend")->isHidden());
    EXPECT_TRUE(WindowControl<QSvgWidget>(*Form, "LossSweepLegend")->isHidden());
    ExpectTimeAxisEndsAt(*Form->PlotWidget(), DefaultPeriod);
}

// The last sweep point's intervals stayed on the plot, and "auto zoom"
// fitted the axes to their i_1(0) and v_mid(0) as well: the current axis
// ran from -0.41 A, the voltage axis up to 380 V.
TEST_F(ViewsTest, LossViewIsFittedToItsFourCurves)
{
    const TGraph2D& Plot = *Form->PlotWidget();
    const Extended SteadyCurrentMin = Plot.YAxes[0]->DataMin;
    const Extended SteadyCurrentMax = Plot.YAxes[0]->DataMax;
    Form->Option(TWindowOption::LossSweepView)->setChecked(true);
    const auto Range = [](std::initializer_list<const TGraph2D::TLine*> Lines) {
        std::pair<Extended, Extended> MinMax{INFINITY, -INFINITY};
        for (const TGraph2D::TLine* Line : Lines)
            for (const TFloatPoint& Point : Line->Points) {
                MinMax.first = std::min(MinMax.first, Point.Y);
                MinMax.second = std::max(MinMax.second, Point.Y);
            }
        return MinMax;
    };
    const auto Currents = Range({Form->SweepLine(TSweepLine::ISwitchOn), Form->SweepLine(TSweepLine::ISwitchOff)});
    const auto Voltages = Range({Form->SweepLine(TSweepLine::Vout), Form->SweepLine(TSweepLine::VSwitchOn)});
    EXPECT_EQ(Plot.YAxes[0]->DataMin, Currents.first);
    EXPECT_EQ(Plot.YAxes[0]->DataMax, Currents.second);
    EXPECT_EQ(Plot.YAxes[1]->DataMin, Voltages.first);
    EXPECT_EQ(Plot.YAxes[1]->DataMax, Voltages.second);
    ExpectFittedToData(Plot);
    EXPECT_FALSE(Form->Sim().Shown.Intervals.empty()) << "the last point's period is still reported";

    // Back in the steady view the waveforms are drawn again, those of
    // intervals reused in place included (the search starts from the
    // sweep's end values, hence the tolerance).
    Form->Option(TWindowOption::SteadyView)->setChecked(true);
    EXPECT_NEAR(static_cast<double>(Plot.YAxes[0]->DataMin / SteadyCurrentMin), 1.0, 1e-2);
    EXPECT_NEAR(static_cast<double>(Plot.YAxes[0]->DataMax / SteadyCurrentMax), 1.0, 1e-2);
}

// The time views' legend lacked i_sec: one drawn line per waveform name
// that the intervals put on the plot, and i_sec named.
TEST_F(ViewsTest, TimeLegendHasARowPerWaveform)
{
    QStringList Names;
    for (const TGraph2D::TRenderObj* Object : Form->PlotWidget()->RenderObjects)
        if (const auto* Function = dynamic_cast<const TGraph2D::TFunction*>(Object))
            if (!Names.contains(Function->Name))
                Names << Function->Name;
    ASSERT_TRUE(Names.contains(QStringLiteral("i_sec"))) << Names.join(' ').toStdString();

    QFile Legend(QStringLiteral(":/pictures/legendtime.svg"));
    ASSERT_TRUE(Legend.open(QIODevice::ReadOnly));
    const QByteArray Svg = Legend.readAll();
    EXPECT_EQ(Svg.count("<path "), Names.size());
    EXPECT_TRUE(Svg.contains(">sec</text>"));
}

TEST_F(ViewsTest, LossSweepWithOneStepIsTheNoLoadPoint)
{
    Enter(Form->Field(TInputField::Steps), QStringLiteral("1"));
    Form->Option(TWindowOption::LossSweepView)->setChecked(true);
    ASSERT_EQ(Form->SweepLine(TSweepLine::Vout)->Points.size(), 1u);
    EXPECT_EQ(Form->SweepLine(TSweepLine::Vout)->Points[0].X, 0);
    EXPECT_EQ(Form->SweepLine(TSweepLine::ISwitchOff)->Points[0].X, 0);
    EXPECT_TRUE(std::isfinite(Form->SweepLine(TSweepLine::Vout)->Points[0].Y));
    ExpectLossCurvesVisible(*Form, true);
    EXPECT_TRUE(Reports.empty());
}

TEST_F(ViewsTest, LossSweepWithoutStepsOnlyReleasesTheIntervals)
{
    Enter(Form->Field(TInputField::Steps), QStringLiteral("0"));
    ASSERT_FALSE(Form->Sim().Shown.Intervals.empty());
    WindowControl<QLineEdit>(*Form, "EditErr")->setText(QStringLiteral("earlier message"));
    WindowControl<QLineEdit>(*Form, "EditErr")->show();
    Form->ScheduleRecompute(nullptr);  // a pending recompute stays pending

    Form->Option(TWindowOption::LossSweepView)->setChecked(true);
    EXPECT_TRUE(Form->Sim().Shown.Intervals.empty());
    ExpectLossCurvesVisible(*Form, false);
    EXPECT_FALSE(WindowControl<QSvgWidget>(*Form, "TimeLegend")->isHidden());
    EXPECT_TRUE(WindowControl<QSvgWidget>(*Form, "LossSweepLegend")->isHidden());
    ExpectTimeAxisEndsAt(*Form->PlotWidget(), DefaultPeriod);  // not zoomed to the sweep
    EXPECT_FALSE(Form->ErrorLine()->isHidden());
    EXPECT_EQ(Form->ErrorLine()->text(), QStringLiteral("earlier message"));
    EXPECT_TRUE(WindowControl<QTimer>(*Form, "RecomputeTimer")->isActive());
}

TEST_F(ViewsTest, WithoutAutoZoomTheAxesStayAsTheUserLeftThem)
{
    Form->Switch(TWindowSwitch::AutoZoom)->setChecked(false);
    TGraph2D& Plot = *Form->PlotWidget();
    Plot.XAxes[0]->Min = 1e-6L;
    Plot.XAxes[0]->Max = 3e-6L;
    Plot.YAxes[0]->Min = -5;
    Plot.YAxes[0]->Max = 5;
    Plot.YAxes[1]->Min = -50;
    Plot.YAxes[1]->Max = 500;
    for (QRadioButton* View : {Form->Option(TWindowOption::StartupView), Form->Option(TWindowOption::LossSweepView), Form->Option(TWindowOption::SteadyView)}) {
        View->setChecked(true);
        EXPECT_EQ(Plot.XAxes[0]->Min, 1e-6L);
        EXPECT_EQ(Plot.XAxes[0]->Max, 3e-6L);
        EXPECT_EQ(Plot.YAxes[0]->Min, -5);
        EXPECT_EQ(Plot.YAxes[0]->Max, 5);
        EXPECT_EQ(Plot.YAxes[1]->Min, -50);
        EXPECT_EQ(Plot.YAxes[1]->Max, 500);
    }
}

TEST_F(ViewsTest, UnreadableTimingIsNotZoomed)
{
    Form->PlotWidget()->XAxes[0]->Max = 7e-6L;
    Enter(Form->Field(TInputField::Toff), QStringLiteral("?"));
    EXPECT_EQ(Form->PlotWidget()->XAxes[0]->Max, 7e-6L);
}

TEST_F(ViewsTest, EngineErrorsAppearInTheErrorLine)
{
    // With 1 fF and a shorted output the tank rings so fast that one
    // start-up period needs more intervals than a run may hold (at most
    // 20,001, however fast the tank).
    Form->Option(TWindowOption::StartupView)->setChecked(true);
    Form->Option(TWindowOption::VoutGiven)->setChecked(true);
    Form->Field(TInputField::Vout)->setText(QStringLiteral("0"));
    Enter(Form->Field(TInputField::Cres), QStringLiteral("1f"));
    EXPECT_FALSE(Form->ErrorLine()->isHidden());
    EXPECT_EQ(Form->ErrorLine()->text(), QStringLiteral("Too many states!"));
    EXPECT_EQ(Form->ErrorLine()->text(), QString::fromStdString(Form->Sim().ErrorText));

    Enter(Form->Field(TInputField::Cres), QStringLiteral("100n"));
    EXPECT_TRUE(Form->ErrorLine()->isHidden());
}

TEST_F(ViewsTest, VoltageGivenLeavesTheOutputFieldsAlone)
{
    Form->Option(TWindowOption::VoutGiven)->setChecked(true);
    Enter(Form->Field(TInputField::Vout), QStringLiteral("150"));
    EXPECT_EQ(Form->Field(TInputField::Vout)->text(), QStringLiteral("150"));
    EXPECT_EQ(Form->Field(TInputField::VoutSecondary)->text(), QStringLiteral("15"));
    EXPECT_EQ(Form->Sim().Params.Vout, 150) << "the fixed output voltage of the last period";
}

// I'out = 100 A at the default timing once showed V'out = -41.8 V without
// a word: the search had run below zero (the exact steady state delivers
// 100 A at 164 V there). No output voltage delivers 1000 A; the window says
// so, in the user's words, with the most the tank delivers (primary side),
// and shows no voltage.
TEST_F(ViewsTest, AnImpossibleLoadIsAnErrorNotAVoltage)
{
    struct Case {
        const char* Name;
        bool Transformed;
        TInputField Field;
        const char* Typed;
        const char* Error;
    };
    const Case Cases[] = {
        {"primary side", true, TInputField::Iout, "1000",
         "no steady state delivers 1000 A at this timing: the most it delivers is I'out = 75.25 A, at the lowest "
         "output voltage"},
        {"secondary side, with a prefix", false, TInputField::IoutSecondary, "10K",
         "no steady state delivers 10 KA at this timing: the most it delivers is I'out = 75.25 A, at the lowest "
         "output voltage"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        Form->Switch(TWindowSwitch::ShowTransformed)->setChecked(c.Transformed);
        Enter(Form->Field(c.Field), QString::fromLatin1(c.Typed));
        EXPECT_FALSE(Form->ErrorLine()->isHidden());
        const QString Error = Local(QString::fromLatin1(c.Error));
        EXPECT_EQ(Form->ErrorLine()->text(), Error);
        EXPECT_EQ(Form->Sim().ErrorText, Error.toStdString()) << "the batch report's error";
        EXPECT_EQ(Form->Field(TInputField::Vout)->text(), QString());
        EXPECT_EQ(Form->Field(TInputField::VoutSecondary)->text(), QString());
        EXPECT_TRUE(IsNaNValue(Form->LastView().VoutEstimate));

        // The empty result is no bad input of the next recompute.
        Form->Recompute(nullptr);
        EXPECT_FALSE(Form->LastParams().Unreadable());
        EXPECT_EQ(FieldColor(Form->Field(TInputField::Vout)), FieldColorReadOnly);
        EXPECT_EQ(FieldColor(Form->Field(TInputField::VoutSecondary)), FieldColorReadOnly);

        // A load the timing can deliver clears the error (the line may still
        // carry the steady-state check's notice).
        Enter(Form->Field(c.Field), QStringLiteral("1"));
        EXPECT_TRUE(Form->Sim().ErrorText.empty()) << Form->Sim().ErrorText;
        EXPECT_TRUE(Form->ErrorLine()->isHidden() || Form->ErrorLine()->text() != QString::fromLatin1(c.Error))
            << Form->ErrorLine()->isHidden() << " " << Form->ErrorLine()->text().toStdString();
        EXPECT_GT(ParseShown(Form->Field(TInputField::Vout)), 0);
    }
}

}  // namespace
