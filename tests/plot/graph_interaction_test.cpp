#include "BgrColor.h"
#include "Graph2D.h"
#include "plot_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace srccalc;

namespace {

// Axis limits here are sums and products of a few exact binary fractions
// with rounding in the 64-bit mantissa; this is far below any pixel.
constexpr double kTol = 1e-12;

// The numbers of the worked examples: 1000 x 500 pixels, X from 0 to 10 and
// Y from 0 to 400, plus a second vertical axis from 0 to 40.
class InteractionTest : public testing::Test {
protected:
    void SetUp() override
    {
        graph.resize(1000, 500);
        x.Min = 0;
        x.Max = 10;
        y.Min = 0;
        y.Max = 400;
        y2.Min = 0;
        y2.Max = 40;
    }
    void ExpectRange(const TGraph2D::TAxis& axis, double min, double max)
    {
        EXPECT_NEAR(static_cast<double>(axis.Min), min, kTol);
        EXPECT_NEAR(static_cast<double>(axis.Max), max, kTol);
    }
    void Wheel(int delta, QPoint at) { WheelTurn(QPoint(0, delta), at, Qt::NoModifier); }
    void WheelTurn(QPoint angleDelta, QPoint at, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(at, graph.mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&graph, &event);
        wheelAccepted = event.isAccepted();
    }
    void Tick() { QMetaObject::invokeMethod(graph.KeyTimer, "timeout"); }

