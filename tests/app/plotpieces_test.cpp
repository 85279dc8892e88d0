// Every interval shows its own piece of the seven waveforms and a marker at
// its end on the engine's plot; the pieces live and die with the interval.
#include "engine_plot_support.h"

#include <QBuffer>

#include <algorithm>
#include <limits>

namespace {

using namespace enginetest;

// Builds the engine's plot at 600 by 300 pixels and adds helpers that count what the graph has
// registered for drawing.
class PlotPiecesTest : public EnginePlotTest {
protected:
    PlotPiecesTest() : EnginePlotTest(QSize(600, 300)) {}

    // Counts the objects in the graph's render list that satisfy the predicate; the result is cast
    // to int so it compares directly with 7 * k.
    int count(auto predicate) const
    {
        return static_cast<int>(std::count_if(graph->RenderObjects.begin(), graph->RenderObjects.end(), predicate));
    }
    int functions() const
    {
        // Counts function objects from every interval, so with all pieces registered this is seven
        // per interval.
        return count([](auto* o) { return dynamic_cast<TGraph2D::TFunction*>(o) != nullptr; });
    }
    int verticalMarkers() const
    {
        // Counts only bars of Kind 1, the kind each end marker carries; bars of any other kind are
        // not counted.
        return count([](auto* o) {
            auto* bar = dynamic_cast<TGraph2D::TBar*>(o);
            return bar && bar->Kind == 1;
        });
    }
};

TEST_F(PlotPiecesTest, NamesAxesAndStylesOfTheSevenPieces)
{
    // Puts a single state at index 0 so that its pieces are the first objects in the render list;
    // the index checks below depend on that.
    ASSERT_TRUE(sim.EnsureState(0, Key(TSwitchMode::Closed, TSwitchMode::Off, false)));
    const Interval& s = *sim.Shown.Intervals[0];
    struct Expected {
        const TGraph2D::TFunction* piece;
        const char* name;
        bool onVoltageAxis;
        TLineStyle style;
    };
    // The order of rows matches the registration order checked below and the column order of the
    // exported table.
    const Expected table[] = {
        {PiecesOf(s).FuncI1.get(), "i_1", false, TLineStyle::Solid},
        {PiecesOf(s).FuncIh.get(), "i_h", false, TLineStyle::Dashed},
        {PiecesOf(s).FuncI2.get(), "i_2*", false, TLineStyle::Dotted},
        {PiecesOf(s).FuncVLh.get(), "v_Lh", true, TLineStyle::Dashed},
        {PiecesOf(s).FuncVMid.get(), "v_mid", true, TLineStyle::Solid},
        {PiecesOf(s).FuncVCres.get(), "v_Cres", true, TLineStyle::Dotted},
        {PiecesOf(s).FuncISec.get(), "i_sec", false, TLineStyle::DashDot},
    };
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const Expected& e = table[i];
        ASSERT_NE(e.piece, nullptr) << e.name;
        EXPECT_EQ(e.piece->Name, QString::fromLatin1(e.name));
        // Voltages go on the separate voltageAxis, and currents go on the first Y axis.
        EXPECT_EQ(e.piece->YAxis, e.onVoltageAxis ? voltageAxis : graph->YAxes[0]) << e.name;
        EXPECT_EQ(e.piece->Style, e.style) << e.name;
        // Only i_sec, a secondary-side current, has a colour of its own.
        EXPECT_EQ(e.piece->OwnColor, e.piece == PiecesOf(s).FuncISec.get()) << e.name;
        // Registered in this order, directly after each other.
        EXPECT_EQ(graph->RenderObjects[i], e.piece) << e.name;
    }
    ASSERT_NE(PiecesOf(s).EndMarker, nullptr);
    EXPECT_EQ(PiecesOf(s).EndMarker->Kind, 1);
    // The marker comes right after the seven functions, at index 7.
    EXPECT_EQ(graph->RenderObjects[7], PiecesOf(s).EndMarker.get());
    EXPECT_EQ(graph->XAxes[0]->Caption, "t");
}

TEST_F(PlotPiecesTest, PieceAnswersOnlyInsideItsIntervalBothEndsIncluded)
{
    SetDefaultPoint(sim, 180);
    ASSERT_TRUE(sim.RunPeriod());
    ASSERT_GE(sim.Shown.Intervals.size(), 3u);
    const Interval& s = *sim.Shown.Intervals[2];
    ASSERT_GT(s.Duration(), 0);
    // The piece takes absolute time and subtracts TStart before asking the interval, so t = TStart
    // gives VCres(0) and t = TEnd gives VCres(Duration()).
    const IFunction& vcres = *PiecesOf(s).FuncVCres->Func;
    EXPECT_EQ(vcres.Value(s.TStart), s.VCres(0));
    EXPECT_EQ(vcres.Value(s.TEnd), s.VCres(s.Duration()));
    const Extended mid = (s.TStart + s.TEnd) / 2;
    EXPECT_EQ(vcres.Value(mid), s.VCres(mid - s.TStart));
    // One representable step past either end already yields NaN. Neighbouring pieces therefore
    // overlap only at a shared end.
    EXPECT_TRUE(IsNaNValue(vcres.Value(std::nextafter(s.TEnd, std::numeric_limits<Extended>::infinity()))));
    EXPECT_TRUE(IsNaNValue(vcres.Value(std::nextafter(s.TStart, -std::numeric_limits<Extended>::infinity()))));
    EXPECT_EQ(PiecesOf(s).EndMarker->Position, s.TEnd);
}

