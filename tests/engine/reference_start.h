// The reference circuit at an engine's parameters, started where the
// engine's last run started: what a test hands over to the step-by-step
// integration to check a period the engine found. Only values cross over,
// no code: the reference stays independent of the engine.
#pragma once

#include "reference_circuit.h"
#include "simulation.h"

#include <algorithm>
#include <cmath>

namespace reference {

inline Circuit CircuitOf(const srccalc::CircuitParameters& E)
{
    return {static_cast<double>(E.Vin),  static_cast<double>(E.Vout), static_cast<double>(E.Cq1 + E.Cq2),
            static_cast<double>(E.Cres), static_cast<double>(E.Ls1),  static_cast<double>(E.Lh),
            static_cast<double>(E.Ls2),  static_cast<double>(E.R2),   static_cast<double>(E.Ton),
            static_cast<double>(E.Toff)};
}

// The state the engine's last run started from, and the rectifier's
// conduction there (+1, −1, 0 blocking).
struct Start {
    State At;
    int Rectifier = 0;
    // The run's sizes, for the dead band in which a limit counts as reached.
    double CurrentScale = 1, VoltageScale = 1;
};

inline Start StartOf(const srccalc::Simulation& Sim)
{
    Start S;
    S.At.vCres = static_cast<double>(Sim.Shown.Start.Vcres);
    S.At.ih = static_cast<double>(Sim.Shown.Start.Ih);
    S.At.i2 = static_cast<double>(Sim.Shown.Start.I2);
    S.At.i1 = S.At.ih + S.At.i2;
    S.Rectifier = S.At.i2 > 0 ? 1 : S.At.i2 < 0 ? -1 : 0;
    S.CurrentScale = std::max({1e-6, static_cast<double>(Sim.Shown.IOnMax), static_cast<double>(Sim.Shown.IOffMax),
                               std::fabs(S.At.ih), std::fabs(S.At.i2)});
    S.VoltageScale =
        std::max({static_cast<double>(Sim.Params.Vin), static_cast<double>(Sim.Params.Vout), std::fabs(S.At.vCres)});
    return S;
}

}  // namespace reference
