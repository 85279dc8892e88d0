// The design views in a designer's terms: resistance and Vin families, the
// normalised gain, the peak and capacitive marks of each curve, the reason
// of a load the tank cannot carry, and the loads on the secondary side.
// Every figure is checked against the window's own steady runs or a search
// of the test's own, never against the formula that made it.
#include "windowfixture.h"

#include "batchreport.h"
#include "designview.h"
#include "gaincurve.h"
#include "jsonwriter.h"
#include "reference_start.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

using namespace srccalc;

namespace {

QString FullText(Extended Value)
{
    return QString::number(static_cast<double>(Value), 'g', 17);
}

class GainMarksTest : public WindowTest {
protected:
    // The 400 V -> 48 V, 1 kW LLC: a magnetising inductance small enough
    // for the curves to peak between 30 kHz and the series resonance.
    void LoadLlc(bool Exact = true)
    {
        for (const TWindowSwitch Coupling :
             {TWindowSwitch::CresFollowsTiming, TWindowSwitch::Ls2FollowsLs1, TWindowSwitch::Cq2FollowsCq1})
            Form->Switch(Coupling)->setChecked(false);
        // The boundary search runs the window's own period-by-period search
        // (checked against the exact orbit), which finds orbits near the
        // peak that Newton from its start value misses.
        Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(!Exact);
        const std::pair<TInputField, const char*> Values[] = {
            {TInputField::Vin, "400"},  {TInputField::Cq1, "220p"},  {TInputField::Cq2, "220p"},
            {TInputField::Cres, "120n"}, {TInputField::Ls1, "20.5u"}, {TInputField::Ls2, "0.5u"},
            {TInputField::Lh, "126u"},  {TInputField::R2, "0.2"},    {TInputField::Ratio, "4.1667"},
            {TInputField::Iout, "4.992"}, {TInputField::Toff, "150n"}, {TInputField::Ton, "4.85u"}};
        for (const auto& [Field, Text] : Values)
            Enter(Form->Field(Field), QString::fromLatin1(Text));
        ASSERT_FALSE(Form->Sim().ParamsInvalid);
    }

    TGainRequest Request(Extended FMin, Extended FMax, int Points) const
    {
        TGainRequest Request;
        Request.FMin = FMin;
        Request.FMax = FMax;
        Request.Points = Points;
        Request.Ratio = Form->Sim().Params.Ratio;
        Request.Vf = Form->LastParams().Vf;
        return Request;
    }

    // The window's steady state at a switching frequency and I'out.
    const TOperatingPoint& WindowAt(Extended Frequency, Extended Iout)
    {
        Enter(Form->Field(TInputField::Iout), FullText(Iout));
        Enter(Form->Field(TInputField::Ton), FullText(1 / (2 * Frequency) - Form->Sim().Params.Toff));
        return Form->LastResult().OperatingPoint;
    }
};

// A resistance curve's point carries I'out = Vout/(ü·R), and at that load
// the window's steady view gives the same Vout: the current and the voltage
// were solved together.
TEST_F(GainMarksTest, ResistancePointsAreTheSteadyViewAtTheirOwnCurrent)
{
    LoadLlc();
    TGainRequest Asked = Request(70e3, 150e3, 3);
    Asked.Family = TGainFamily::Resistance;
    Asked.Resistances = {2.3L, 9.6L};
    const TGainCurves Curves = ComputeGainCurves(Form->Sim(), Asked);
    ASSERT_EQ(Curves.Points.size(), 2u);
    const Extended Ratio = Form->Sim().Params.Ratio;
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t k = 0; k < Curves.Frequencies.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "R " << static_cast<double>(Asked.Resistances[c]) << ", f "
                                            << static_cast<double>(Curves.Frequencies[k]));
            const TGainPoint& Point = Curves.Points[c][k];
            ASSERT_TRUE(std::isfinite(Point.VoutSecondary)) << Point.Reason.toStdString();
            const Extended Iout = Point.VoutSecondary / (Ratio * Asked.Resistances[c]);
            EXPECT_NEAR(Point.Iout, Iout, 1e-12L * Iout);
            const TOperatingPoint& Window = WindowAt(Curves.Frequencies[k], Iout);
            ASSERT_TRUE(Window.Valid) << Window.Reason.toStdString();
            EXPECT_NEAR(Window.VoutSecondary, Point.VoutSecondary, 1e-9L);
        }
    // The lighter load (larger R) gives the higher voltage at every frequency.
    for (std::size_t k = 0; k < Curves.Frequencies.size(); ++k)
        EXPECT_GT(Curves.Points[1][k].VoutSecondary, Curves.Points[0][k].VoutSecondary);
    // Q as the first-harmonic notes define it, worked out by hand for R = 2.3 Ω:
    // √(20.5 µH/120 nF) = 13.07 Ω, Rac = 8·4.1667²·2.3/π² = 32.37 Ω.
    EXPECT_NEAR(Curves.Qualities[0], 0.40378L, 2e-4L);
}

