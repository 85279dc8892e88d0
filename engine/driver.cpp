// The simulation driver: parameter test, the chain of intervals of one
// switching period, the repetition to the steady state and the search of the
// output voltage for a wanted output charge.
#include "srcvalues.h"

#include "numbertext.h"

#include <array>
#include <cmath>

namespace {
constexpr int kMaxStatePosition = 100;      // a run keeps at most 101 intervals
constexpr int kMaxZeroDurationRepeats = 4;  // the fifth zero-length interval in a row ends a run
constexpr int kFixedModeRounds = 30;
constexpr int kSearchModeRounds = 80;
constexpr Extended kFirstStepShare = 0.25L;  // first voltage step: Vin/4
constexpr Extended kStepShrink = 0.8L;       // per counted period

// kStepShrink^count as the library's pow gives it, each power computed once:
// every period of a search asks for one, and always for the same few.
Extended ShrinkPower(int count)
{
    static std::array<Extended, kSearchModeRounds + 2> powers{};
    static std::array<bool, kSearchModeRounds + 2> known{};
    if (count < 0 || static_cast<std::size_t>(count) >= powers.size())
        return std::pow(kStepShrink, static_cast<Extended>(count));
    const auto i = static_cast<std::size_t>(count);
    if (!known[i]) {
        powers[i] = std::pow(kStepShrink, static_cast<Extended>(count));
        known[i] = true;
    }
    return powers[i];
}

// Not usable as a parameter: the no-value marker, any other NaN, an infinity.
bool Unusable(Extended v)
{
    return IsNaNValue(v) || !std::isfinite(v);
}

bool NotPositive(Extended v)
{
    return Unusable(v) || v <= 0;
}
}  // namespace

void TSRCValues::EngineInit()
{
    States.clear();
    Spares.clear();
    ErrorText.clear();
    Log.clear();
    LogEnabled = false;
    ResetParams();
}

void TSRCValues::ResetParams()
{
    AddLog(QStringLiteral("initial values"));
    Vin = Vout = VcresStart = IhStart = I2Start = 0;
    Cq1 = Cq2 = Cres = Ls1 = Lh = Ls2 = R2 = 1.0L;
    Ton = Toff = 0.1L;
    ParamsInvalid = true;
    QOut = QRes = VOnMax = IOnMax = IOffMax = 0;
}

void TSRCValues::AddLog(const QString& Line)
{
    if (LogEnabled)
        Log.append(Line);
}

// Precondition: T0 finite, Ton + Toff > 0. The instants are built by repeated
// addition from 0, so they match the period end the driver sums up.
TSwitchAction TSRCValues::NextSwitchAction(Extended& TNext, Extended T0)
{
    TNext = 0;
    TSwitchAction action;
    for (;;) {
        if (T0 < TNext) {
            action = saQ1Close;
            break;
        }
        TNext += Ton;
        if (T0 < TNext) {
            action = saQ1Open;
            break;
        }
        TNext += Toff;
        if (T0 < TNext) {
            action = saQ2Close;
            break;
        }
        TNext += Ton;
        if (T0 < TNext) {
            action = saQ2Open;
            break;
        }
        TNext += Toff;
    }

    if (LogEnabled) {
        static const char* const texts[] = {
            "   next switch action: Q1_open    t=",
            "   next switch action: Q1_close    t=",
            "   next switch action: Q2_open    t=",
            "   next switch action: Q2_close    t=",
        };
        AddLog(QLatin1String(texts[action]) + FloatToText(TNext));
    }
    return action;
}

// Every rejected value resets the whole set at once; later tests then see
// the (valid) defaults.
void TSRCValues::TestParams()
{
    if (Unusable(Vin) || Vin < 0)
        ResetParams();
    if (Unusable(Vout) || Vout < 0)
        ResetParams();
    if (Unusable(VcresStart))
        ResetParams();
    if (Unusable(IhStart))
        ResetParams();
    for (const Extended* v : {&Cq1, &Cq2, &Cres, &Ls1, &Ls2, &Lh, &R2, &Ton, &Toff}) {
        if (NotPositive(*v))
            ResetParams();
    }
}

// True when the interval just calculated can be continued from: it found a
// solution and its end values are finite. Otherwise ErrorText says why.
bool TSRCValues::CheckFinished(const TSRCValues& Interval)
{
    if (!CalcFailure.isEmpty()) {
        ErrorText = CalcFailure;
        return false;
    }
    const Extended d = Interval.Duration();
    const Extended values[] = {Interval.TEnd,     Interval.Ih(d),   Interval.I2(d),
                               Interval.VCres(d), Interval.VMid(d), QRes,
                               QOut};
    for (Extended v : values) {
        if (!std::isfinite(v)) {
            ErrorText = QStringLiteral("Values not finite at the end of state ") +
                        StateName(Interval.State) + QStringLiteral(" from t=") +
                        FloatToText(Interval.TStart) + QStringLiteral(" (numeric overflow)");
            return false;
        }
    }
    return true;
}

