#include "Graph2D.h"

#include "BgrColor.h"
#include "PixelRounding.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace srccalc {

namespace {
constexpr int kKeyRepeatMs = 40;
constexpr int kKeyEditTop = -100;            // keeps the keyboard receiver out of sight
constexpr std::uint32_t kFocusFrameColor = 0xFF0000;   // blue
constexpr std::int32_t kDashPhaseLimit = 65535;

// Whether the pixel at dash counter p is set.
bool StyleAllows(TLineStyle style, std::int32_t p)
{
    switch (style) {
    case TLineStyle::Solid: return true;
    case TLineStyle::Dashed: return (p / 3) % 2 == 0;
    case TLineStyle::Dotted: return p % 2 == 0;
    case TLineStyle::DashDot: return p % 10 < 5 || p % 10 == 7;
    case TLineStyle::Invisible: return false;
    }
    return false;
}
}  // namespace

TGraph2D::TGraph2D(QWidget* parent)
    : QWidget(parent),
      KeyTimer(new QTimer(this)),
      Bitmap(size(), QImage::Format_RGB32),
      KeyEdit(new QLineEdit(this))
{
    KeyTimer->setInterval(kKeyRepeatMs);
    connect(KeyTimer, &QTimer::timeout, this, &TGraph2D::KeyTimerTick);

    KeyEdit->setReadOnly(true);
    KeyEdit->move(0, kKeyEditTop);
    KeyEdit->installEventFilter(this);

    // Painting fills every pixel from the off-screen image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The readout follows the mouse without a button held.
    setMouseTracking(true);

    new TAxis(0, this);
    new TAxis(1, this);
}

TGraph2D::~TGraph2D()
{
    // The keyboard receiver dies with the QWidget base; its focus-out must
    // not reach a half-destroyed plot.
    KeyEdit->removeEventFilter(this);
    KeyTimer->stop();

    while (!RenderObjects.empty())
        delete RenderObjects.back();   // unregisters itself
    while (!XAxes.empty()) {
        delete XAxes.back();
        XAxes.pop_back();
    }
    while (!YAxes.empty()) {
        delete YAxes.back();
        YAxes.pop_back();
    }
}

void TGraph2D::Redraw(QObject* Sender)
{
    Render(Sender);
    BitmapFresh = true;
    update();
}

void TGraph2D::paintEvent(QPaintEvent*)
{
    // A repaint of our own reuses the samples; after a Redraw that has not
    // been shown yet the image is already current.
    if (!BitmapFresh || Bitmap.size() != size())
        Render(this);
    BitmapFresh = false;
    QPainter screen(this);
    screen.drawImage(0, 0, Bitmap);
    PaintOverlay(screen);
}

QRgb TGraph2D::BackgroundColor() const
{
    return QApplication::palette().color(QPalette::ToolTipBase).rgb();
}

void TGraph2D::Render(QObject* Sender)
{
    ForceResample = Sender != this;

    if (Bitmap.size() != size())
        Bitmap = QImage(size(), QImage::Format_RGB32);
    const bool hasArea = !Bitmap.isNull();
    if (hasArea)
        Bitmap.fill(BackgroundColor());

    {
        std::optional<QPainter> canvas;
        if (hasArea)
            canvas.emplace(&Bitmap);
        QPainter* surface = canvas ? &*canvas : nullptr;
        for (TAxis* axis : XAxes)
            axis->Draw(surface);
        for (TAxis* axis : YAxes)
            axis->Draw(surface);
    }

    for (TRenderObj* obj : RenderObjects)
        if (obj->Visible && !CurveHidden(obj->Name))
            obj->Draw();

    if (hasArea && ShowLegend) {
        {
            QPainter canvas(&Bitmap);
            DrawLegend(canvas);
        }
        DrawLegendSamples();
    }

    if (hasArea && KeyEdit->hasFocus())
        DrawFocusFrame();
}

void TGraph2D::DrawFocusFrame()
{
    const QColor blue = QColor::fromRgb(BgrToRgb(kFocusFrameColor));
    const int w = Bitmap.width();
    const int h = Bitmap.height();
    QPainter canvas(&Bitmap);
    canvas.fillRect(0, 0, w, 1, blue);
    canvas.fillRect(0, h - 1, w, 1, blue);
    canvas.fillRect(0, 0, 1, h, blue);
    canvas.fillRect(w - 1, 0, 1, h, blue);
}

void TGraph2D::MoveTo(std::int32_t X, std::int32_t Y)
{
    PenX = X;
    PenY = Y;
}

void TGraph2D::Plot(std::int64_t x, std::int64_t y)
{
    if (x < 0 || y < 0 || x >= Bitmap.width() || y >= Bitmap.height())
        return;
    reinterpret_cast<QRgb*>(Bitmap.scanLine(static_cast<int>(y)))[x] = PenColor;
}

// Pixel line with a running dash counter. One pixel per step along the longer
// direction; the end pixel is left for the next segment. Only the stepping
// direction is clipped, so the counter advances exactly once per column
// (row) that lies within the image's span.
void TGraph2D::LineTo(std::int32_t X, std::int32_t Y, TLineStyle Style)
{
    const std::int64_t x0 = PenX;
    const std::int64_t y0 = PenY;
    const std::int64_t x1 = X;
    const std::int64_t y1 = Y;
    PenX = X;
    PenY = Y;

    const std::int64_t W = Bitmap.width();
    const std::int64_t H = Bitmap.height();
    if ((x0 < 0 && x1 < 0) || (x0 > W && x1 > W) || (y0 < 0 && y1 < 0) ||
        (y0 > H && y1 > H))
        return;

    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    if (std::llabs(dx) >= std::llabs(dy)) {
        // Steps along X; a level segment keeps its row.
        const std::int64_t sx = x0 < x1 ? 1 : -1;
        const std::int64_t sy = y0 > y1 ? -1 : 1;
        const std::int64_t a = sx == 1 ? std::max<std::int64_t>(x0, 0) : std::min(x0, W);
        const std::int64_t b = sx == 1 ? std::min(x1, W) : std::max<std::int64_t>(x1, 0);
        const Extended slope = Extended(dy + sy) / Extended(dx + sx);
        for (std::int64_t x = a; x != b; x += sx) {
            const std::int64_t y = TruncateToPixel(slope * Extended(x - x0) + Extended(y0));
            if (StyleAllows(Style, DashPhase))
                Plot(x, y);
            ++DashPhase;
        }
    } else {
        // Steps along Y; a plumb segment keeps its column.
        const std::int64_t sy = y0 < y1 ? 1 : -1;
        const std::int64_t sx = x0 > x1 ? -1 : 1;
        const std::int64_t a = sy == 1 ? std::max<std::int64_t>(y0, 0) : std::min(y0, H);
        const std::int64_t b = sy == 1 ? std::min(y1, H) : std::max<std::int64_t>(y1, 0);
        const Extended slope = Extended(dx + sx) / Extended(dy + sy);
        for (std::int64_t y = a; y != b; y += sy) {
            const std::int64_t x = TruncateToPixel(slope * Extended(y - y0) + Extended(x0));
            if (StyleAllows(Style, DashPhase))
                Plot(x, y);
            ++DashPhase;
        }
    }
    if (DashPhase > kDashPhaseLimit)
        DashPhase = 0;
}

}  // namespace srccalc
