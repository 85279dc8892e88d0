// The plot widget itself. Include "Graph2D.h" to get it together with its
// axes and drawables.
#pragma once

#include "PixelRounding.h"
#include "numbertype.h"

#include <QImage>
#include <QRgb>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class QIODevice;
class QMenu;
class QLineEdit;
class QPainter;
class QTimer;

namespace srccalc {

struct TFloatPoint {
    Extended X = 0;
    Extended Y = 0;
};

using TFunctionBuff = std::vector<TFloatPoint>;

// How a drawable's line is stroked: dashes 3 pixels on, 3 off; dots 1 on,
// 1 off; dash-dot 5 on, 2 off, 1 on, 2 off. An invisible line draws nothing
// (a legend entry without a sample).
enum class TLineStyle : std::int32_t { Solid, Dashed, Dotted, DashDot, Invisible };

// A plotting control: any number of horizontal and vertical axes and an
// ordered list of drawables, rendered pixel by pixel into an off-screen image
// and copied to the screen in one piece. The user pans with any mouse button,
// zooms with the wheel and steps with the arrow keys.
//
// Ownership: the widget owns its axes and every drawable still registered in
// RenderObjects. Axes add themselves on construction and live as long as the
// widget. A drawable registers itself on construction and unregisters in its
// destructor, so whoever created it may delete it at any time before the
// widget; what is left is deleted by the widget (last first), then the X
// axes (last first), then the Y axes (last first).
class TGraph2D : public QWidget {
    Q_OBJECT

public:
    class TAxis;
    class TRenderObj;
    class TLine;
    class TFunction;
    class TBar;
    class TColorMap;
    class TMarkers;

    explicit TGraph2D(QWidget* parent = nullptr);
    ~TGraph2D() override;

    TGraph2D(const TGraph2D&) = delete;
    TGraph2D& operator=(const TGraph2D&) = delete;

    // Renders everything into Bitmap at once (so DataMin/DataMax of every
    // axis are collected on return) and schedules the copy to the screen.
    // Any Sender other than the widget itself makes every function sample
    // be evaluated again.
    void Redraw(QObject* Sender);

    // Pixel pen on Bitmap. LineTo draws from the pen to (X, Y) in the given
    // style, end pixel excluded, clipped to the image, and moves the pen.
    void MoveTo(std::int32_t X, std::int32_t Y);
    void LineTo(std::int32_t X, std::int32_t Y, TLineStyle Style);

    // Appends the function curves to stream as a tab-separated table with
    // Steps + 1 rows over the range of XAxes[0]. Throws std::runtime_error,
    // before anything is written, when there is not exactly one X axis or
    // Steps < 1, and when the stream refuses to write.
    void ExportTable(QIODevice& stream, std::int32_t Steps);

    // Nearest integer (ties to even), clamped to +-2147483647; NaN gives 0.
    // Runs once per pixel column and curve; inline below.
    static std::int32_t RoundClamp(Extended V);

    bool KeyRight = false;
    bool KeyLeft = false;
    bool KeyUp = false;
    bool KeyDown = false;
    Qt::KeyboardModifiers KeyShift;    // modifiers after the last key event
    QTimer* KeyTimer = nullptr;        // 40 ms arrow-key repeat; child object
    std::int32_t PenX = 0;
    std::int32_t PenY = 0;
    std::int32_t DashPhase = 0;        // runs on across lines and repaints
    QImage Bitmap;
    bool Dragging = false;
    std::int32_t DragX = 0;
    std::int32_t DragY = 0;
    QLineEdit* KeyEdit = nullptr;      // hidden keyboard receiver; child widget
    std::vector<TRenderObj*> RenderObjects;   // drawing order; owned
    bool ForceResample = false;
    std::vector<TAxis*> XAxes;         // XAxes[0] is the primary X axis; owned
    std::vector<TAxis*> YAxes;         // YAxes[0] is the primary Y axis; owned