bool TSRCValues::RunPeriod()
{
    if (LogEnabled)
        AddLog(QStringLiteral(" period   Vin=") + FloatToText(Vin) + QStringLiteral("   Vout=") +
               FloatToText(Vout));

    ErrorText.clear();
    bool result = true;
    QOut = QRes = VOnMax = IOnMax = IOffMax = 0;

    TestParams();
    RunVcresStart = VcresStart;
    RunIhStart = IhStart;
    RunI2Start = I2Start;
    ++PeriodCount;

    // Every period starts with Q1 closed; the rectifier conducts when the
    // secondary carries current.
    const TSwitchState first{smClosed, smOff, I2Start != 0};
    EnsureState(0, first);
    States[0]->Calculate(nullptr);
    if (!CheckFinished(*States[0])) {
        ReleaseStatesFrom(0);
        return false;
    }

    Extended t = States[0]->Duration();
    Extended prevEnd = 0;
    int zeroCount = 0;
    int j = 1;
    const Extended periodEnd = HalfPeriod ? Toff + Ton : Toff + Ton + Ton + Toff;
    while (t < periodEnd) {
        TSRCValues& prev = *States[j - 1];
        if (!EnsureState(j, prev.NextState)) {
            result = false;
            ErrorText = QStringLiteral("A state (") + StateName(prev.State) +
                        QStringLiteral(", @Vcres_0 = ") + FloatToText(prev.Vcres0) +
                        QStringLiteral(") has no follower (nextState = none)");
            break;
        }

        TSRCValues& current = *States[j];
        current.Calculate(&prev);
        if (!CheckFinished(current)) {
            result = false;
            break;
        }
        t = current.TStart + current.Duration();

        if (t == prevEnd)
            ++zeroCount;
        else
            zeroCount = 0;
        if (zeroCount > kMaxZeroDurationRepeats) {
            result = false;
            ErrorText = QStringLiteral("Zero Duration Loop detected!");
            break;
        }

        prevEnd = t;
        ++j;
        if (j > kMaxStatePosition) {
            ErrorText = QStringLiteral("Too many states!");
            break;
        }
    }

    // The cache holds exactly the intervals of this run.
    ReleaseStatesFrom(static_cast<std::size_t>(j));
    return result;
}

Extended TSRCValues::FindSteadyState(Extended QTarget, Extended VoutFixed)
{
    AddLog(QStringLiteral("goto steady state"));

    Extended estimate = Vin * 0.5L;
    Extended step = estimate / 5.0L;
    Extended prevStep = step;
    int count = 0;
    int zeroRounds = 0;
    const bool fixedMode = VoutFixed >= 0;
    const int maxRounds = fixedMode ? kFixedModeRounds : kSearchModeRounds;

    if (QTarget >= 0 && fixedMode)
        ShowMessage(QStringLiteral("Not Implemented"));

    for (;;) {
        if (fixedMode) {
            Vout = VoutFixed;
            ++count;
            if (!RunPeriod())
                break;
        } else {
            // Move the output voltage towards the wanted output charge by
            // geometrically shrinking steps: up when the period delivered
            // too much, down otherwise.
            Vout = estimate;
            if (!RunPeriod())
                break;
            const Extended q = QOut;
            if (q == 0) {
                step = -std::fabs(prevStep) * 0.5L;
                ++zeroRounds;
            } else if (q > QTarget) {
                step = Vin * kFirstStepShare * ShrinkPower(count);
                prevStep = step;
                ++count;
            } else {
                step = -Vin * kFirstStepShare * ShrinkPower(count);
                prevStep = step;
                ++count;
            }
            estimate = estimate + step;
        }

        // The next period starts where this one ended, with the magnetising
        // current lowered by its mean over the period.
        const TSRCValues& last = *States.back();
        const Extended d = last.Duration();
        I2Start = last.I2(d);
        IhStart = last.Ih(d) - QRes / ((Toff + Ton) * 2.0L);
        VcresStart = last.VCres(d);

        if (estimate < 0)
            break;
        if (zeroRounds > 2 * maxRounds) {
            ErrorText = QStringLiteral("Cannot find stationary state!");
            break;
        }
        if (count > maxRounds)
            break;
    }
    return estimate;
}
