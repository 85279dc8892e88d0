// Newton's method (shooting) with the on-time as the fourth unknown. The
// period map is smooth in Ton between changes of the interval chain, as it
// is in the start state: a later gate command only moves the end of the
// interval it falls in, and every later interval starts from there.
#include "regulatedorbit.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <cmath>
#include <utility>

namespace srccalc {

namespace {

constexpr int kUnknowns = 4;                 // v_Cres, i_h, i_2*, Ton
constexpr Extended kTolerance = 1e-12L;      // relative, state and output charge
constexpr Extended kDifferenceStep = 1e-8L;  // forward-difference step, relative to the unknown's scale
constexpr Extended kAlwaysAccept = 1e-9L;    // below this residual a full step is taken as it comes
constexpr int kMaxNewtonSteps = 40;
constexpr int kMaxHalvings = 12;

using TVector = Extended[kUnknowns];

// The period map in (state, Ton): every run into one reused Period,
// counted, with the caller's options.
class TTonMap {
public:
    TTonMap(const CircuitParameters& Params, const TRunOptions& Options) : Params(Params), Options(Options) {}

    // One run from z: the end state and the output charge in End[0..3].
    // False when the run broke or z left the numbers (ErrorText says why).
    bool Run(const TVector& Z, TVector& End, bool Half)
    {
        for (const Extended v : Z)
            if (!std::isfinite(v)) {
                ErrorText = "Newton's method left the range of numbers";
                return false;
            }
        if (!(Z[3] > 0)) {
            ErrorText = "Newton's method asked for an on-time that is not positive";
            return false;
        }
        Params.Ton = Z[3];
        TRunOptions HalfOrWhole = Options;
        HalfOrWhole.HalfPeriod = Half;
        ++Runs;
        if (!RunPeriod(Params, StartValues{Z[0], Z[1], Z[2]}, Last, HalfOrWhole)) {
            ErrorText = Last.ErrorText;
            return false;
        }
        const StartValues E = Last.EndState();
        End[0] = E.Vcres;
        End[1] = E.Ih;
        End[2] = E.I2;
        End[3] = Last.QOut;
        return true;
    }

