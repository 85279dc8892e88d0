// Pan and zoom with mouse and keys. Every change writes new axis limits and
// redraws; the window never hears of it.
#include "Graph2D.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

namespace srccalc {

namespace {
constexpr Extended kWheelScale = 1000;   // a delta of D shrinks the view by D/1000 of its size
constexpr std::int32_t kKeyStepPixels = 10;

// The modifiers as they stand after the event: pressing Ctrl adds it,
// releasing Ctrl removes it, whatever the platform reports with the event.
Qt::KeyboardModifiers ModifiersAfter(const QKeyEvent& event)
{
    Qt::KeyboardModifiers mods = event.modifiers();
    if (event.key() == Qt::Key_Control)
        mods.setFlag(Qt::ControlModifier, event.type() == QEvent::KeyPress);
    return mods;
}

// Pixel offsets (first, second) of one key step for a key pair: the plus key
// alone shifts both ends by +10, the minus key alone by -10; both together
// zoom in by 10 at each end, or out with Ctrl.
void KeyOffsets(bool minusKey, bool plusKey, bool ctrl, std::int32_t& first,
                std::int32_t& second)
{
    first = second = 0;
    if (plusKey && !minusKey) {
        first = second = kKeyStepPixels;
    } else if (minusKey && !plusKey) {
        first = second = -kKeyStepPixels;
    } else if (minusKey && plusKey) {
        first = ctrl ? -kKeyStepPixels : kKeyStepPixels;
        second = -first;
    }
}
}  // namespace

void TGraph2D::mousePressEvent(QMouseEvent* event)
{
    if (ReadingPress(*event))
        return;
    KeyEdit->setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    DragX = at.x();
    DragY = at.y();
    for (TAxis* axis : XAxes)
        axis->DragMin = axis->Min;
    for (TAxis* axis : YAxes)
        axis->DragMin = axis->Min;
    Dragging = true;
}

void TGraph2D::mouseReleaseEvent(QMouseEvent* event)
{
    Dragging = false;
    ReadingRelease(*event);
}

// The content follows the mouse; every range keeps its width.
void TGraph2D::mouseMoveEvent(QMouseEvent* event)
{
    if (ReadingMove(*event) || !Dragging)
        return;
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0)
        return;
    const QPoint at = event->position().toPoint();

    for (TAxis* axis : XAxes) {
        const Extended span = static_cast<double>(axis->Max - axis->Min);
        axis->Min = Extended(DragX - at.x()) / W * span + axis->DragMin;
        axis->Max = span + axis->Min;
    }
    for (TAxis* axis : YAxes) {
        const Extended span = static_cast<double>(axis->Max - axis->Min);
        axis->Min = axis->DragMin - Extended(DragY - at.y()) / H * span;
        axis->Max = span + axis->Min;
    }
    Redraw(this);
}

// Zooms about the mouse: the delta in pixels is split between the two ends
// of every axis in the proportion of the mouse position, so the point under
// the mouse stays put.
void TGraph2D::wheelEvent(QWheelEvent* event)
{
    event->ignore();   // the parent may use the wheel too
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0)
        return;

    // With Alt held X11 reports the wheel as a horizontal turn: either
    // direction zooms, whichever one carries the delta.
    const QPoint turn = event->angleDelta();
    const Extended D = turn.y() != 0 ? turn.y() : turn.x();
    const QPoint at = event->position().toPoint();
    const std::int32_t dx = RoundClamp(D / kWheelScale * W);
    const std::int32_t dy = RoundClamp(D / kWheelScale * H);
    const Extended fx = Extended(at.x()) / W;
    const Extended fy = Extended(at.y()) / H;

    for (TAxis* axis : XAxes) {
        const Extended newMin = axis->PixelToValue(RoundClamp(dx * fx));
        const Extended newMax = axis->PixelToValue(W - RoundClamp((1 - fx) * dx));
        axis->Min = newMin;
        axis->Max = newMax;
    }
    for (TAxis* axis : YAxes) {
        const Extended newMax = axis->PixelToValue(RoundClamp(dy * fy));
        const Extended newMin = axis->PixelToValue(H - RoundClamp((1 - fy) * dy));
        axis->Min = newMin;
        axis->Max = newMax;
    }
    Redraw(this);
}

