#include "Graph2D.h"

#include "BgrColor.h"
#include "engnotation.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace srccalc {

namespace {
constexpr int kPixelsPerTick = 50;
constexpr int kLabelPixelsPerByte = 10;    // width estimate for right-aligned labels
constexpr int kVerticalLabelRoom = 20;     // less room than this: labels left of the axis
constexpr int kHorizontalLabelRoom = 18;   // labels never lower than this above the bottom
constexpr int kTickHalfLength = 2;
constexpr int kTitleMargin = 4;            // right end of a horizontal axis's title
constexpr std::uint8_t kLabelDigits = 10;
constexpr Extended kEmptyDataMin = 1e24L;
constexpr Extended kEmptyDataMax = -1e24L;
constexpr Extended kAutoscaleMarginFraction = 10;   // margin = span / 10

int Utf8Length(const QString& text)
{
    return static_cast<int>(text.toUtf8().size());
}

// Axis-aligned solid segment from (x1, y1) towards (x2, y2), end pixel
// excluded like every other line of the plot.
void SolidLine(QPainter& canvas, int x1, int y1, int x2, int y2, const QColor& ink)
{
    if (y1 == y2) {
        const int left = x1 <= x2 ? x1 : x2 + 1;
        canvas.fillRect(left, y1, std::abs(x2 - x1), 1, ink);
    } else {
        const int top = y1 <= y2 ? y1 : y2 + 1;
        canvas.fillRect(x1, top, 1, std::abs(y2 - y1), ink);
    }
}

// Text with its top-left corner at (x, y) on an opaque background.
void Label(QPainter& canvas, int x, int y, const QString& text, const QColor& ink,
           const QColor& paper)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    canvas.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), paper);
    canvas.setPen(ink);
    canvas.drawText(x, y + metrics.ascent(), text);
}
}  // namespace

TGraph2D::TAxis::TAxis(std::int32_t Kind, TGraph2D* Graph)
    : Graph(Graph), Kind(Kind)
{
    (IsVertical() ? Graph->YAxes : Graph->XAxes).push_back(this);
}

const TGraph2D::TAxis::TPixelValues& TGraph2D::TAxis::PixelValues(std::int32_t Count) const
{
    const auto count = static_cast<std::size_t>(std::max<std::int32_t>(Count, 0));
    const int W = Graph->width();
    const int H = Graph->height();
    std::vector<Extended>& values = pixelValues_.Values;
    // Limits compared bit for bit: -0 and +0 can map a pixel differently.
    const bool current = values.size() == count && SameBits(pixelMin_, Min) &&
                         SameBits(pixelMax_, Max) && pixelWidth_ == W && pixelHeight_ == H;
    if (!current) {
        values.resize(count);
        bool ascending = true;
        for (std::size_t p = 0; p < count; ++p) {
            values[p] = PixelToValue(static_cast<std::int32_t>(p));
            if (std::isnan(values[p]) || (p > 0 && !(values[p - 1] <= values[p])))
                ascending = false;
        }
        pixelValues_.Ascending = ascending;
        pixelMin_ = Min;
        pixelMax_ = Max;
        pixelWidth_ = W;
        pixelHeight_ = H;
    }
    return pixelValues_;
}

void TGraph2D::TAxis::Autoscale()
{
    if (DataMin >= DataMax)
        return;
    const Extended margin = (DataMax - DataMin) / kAutoscaleMarginFraction;
    Min = DataMin - margin;
    Max = DataMax + margin;
}

bool TGraph2D::TAxis::HasTickRange() const
{
    const double lo = static_cast<double>(Min);
    const double hi = static_cast<double>(Max);
    return std::isfinite(lo) && std::isfinite(hi) && hi > lo && std::isfinite(hi - lo);
}

QString TGraph2D::TAxis::TickLabel(double v, double Step) const
{
    // Rounding leaves the tick at zero a tiny bit off; it still reads "0".
    if (std::fabs(v) < Step / 2)
        return QStringLiteral("0");
    return FormatSI(v, kLabelDigits);
}

