// The plot widget with its axes and drawables.
#pragma once

#include "Graph2DWidget.h"
#include "PlotAxis.h"
#include "PlotBar.h"
#include "PlotColorMap.h"
#include "PlotFunction.h"
#include "PlotLine.h"
#include "PlotMarkers.h"
#include "PlotRenderObj.h"

namespace srccalc {



}  // namespace srccalc