void TGraph2D::keyPressEvent(QKeyEvent* event)
{
    NoteKeyPressed(*event);
    QWidget::keyPressEvent(event);
}

void TGraph2D::keyReleaseEvent(QKeyEvent* event)
{
    NoteKeyReleased(*event);
    QWidget::keyReleaseEvent(event);
}

bool TGraph2D::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == KeyEdit) {
        switch (event->type()) {
        case QEvent::KeyPress:
            NoteKeyPressed(*static_cast<QKeyEvent*>(event));
            break;
        case QEvent::KeyRelease:
            NoteKeyReleased(*static_cast<QKeyEvent*>(event));
            break;
        case QEvent::FocusOut:
            // The key releases now go elsewhere: a key held while the focus
            // left would pan for ever.
            KeyLeft = KeyRight = KeyUp = KeyDown = false;
            Redraw(KeyEdit);   // hides the focus frame
            break;
        case QEvent::FocusIn:
            Redraw(KeyEdit);   // shows the focus frame
            break;
        case QEvent::ShortcutOverride:
            // The keyboard receiver has no text to copy: Ctrl+C is left to
            // the window's shortcut (the plot as an image).
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);   // the key goes on unchanged
}

void TGraph2D::NoteKeyPressed(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Home) {
        emit ResetViewRequested();
        return;
    }
    switch (event.key()) {
    case Qt::Key_Left: KeyLeft = true; break;
    case Qt::Key_Up: KeyUp = true; break;
    case Qt::Key_Right: KeyRight = true; break;
    case Qt::Key_Down: KeyDown = true; break;
    default: break;
    }
    KeyShift = ModifiersAfter(event);
    // Restarting a running timer on every auto-repeat would hold off its
    // tick for as long as the key is held.
    if (!KeyTimer->isActive())
        KeyTimer->start();
}

void TGraph2D::NoteKeyReleased(const QKeyEvent& event)
{
    // Auto-repeat sends release/press pairs on some platforms; the key is
    // still held.
    if (event.isAutoRepeat())
        return;
    switch (event.key()) {
    case Qt::Key_Left: KeyLeft = false; break;
    case Qt::Key_Up: KeyUp = false; break;
    case Qt::Key_Right: KeyRight = false; break;
    case Qt::Key_Down: KeyDown = false; break;
    default: break;
    }
    KeyShift = ModifiersAfter(event);
}

// One step of the held arrow keys; the timer stops itself once none is held.
void TGraph2D::KeyTimerTick()
{
    if (!KeyLeft && !KeyRight && !KeyUp && !KeyDown) {
        KeyTimer->stop();
        return;
    }
    const bool ctrl = KeyShift.testFlag(Qt::ControlModifier);
    std::int32_t dx1 = 0;
    std::int32_t dx2 = 0;
    std::int32_t dy1 = 0;
    std::int32_t dy2 = 0;
    KeyOffsets(KeyLeft, KeyRight, ctrl, dx1, dx2);
    KeyOffsets(KeyDown, KeyUp, ctrl, dy1, dy2);

    const int W = width();
    const int H = height();
    if (W > 0 && H > 0) {
        for (TAxis* axis : XAxes) {
            const Extended newMin = axis->PixelToValue(dx1);
            const Extended newMax = axis->PixelToValue(W + dx2);
            axis->Min = newMin;
            axis->Max = newMax;
        }
        for (TAxis* axis : YAxes) {
            const Extended newMax = axis->PixelToValue(dy1);
            const Extended newMin = axis->PixelToValue(H + dy2);
            axis->Min = newMin;
            axis->Max = newMax;
        }
    }
    Redraw(KeyTimer);
}

}  // namespace srccalc