    CircuitParameters Params;  // Ton: the last run's
    const TRunOptions Options;
    Period Last;
    long Runs = 0;
    std::string ErrorText;
};

// Gaussian elimination with partial pivoting; false when singular.
bool SolveLinear(Extended (&A)[kUnknowns][kUnknowns], TVector& B, TVector& X)
{
    for (int Col = 0; Col < kUnknowns; ++Col) {
        int Pivot = Col;
        for (int Row = Col + 1; Row < kUnknowns; ++Row)
            if (std::fabs(A[Row][Col]) > std::fabs(A[Pivot][Col]))
                Pivot = Row;
        if (!(std::fabs(A[Pivot][Col]) > 0))
            return false;
        std::swap(A[Col], A[Pivot]);
        std::swap(B[Col], B[Pivot]);
        for (int Row = Col + 1; Row < kUnknowns; ++Row) {
            const Extended Factor = A[Row][Col] / A[Col][Col];
            for (int k = Col; k < kUnknowns; ++k)
                A[Row][k] -= Factor * A[Col][k];
            B[Row] -= Factor * B[Col];
        }
    }
    for (int Row = kUnknowns - 1; Row >= 0; --Row) {
        Extended Sum = B[Row];
        for (int k = Row + 1; k < kUnknowns; ++k)
            Sum -= A[Row][k] * X[k];
        X[Row] = Sum / A[Row][Row];
    }
    return true;
}

// The shooting equations at z from its run's End, each divided by its scale:
// the period closes on itself (for the half period: ends on the start
// mirrored about the middle of the bus, M(v, i_h, i_2*) = (Vin − v, −i_h,
// −i_2*)), and carries T·Iout (half of it over the half period).
void Residuals(const CircuitParameters& Params, Extended Iout, bool Half, const TVector& Z, const TVector& End,
               const TVector& EquationScale, TVector& R)
{
    const Extended Period = SwitchingPeriod(Z[3], Params.Toff);
    const TVector Target = {Half ? Params.Vin - Z[0] : Z[0], Half ? -Z[1] : Z[1], Half ? -Z[2] : Z[2],
                            (Half ? Period / 2 : Period) * Iout};
    for (int i = 0; i < kUnknowns; ++i)
        R[i] = (End[i] - Target[i]) / EquationScale[i];
}

Extended SizeOf(const TVector& R)
{
    Extended Size = 0;
    for (const Extended r : R)
        Size = std::max(Size, std::fabs(r));
    return Size;
}

// Forward differences of the period map at Z, one run per unknown.
bool PeriodMapSlopes(TTonMap& Map, const TVector& Z, const TVector& EndOfZ, bool Half, const TVector& Scale,
                     TPeriodMapSlopes& Out)
{
    for (int Col = 0; Col < kUnknowns; ++Col) {
        TVector Shifted = {Z[0], Z[1], Z[2], Z[3]};
        Shifted[Col] += kDifferenceStep * Scale[Col];
        const Extended Delta = Shifted[Col] - Z[Col];  // the step as represented
        TVector ShiftedEnd{};
        if (!Map.Run(Shifted, ShiftedEnd, Half))
            return false;
        for (int Row = 0; Row < kUnknowns; ++Row)
            Out.Slopes[Row][Col] = (ShiftedEnd[Row] - EndOfZ[Row]) / Delta;
    }
    return true;
}

bool SolveOn(TTonMap& Map, Extended Iout, const TRegulatedGuess& Guess, Extended TonMin, Extended TonMax,
             StartValues& State)
{
    const CircuitParameters& Params = Map.Params;
    // Preconditions: a conducting load and a positive first on-time.
    if (!(Iout > 0) || !(Guess.Ton > 0) || !(TonMin < TonMax)) {
        Map.ErrorText = "regulated orbit: needs I'out > 0 and an on-time range";
        return false;
    }
    const bool Half = Params.Cq1 == Params.Cq2;
    TVector Z = {Guess.State.Vcres, Guess.State.Ih, Guess.State.I2, Guess.Ton};

    // Scales that make the unknowns and the equations comparable: volts
    // against the bus, amperes against the larger of the start's currents
    // and the load, seconds against the first on-time, coulombs against the
    // period's output charge.
    const Extended VoltageScale = std::max(Params.Vin, std::fabs(Z[0]));
    const Extended CurrentScale = std::max({std::fabs(Z[1]), std::fabs(Z[2]), Iout});
    const Extended ChargeScale = SwitchingPeriod(Guess.Ton, Params.Toff) / (Half ? 2 : 1) * Iout;
    const TVector UnknownScale = {VoltageScale, CurrentScale, CurrentScale, Guess.Ton};
    const TVector EquationScale = {VoltageScale, CurrentScale, CurrentScale, ChargeScale};

    TVector End{}, R{};
    if (!Map.Run(Z, End, Half))
        return false;
    Residuals(Params, Iout, Half, Z, End, EquationScale, R);
    Extended Size = SizeOf(R);

    // d(target)/dz: the identity for the period's state, its negative for
    // the mirror; the charge target grows with Ton by Iout per second of
    // period (2 s of period per second of Ton, half of it over a half).
    const Extended StateTargetSlope = Half ? -1 : 1;
    const Extended ChargeTargetSlope = (Half ? 1 : 2) * Iout;

    for (int Step = 0; Step < kMaxNewtonSteps; ++Step) {
        if (Size <= kTolerance) {
            if (!(Z[3] >= TonMin && Z[3] <= TonMax)) {
                Map.ErrorText = "regulated orbit: the on-time found lies outside the range asked for";
                return false;
            }
            State = {Z[0], Z[1], Z[2]};
            return true;
        }
        TPeriodMapSlopes Slopes;
        if (!PeriodMapSlopes(Map, Z, End, Half, UnknownScale, Slopes))
            return false;
        Extended System[kUnknowns][kUnknowns];
        TVector Rhs{}, ScaledStep{};
        for (int Row = 0; Row < kUnknowns; ++Row) {
            for (int Col = 0; Col < kUnknowns; ++Col) {
                Extended Target = 0;
                if (Row < 3 && Row == Col)
                    Target = StateTargetSlope;
                else if (Row == 3 && Col == 3)
                    Target = ChargeTargetSlope;
                System[Row][Col] = (Slopes.Slopes[Row][Col] - Target) * UnknownScale[Col] / EquationScale[Row];
            }
            Rhs[Row] = -R[Row];
        }
        if (!SolveLinear(System, Rhs, ScaledStep)) {
            Map.ErrorText = "regulated orbit: the shooting equations are singular";
            return false;
        }

        // Damped step: halve while the residual does not fall.
        Extended Lambda = 1;
        bool Accepted = false;
        TVector Trial{}, TrialEnd{}, TrialR{};
        for (int Halving = 0; Halving <= kMaxHalvings && !Accepted; ++Halving, Lambda /= 2) {
            for (int i = 0; i < kUnknowns; ++i)
                Trial[i] = Z[i] + Lambda * ScaledStep[i] * UnknownScale[i];
            if (!(Trial[3] > 0) || !Map.Run(Trial, TrialEnd, Half))
                continue;
            Residuals(Params, Iout, Half, Trial, TrialEnd, EquationScale, TrialR);
            Accepted = SizeOf(TrialR) < Size || Size <= kAlwaysAccept;
        }
        if (!Accepted) {
            Map.ErrorText = "regulated orbit: Newton's method found no descent";
            return false;
        }
        // A blocked rectifier at the end holds i_2* at exactly zero; the
        // linear solve would leave a rounding rest there.
        if (TrialEnd[2] == 0)
            Trial[2] = 0;
        std::copy(std::begin(Trial), std::end(Trial), std::begin(Z));
        std::copy(std::begin(TrialEnd), std::end(TrialEnd), std::begin(End));
        Residuals(Params, Iout, Half, Z, End, EquationScale, R);
        Size = SizeOf(R);
    }
    Map.ErrorText = "regulated orbit: Newton's method did not converge";
    return false;
}

}  // namespace

TRegulatedResult regulatedorbit::Solve(const CircuitParameters& Params, Extended Iout, const TRegulatedGuess& Guess,
                                        Extended TonMin, Extended TonMax, const TRunOptions& Options,
                                        Period Storage)
{
    TTonMap Map(Params, Options);
    Map.Last = std::move(Storage);
    TRegulatedResult Result;
    Result.Found = SolveOn(Map, Iout, Guess, TonMin, TonMax, Result.State);
    Result.Ton = Map.Params.Ton;
    Result.Run = std::move(Map.Last);
    Result.Periods = Map.Runs;
    if (!Result.Found)
        Result.ErrorText = Map.ErrorText;
    return Result;
}

bool regulatedorbit::Solve(Simulation& Sim, Extended Iout, const TRegulatedGuess& Guess, Extended TonMin,
                            Extended TonMax)
{
    TRegulatedResult Result = Solve(Sim.Params, Iout, Guess, TonMin, TonMax, Sim.RunOptions(), std::move(Sim.Shown));
    if (Result.Periods > 0) {
        Sim.Start = Result.Found ? Result.State : Result.Run.Start;
        Sim.Params.Ton = Result.Ton;
    }
    // The storage lent: its last run, or the period on show as it was.
    Sim.Show(std::move(Result.Run));
    Sim.ErrorText = Result.ErrorText;
    return Result.Found;
}

}  // namespace srccalc
