// The plot as a picture to keep: the plot with its legend and, under it, a
// caption line (the operating point), as PNG or SVG.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace srccalc {

class TGraph2D;

namespace plotpicture {

// Renders Plot at Size (the plot above, the caption line below it when
// Caption is not empty) and leaves the widget as it was. A caption wider
// than the picture takes as many lines as it needs, broken between its
// figures (set apart by three spaces).
QImage Render(TGraph2D& Plot, QSize Size, const QString& Caption);
// Writes the picture to Path: SVG when the name ends in ".svg", PNG
// otherwise. Throws std::runtime_error "path: reason".
void Save(TGraph2D& Plot, const QString& Path, QSize Size, const QString& Caption);
// The widget's size with the caption lines under it: the picture the
// window saves and copies shows the plot at the size it has on screen.
QSize SizeWithCaption(const TGraph2D& Plot, const QString& Caption);
// The file's bytes, as Save writes them.
QByteArray Encode(TGraph2D& Plot, const QString& Path, QSize Size,
                  const QString& Caption);

}  // namespace plotpicture

}  // namespace srccalc