    // --- Reading the plot (Graph2DReading.cpp) ---
    // A legend in the top right corner lists every named curve with its
    // style and colour; clicking an entry hides or shows that curve. Hovering
    // shows a readout: the X value under the mouse and every shown curve's
    // value there, evaluated at that instant (not read off the pixels).
    // Shift and a drag with the left button zoom into the box; Home or the
    // context menu's "Reset zoom" asks the owner for its own view
    // (ResetViewRequested).
    struct TLegendEntry {
        QString Name;
        std::uint32_t Color = 0;  // 0x00BBGGRR
        TLineStyle Style = TLineStyle::Solid;
        bool Hidden = false;
    };
    struct TReading {
        QString Name;
        Extended Value = 0;
        QString Unit;
    };
    // One entry per name, in drawing order; bars and unnamed curves have none.
    std::vector<TLegendEntry> LegendEntries() const;
    // The legend's entries' boxes on the widget, in LegendEntries' order.
    std::vector<QRect> LegendBoxes() const;
    // Every shown curve's value at X: a sampled function's own value, a
    // polyline's linear interpolation; curves without a value there are left out.
    std::vector<TReading> ReadingsAt(Extended X) const;
    // The readout's lines at widget column Column: X with its unit and
    // ReadoutNote's text, then one line per reading.
    QStringList ReadoutLines(std::int32_t Column) const;
    // The readout's lines at a widget point: PointReadout's when set (empty
    // outside its cells), else ReadoutLines of its column.
    QStringList ReadoutLines(const QPoint& Point) const;
    // Sets the range of every axis to the pixel box (widget coordinates).
    void ZoomToBox(const QRect& Box);
    // Hides or shows every curve of this name.
    void SetCurveHidden(const QString& Name, bool Hidden);
    bool CurveHidden(const QString& Name) const { return HiddenNames.count(Name) > 0; }

    bool ShowLegend = true;
    std::set<QString> HiddenNames;
    // Extra text of the readout at X (what the curves are doing there); none
    // when unset or empty.
    std::function<QString(Extended X)> ReadoutNote;
    // A readout of its own at (X, Y) of the first axes, for pictures whose
    // value depends on both (a map's cell): when set, its lines replace the
    // curves' values at X; empty lines (outside the cells): no readout.
    std::function<QStringList(Extended X, Extended Y)> PointReadout;
    bool ReadoutActive = false;        // the mouse is over the plot
    QPoint ReadoutPosition;
    bool BoxZooming = false;
    QRect ZoomBox;                     // normalised, widget coordinates
    QMenu* ContextMenu = nullptr;      // child object

signals:
    // Home, or "Reset zoom" in the context menu: the owner's own view.
    void ResetViewRequested();
    // "Copy image" in the context menu.
    void CopyRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Render(QObject* Sender);
    // Reading aids: the legend into Bitmap; the readout and the zoom box
    // over it on the screen only. The mouse handlers hand their events to
    // ReadingPress/Move/Release first; true means the event is used up.
    void DrawLegend(QPainter& Canvas) const;
    void DrawLegendSamples();
    void PaintOverlay(QPainter& Screen) const;
    bool ReadingPress(const QMouseEvent& event);
    bool ReadingMove(const QMouseEvent& event);
    bool ReadingRelease(const QMouseEvent& event);
    void DrawFocusFrame();
    void Plot(std::int64_t x, std::int64_t y);
    QRgb BackgroundColor() const;

    void NoteKeyPressed(const QKeyEvent& event);
    void NoteKeyReleased(const QKeyEvent& event);
    void KeyTimerTick();

    QRgb PenColor = 0xFF000000;   // set by axes and curves; bars inherit it
    bool BitmapFresh = false;     // rendered by Redraw and not yet shown
};

inline std::int32_t TGraph2D::RoundClamp(Extended V)
{
    constexpr Extended kIntLimit = 2147483647.0L;
    if (std::isnan(V))
        return 0;
    if (V > kIntLimit)
        return 2147483647;
    if (V < -kIntLimit)
        return -2147483647;
    return static_cast<std::int32_t>(srccalc::RoundToNearest(V));
}

}  // namespace srccalc
