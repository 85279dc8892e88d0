// srccalc-engine: runs the default operating point through the steady-state
// search and prints the result, with the engine alone (no Qt, no plot).
#include "engine.h"
#include "floattext.h"

#include <cstdio>

int main()
{
    srccalc::Simulation sim;
    // Default operating point, all secondary quantities referred to the primary.
    const srccalc::Extended IoutPrimary = 1.0L;  // A
    sim.Params.Vin = 380;
    sim.Params.Cq1 = sim.Params.Cq2 = 40e-12L;
    sim.Params.Cres = 100e-9L;
    sim.Params.Ls1 = sim.Params.Ls2 = 5e-6L;
    sim.Params.Lh = 700e-6L;
    sim.Params.R2 = 2;
    sim.Params.Ratio = 10;
    sim.Params.Ton = 3e-6L;
    sim.Params.Toff = 50e-9L;
    // Start values as the window sets them before a recompute.
    sim.Start.Vcres = 190;

    const auto VoutPrimary = sim.FindSteadyState(sim.Params.SwitchingPeriod() * IoutPrimary, -1.0L).Vout;
    const auto text = [](srccalc::Extended v) { return srccalc::FloatToString(v); };
    std::printf("Steady state at Vin 380 V, I'out 1 A, Ton 3 us, Toff 50 ns\n");
    std::printf("V'out      %s V\nVout       %s V (secondary)\n", text(VoutPrimary).c_str(),
                text(VoutPrimary / sim.Params.Ratio).c_str());
    std::printf("VOnMax     %s V\nIOnMax     %s A\nIOffMax    %s A\n", text(sim.Shown.VOnMax).c_str(),
                text(sim.Shown.IOnMax).c_str(), text(sim.Shown.IOffMax).c_str());
    std::printf("ErrorText  \"%s\"\nLast period (%zu intervals):\n", sim.ErrorText.c_str(),
                sim.Intervals().size());
    for (const auto& interval : sim.Intervals())
        std::printf("  %-6s %22s .. %s s\n", srccalc::Simulation::StateName(interval->State).c_str(),
                    text(interval->TStart).c_str(), text(interval->TEnd).c_str());
    return sim.ErrorText.empty() ? 0 : 1;
}
