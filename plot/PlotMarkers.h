// Open squares at stored points, to single points out on a curve.
#pragma once

#include "PlotRenderObj.h"

#include <cstdint>

namespace srccalc {

class TGraph2D::TMarkers : public TRenderObj {
public:
    explicit TMarkers(TGraph2D* Graph);

    // A point with a NaN coordinate is skipped. A marker of the same Name as
    // a curve is hidden and shown with it; markers have no legend entry.
    void Draw() override;

    TFunctionBuff Points;
    std::int32_t HalfSize = 3;  // px from the centre to a side
};

}  // namespace srccalc
