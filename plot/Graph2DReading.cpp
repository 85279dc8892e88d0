// Reading the plot: the legend with show/hide per curve, the readout that
// follows the mouse, box zoom and the context menu.
#include "Graph2D.h"

#include "BgrColor.h"
#include "engnotation.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace srccalc {

namespace {
constexpr int kLegendRightMargin = 72;   // clear of the right axis's tick labels
constexpr int kLegendTop = 22;     // under the vertical axes' captions
constexpr int kLegendPadding = 4;
constexpr int kLegendSampleLength = 28;
constexpr int kLegendSampleGap = 6;
constexpr int kMinimumZoomBox = 4;       // smaller boxes are taken for clicks
constexpr int kClickSlack = 2;           // a right click moves the mouse less than this
constexpr int kReadoutOffset = 14;       // readout box from the mouse
constexpr int kReadoutDigits = 5;
constexpr std::uint32_t kFrameColor = 0x808080;
}  // namespace

std::vector<TGraph2D::TLegendEntry> TGraph2D::LegendEntries() const
{
    std::vector<TLegendEntry> Entries;
    for (const TRenderObj* Obj : RenderObjects) {
        if (!Obj->Visible || Obj->Name.isEmpty())
            continue;
        TLineStyle Style = TLineStyle::Solid;
        if (const auto* F = dynamic_cast<const TFunction*>(Obj))
            Style = F->Style;
        else if (const auto* L = dynamic_cast<const TLine*>(Obj))
            Style = L->Style;
        else
            continue;
        const bool Known = std::any_of(Entries.begin(), Entries.end(),
                                       [&](const TLegendEntry& e) { return e.Name == Obj->Name; });
        if (!Known)
            Entries.push_back({Obj->Name, Obj->InkColor(), Style, CurveHidden(Obj->Name)});
    }
    return Entries;
}

std::vector<QRect> TGraph2D::LegendBoxes() const
{
    const std::vector<TLegendEntry> Entries = LegendEntries();
    // Measured with the widget's own font rather than a painter's, so ReadingPress can hit-test
    // the legend without a painter at hand.
    const QFontMetrics Metrics(font());
    int TextWidth = 0;
    for (const TLegendEntry& e : Entries)
        TextWidth = std::max(TextWidth, Metrics.horizontalAdvance(e.Name));
    const int RowHeight = Metrics.height() + 2;
    // Sample, gap, widest name and padding on both sides; for a widest name of 60 pixels, Width =
    // 28 + 6 + 60 + 8 = 102, and in a 600-pixel-wide widget Left = 600 - 72 - 102 = 426.
    const int Width = kLegendSampleLength + kLegendSampleGap + TextWidth + 2 * kLegendPadding;
    const int Left = width() - kLegendRightMargin - Width;
    std::vector<QRect> Boxes;
    // Rows stack downward with no gap; row k starts at kLegendTop + kLegendPadding + k *
    // RowHeight.
    for (std::size_t k = 0; k < Entries.size(); ++k)
        Boxes.emplace_back(Left, kLegendTop + kLegendPadding + static_cast<int>(k) * RowHeight,
                           Width, RowHeight);
    return Boxes;
}

void TGraph2D::DrawLegend(QPainter& Canvas) const
{
    const std::vector<TLegendEntry> Entries = LegendEntries();
    const std::vector<QRect> Boxes = LegendBoxes();
    // Boxes has one rectangle per entry, so an empty legend must return here before front() and
    // back() are used.
    if (Entries.empty())
        return;
    QRect Frame = Boxes.front().united(Boxes.back());
    // The boxes already hold the horizontal padding; only the vertical padding is added, so the
    // frame's top lands on kLegendTop.
    Frame.adjust(0, -kLegendPadding, 0, kLegendPadding);
    Canvas.fillRect(Frame, QColor::fromRgb(BackgroundColor()));
    Canvas.setPen(QColor::fromRgb(BgrToRgb(kFrameColor)));
    // Shrunk by one pixel because drawRect's outline reaches one pixel past the rectangle's right
    // and bottom edges.
    Canvas.drawRect(Frame.adjusted(0, 0, -1, -1));
    const QFontMetrics Metrics = Canvas.fontMetrics();
    for (std::size_t k = 0; k < Entries.size(); ++k) {
        const TLegendEntry& e = Entries[k];
        Canvas.setPen(e.Hidden ? QColor(Qt::gray) : QColor::fromRgb(BgrToRgb(e.Color)));
        QFont Font = Canvas.font();
        // Set on every pass, so one entry's strike-out never carries over to the next one.
        Font.setStrikeOut(e.Hidden);
        Canvas.setFont(Font);
        // Text begins after the sample line and its gap; the baseline lies one pixel below the
        // row's top plus the ascent.
        Canvas.drawText(Boxes[k].left() + kLegendPadding + kLegendSampleLength + kLegendSampleGap,
                        Boxes[k].top() + 1 + Metrics.ascent(), e.Name);
    }
}