// The normalised gain M = 2·ü·Vout/Vin of every point, each curve at its
// own Vin, as the batch's JSON writes it.
TEST_F(GainMarksTest, NormalisedCurvesAreTheVoltageCurvesScaledByTheirOwnVin)
{
    LoadLlc();
    TGainRequest Asked = Request(80e3, 140e3, 4);
    Asked.Family = TGainFamily::Vin;
    Asked.Loads = {2.5L};
    Asked.Vins = {370, 410};
    const TGainCurves Curves = ComputeGainCurves(Form->Sim(), Asked);
    TDesignDisplay Display;
    Display.Normalised = true;
    TJsonWriter Json;
    Json.BeginObject();
    TBatchReport::WriteGain(Json, Curves, Display);
    Json.EndObject();
    const QJsonObject Gain = QJsonDocument::fromJson(Json.Text()).object()[QStringLiteral("gain")].toObject();
    ASSERT_EQ(Gain[QStringLiteral("family")].toString(), QStringLiteral("vin"));
    const QJsonArray Exact = Gain[QStringLiteral("exact")].toArray();
    const QJsonArray Normalised = Gain[QStringLiteral("normalised")].toArray();
    ASSERT_EQ(Normalised.size(), 2);
    const double Ratio = static_cast<double>(Form->Sim().Params.Ratio);
    for (qsizetype c = 0; c < 2; ++c)
        for (qsizetype k = 0; k < 4; ++k) {
            const double Vout = Exact[c].toArray()[k].toDouble();
            ASSERT_TRUE(std::isfinite(Vout));
            const double Vin = c == 0 ? 370 : 410;
            EXPECT_NEAR(Normalised[c].toArray()[k].toDouble(), Vout * 2 * Ratio / Vin, 1e-12 * Vout);
        }
    // A higher bus voltage drives a higher Vout at the same load.
    EXPECT_GT(Exact[1].toArray()[0].toDouble(), Exact[0].toArray()[0].toDouble());
}

