// The ZVS map: every point is the window's own steady state at that on-time
// and load, the turn-on voltage is 0 exactly where the operating point says
// both switches turn on at zero voltage and rises from 0 across the boundary,
// and a point without a steady state says why.
#include "windowfixture.h"

#include "zvsmap.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cmath>

namespace {


// A map point and the window's own exact steady run agree within this (V,
// and s·1e9 for the time margin, so one figure serves both). Where the
// exact solve finds no orbit, both take the period-by-period search, which
// ends anywhere within SettledTolerance of the orbit: the window's Ton, typed
// with 17 digits, differs from the map's in the last bits and moves that end.
constexpr Extended kSameRun = 1e-9L;

QString FullText(Extended Value)
{
    return QString::number(static_cast<double>(Value), 'g', 17);
}

// Frequencies from below to above the series resonance (159 kHz at the
// default tank): the switches lose ZVS below it at light load.
TGainRequest MapRequest(const TMainWindow& Form, std::vector<Extended> Loads, int Points)
{
    TGainRequest Request;
    Request.FMin = 60e3;
    Request.FMax = 260e3;
    Request.Points = Points;
    Request.Log = false;
    Request.Loads = std::move(Loads);
    Request.Ratio = Form.Sim().Params.Ratio;
    Request.Vf = Form.LastParams().Vf;
    return Request;
}

class ZvsMapTest : public WindowTest {
protected:
    // The window's operating point at Frequency and Load, after the map ran
    // (a map point must not depend on what ran before it): its exact
    // steady state, or where that finds no orbit, its checked search.
    const TOperatingPoint& WindowPoint(Extended Frequency, Extended Load)
    {
        Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(false);
        Enter(Form->Field(TInputField::Iout), FullText(Load));
        Enter(Form->Field(TInputField::Ton), FullText(1 / (2 * Frequency) - Form->Sim().Params.Toff));
        // The exact mode goes on with the checked search where Newton from
        // the start values finds no orbit: a search's result either way.
        Searched = !Form->LastResult().OperatingPoint.Valid || !Form->LastResult().SteadyFigures.Exact;
        if (!Form->LastResult().OperatingPoint.Valid) {
            Form->Switch(TWindowSwitch::PeriodSearch)->setChecked(true);
            Form->Recompute(nullptr);
            EXPECT_TRUE(Form->LastView().SteadyNotice.isEmpty() || Form->LastView().SteadyNotice == NotSettledNotice())
                << Form->LastView().SteadyNotice.toStdString();
        }
        return Form->LastResult().OperatingPoint;
    }

    // The tolerance for the last WindowPoint, around Value.
    Extended SameRun(Extended Value) const
    {
        return Searched ? SettledTolerance * std::max<Extended>(std::fabs(Value), 1) : kSameRun;
    }

    bool Searched = false;  // the last WindowPoint is the checked search's
};

TEST_F(ZvsMapTest, EveryPointIsTheWindowsSteadyStateAndZeroMeansZvs)
{
    Enter(Form->Field(TInputField::Vf), QStringLiteral("0.4"));
    const TGainRequest Request = MapRequest(*Form, {0.2L, 0.6L, 1.2L}, 6);
    const Extended WindowTon = Form->Sim().Params.Ton;
    const TZvsMap Map = ComputeZvsMap(Form->Sim(), Request);
    EXPECT_EQ(Form->Sim().Params.Ton, WindowTon) << "the window's simulation is not run";
    ASSERT_TRUE(Map.Complete);
    ASSERT_EQ(Map.Points.size(), 3u);

    int Zvs = 0, Hard = 0, Searches = 0;
    for (std::size_t l = 0; l < Map.Loads.size(); ++l) {
        ASSERT_EQ(Map.Points[l].size(), 6u);
        for (std::size_t k = 0; k < Map.Frequencies.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "load " << Map.Loads[l] << " A, f " << Map.Frequencies[k] << " Hz");
            const TZvsPoint& Point = Map.Points[l][k];
            const TOperatingPoint& Window = WindowPoint(Map.Frequencies[k], Map.Loads[l]);
            ASSERT_TRUE(Window.Valid) << Window.Reason.toStdString();
            Searches += Searched ? 1 : 0;
            ASSERT_TRUE(Point.Valid) << Point.Reason.toStdString();
            EXPECT_TRUE(Point.Reason.isEmpty());
            EXPECT_NEAR(Point.VoutSecondary, Window.VoutSecondary, SameRun(Window.VoutSecondary));
            const Extended WindowVTurnOn = std::max(Window.Q1.VoltageAtTurnOn, Window.Q2.VoltageAtTurnOn);
            EXPECT_NEAR(Point.VTurnOn, WindowVTurnOn, SameRun(WindowVTurnOn));
            const bool WindowZvs = Window.Q1.ZeroVoltageTurnOn && Window.Q2.ZeroVoltageTurnOn;
            EXPECT_EQ(Point.Zvs, WindowZvs);
            // The quantity mapped: 0 exactly at ZVS, positive elsewhere.
            if (WindowZvs) {
                EXPECT_EQ(Point.VTurnOn, 0);
                const Extended WindowMargin = std::min(Window.Q1.ZvsMargin, Window.Q2.ZvsMargin) * 1e9L;
                EXPECT_NEAR(Point.TimeMargin * 1e9L, WindowMargin, SameRun(WindowMargin));
                EXPECT_GE(Point.TimeMargin, 0);
                EXPECT_LE(Point.TimeMargin, Form->Sim().Params.Toff);
                ++Zvs;
            } else {
                EXPECT_GT(Point.VTurnOn, 0);
                EXPECT_TRUE(std::isnan(Point.TimeMargin));
                ++Hard;
            }
        }
    }
    // The grid crosses the boundary, so both sides are checked, and most
    // points are exact orbits.
    EXPECT_GT(Zvs, 0);
    EXPECT_GT(Hard, 0);
    EXPECT_LT(Searches, 4);
}

