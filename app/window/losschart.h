// The load sweep's losses: the efficiency against the load and the loss
// terms stacked (switches, then the windings and Cres, the rectifier and
// the core on top: the top curve is the total), on a plot of their own under
// the sweep's curves while a loss input is set.
#pragma once

#include "Graph2D.h"
#include "calculator.h"

#include <array>

namespace srccalc {

class TLossChart {
public:
    explicit TLossChart(QWidget* Parent);

    TGraph2D* Chart() const { return Plot; }

    // Draws the points of Sweep whose budget is valid against their load
    // (ü·I'out with SecondaryLoad), from 0 to LoadEnd.
    void Show(const std::vector<TSweepPoint>& Sweep, bool SecondaryLoad, Extended Ratio, Extended LoadEnd);

    // The stacked sums of one budget, W: switches; + R1, R2, ESR; + the
    // rectifier; + the core (= the total). A term left out adds nothing.
    static std::array<Extended, 4> Stacked(const TLossBudget& Losses);

private:
    TGraph2D* Plot = nullptr;
    TGraph2D::TLine* Efficiency = nullptr;
    std::array<TGraph2D::TLine*, 4> Layers{};
};

}  // namespace srccalc