// Each curve's peak is its largest value within one grid spacing: a scan
// four times as fine finds its maximum there; and the frequency below which
// it turns capacitive is where the window's own turn-off current reaches 0,
// found here by plain bisection.
TEST_F(GainMarksTest, PeakAndCapacitiveBoundaryAreWhereAFinerSearchPutsThem)
{
    LoadLlc(false);
    const Extended Load = 4.992L;
    TGainRequest Asked = Request(30e3, 100e3, 15);
    Asked.Loads = {Load};
    const TGainCurves Curves = ComputeGainCurves(Form->Sim(), Asked);
    ASSERT_EQ(Curves.Marks.size(), 1u);
    const TCurveMarks& Marks = Curves.Marks[0];
    ASSERT_TRUE(std::isfinite(Marks.PeakFrequency)) << "the curve peaks inside the range";
    ASSERT_TRUE(std::isfinite(Marks.CapacitiveFrequency)) << "the curve turns capacitive inside the range";

    const Extended Spacing = std::log(Asked.FMax / Asked.FMin) / (Asked.Points - 1);
    TGainRequest Fine = Asked;
    Fine.Points = 4 * (Asked.Points - 1) + 1;
    Extended FinePeak = 0, FineVout = 0;
    for (const Extended f : GainFrequencies(Fine)) {
        const TOperatingPoint& Window = WindowAt(f, Load);
        if (Window.Valid && Window.VoutSecondary > FineVout) {
            FineVout = Window.VoutSecondary;
            FinePeak = f;
        }
    }
    EXPECT_LE(std::fabs(std::log(FinePeak / Marks.PeakFrequency)), Spacing);
    EXPECT_GE(Marks.PeakVout, FineVout * (1 - 1e-9L)) << "no point of the finer scan lies above the mark";

    const auto TurnOff = [&](Extended f) {
        const TOperatingPoint& Window = WindowAt(f, Load);
        EXPECT_TRUE(Window.Valid) << Window.Reason.toStdString();
        return std::min(Window.Q1.CurrentAtTurnOff, Window.Q2.CurrentAtTurnOff);
    };
    Extended Low = Marks.CapacitiveFrequency * std::exp(-Spacing);
    Extended High = Marks.CapacitiveFrequency * std::exp(Spacing);
    ASSERT_LE(TurnOff(Low), 0) << "capacitive below";
    ASSERT_GT(TurnOff(High), 0) << "inductive above";
    while (High - Low > 1e-9L * High)
        (TurnOff((Low + High) / 2) > 0 ? High : Low) = (Low + High) / 2;
    EXPECT_NEAR(Marks.CapacitiveFrequency, (Low + High) / 2, 1e-6L * High);
    // Below the boundary the switches lose ZVS on the curve.
    EXPECT_LT(Marks.CapacitiveFrequency, Curves.SeriesResonance);
}

// The turn-off currents of the step-by-step reference circuit on the
// periodic orbit at a frequency and load: one period integrated from the
// exact solve's start state, which the reference must close and whose output
// charge must be the load's. The exact solve gives only where to start.
struct TReferenceTurnOff {
    double Current = 0;  // smaller of Q1's i_1 and Q2's −i_1 where they turn off, A
    double Closure = 0;  // largest change of the state over the period, relative to its scale
    double Charge = 0;   // output charge of the period over the load's, 1 when it carries it
};

TReferenceTurnOff ReferenceTurnOff(const srccalc::Simulation& Window, Extended Frequency, Extended Load,
                                   const TGainRequest& Request)
{
    srccalc::Simulation Sim;
    Sim.EngineInit();
    Sim.Params = Window.Params;
    Sim.Start = Window.Start;
    const TGainPoint Point = ExactGainPoint(Sim, Frequency, Load, Request);
    EXPECT_TRUE(std::isfinite(Point.VoutSecondary)) << Point.Reason.toStdString();
    const reference::Circuit c = reference::CircuitOf(Sim.Params);
    const reference::Start From = reference::StartOf(Sim);
    const reference::State& Start = From.At;
    reference::Simulation Circuit(c, 0.002);
    // Q1 turns off at Ton, Q2 at 2·Ton + Toff: the instants as the
    // reference's own phase ends, so the samples are the currents just before.
    const std::vector<reference::Sample> Samples =
        Circuit.RunPeriod(Start, From.Rectifier, {c.Ton, 2 * c.Ton + c.Toff}, From.CurrentScale, From.VoltageScale);
    const reference::State& End = Circuit.End();
    TReferenceTurnOff R;
    R.Current = std::min(Samples.at(0).i1, -Samples.at(1).i1);
    R.Closure = std::max({std::fabs(End.vCres - Start.vCres) / From.VoltageScale,
                          std::fabs(End.ih - Start.ih) / From.CurrentScale,
                          std::fabs(End.i2 - Start.i2) / From.CurrentScale});
    R.Charge = End.qOut / (2 * (c.Ton + c.Toff) * static_cast<double>(Load));
    return R;
}

