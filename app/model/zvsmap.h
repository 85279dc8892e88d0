// The ZVS map: over a grid of loads and switching frequencies (the dead time
// held), whether both switches turn on at zero voltage, and by how much they
// miss it or keep it. Each point is the exact periodic steady state that a
// gain curve has at that frequency and load.
//
// The quantity mapped is the turn-on voltage: the larger of the voltages the
// gates of Q1 and Q2 close on, V. It is 0 exactly where both switches turn on
// at zero voltage (the body diode holds the midpoint at the rail), and above
// that it is what the hard turn-on costs (½·C·V² per edge), so the ZVS
// boundary is where it leaves 0. Inside the ZVS region, where it is 0, the
// time margin tells how far the boundary is: the smaller of the two switches'
// dead-time surplus (Toff less the time the midpoint took to swing), s.
#pragma once

#include "gaincurve.h"

#include <QString>

#include <vector>

namespace srccalc {

struct TZvsPoint {
    bool Valid = false;          // a stable steady state exists; else Reason says why
    QString Reason;
    Extended VTurnOn = 0;        // larger turn-on voltage of Q1 and Q2, V; 0 = ZVS; NaN if !Valid
    Extended TimeMargin = 0;     // smaller dead-time surplus, s; NaN where a switch misses ZVS or !Valid
    bool Zvs = false;            // both switches turn on at zero voltage
    Extended VoutSecondary = 0;  // V'out of the point, V; NaN if !Valid
};

struct TZvsMap : TDesignGrid {
    Extended Ratio = 1;  // ü of the request, for loads shown on the secondary side
    std::vector<std::vector<TZvsPoint>> Points;  // [load][frequency]
};

// The default loads of a map: ten from 10 % to 100 % of FullLoad in steps of
// 10 % — twice the gain view's five, since a boundary between two loads is
// only placed as finely as the loads are spaced.
std::vector<Extended> DefaultZvsLoads(Extended FullLoad);

// The map point of one exact gain point.
TZvsPoint ZvsPointOf(const TGainPoint& Point);

// Every point of Request's loads × frequencies on Run's workers, each on a
// simulation of its own made from Engine (or Sim, which is not run).
TZvsMap ComputeZvsMap(const TSimulationInputs& Engine, const TGainRequest& Request,
                      const TPointRun& Run = {});
TZvsMap ComputeZvsMap(const srccalc::Simulation& Sim, const TGainRequest& Request,
                      const TPointRun& Run = {});

}  // namespace srccalc