// Between two neighbouring frequencies of a load where the map changes from
// hard switching to ZVS, the boundary is found again by bisection on the
// frequency with single points: the operating point's flag agrees on both
// sides of every bracket, and the turn-on voltage falls to 0 continuously
// (the midpoint just fails to reach the rail), not by a jump.
TEST_F(ZvsMapTest, TheBoundaryIsWhereTheTurnOnVoltageReachesZero)
{
    const TGainRequest Request = MapRequest(*Form, {0.2L}, 11);
    const TZvsMap Map = ComputeZvsMap(Form->Sim(), Request);
    const std::vector<TZvsPoint>& Row = Map.Points[0];
    std::size_t Crossing = Row.size();
    for (std::size_t k = 0; k + 1 < Row.size(); ++k)
        if (Row[k].Valid && Row[k + 1].Valid && Row[k].Zvs != Row[k + 1].Zvs) {
            Crossing = k;
            break;
        }
    ASSERT_LT(Crossing, Row.size()) << "no boundary between 60 kHz and 260 kHz at 0.2 A";

    Extended Low = Map.Frequencies[Crossing], High = Map.Frequencies[Crossing + 1];
    const bool LowZvs = Row[Crossing].Zvs;
    // The turn-on voltage at the bracket's hard-switching end.
    Extended HardVoltage = Row[LowZvs ? Crossing + 1 : Crossing].VTurnOn;
    for (int Step = 0; Step < 14; ++Step) {
        const Extended Middle = (Low + High) / 2;
        const TZvsPoint Point = ZvsPointOf(ExactGainPoint(Form->Sim(), Middle, 0.2L, Request));
        ASSERT_TRUE(Point.Valid) << Point.Reason.toStdString();
        const TOperatingPoint& Window = WindowPoint(Middle, 0.2L);
        ASSERT_TRUE(Window.Valid);
        EXPECT_EQ(Point.Zvs, Window.Q1.ZeroVoltageTurnOn && Window.Q2.ZeroVoltageTurnOn)
            << "at " << Middle << " Hz";
        EXPECT_EQ(Point.VTurnOn == 0, Point.Zvs) << "at " << Middle << " Hz";
        (Point.Zvs == LowZvs ? Low : High) = Middle;
        if (!Point.Zvs)
            HardVoltage = Point.VTurnOn;
    }
    // 200 kHz / 10 / 2^14 ≈ 1.2 Hz from the boundary: the hard side's turn-on
    // voltage is a small share of the bus voltage.
    EXPECT_LT(HardVoltage, 0.02L * Form->Sim().Params.Vin) << "the turn-on voltage jumps at the boundary";
    EXPECT_GT(HardVoltage, 0);
}

