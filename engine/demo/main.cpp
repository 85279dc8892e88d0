// srccalc-engine: runs the default operating point through the steady-state
// search and prints the result, without any window.
#include "functions.h"
#include "numbertext.h"

#include <cstdio>

namespace {
void Print(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
}

QString Row(const char* name, Extended value, const char* unit)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(name), -10)
        .arg(FloatToText(value))
        .arg(QLatin1String(unit));
}
}  // namespace

int main()
{
    using S = TSRCValues;
    S::EngineInit();

    // Default operating point, all secondary quantities referred to the primary.
    const Extended IoutPrimary = 1.0L;  // A
    S::Vin = 380;
    S::Cq1 = S::Cq2 = 40e-12L;
    S::Cres = 100e-9L;
    S::Ls1 = S::Ls2 = 5e-6L;
    S::Lh = 700e-6L;
    S::R2 = 2;
    S::Ratio = 10;
    S::Ton = 3e-6L;
    S::Toff = 50e-9L;

    // Start values as the window sets them before a recompute.
    S::ParamsInvalid = false;
    S::IhStart = 0;
    S::VcresStart = 190;

    const Extended VoutPrimary =
        S::FindSteadyState((S::Toff + S::Ton) * (IoutPrimary * 2), -1.0L);

    Print(QStringLiteral("Steady state at Vin 380 V, I'out 1 A, Ton 3 us, Toff 50 ns"));
    Print(Row("V'out", VoutPrimary, "V"));
    Print(Row("Vout", VoutPrimary / S::Ratio, "V (secondary)"));
    Print(Row("VOnMax", S::VOnMax, "V"));
    Print(Row("IOnMax", S::IOnMax, "A"));
    Print(Row("IOffMax", S::IOffMax, "A"));
    Print(QStringLiteral("ErrorText  \"%1\"").arg(S::ErrorText));
    Print(QStringLiteral("ParamsInvalid %1").arg(S::ParamsInvalid ? "true" : "false"));
    Print(QStringLiteral("Last period (%1 intervals):").arg(S::States.size()));
    for (const auto& s : S::States) {
        Print(QStringLiteral("  %1 %2 .. %3 s")
                  .arg(S::StateName(s->State), -6)
                  .arg(FloatToText(s->TStart), 22)
                  .arg(FloatToText(s->TEnd), -22));
    }
    S::ClearStates();
    return S::ErrorText.isEmpty() ? 0 : 1;
}