// The sample lines use the curves' own pixel pen, so dashes look as in the
// plot; the dash counter, pen position and colour are left as they were.
void TGraph2D::DrawLegendSamples()
{
    // Draws through LineTo straight into Bitmap, so Render calls it only after the QPainter on
    // Bitmap has been closed.
    const std::vector<TLegendEntry> Entries = LegendEntries();
    const std::vector<QRect> Boxes = LegendBoxes();
    // The curves' dash counter, colour and pen are saved here and restored at the end, so drawing
    // the legend leaves no trace in the curves' strokes.
    const std::int32_t SavedPhase = DashPhase;
    const QRgb SavedPen = PenColor;
    const std::int32_t SavedX = PenX;
    const std::int32_t SavedY = PenY;
    for (std::size_t k = 0; k < Entries.size(); ++k) {
        const TLegendEntry& e = Entries[k];
        PenColor = e.Hidden ? QColor(Qt::gray).rgb() : BgrToRgb(e.Color);
        // Each sample starts its pattern at counter 0, where every style except Invisible plots a
        // pixel.
        DashPhase = 0;
        const int Mid = Boxes[k].top() + Boxes[k].height() / 2;
        const int SampleLeft = Boxes[k].left() + kLegendPadding;
        MoveTo(SampleLeft, Mid);
        // LineTo leaves out the end pixel, so the sample covers exactly kLegendSampleLength
        // pixels.
        LineTo(SampleLeft + kLegendSampleLength, Mid, e.Style);
    }
    DashPhase = SavedPhase;
    PenColor = SavedPen;
    MoveTo(SavedX, SavedY);
}

std::vector<TGraph2D::TReading> TGraph2D::ReadingsAt(Extended X) const
{
    std::vector<TReading> Readings;
    for (const TRenderObj* Obj : RenderObjects) {
        // Hidden names are skipped here, unlike the legend, which still lists them in grey.
        if (!Obj->Visible || Obj->Name.isEmpty() || CurveHidden(Obj->Name))
            continue;
        const bool Known = std::any_of(Readings.begin(), Readings.end(),
                                       [&](const TReading& r) { return r.Name == Obj->Name; });
        // As in the legend, the first object drawn with a name gives that name's value.
        if (Known)
            continue;
        // Starts as NaN, so bars, functions without Func and X outside a polyline give no reading
        // at the isnan test below.
        Extended Value = NaNValue();
        if (const auto* F = dynamic_cast<const TFunction*>(Obj)) {
            if (F->Func)
                Value = F->Func->Value(X);
        } else if (const auto* L = dynamic_cast<const TLine*>(Obj)) {
            for (std::size_t k = 1; k < L->Points.size(); ++k) {
                const TFloatPoint& a = L->Points[k - 1];
                const TFloatPoint& b = L->Points[k];
                // Only segments that rise in X are used, which also keeps zero-width segments out
                // of the division; the first match wins. For a = (1, 2), b = (3, 6) and X = 2: 2 +
                // 0.5 * 4 = 4.
                if (a.X <= X && X <= b.X && a.X < b.X) {
                    Value = a.Y + (X - a.X) / (b.X - a.X) * (b.Y - a.Y);
                    break;
                }
            }
        }
        if (!std::isnan(Value))
            Readings.push_back({Obj->Name, Value, Obj->YAxis->Unit});
    }
    return Readings;
}