// The capacitive boundary against the step-by-step reference circuit, which
// shares no code with the engine: a bisection on the reference's turn-off
// current puts the zero where the curve's mark is, within 1e-6 of the
// frequency.
TEST_F(GainMarksTest, CapacitiveBoundaryIsWhereTheReferenceCircuitTurnsOffAtZero)
{
    LoadLlc(false);
    ASSERT_EQ(Form->LastParams().Vf, 0) << "the reference circuit has ideal diodes";
    const Extended Load = 4.992L;
    TGainRequest Asked = Request(30e3, 100e3, 15);
    Asked.Loads = {Load};
    const TGainCurves Curves = ComputeGainCurves(Form->Sim(), Asked);
    ASSERT_EQ(Curves.Marks.size(), 1u);
    const Extended Boundary = Curves.Marks[0].CapacitiveFrequency;
    ASSERT_TRUE(std::isfinite(Boundary)) << "the curve turns capacitive inside the range";

    const auto TurnOff = [&](Extended f) {
        const TReferenceTurnOff R = ReferenceTurnOff(Form->Sim(), f, Load, Asked);
        EXPECT_LT(R.Closure, 1e-7) << "the reference closes the period at " << static_cast<double>(f) << " Hz";
        EXPECT_NEAR(R.Charge, 1, 1e-7) << "the period carries the load at " << static_cast<double>(f) << " Hz";
        return R.Current;
    };
    const Extended Spacing = std::log(Asked.FMax / Asked.FMin) / (Asked.Points - 1);
    Extended Low = Boundary * std::exp(-Spacing / 2), High = Boundary * std::exp(Spacing / 2);
    ASSERT_LE(TurnOff(Low), 0) << "capacitive below";
    ASSERT_GT(TurnOff(High), 0) << "inductive above";
    while (High - Low > 1e-9L * High)
        (TurnOff((Low + High) / 2) > 0 ? High : Low) = (Low + High) / 2;
    EXPECT_NEAR(static_cast<double>(Boundary), static_cast<double>((Low + High) / 2), 1e-6 * static_cast<double>(High));
}

// A load the tank cannot carry at that timing says how much it can; a
// little less than that is carried.
TEST_F(GainMarksTest, AnOutOfReachLoadSaysTheLargestCurrentTheTankDelivers)
{
    LoadLlc();
    TGainRequest Asked = Request(250e3, 260e3, 2);
    srccalc::Simulation Sim;
    Sim.EngineInit();
    Sim.Params = Form->Sim().Params;
    Sim.Start = Form->Sim().Start;
    const Extended Frequency = 250e3;
    const Extended Largest = LargestDeliveredCurrent(Sim, TonAt(Sim, Frequency), Asked.Vf);
    ASSERT_TRUE(std::isfinite(Largest));
    ASSERT_GT(Largest, 0);
    const TGainPoint Carried = ExactGainPoint(Sim, Frequency, 0.98L * Largest, Asked);
    EXPECT_TRUE(std::isfinite(Carried.VoutSecondary)) << Carried.Reason.toStdString();
    const TGainPoint Half = ExactGainPoint(Sim, Frequency, 0.5L * Largest, Asked);
    EXPECT_LT(Carried.VoutSecondary, Half.VoutSecondary) << "the more current, the lower the output";
    const TGainPoint Refused = ExactGainPoint(Sim, Frequency, 1.5L * Largest, Asked);
    EXPECT_FALSE(std::isfinite(Refused.VoutSecondary));
    const QString Rounded = QString::number(static_cast<double>(Largest), 'g', 3).replace(QLatin1Char('.'),
                                                                                          DecimalSeparator());
    EXPECT_TRUE(Refused.Reason.contains(QStringLiteral("the tank delivers at most %1 A at 250 kHz, 400 V").arg(Rounded)))
        << Refused.Reason.toStdString();
}

