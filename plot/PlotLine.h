// A polyline through stored points.
#pragma once

#include "PlotRenderObj.h"

#include <cstdint>

namespace srccalc {

class TGraph2D::TLine : public TRenderObj {
public:
    explicit TLine(TGraph2D* Graph);

    // Needs two points; a point with a NaN coordinate lifts the pen.
    void Draw() override;

    bool AutoRange = false;   // points inside the X range widen YAxis's data range
    TFunctionBuff Points;
    TLineStyle Style = TLineStyle::Solid;
};

}  // namespace srccalc