void TGraph2D::TAxis::Draw(QPainter* Canvas)
{
    DataMin = kEmptyDataMin;
    DataMax = kEmptyDataMax;
    Graph->PenColor = BgrToRgb(Color);
    if (!Canvas)
        return;
    if (IsVertical())
        DrawVertical(*Canvas);
    else
        DrawHorizontal(*Canvas);
}

void TGraph2D::TAxis::DrawVertical(QPainter& Canvas) const
{
    const int W = Graph->width();
    const int H = Graph->height();
    const QColor ink = QColor::fromRgb(BgrToRgb(Color));
    const QColor paper = QColor::fromRgb(Graph->BackgroundColor());

    // Column of the axis: where the primary X axis has CrossValue, kept on
    // the image; labels go to its right unless that leaves too little room.
    int pos = Graph->XAxes[0]->ValueToPixel(CrossValue);
    if (pos < 0)
        pos = 0;
    if (pos >= W)
        pos = W - 1;
    int lx = pos + 1;
    int flip = 0;
    if (lx + kVerticalLabelRoom > W) {
        flip = 1;
        lx = W - 1;
    }

    if (HasTickRange()) {
        const auto n = static_cast<std::uint16_t>(H / kPixelsPerTick);
        double start = 0;
        double step = 0;
        TickSpacing(n, static_cast<double>(Min), static_cast<double>(Max), start, step);
        for (int k = 0; k < n; ++k) {
            const double v = k * step + start;
            const int py = ValueToPixel(v);
            const QString text = TickLabel(v, step);
            Label(Canvas, lx - flip * kLabelPixelsPerByte * Utf8Length(text), py - 1, text, ink,
                  paper);
            SolidLine(Canvas, lx - kTickHalfLength, py, lx + kTickHalfLength, py, ink);
        }
    }

    SolidLine(Canvas, lx, 0, lx, H, ink);
    if (!Caption.isEmpty())
        Label(Canvas, lx - flip * kLabelPixelsPerByte * Utf8Length(Caption), 0, Caption, ink,
              paper);
}

void TGraph2D::TAxis::DrawHorizontal(QPainter& Canvas) const
{
    const int W = Graph->width();
    const int H = Graph->height();
    const QColor ink = QColor::fromRgb(BgrToRgb(Color));
    const QColor paper = QColor::fromRgb(Graph->BackgroundColor());

    // Row of the axis: where the primary Y axis has CrossValue, kept on the
    // image; labels below it but never too close to the bottom.
    int pos = Graph->YAxes[0]->ValueToPixel(CrossValue);
    if (pos < 0)
        pos = 0;
    if (pos >= H)
        pos = H - 1;
    int ly = pos + 1;
    if (ly + kHorizontalLabelRoom > H)
        ly = H - kHorizontalLabelRoom;

    if (HasTickRange()) {
        const auto n = static_cast<std::uint16_t>(W / kPixelsPerTick);
        double start = 0;
        double step = 0;
        TickSpacing(n, static_cast<double>(Min), static_cast<double>(Max), start, step);
        for (int k = 0; k < n; ++k) {
            const double v = k * step + start;
            const int px = ValueToPixel(v);
            Label(Canvas, px + 1, ly, TickLabel(v, step), ink, paper);
            SolidLine(Canvas, px, pos + kTickHalfLength, px, pos - kTickHalfLength, ink);
        }
    }

    SolidLine(Canvas, 0, pos, W, pos, ink);
    if (!Title.isEmpty()) {
        const QString Text = Unit.isEmpty() ? Title : Title + QStringLiteral(" [") + Unit + QLatin1Char(']');
        const int TextWidth = Canvas.fontMetrics().horizontalAdvance(Text);
        Label(Canvas, W - TextWidth - kTitleMargin,
              ly - Canvas.fontMetrics().height() - kTickHalfLength, Text, ink, paper);
    }
}

}  // namespace srccalc