// With the secondary side shown, the loads typed are secondary amperes:
// the engine gets I'out = Iout/ü, and the map's axis, its readout and the
// field's label speak of the secondary side.
TEST_F(GainMarksTest, LoadsOnTheSecondarySideAreTypedReadAndShownThere)
{
    LoadLlc();
    TDesignView View;
    View.resize(800, 500);
    View.show();
    TDesignSettings Settings;
    Settings.From = QStringLiteral("80k");
    Settings.To = QStringLiteral("120k");
    Settings.Points = 3;
    Settings.Loads = QStringLiteral("10 20.8");
    View.SetSettings(Settings);
    TDesignInputs Inputs{InputsOf(Form->Sim()), Form->LastParams().Iout, Form->LastParams().Vf};
    Inputs.LoadsSecondary = true;
    View.Start(TDesignKind::ZvsMap, Inputs);
    View.WaitForIdle();
    EXPECT_EQ(View.LabelLoads->text(), QStringLiteral("loads Iout (secondary) [A]"));
    ASSERT_TRUE(View.ShownMap().has_value()) << View.LabelStatus->text().toStdString();
    const TZvsMap& Map = *View.ShownMap();
    const Extended Ratio = Form->Sim().Params.Ratio;
    ASSERT_EQ(Map.Loads.size(), 2u);
    EXPECT_NEAR(Map.Loads[1], 20.8L / Ratio, 1e-15L);
    EXPECT_EQ(View.Chart->YAxes[0]->Title, QStringLiteral("Iout (secondary)"));

    // The readout over the cell of 20.8 A at the middle frequency.
    const QPoint Cell(View.Chart->XAxes[0]->ValueToPixel(Map.Frequencies[1]),
                      View.Chart->YAxes[0]->ValueToPixel(20.8L));
    const QStringList Lines = View.Chart->ReadoutLines(Cell);
    const TZvsPoint& Point = Map.Points[1][1];
    ASSERT_TRUE(Point.Valid) << Point.Reason.toStdString();
    const QString Joined = Lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(Joined.contains(QStringLiteral("Iout (secondary) = ") +
                                TGraph2D::FormatWithUnit(20.8, 4, QStringLiteral("A"))))
        << Joined.toStdString();
    EXPECT_TRUE(Joined.contains(QStringLiteral("f = ") + TGraph2D::FormatWithUnit(static_cast<double>(Map.Frequencies[1]), 4,
                                                                                  QStringLiteral("Hz"))))
        << Joined.toStdString();
    EXPECT_TRUE(Joined.contains(QStringLiteral("V turn-on = ") +
                                TGraph2D::FormatWithUnit(static_cast<double>(Point.VTurnOn), 4, QStringLiteral("V"))))
        << Joined.toStdString();
    EXPECT_TRUE(Joined.contains(QStringLiteral("dead-time margin"))) << Joined.toStdString();
}

}  // namespace

namespace {

// The README's picture of the map with its readout, made when
// SRCCALC_PICTURES names a folder: the 48 V design's map, loads on the
// secondary side, the mouse over a ZVS cell near the boundary.
TEST_F(GainMarksTest, MapReadoutPictureForTheReadme)
{
    const QByteArray Folder = qgetenv("SRCCALC_PICTURES");
    if (Folder.isEmpty())
        GTEST_SKIP() << "SRCCALC_PICTURES is not set";
    LoadLlc();
    TDesignView View;
    View.resize(1200, 700);
    View.show();
    TDesignSettings Settings;
    Settings.From = QStringLiteral("60k");
    Settings.To = QStringLiteral("200k");
    Settings.Points = 50;
    Settings.MapMargin = true;
    View.SetSettings(Settings);
    View.Display.MapMargin = true;
    TDesignInputs Inputs{InputsOf(Form->Sim()), Form->LastParams().Iout, Form->LastParams().Vf};
    Inputs.LoadsSecondary = true;
    View.Start(TDesignKind::ZvsMap, Inputs);
    View.WaitForIdle();
    ASSERT_TRUE(View.ShownMap().has_value()) << View.LabelStatus->text().toStdString();
    // The status line's two lines: the layout asks the wrapped label for its
    // height at the width it has only once it is laid out again.
    View.layout()->invalidate();
    View.layout()->activate();
    QCoreApplication::processEvents();
    const QPoint Mouse(View.Chart->XAxes[0]->ValueToPixel(150e3L), View.Chart->YAxes[0]->ValueToPixel(12.5L));
    ASSERT_FALSE(View.Chart->ReadoutLines(Mouse).isEmpty());
    View.Chart->ReadoutActive = true;
    View.Chart->ReadoutPosition = Mouse;
    ASSERT_TRUE(View.grab().save(QString::fromLocal8Bit(Folder) + QStringLiteral("/zvs-readout.png")));
}

}  // namespace