    TGraph2D graph;
    TGraph2D::TAxis& x = *graph.XAxes[0];
    TGraph2D::TAxis& y = *graph.YAxes[0];
    TGraph2D::TAxis& y2 = *new TGraph2D::TAxis(1, &graph);
    bool wheelAccepted = true;
};

TEST_F(InteractionTest, DragPansEveryAxis)
{
    QTest::mousePress(&graph, Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
    EXPECT_TRUE(graph.Dragging);
    EXPECT_EQ(graph.DragX, 500);
    EXPECT_EQ(graph.DragY, 100);
    QTest::mouseMove(&graph, QPoint(600, 150));
    // Right by 100 of 1000 px shows smaller X; down by 50 of 500 px larger Y.
    ExpectRange(x, -1, 9);
    ExpectRange(y, 40, 440);
    ExpectRange(y2, 4, 44);
    QTest::mouseRelease(&graph, Qt::LeftButton, Qt::NoModifier, QPoint(600, 150));
    EXPECT_FALSE(graph.Dragging);

    // Moves without a button change nothing.
    QMouseEvent idle(QEvent::MouseMove, QPointF(900, 400), graph.mapToGlobal(QPointF(900, 400)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&graph, &idle);
    ExpectRange(x, -1, 9);

    // The next drag starts from the limits now current, with any button.
    QTest::mousePress(&graph, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(&graph, QPoint(50, 100));
    QTest::mouseRelease(&graph, Qt::RightButton, Qt::NoModifier, QPoint(50, 100));
    ExpectRange(x, -0.5, 9.5);
    ExpectRange(y, 40, 440);
}

TEST_F(InteractionTest, WheelZoomsAboutTheMouse)
{
    // One notch (120) at the centre: 120 px less in X, 60 px less in Y,
    // split evenly.
    Wheel(120, QPoint(500, 250));
    ExpectRange(x, 0.6, 9.4);
    ExpectRange(y, 24, 376);
    ExpectRange(y2, 2.4, 37.6);
    EXPECT_FALSE(wheelAccepted);   // left for the parent as well

    // Back out from the same point.
    x.Min = 0;
    x.Max = 10;
    Wheel(-120, QPoint(500, 250));
    ExpectRange(x, -0.6, 10.6);

    // At the left edge the left end stays.
    x.Min = 0;
    x.Max = 10;
    Wheel(120, QPoint(0, 250));
    ExpectRange(x, 0, 8.8);
}

// X11 reports Alt+wheel as a horizontal turn; it zoomed nothing.
TEST_F(InteractionTest, AHorizontalWheelTurnZoomsToo)
{
    WheelTurn(QPoint(120, 0), QPoint(500, 250), Qt::AltModifier);
    ExpectRange(x, 0.6, 9.4);
    ExpectRange(y, 24, 376);
    // A turn without any delta changes nothing.
    WheelTurn(QPoint(0, 0), QPoint(500, 250), Qt::AltModifier);
    ExpectRange(x, 0.6, 9.4);
    ExpectRange(y, 24, 376);
}

TEST_F(InteractionTest, WheelOnAWidgetWithoutAreaDoesNothing)
{
    graph.resize(0, 500);
    Wheel(120, QPoint(0, 0));
    ExpectRange(x, 0, 10);
    ExpectRange(y, 0, 400);
}

TEST_F(InteractionTest, ArrowKeysStepTenPixels)
{
    // Right: the X range moves 10 px (0.1) to larger values per tick.
    QTest::keyPress(graph.KeyEdit, Qt::Key_Right);
    EXPECT_TRUE(graph.KeyRight);
    EXPECT_TRUE(graph.KeyTimer->isActive());
    Tick();
    ExpectRange(x, 0.1, 10.1);
    Tick();
    ExpectRange(x, 0.2, 10.2);
    ExpectRange(y, 0, 400);
    QTest::keyRelease(graph.KeyEdit, Qt::Key_Right);
    EXPECT_FALSE(graph.KeyRight);
    Tick();   // no key held: the timer stops, nothing moves
    EXPECT_FALSE(graph.KeyTimer->isActive());
    ExpectRange(x, 0.2, 10.2);

    // Up: the Y range moves 10 px (8, and 0.8 on the second axis) down.
    QTest::keyPress(graph.KeyEdit, Qt::Key_Up);
    Tick();
    QTest::keyRelease(graph.KeyEdit, Qt::Key_Up);
    ExpectRange(y, -8, 392);
    ExpectRange(y2, -0.8, 39.2);

    QTest::keyPress(graph.KeyEdit, Qt::Key_Down);
    Tick();
    QTest::keyRelease(graph.KeyEdit, Qt::Key_Down);
    ExpectRange(y, 0, 400);

    QTest::keyPress(graph.KeyEdit, Qt::Key_Left);
    Tick();
    QTest::keyRelease(graph.KeyEdit, Qt::Key_Left);
    ExpectRange(x, 0.1, 10.1);
}

TEST_F(InteractionTest, BothKeysOfAPairZoom)
{
    // Without Ctrl 10 px in at each end, with Ctrl 10 px out.
    QTest::keyPress(graph.KeyEdit, Qt::Key_Left);
    QTest::keyPress(graph.KeyEdit, Qt::Key_Right);
    Tick();
    ExpectRange(x, 0.1, 9.9);

    x.Min = 0;
    x.Max = 10;
    QTest::keyPress(graph.KeyEdit, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(graph.KeyShift.testFlag(Qt::ControlModifier));
    Tick();
    ExpectRange(x, -0.1, 10.1);

    // Releasing Ctrl alone switches back to zooming in at the next tick.
    x.Min = 0;
    x.Max = 10;
    QTest::keyRelease(graph.KeyEdit, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(graph.KeyShift.testFlag(Qt::ControlModifier));
    Tick();
    ExpectRange(x, 0.1, 9.9);
    ExpectRange(y, 0, 400);

    QTest::keyPress(graph.KeyEdit, Qt::Key_Up);
    QTest::keyPress(graph.KeyEdit, Qt::Key_Down);
    x.Min = 0;
    x.Max = 10;
    Tick();
    ExpectRange(y, 8, 392);
}

TEST_F(InteractionTest, OtherKeysOnlyWakeTheTimer)
{
    QTest::keyPress(graph.KeyEdit, Qt::Key_A);
    EXPECT_TRUE(graph.KeyTimer->isActive());
    Tick();
    EXPECT_FALSE(graph.KeyTimer->isActive());
    ExpectRange(x, 0, 10);
    ExpectRange(y, 0, 400);

    // Keys sent to the widget itself count as well.
    QTest::keyPress(&graph, Qt::Key_Right);
    EXPECT_TRUE(graph.KeyRight);
    QTest::keyRelease(&graph, Qt::Key_Right);
    EXPECT_FALSE(graph.KeyRight);

    // An auto-repeat release is not the key coming up.
    QTest::keyPress(graph.KeyEdit, Qt::Key_Right);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(graph.KeyEdit, &repeatRelease);
    EXPECT_TRUE(graph.KeyRight);
}

TEST_F(InteractionTest, TheRealTimerRepeatsUntilTheKeyIsReleased)
{
    QTest::keyPress(graph.KeyEdit, Qt::Key_Right);
    // At least two steps of 0.1 arrive on their own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.Min > 0.15L; }, 5000));
    QTest::keyRelease(graph.KeyEdit, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !graph.KeyTimer->isActive(); }, 5000));
    const Extended stopped = x.Min;
    QTest::qWait(100);
    EXPECT_EQ(x.Min, stopped);
    // Whole steps only.
    const double steps = static_cast<double>(stopped) / 0.1;
    EXPECT_NEAR(steps, std::round(steps), 1e-9);
}

// The release of a key held while the focus leaves goes to another widget;
// the plot used to pan on for ever.
TEST_F(InteractionTest, LosingTheFocusForgetsTheHeldKeys)
{
    graph.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&graph));
    QTest::mouseClick(&graph, Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
    ASSERT_TRUE(graph.KeyEdit->hasFocus());
    QTest::keyPress(graph.KeyEdit, Qt::Key_Right);
    QTest::keyPress(graph.KeyEdit, Qt::Key_Up);
    Tick();
    ExpectRange(x, 0.1, 10.1);

    graph.KeyEdit->clearFocus();
    EXPECT_FALSE(graph.KeyLeft || graph.KeyRight || graph.KeyUp || graph.KeyDown);
    Tick();
    EXPECT_FALSE(graph.KeyTimer->isActive());
    ExpectRange(x, 0.1, 10.1);
}

TEST_F(InteractionTest, PressGivesFocusAndTheFrameFollowsIt)
{
    graph.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&graph));
    const QRgb blue = BgrToRgb(0xFF0000);

    QTest::mouseClick(&graph, Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
    EXPECT_TRUE(graph.KeyEdit->hasFocus());
    // Focus-in redraws with the frame along all four edges.
    EXPECT_EQ(graph.Bitmap.pixel(500, 0), blue);
    EXPECT_EQ(graph.Bitmap.pixel(500, 499), blue);
    EXPECT_EQ(graph.Bitmap.pixel(0, 300), blue);
    EXPECT_EQ(graph.Bitmap.pixel(999, 300), blue);

    graph.KeyEdit->clearFocus();
    EXPECT_NE(graph.Bitmap.pixel(500, 0), blue);
    EXPECT_NE(graph.Bitmap.pixel(999, 300), blue);
}

TEST_F(InteractionTest, ToolkitRepaintsReuseSamplesAndFreshImages)
{
    std::vector<Extended> asked;
    auto* f = AddFunction(graph, std::make_unique<RecordingFunction>(
                                     [](Extended v) { return 10 * v; }, asked));
    f->Style = TLineStyle::Dashed;
    graph.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
    QApplication::processEvents();   // showing may move the focus and redraw

    asked.clear();
    graph.Redraw(nullptr);
    EXPECT_EQ(asked.size(), 1000u);
    const std::int32_t phase = graph.DashPhase;

    // The first paint shows the image Redraw made: no second rendering.
    asked.clear();
    graph.repaint();
    EXPECT_EQ(graph.DashPhase, phase);
    // Later paints render again, from the cached samples.
    graph.repaint();
    EXPECT_NE(graph.DashPhase, phase);
    EXPECT_TRUE(asked.empty());

    // A resize renders again, sampling only the columns whose X moved.
    graph.resize(800, 500);
    graph.repaint();
    EXPECT_EQ(asked.size(), 799u);
}

}  // namespace
