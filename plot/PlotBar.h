// A marker line across the whole plot.
#pragma once

#include "PlotRenderObj.h"

#include <QString>

#include <cstdint>

namespace srccalc {

class TGraph2D::TBar : public TRenderObj {
public:
    TBar(TGraph2D* Graph, std::int32_t Kind);

    // Draws in the pen colour left by whatever was drawn before it, or in
    // its own colour when OwnColor is set. A NaN Position draws nothing.
    void Draw() override;

    const std::int32_t Kind;        // 1 = vertical line at X = Position, else horizontal at Y
    TLineStyle Style = TLineStyle::Solid;
    Extended Position = 0;
    // Written beside a vertical line's top end, in the line's colour; none
    // when empty.
    QString Caption;
};

}  // namespace srccalc
