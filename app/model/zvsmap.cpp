/*
 * Turns exact gain points into ZVS map points: ComputeZvsMap has ComputeGrid solve every load and
 * frequency and fill the map's grid axes, then regroups the flat results into rows per load, each
 * converted by ZvsPointOf.
 */
#include "zvsmap.h"

#include <cmath>

namespace srccalc {

std::vector<Extended> DefaultZvsLoads(Extended FullLoad)
{
    constexpr int Count = 10;
    std::vector<Extended> Loads;
    for (int k = 1; k <= Count; ++k)
        Loads.push_back(FullLoad * k / Count);
    return Loads;
}

TZvsPoint ZvsPointOf(const TGainPoint& Point)
{
    TZvsPoint Map;
    Map.Valid = std::isfinite(Point.VoutSecondary) && std::isfinite(Point.VTurnOnMax);
    Map.Reason = Point.Reason;
    if (!Map.Valid) {
        // A reason the gain point gave is kept; this text only fills an empty one.
        if (Map.Reason.isEmpty())
            Map.Reason = QStringLiteral("no complete period to read the switch edges from");
        Map.VTurnOn = Map.TimeMargin = Map.VoutSecondary = NaNValue();
        return Map;
    }
    Map.Zvs = Point.Zvs;
    Map.VTurnOn = Point.VTurnOnMax;
    Map.TimeMargin = Point.Zvs ? Point.ZvsTimeMargin : NaNValue();
    Map.VoutSecondary = Point.VoutSecondary;
    return Map;
}

TZvsMap ComputeZvsMap(const TSimulationInputs& Engine, const TGainRequest& Request,
                      const TPointRun& Run)
{
    TZvsMap Map;
    // Points come back flat, all frequencies of one load together.
    const std::vector<TGainPoint> Points = ComputeGrid(Engine, Request, false, Run, Map);
    Map.Ratio = Request.Ratio;
    const std::size_t Width = Map.Frequencies.size();
    for (std::size_t l = 0; l < Map.Loads.size(); ++l) {
        std::vector<TZvsPoint>& Row = Map.Points.emplace_back();
        for (std::size_t k = 0; k < Width; ++k)
            Row.push_back(ZvsPointOf(Points[l * Width + k]));
    }
    return Map;
}

TZvsMap ComputeZvsMap(const srccalc::Simulation& Sim, const TGainRequest& Request, const TPointRun& Run)
{
    return ComputeZvsMap(InputsOf(Sim), Request, Run);
}

}  // namespace srccalc
