#include "plotpicture.h"

#include "Graph2D.h"
#include "atomicwrite.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <QSvgGenerator>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace srccalc {

namespace {

constexpr int CaptionPadding = 4;
constexpr int SmallestPlotSide = 16;
constexpr int SvgDotsPerInch = 90;

// The caption's figures are set apart by this gap; a line breaks there
// before it breaks inside a figure.
const QString FigureGap = QStringLiteral("   ");
constexpr int CaptionFlags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap;

// Caption in lines that fit a picture Width wide: whole figures per line
// while they fit, a figure wider than the picture broken at its spaces.
QString CaptionLines(const TGraph2D& Plot, const QString& Caption, int Width)
{
    const QFontMetrics Metrics(Plot.font());
    const int Room = Width - 2 * CaptionPadding;
    QStringList Lines;
    QString Line;
    for (const QString& Figure : Caption.split(FigureGap)) {
        const QString Longer = Line.isEmpty() ? Figure : Line + FigureGap + Figure;
        if (Line.isEmpty() || Metrics.horizontalAdvance(Longer) <= Room) {
            Line = Longer;
            continue;
        }
        Lines << Line;
        Line = Figure.trimmed();
    }
    Lines << Line;
    return Lines.join(QLatin1Char('\n'));
}

int CaptionHeight(const TGraph2D& Plot, const QString& Caption, int Width)
{
    if (Caption.isEmpty())
        return 0;
    const int Room = std::max(1, Width - 2 * CaptionPadding);
    const QRect Needed = QFontMetrics(Plot.font()).boundingRect(
        QRect(0, 0, Room, std::numeric_limits<int>::max() / 2), CaptionFlags, CaptionLines(Plot, Caption, Width));
    return Needed.height() + 2 * CaptionPadding;
}

void DrawCaption(QPainter& Canvas, const TGraph2D& Plot, QSize Size, const QString& Caption)
{
    const int Height = CaptionHeight(Plot, Caption, Size.width());
    if (Height == 0)
        return;
    const QRect Strip(0, Size.height() - Height, Size.width(), Height);
    Canvas.fillRect(Strip, QApplication::palette().color(QPalette::ToolTipBase));
    Canvas.setPen(Qt::black);
    Canvas.setFont(Plot.font());
    Canvas.drawText(Strip.adjusted(CaptionPadding, 0, -CaptionPadding, 0), CaptionFlags,
                    CaptionLines(Plot, Caption, Size.width()));
}

// The plot alone at PlotSize, drawn as the widget draws it.
QImage PlotOnly(TGraph2D& Plot, QSize PlotSize)
{
    const QSize Shown = Plot.size();
    Plot.resize(PlotSize);
    Plot.Redraw(&Plot);
    QImage Image = Plot.Bitmap.copy();
    Plot.resize(Shown);
    Plot.Redraw(&Plot);
    return Image;
}

QSize PlotSizeFor(const TGraph2D& Plot, QSize Size, const QString& Caption, const QString& Path)
{
    const QSize PlotSize(Size.width(), Size.height() - CaptionHeight(Plot, Caption, Size.width()));
    if (PlotSize.width() < SmallestPlotSide || PlotSize.height() < SmallestPlotSide)
        throw std::runtime_error(
            (Path + QStringLiteral(": a picture of %1 x %2 pixels leaves no room for the plot")
                        .arg(Size.width())
                        .arg(Size.height()))
                .toStdString());
    return PlotSize;
}

}  // namespace

QSize plotpicture::SizeWithCaption(const TGraph2D& Plot, const QString& Caption)
{
    return Plot.size() + QSize(0, CaptionHeight(Plot, Caption, Plot.width()));
}

QImage plotpicture::Render(TGraph2D& Plot, QSize Size, const QString& Caption)
{
    const QImage Drawn = PlotOnly(Plot, PlotSizeFor(Plot, Size, Caption, QStringLiteral("picture")));
    QImage Picture(Size, QImage::Format_RGB32);
    QPainter Canvas(&Picture);
    Canvas.drawImage(0, 0, Drawn);
    DrawCaption(Canvas, Plot, Size, Caption);
    return Picture;
}

QByteArray plotpicture::Encode(TGraph2D& Plot, const QString& Path, QSize Size,
                                const QString& Caption)
{
    QBuffer Bytes;
    Bytes.open(QIODevice::WriteOnly);
    if (QFileInfo(Path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        // The plot is a pixel drawing (its lines are set pixel by pixel), so
        // the SVG carries it as an image; the caption is text.
        const QImage Drawn = PlotOnly(Plot, PlotSizeFor(Plot, Size, Caption, Path));
        QSvgGenerator Svg;
        Svg.setOutputDevice(&Bytes);
        // At 90 dots per inch the size in millimetres that the file states
        // reads back as Size in pixels.
        Svg.setResolution(SvgDotsPerInch);
        Svg.setSize(Size);
        Svg.setViewBox(QRect(QPoint(0, 0), Size));
        Svg.setTitle(QStringLiteral("SRC / LLC calculator"));
        Svg.setDescription(Caption);
        QPainter Canvas(&Svg);
        Canvas.drawImage(0, 0, Drawn);
        DrawCaption(Canvas, Plot, Size, Caption);
    } else {
        const QImage Picture = Render(Plot, Size, Caption);
        if (!Picture.save(&Bytes, "PNG"))
            throw std::runtime_error(
                (Path + QStringLiteral(": the picture could not be encoded")).toStdString());
    }
    return Bytes.data();
}

void plotpicture::Save(TGraph2D& Plot, const QString& Path, QSize Size, const QString& Caption)
{
    WriteFileAtomically(Path, Encode(Plot, Path, Size, Caption));
}

}  // namespace srccalc