QStringList TGraph2D::ReadoutLines(std::int32_t Column) const
{
    // Requires at least one X axis; PaintOverlay returns before calling this when XAxes is empty.
    const TAxis& XAxis = *XAxes[0];
    const Extended X = XAxis.PixelToValue(Column);
    const auto WithUnit = [](Extended v, const QString& Unit) {
        return FormatWithUnit(static_cast<double>(v), kReadoutDigits, Unit);
    };
    const QString Symbol = !XAxis.Title.isEmpty()     ? XAxis.Title
                           : !XAxis.Caption.isEmpty() ? XAxis.Caption
                                                      : QStringLiteral("x");
    QString Head = Symbol + QStringLiteral(" = ") + WithUnit(X, XAxis.Unit);
    if (ReadoutNote) {
        const QString Note = ReadoutNote(X);
        if (!Note.isEmpty())
            Head += QStringLiteral("   ") + Note;
    }
    QStringList Lines{Head};
    for (const TReading& r : ReadingsAt(X))
        Lines << r.Name + QStringLiteral(" = ") + WithUnit(r.Value, r.Unit);
    return Lines;
}

QStringList TGraph2D::ReadoutLines(const QPoint& Point) const
{
    // Without a Y axis the result is empty, and PaintOverlay treats empty lines as no readout.
    if (PointReadout)
        return YAxes.empty() ? QStringList()
                             : PointReadout(XAxes[0]->PixelToValue(Point.x()), YAxes[0]->PixelToValue(Point.y()));
    return ReadoutLines(Point.x());
}

void TGraph2D::PaintOverlay(QPainter& Screen) const
{
    // While a box zoom is under way, only its dashed rectangle is shown, with no readout.
    if (BoxZooming) {
        Screen.setPen(QPen(Qt::black, 1, Qt::DashLine));
        Screen.drawRect(ZoomBox.adjusted(0, 0, -1, -1));
        return;
    }
    if (!ReadoutActive || Dragging || XAxes.empty())
        return;
    const int x = ReadoutPosition.x();
    QStringList Lines;
    if (PointReadout) {
        // A map's readout belongs to its cell: no column line, and none
        // outside the cells.
        Lines = ReadoutLines(ReadoutPosition);
        if (Lines.isEmpty())
            return;
    } else {
        Screen.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
        Screen.drawLine(x, 0, x, height());
        // In this branch the readout's lines come from the mouse's column only; the mouse's row is
        // used just to place the box.
        Lines = ReadoutLines(x);
    }
    const QFontMetrics Metrics = Screen.fontMetrics();
    int TextWidth = 0;
    for (const QString& Line : Lines)
        TextWidth = std::max(TextWidth, Metrics.horizontalAdvance(Line));
    // With 3 lines, a line height of 16 and a widest line of 100 pixels, the box is 108 x 56.
    QRect Box(0, 0, TextWidth + 2 * kLegendPadding,
              static_cast<int>(Lines.size()) * Metrics.height() + 2 * kLegendPadding);
    int Left = x + kReadoutOffset;
    // It flips to the left of the mouse when it would overflow the right edge: in a 600-pixel-wide
    // widget with x = 550 and a width of 108, 564 + 108 > 600, so Left = 550 - 14 - 108 = 428.
    if (Left + Box.width() > width())
        Left = x - kReadoutOffset - Box.width();
    int Top = ReadoutPosition.y() + kReadoutOffset;
    if (Top + Box.height() > height())
        Top = std::max(0, height() - Box.height());
    Box.moveTo(std::max(0, Left), Top);
    Screen.fillRect(Box, QColor::fromRgb(BackgroundColor()));
    Screen.setPen(Qt::black);
    Screen.drawRect(Box.adjusted(0, 0, -1, -1));
    for (qsizetype k = 0; k < Lines.size(); ++k)
        Screen.drawText(Box.left() + kLegendPadding,
                        Box.top() + kLegendPadding + static_cast<int>(k) * Metrics.height() +
                            Metrics.ascent(),
                        Lines[k]);
}

void TGraph2D::SetCurveHidden(const QString& Name, bool Hidden)
{
    // A set, so hiding a name twice or showing a name that is not hidden changes nothing; the
    // curve changes only on the next render.
    if (Hidden)
        HiddenNames.insert(Name);
    else
        HiddenNames.erase(Name);
}

