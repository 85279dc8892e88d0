// Random inputs for the calculator window: one complete set of field texts,
// coupling boxes and view per draw, from a seeded generator so that a run can
// be repeated exactly. Values are log-uniform over wide ranges and mixed with
// zeros, negative values, extreme magnitudes and texts that do not parse.
#pragma once

#include <QString>

#include <cstdint>
#include <random>

struct TParameterSet {
    // Texts as the user types them (decimal separator of the locale).
    QString Vin, Cq1, Cq2, Cres, Ls1, Ls2, Lh, R2, U, Iout, Vout, Ton, Toff, Steps;
    bool Ls2FollowsLs1 = false;  // Ls2FollowsLs1
    bool AutoCres = false;       // CresFollowsTiming
    bool Cq2FollowsCq1 = true;   // Cq2FollowsCq1
    bool CurrentGiven = true;    // IoutGivenButton, else VoutGivenButton
    bool Transformed = true;     // CheckBoxTransform
    bool AutoZoom = true;        // CheckBoxAutoView
    int TrackBar = 50;           // 0 .. 100
    int View = 1;                // 0 start-up, 1 steady state, 2 load sweep

    // One line per set, for the failure messages.
    QString Describe() const;
};

class TParameterSetGenerator {
public:
    explicit TParameterSetGenerator(std::uint64_t Seed) : Random(Seed) {}

    // The load sweep runs MaxSteps steady-state searches at most, which keeps
    // every set bounded in time. A share of the sets holds only values in
    // range, so that the engine really runs; the others are hostile.
    TParameterSet Next(int MaxSteps);

private:
    enum class TQuantity { Capacitance, Inductance, Resistance, Voltage, Current, Time, Ratio };

    // In range, unless Hostile: then zeros, negative values, extremes and
    // unreadable texts too.
    QString ValueText(TQuantity Quantity, bool Hostile);
    QString StepsText(int MaxSteps);
    QString Written(double Value);
    double LogUniform(double Lo, double Hi);
    bool Chance(double p);

    std::mt19937_64 Random;
};
