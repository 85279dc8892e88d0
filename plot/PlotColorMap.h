// Values on a rectangular grid drawn as coloured cells, with the cell edges
// where the values cross a level drawn as a line, and a colour scale.
#pragma once

#include "PlotRenderObj.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace srccalc {

class TGraph2D::TColorMap : public TRenderObj {
public:
    explicit TColorMap(TGraph2D* Graph);

    // Fills each cell in the colour of its value; a NaN value leaves the
    // cell empty. Then the level line, then the scale at the right edge.
    void Draw() override;

    // Cell centres along X and Y, each ascending; Values[row][column] with
    // one row per Y centre and one column per X centre. A cell reaches
    // halfway to its neighbours, and as far on the open side.
    std::vector<Extended> XCentres, YCentres;
    std::vector<std::vector<Extended>> Values;
    // False draws no cells, only the level line (a boundary laid over
    // another map).
    bool FillCells = true;

    // The colour of a value: Palette's colours (0x00BBGGRR) equally spaced
    // from ScaleMin to ScaleMax, blended linearly between them; values
    // outside take the end colours.
    std::vector<std::uint32_t> Palette;
    Extended ScaleMin = 0, ScaleMax = 1;

    // Where two neighbouring cells lie on different sides of Level (one at
    // or below it, the other above), their common edge is drawn in the
    // drawable's ink colour. NaN draws no such line.
    Extended Level = NaNValue();
    // When set, cells at or below Level take this colour instead of the
    // palette's, and the scale shows it in a box of its own under the bar.
    bool UseLevelColor = false;
    std::uint32_t LevelColor = 0;

    // The scale: a bar of the palette at the right edge, labelled with
    // ScaleMin, ScaleMax and the middle, "Title [Unit]" above it. No bar
    // when ScaleWidth is 0.
    QString ScaleTitle, ScaleUnit;
    std::int32_t ScaleWidth = 16;  // px

    // The colour of a value by the palette (and LevelColor when used).
    std::uint32_t ColorOf(Extended Value) const;

    // The edges of Centres' cells: one more than there are centres.
    static std::vector<Extended> CellEdges(const std::vector<Extended>& Centres);

private:
    std::uint32_t PaletteColor(Extended Value) const;
    void DrawCells(const std::vector<std::int32_t>& XEdges, const std::vector<std::int32_t>& YEdges);
    void DrawLevelLine(const std::vector<std::int32_t>& XEdges, const std::vector<std::int32_t>& YEdges);
    void DrawScale();
};

}  // namespace srccalc