TEST_F(PlotPiecesTest, NewIntervalAnswersOnlyAtZero)
{
    ASSERT_TRUE(sim.EnsureState(0, Key(TSwitchMode::Off, TSwitchMode::Off, false)));
    const IFunction& vmid = *PiecesOf(*sim.Shown.Intervals[0]).FuncVMid->Func;
    // A fresh interval's window is the single point 0, so even 1e-30 on either side lies outside
    // it.
    EXPECT_FALSE(IsNaNValue(vmid.Value(0)));
    EXPECT_TRUE(IsNaNValue(vmid.Value(1e-30L)));
    EXPECT_TRUE(IsNaNValue(vmid.Value(-1e-30L)));
}

TEST_F(PlotPiecesTest, CurrentsAgreeWithTheirDefinitionsOverALoadedPeriod)
{
    SetDefaultPoint(sim, 180);
    // With ü = 10, i_sec must equal |i_2*| times 10 exactly. Exact equality means the piece
    // computes that very product.
    sim.Params.Ratio = 10;
    sim.FindSteadyState(-1, 180);
    ASSERT_EQ(sim.ErrorText, "");
    bool sawConducting = false;
    for (const auto& s : sim.Shown.Intervals) {
        sawConducting = sawConducting || s->State.Rectifier;
        // Takes nine samples with k from 0 to 8, both ends included; for example, k = 4 is the
        // interval's midpoint.
        for (int k = 0; k <= 8; ++k) {
            const Extended t = s->TStart + s->Duration() * k / 8;
            const Extended isec = PiecesOf(*s).FuncISec->Func->Value(t);
            const Extended i1 = PiecesOf(*s).FuncI1->Func->Value(t);
            const Extended ih = PiecesOf(*s).FuncIh->Func->Value(t);
            const Extended i2 = PiecesOf(*s).FuncI2->Func->Value(t);
            EXPECT_GE(isec, 0);
            EXPECT_EQ(isec, std::fabs(i2) * 10);
            EXPECT_EQ(i1, ih + i2);
            // Intervals where the rectifier does not conduct are checked for i_1 equal to i_h.
            if (!s->State.Rectifier) {
                EXPECT_EQ(i1, ih);
            }
        }
    }
    // Makes sure at least one interval had the rectifier conducting, so the conducting case was
    // actually exercised.
    EXPECT_TRUE(sawConducting);
}

TEST_F(PlotPiecesTest, RunOfKIntervalsShowsSevenKPiecesAndKMarkersAndClearRemovesThem)
{
    SetDefaultPoint(sim, 180);
    sim.FindSteadyState(-1, 180);
    const int k = static_cast<int>(sim.Shown.Intervals.size());
    ASSERT_GT(k, 3);
    EXPECT_EQ(functions(), 7 * k);
    EXPECT_EQ(verticalMarkers(), k);

    // A shorter run drops the surplus intervals and their pieces with them.
    sim.Params.Ton = 1e-6L;
    sim.RunPeriod();
    const int k2 = static_cast<int>(sim.Shown.Intervals.size());
    EXPECT_EQ(functions(), 7 * k2);
    EXPECT_EQ(verticalMarkers(), k2);

    // Clearing the states drops every interval, and with it every piece and marker leaves the
    // render list.
    sim.ClearStates();
    EXPECT_TRUE(graph->RenderObjects.empty());
}

TEST_F(PlotPiecesTest, ExportOfARunHasTheSevenColumnsAndNoGaps)
{
    SetDefaultPoint(sim, 180);
    sim.FindSteadyState(-1, 180);
    graph->XAxes[0]->Min = 0;
    // Fixes the time axis to one period so that the export samples exactly the run.
    graph->XAxes[0]->Max = PeriodOfDefaultPoint();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // 50 steps give 51 rows with both ends included, plus the header. Lines end in CRLF, so
    // splitting at '\n' leaves the '\r' on each line.
    graph->ExportTable(out, 50);
    const QList<QByteArray> lines = out.data().split('\n');
    ASSERT_GE(lines.size(), 52);
    EXPECT_EQ(lines[0], QByteArray("t\ti_1\ti_h\ti_2*\tv_Lh\tv_mid\tv_Cres\ti_sec\r"));
    // A "Nan" cell would mark a sample time that no interval's piece answered.
    for (int r = 1; r <= 51; ++r)
        EXPECT_FALSE(lines[r].contains("Nan")) << lines[r].constData();
}

}  // namespace