TEST_F(ZvsMapTest, PointsWithoutASteadyStateSayWhy)
{
    TGainRequest Request = MapRequest(*Form, {1, 1000}, 2);
    // f = 1/(2·Toff) leaves no on-time.
    Request.FMin = 1e6;
    Request.FMax = 1 / (2 * 50e-9L);
    const TZvsMap Map = ComputeZvsMap(Form->Sim(), Request);
    const TZvsPoint& NoOnTime = Map.Points[0][1];
    EXPECT_FALSE(NoOnTime.Valid);
    EXPECT_EQ(NoOnTime.Reason, QStringLiteral("Ton = 1/(2f) - Toff is not positive"));
    // A load far beyond what the tank carries: the engine's reason.
    for (const TZvsPoint& Point : Map.Points[1]) {
        EXPECT_FALSE(Point.Valid);
        EXPECT_FALSE(Point.Reason.isEmpty());
        EXPECT_FALSE(Point.Zvs);
        EXPECT_TRUE(std::isnan(Point.VTurnOn));
        EXPECT_TRUE(std::isnan(Point.TimeMargin));
        EXPECT_TRUE(std::isnan(Point.VoutSecondary));
    }
    // A gain point without switch figures is no map point either.
    TGainPoint NoEdges;
    NoEdges.VoutSecondary = 12;
    NoEdges.VTurnOnMax = NaNValue();
    EXPECT_FALSE(ZvsPointOf(NoEdges).Valid);
    EXPECT_FALSE(ZvsPointOf(NoEdges).Reason.isEmpty());
}

TEST(ZvsMap, DefaultLoadsAreTenStepsOfTenPercent)
{
    const std::vector<Extended> Loads = DefaultZvsLoads(2);
    ASSERT_EQ(Loads.size(), 10u);
    for (std::size_t k = 0; k < Loads.size(); ++k)
        EXPECT_NEAR(Loads[k], 0.2L * (k + 1), 1e-18L);
}

}  // namespace

namespace {

// The workers: a gain family and a ZVS map computed by one worker and by
// two are the same to the last bit, point by point, reasons included.
TEST_F(ZvsMapTest, OneAndTwoWorkersGiveTheSameBits)
{
    TGainRequest Request = MapRequest(*Form, {0.1L, 0.5L, 1, 1000}, 24);
    Request.Log = true;
    const TGainCurves Gain1 = ComputeGainCurves(Form->Sim(), Request, {1, nullptr});
    const TGainCurves Gain2 = ComputeGainCurves(Form->Sim(), Request, {2, nullptr});
    const TZvsMap Map1 = ComputeZvsMap(Form->Sim(), Request, {1, nullptr});
    const TZvsMap Map2 = ComputeZvsMap(Form->Sim(), Request, {2, nullptr});
    ASSERT_TRUE(Gain1.Complete && Gain2.Complete && Map1.Complete && Map2.Complete);
    int Gaps = 0;
    for (std::size_t l = 0; l < Request.Loads.size(); ++l)
        for (std::size_t k = 0; k < Gain1.Frequencies.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "load " << l << ", frequency " << k);
            const TGainPoint& a = Gain1.Points[l][k];
            const TGainPoint& b = Gain2.Points[l][k];
            EXPECT_TRUE(SameBits(a.VoutSecondary, b.VoutSecondary));
            EXPECT_TRUE(SameBits(a.FhaSecondary, b.FhaSecondary));
            EXPECT_TRUE(SameBits(a.VTurnOnMax, b.VTurnOnMax));
            EXPECT_TRUE(SameBits(a.ZvsTimeMargin, b.ZvsTimeMargin));
            EXPECT_EQ(a.Zvs, b.Zvs);
            EXPECT_EQ(a.Reason, b.Reason);
            const TZvsPoint& c = Map1.Points[l][k];
            const TZvsPoint& d = Map2.Points[l][k];
            EXPECT_TRUE(SameBits(c.VTurnOn, d.VTurnOn));
            EXPECT_TRUE(SameBits(c.TimeMargin, d.TimeMargin));
            EXPECT_TRUE(SameBits(c.VoutSecondary, d.VoutSecondary));
            EXPECT_EQ(c.Zvs, d.Zvs);
            EXPECT_EQ(c.Reason, d.Reason);
            Gaps += a.Reason.isEmpty() ? 0 : 1;
        }
    // The overload is a row of gaps: reasons are compared too.
    EXPECT_EQ(Gaps, 24);
}

}  // namespace