void TGraph2D::ZoomToBox(const QRect& Box)
{
    for (TAxis* Axis : XAxes) {
        // Both ends are read off the current range before Min or Max is changed; right() + 1 is
        // used because QRect's right edge is inclusive.
        const Extended NewMin = Axis->PixelToValue(Box.left());
        const Extended NewMax = Axis->PixelToValue(Box.right() + 1);
        Axis->Min = NewMin;
        Axis->Max = NewMax;
    }
    for (TAxis* Axis : YAxes) {
        // Inverted against the X axes: the box's top row gives the new Max and the row below its
        // bottom gives the new Min.
        const Extended NewMax = Axis->PixelToValue(Box.top());
        const Extended NewMin = Axis->PixelToValue(Box.bottom() + 1);
        Axis->Min = NewMin;
        Axis->Max = NewMax;
    }
}

bool TGraph2D::ReadingPress(const QMouseEvent& event)
{
    const QPoint At = event.position().toPoint();
    if (event.button() != Qt::LeftButton)
        return false;
    if (event.modifiers().testFlag(Qt::ShiftModifier)) {
        // Gives the hidden keyboard receiver focus, so key presses reach the plot after the zoom.
        KeyEdit->setFocus(Qt::MouseFocusReason);
        BoxZooming = true;
        DragX = At.x();
        DragY = At.y();
        ZoomBox = QRect(At, At);
        return true;
    }
    // Non-left buttons and clicks outside the legend return false, leaving the event to the
    // widget's other mouse handling.
    if (!ShowLegend)
        return false;
    const std::vector<TLegendEntry> Entries = LegendEntries();
    const std::vector<QRect> Boxes = LegendBoxes();
    // Entries and Boxes share one order, so index k pairs a box with its name.
    for (std::size_t k = 0; k < Boxes.size(); ++k) {
        if (Boxes[k].contains(At)) {
            SetCurveHidden(Entries[k].Name, !Entries[k].Hidden);
            // Sent by the widget itself, so Render does not force the function samples to be
            // evaluated again.
            Redraw(this);
            return true;
        }
    }
    return false;
}

bool TGraph2D::ReadingMove(const QMouseEvent& event)
{
    ReadoutPosition = event.position().toPoint();
    // The readout follows every move, but the function returns true only during a box zoom, so a
    // zoom drag is not handled a second time.
    ReadoutActive = true;
    if (BoxZooming)
        ZoomBox = QRect(QPoint(DragX, DragY), ReadoutPosition).normalized();
    // Only the overlay changes; the image on hand is current.
    if (!Dragging) {
        // Marks the image as current only when its size still matches the widget, so paintEvent
        // repaints just the overlay; after a resize it renders again.
        BitmapFresh = Bitmap.size() == size();
        update();
    }
    return BoxZooming;
}

bool TGraph2D::ReadingRelease(const QMouseEvent& event)
{
    const QPoint At = event.position().toPoint();
    if (BoxZooming) {
        BoxZooming = false;
        // Smaller boxes leave the axes unchanged; the Redraw still runs and clears the dashed
        // rectangle.
        if (ZoomBox.width() >= kMinimumZoomBox && ZoomBox.height() >= kMinimumZoomBox)
            ZoomToBox(ZoomBox);
        Redraw(this);
        return true;
    }
    // Counts as a click only when the release lies less than kClickSlack pixels from DragX and
    // DragY in both directions: a press at (100, 50) with a release at (101, 51) qualifies, while
    // a release at (102, 50) does not.
    if (event.button() == Qt::RightButton && std::abs(At.x() - DragX) < kClickSlack &&
        std::abs(At.y() - DragY) < kClickSlack) {
        // Built once on first use as a child of the widget, then reused.
        if (!ContextMenu) {
            ContextMenu = new QMenu(this);
            QAction* Reset = ContextMenu->addAction(QStringLiteral("Reset zoom"));
            Reset->setShortcut(QKeySequence(Qt::Key_Home));
            connect(Reset, &QAction::triggered, this, &TGraph2D::ResetViewRequested);
            QAction* Copy = ContextMenu->addAction(QStringLiteral("Copy image"));
            Copy->setShortcut(QKeySequence::Copy);
            connect(Copy, &QAction::triggered, this, &TGraph2D::CopyRequested);
        }
        ContextMenu->popup(event.globalPosition().toPoint());
        return true;
    }
    return false;
}

void TGraph2D::leaveEvent(QEvent*)
{
    ReadoutActive = false;
    // Same reasoning as in ReadingMove: once the mouse has left, the repaint only drops the
    // readout.
    BitmapFresh = Bitmap.size() == size();
    update();
}

}  // namespace srccalc
