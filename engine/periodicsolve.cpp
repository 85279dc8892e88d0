// Shooting method for the periodic steady state. The period map
//   P(x, V'out) = state after one RunPeriod from x = (v_Cres, i_h, i_2*)
// is smooth between changes of the interval chain, and its fixed point
// x = P(x, V'out) is the periodic orbit; with the output current given, the
// output charge of the period q(x, V'out) = QTarget is the fourth equation
// for the fourth unknown V'out. Newton's method on these equations with the
// Jacobian from the intervals' closed forms (runsensitivity.h; forward
// differences where the run has no derivative), damped by step halving while
// far away.
#include "periodicsolve.h"

#include "floattext.h"
#include "orbitslope.h"
#include "runsensitivity.h"
#include "simulation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace srccalc {

namespace {

constexpr Extended kTolerance = 1e-12L;       // relative, state and output charge: Newton's target
// Where Newton stalls short of its target (a lightly damped tank, whose
// period map is nearly singular in I - J), an orbit whose whole period
// closes to this is still given; the shown residual says which holds.
constexpr Extended kConfirmedTolerance = 1e-9L;
constexpr Extended kDifferenceStep = 1e-8L;   // forward-difference step, relative to the unknown's scale
constexpr Extended kAlwaysAccept = 1e-9L;     // below this residual a full step is taken as it comes
constexpr Extended kStableBelow = 1 - 1e-7L;  // contraction of a stable orbit, with margin for the differences
constexpr int kWarmUpPeriods = 3;             // ordinary periods before Newton's second try
constexpr int kSearchWarmUpPeriods = 12;      // the same with the output voltage searched
constexpr int kEarlySearchWarmUpPeriods = 3;  // searched, before Newton's first try
constexpr int kMaxNewtonSteps = 60;
constexpr int kRelaxationPeriods = 8;         // ordinary periods when Newton stalls
constexpr int kMaxRelaxations = 4;
constexpr int kMaxHalvings = 16;
constexpr int kMaxVoltageHalvings = 60;       // lowering V'out until the rectifier conducts

// The procedure's rule for moving the output voltage during the warm-up.
constexpr Extended kFirstStepShare = 0.25L;
constexpr Extended kStepShrink = 0.8L;

constexpr int kMaxUnknowns = 4;
using TVector = std::array<Extended, kMaxUnknowns>;  // v_Cres, i_h, i_2*, V'out
using TMatrix = std::array<TVector, kMaxUnknowns>;

// The period map as the solves call it: every run from a state and an
// output voltage into one reused Period, counted, with the caller's options.
class TPeriodMap {
public:
    TPeriodMap(const CircuitParameters& Params, const TRunOptions& Options) : Params(Params), Options(Options) {}

    // One period (or its first half) from the state z[0..2] at the output
    // voltage z[3]: the end state in end[0..2] and the output charge. False
    // when the run broke or did not reach its end; ErrorText then says why.
    // The first half of the whole period run last from the same point is
    // read off that period, whose first intervals it is, instead of run
    // again (Last then holds the whole period, HalfIntervals the half's).
    bool Run(const TVector& z, TVector& end, Extended& charge, bool half = false)
    {
        if (!Usable(z))
            return false;
        if (half && ReadHalf(z, end, charge))
            return true;
        Params.Vout = z[3];
        TRunOptions options = Options;
        options.HalfPeriod = half;
        ++Runs;
        LastFrom = z;
        LastHalf = half;
        HalfRead = false;
        LastReached = RunPeriod(Params, StartValues{z[0], z[1], z[2]}, Last, options);
        if (!LastReached) {
            ErrorText = Last.ErrorText;
            return false;
        }
        Ends(end, charge);
        return true;
    }

    // The whole period from z, as Run; where the last run was the first half
    // from z, it is carried on to the end instead of run from the start, and
    // where it was the whole period from z, that is the answer. (Not with a
    // log, which shows every run from its start.)
    bool RunWhole(const TVector& z, TVector& end, Extended& charge)
    {
        if (!Usable(z))
            return false;
        if (!Options.Log && LastReached && SameStart(z)) {
            if (!LastHalf) {
                HalfRead = false;
                Ends(end, charge);
                return true;
            }
            if (!HalfRead) {
                ++Runs;
                LastHalf = false;
                LastReached = CompletePeriod(Last, Options);
                if (!LastReached) {
                    ErrorText = Last.ErrorText;
                    return false;
                }
                Ends(end, charge);
                return true;
            }
        }
        return Run(z, end, charge);
    }

    // The intervals of the last run or half read: what its derivatives chain.
    std::size_t IntervalsOfLast() const { return HalfRead ? HalfIntervals : Last.Intervals.size(); }

    // The procedure's carry-over from one period to the next: the end state
    // with the magnetising current lowered by its mean over the period, which
    // removes the slowest part of the start-up transient at once.
    void CarryOver(TVector& z) const
    {
        const StartValues e = Last.EndState();
        z[0] = e.Vcres;
        z[1] = e.Ih - Last.QRes / Params.SwitchingPeriod();
        z[2] = e.I2;
    }

    void AddLog(const std::string& Line) const
    {
        if (Options.Log)
            Options.Log->push_back(Line);
    }

    CircuitParameters Params;  // V'out: the last run's
    const TRunOptions Options;
    Period Last;               // the last run
    TSensitivityProbes Probes; // the derivatives' interval objects, kept over the solve
    long Runs = 0;
    std::string ErrorText;

private:
    // A start value that is no number, or a negative output voltage, is
    // no period of the circuit.
    bool Usable(const TVector& z)
    {
        if (!std::all_of(z.begin(), z.end(), [](Extended v) { return std::isfinite(v); }) || z[3] < 0) {
            ErrorText = "Newton's method left the range of numbers";
            return false;
        }
        return true;
    }

    // The last run started from z, bit for bit (zeros of either sign told apart).
    bool SameStart(const TVector& z) const
    {
        for (int i = 0; i < kMaxUnknowns; ++i)
            if (!(z[i] == LastFrom[i] && std::signbit(z[i]) == std::signbit(LastFrom[i])))
                return false;
        return true;
    }

    bool ReadHalf(const TVector& z, TVector& end, Extended& charge)
    {
        THalfOfPeriod half;
        if (Options.Log || !LastReached || LastHalf || !SameStart(z) || !FirstHalf(Last, half))
            return false;
        HalfRead = true;
        HalfIntervals = half.Intervals;
        end = {half.End.Vcres, half.End.Ih, half.End.I2, 0};
        charge = half.QOut;
        return true;
    }

    void Ends(TVector& end, Extended& charge) const
    {
        const StartValues e = Last.EndState();
        end = {e.Vcres, e.Ih, e.I2, 0};
        charge = Last.QOut;
    }

    TVector LastFrom{};          // where the last run started
    bool LastHalf = false;       // it ran the first half only
    bool LastReached = false;    // it reached its end
    bool HalfRead = false;       // the last answer was the first half read off it
    std::size_t HalfIntervals = 0;
};

// Gaussian elimination with partial pivoting on the first n rows and
// columns; false when the matrix is singular.
bool SolveLinear(TMatrix a, TVector b, int n, TVector& x)
{
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
                pivot = row;
        if (!(std::fabs(a[pivot][col]) > 0))
            return false;
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        for (int row = col + 1; row < n; ++row) {
            const Extended factor = a[row][col] / a[col][col];
            for (int k = col; k < n; ++k)
                a[row][k] -= factor * a[col][k];
            b[row] -= factor * b[col];
        }
    }
    for (int row = n - 1; row >= 0; --row) {
        Extended sum = b[row];
        for (int k = row + 1; k < n; ++k)
            sum -= a[row][k] * x[k];
        x[row] = sum / a[row][row];
    }
    return true;
}

// Spectral radius of the 3x3 matrix j: the largest modulus among the roots of
// its characteristic polynomial  l^3 + a l^2 + b l + c. A cubic has a real
// root, found by bisection inside the Cauchy bound; dividing it out leaves a
// quadratic for the other two.
Extended SpectralRadius3(const TMatrix& j)
{
    const Extended trace = j[0][0] + j[1][1] + j[2][2];
    const Extended minors = j[0][0] * j[1][1] - j[0][1] * j[1][0] + j[0][0] * j[2][2] -
                            j[0][2] * j[2][0] + j[1][1] * j[2][2] - j[1][2] * j[2][1];
    const Extended det = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
                         j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
                         j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
    const Extended a = -trace, b = minors, c = -det;
    const auto cubic = [&](Extended l) { return ((l + a) * l + b) * l + c; };

    const Extended bound = 1 + std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    Extended lo = -bound, hi = bound;  // cubic(lo) < 0 < cubic(hi)
    for (int i = 0; i < 200 && hi - lo > 0; ++i) {
        const Extended mid = (lo + hi) / 2;
        if (mid == lo || mid == hi)
            break;
        (cubic(mid) < 0 ? lo : hi) = mid;
    }
    const Extended root = (lo + hi) / 2;

    // l^2 + p l + q with p = a + root, q = b + root·p.
    const Extended p = a + root;
    const Extended q = b + root * p;
    const Extended discriminant = p * p - 4 * q;
    Extended radius = std::fabs(root);
    if (discriminant >= 0) {
        const Extended s = std::sqrt(discriminant);
        radius = std::max({radius, std::fabs((-p + s) / 2), std::fabs((-p - s) / 2)});
    } else {
        radius = std::max(radius, std::sqrt(std::max(q, Extended(0))));
    }
    return radius;
}

std::string Refusal(const std::string& Reason)
{
    return "exact periodic solve: " + Reason;
}

}  // namespace

Extended periodicsolve::ShownResidual(const Period& Run)
{
    if (Run.Intervals.empty() || !Run.Intervals.back())
        return NaNValue();
    const StartValues end = Run.EndState();
    const StartValues& start = Run.Start;
    const Extended voltageScale = std::max(Run.Params.Vin, std::fabs(start.Vcres));
    const Extended currentScale = std::max({std::fabs(start.Ih), std::fabs(start.I2), Run.IOnMax, Run.IOffMax});
    const Extended changes[] = {
        std::fabs(end.Vcres - start.Vcres) / voltageScale,
        std::fabs(end.Ih - start.Ih) / currentScale,
        std::fabs(end.I2 - start.I2) / currentScale,
    };
    Extended residual = 0;
    for (Extended change : changes) {
        if (std::isnan(change))  // 0/0: no current at all in the period
            continue;
        residual = std::max(residual, change);
    }
    return residual;
}

namespace {

// Newton's method on the shooting equations, over the whole period
//   P(x, V'out) - x = 0,            q(x, V'out) - QTarget = 0,
// or, for a symmetric half bridge (Cq1 = Cq2), over its first half, whose
// end is the start mirrored about the midpoint of the bus:
//   H(x, V'out) - M(x) = 0,         q_half(x, V'out) - QTarget/2 = 0,
//   M(v_Cres, i_h, i_2*) = (Vin - v_Cres, -i_h, -i_2*).
// The second costs half a period per evaluation and has the same orbit.
class TShooting {
public:
    TShooting(TPeriodMap& Map, Extended QTarget, const TVector& Start,
              const TVector& UnknownScale, const TVector& EquationScale)
        : Map(Map), QTarget(QTarget), ChargeGiven(QTarget > 0), N(QTarget > 0 ? 4 : 3), Z(Start),
          UnknownScale(UnknownScale), EquationScale(EquationScale)
    {
    }

    // Runs Newton's method in the given form from the present point. False
    // when a run broke (ErrorText says why); Converged() tells the rest.
    bool Run(bool Half);
    bool Converged() const { return Size <= kTolerance; }
    Extended ResidualSize() const { return Size; }
    const TVector& Point() const { return Z; }
    Extended Charge() const { return ChargeOfZ; }
    // Spectral radius of the whole period map's state Jacobian at the
    // present point (a Jacobian taken earlier on the way is renewed). False
    // when a run broke.
    bool Contraction(Extended& Radius);

private:
    bool Evaluate(const TVector& At, TVector& End, Extended& Charge) const
    {
        return Map.Run(At, End, Charge, Half);
    }
    TVector Residuals(const TVector& At, const TVector& End, Extended Charge) const;
    Extended SizeOf(const TVector& R) const;
    bool SetPoint(const TVector& At);  // evaluates there
    bool TakeJacobian();
    bool TakeDifferenceJacobian();
    bool Relax();

    TPeriodMap& Map;
    const Extended QTarget;
    const bool ChargeGiven;
    const int N;
    bool Half = false;
    bool JacobianHalf = false;
    TVector Z;
    TVector EndOfZ{};
    Extended ChargeOfZ = 0;
    Extended Size = 0;
    const TVector UnknownScale;
    const TVector EquationScale;
    TMatrix Jacobian{};         // d(end, charge)/d(z)
    bool HaveJacobian = false;  // any Jacobian of the present form
    bool JacobianAtZ = false;   // taken at the present point
    bool SimAtZ = false;        // the map's last run is the one from the present point
};

TVector TShooting::Residuals(const TVector& At, const TVector& End, Extended Charge) const
{
    const TVector target = Half ? TVector{Map.Params.Vin - At[0], -At[1], -At[2], 0} : At;
    TVector r{};
    for (int i = 0; i < 3; ++i)
        r[i] = End[i] - target[i];
    r[3] = ChargeGiven ? Charge - (Half ? QTarget / 2 : QTarget) : 0;
    return r;
}

Extended TShooting::SizeOf(const TVector& R) const
{
    Extended size = 0;
    for (int i = 0; i < N; ++i)
        size = std::max(size, std::fabs(R[i]) / EquationScale[i]);
    return size;
}

bool TShooting::SetPoint(const TVector& At)
{
    Z = At;
    SimAtZ = false;
    if (!Evaluate(Z, EndOfZ, ChargeOfZ))
        return false;
    SimAtZ = true;
    Size = SizeOf(Residuals(Z, EndOfZ, ChargeOfZ));
    JacobianAtZ = false;
    return true;
}

// From the closed forms of the run at the present point; where that run has
// no derivative (an event it only grazes), by differences.
bool TShooting::TakeJacobian()
{
    if (!SimAtZ) {
        if (!Evaluate(Z, EndOfZ, ChargeOfZ))
            return false;
        SimAtZ = true;
    }
    TRunSensitivity s;
    std::string reason;
    if (!RunSensitivity(Map.Last, s, reason, Map.Probes, Map.IntervalsOfLast()))
        return TakeDifferenceJacobian();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            Jacobian[row][col] = s.EndByStart[row][col];
        Jacobian[row][3] = s.EndByVout[row];
        Jacobian[3][row] = s.ChargeByStart[row];
    }
    Jacobian[3][3] = s.ChargeByVout;
    HaveJacobian = JacobianAtZ = true;
    JacobianHalf = Half;
    return true;
}

// Forward differences, one run per unknown.
bool TShooting::TakeDifferenceJacobian()
{
    SimAtZ = false;
    for (int col = 0; col < N; ++col) {
        TVector shifted = Z;
        shifted[col] += kDifferenceStep * UnknownScale[col];
        const Extended delta = shifted[col] - Z[col];  // the step as represented
        TVector shiftedEnd{};
        Extended shiftedCharge = 0;
        if (!Evaluate(shifted, shiftedEnd, shiftedCharge))
            return false;
        for (int row = 0; row < 3; ++row)
            Jacobian[row][col] = (shiftedEnd[row] - EndOfZ[row]) / delta;
        Jacobian[3][col] = (shiftedCharge - ChargeOfZ) / delta;
    }
    HaveJacobian = JacobianAtZ = true;
    JacobianHalf = Half;
    return true;
}

// Ordinary periods carry the point past a kink of the map (an interval
// appearing or vanishing) where Newton finds no descent.
bool TShooting::Relax()
{
    TVector end{};
    Extended charge = 0;
    for (int i = 0; i < kRelaxationPeriods; ++i) {
        if (!Map.Run(Z, end, charge))
            return false;
        Map.CarryOver(Z);
    }
    if (!SetPoint(Z))
        return false;
    // A blocked rectifier leaves the charge without a slope in V'out.
    for (int i = 0; ChargeGiven && ChargeOfZ == 0 && i < kMaxVoltageHalvings; ++i) {
        TVector lower = Z;
        lower[3] *= 0.5L;
        if (!SetPoint(lower))
            return false;
    }
    HaveJacobian = false;
    return true;
}

bool TShooting::Run(bool InHalf)
{
    Half = InHalf;
    if (!SetPoint(Z))
        return false;
    HaveJacobian = HaveJacobian && JacobianHalf == Half;
    int relaxations = 0;

    // The contraction needs a Jacobian even when the start is already periodic.
    for (int iteration = 0; iteration < kMaxNewtonSteps; ++iteration) {
        // A Jacobian at every new point: from the closed forms it costs no
        // run, and full Newton steps converge quadratically.
        if (!HaveJacobian && !TakeJacobian())
            return false;
        if (Converged())
            return true;

        // (d(end)/dz - d(target)/dz) dz = -r, scaled by rows and columns;
        // the target's derivative is I for the period, -I for the mirror.
        const Extended targetSlope = Half ? -1 : 1;
        const TVector r = Residuals(Z, EndOfZ, ChargeOfZ);
        TMatrix system{};
        TVector rhs{};
        for (int row = 0; row < N; ++row) {
            for (int col = 0; col < N; ++col) {
                const Extended identity = (row == col && row < 3) ? targetSlope : 0;
                system[row][col] = (Jacobian[row][col] - identity) * UnknownScale[col] / EquationScale[row];
            }
            rhs[row] = -r[row] / EquationScale[row];
        }
        TVector scaledStep{};
        const bool solvable = SolveLinear(system, rhs, N, scaledStep);

        // Damped step: halve while the residual does not fall (far away) or
        // the output voltage would turn negative. A Jacobian from an earlier
        // point is renewed rather than halved with.
        Extended lambda = 1;
        bool accepted = false;
        TVector trial{}, trialEnd{};
        Extended trialCharge = 0, trialSize = 0;
        const int halvings = JacobianAtZ ? kMaxHalvings : 0;
        for (int halving = 0; solvable && halving <= halvings; ++halving, lambda /= 2) {
            trial = Z;
            for (int i = 0; i < N; ++i)
                trial[i] += lambda * scaledStep[i] * UnknownScale[i];
            if (ChargeGiven && trial[3] < 0)
                continue;
            SimAtZ = false;
            if (!Evaluate(trial, trialEnd, trialCharge))
                continue;
            trialSize = SizeOf(Residuals(trial, trialEnd, trialCharge));
            if (trialSize < Size || Size <= kAlwaysAccept) {
                accepted = true;
                break;
            }
        }
        if (!accepted) {
            if (!JacobianAtZ) {
                HaveJacobian = false;
                continue;
            }
            if (relaxations == kMaxRelaxations)
                return true;  // not converged
            ++relaxations;
            if (!Relax())
                return false;
            continue;
        }

        // A blocked rectifier at the end holds i_2* at exactly zero; the
        // linear solve would leave a rounding rest there.
        // The map's last run is the accepted trial's.
        SimAtZ = !(trialEnd[2] == 0 && trial[2] != 0);
        if (trialEnd[2] == 0)
            trial[2] = 0;
        Z = trial;
        EndOfZ = trialEnd;
        ChargeOfZ = trialCharge;
        Size = SizeOf(Residuals(Z, EndOfZ, ChargeOfZ));
        JacobianAtZ = false;
        HaveJacobian = false;
    }
    return true;
}

bool TShooting::Contraction(Extended& Radius)
{
    // Taken at the orbit itself: the map is not smooth in i_2* where it
    // changes sign (the rectifier's polarity), so a Jacobian from a point
    // on the way, even a close one, can be far off there.
    if (!JacobianAtZ && !TakeJacobian())
        return false;
    // Over the whole period the state Jacobian of the symmetric map is
    // dM/dx · dH/dx · dM/dx · dH/dx = (dH/dx)^2 at the orbit, since dM/dx = -I.
    const Extended radius = SpectralRadius3(Jacobian);
    Radius = JacobianHalf ? radius * radius : radius;
    return true;
}

}  // namespace

// At the orbit, F(x, V'out, Ton) = (P(x) - x, q(x) - 2 (Ton + Toff) I'out) = 0
// holds along the curve of orbits; so dF/d(x, V'out) · d(x, V'out)/dTon =
// -dF/dTon, whose last unknown is the slope.
bool VoutSlopeByTon(Simulation& Sim, Extended& Slope, std::string& Reason)
{
    if (!Sim.RunPeriod()) {
        Reason = Sim.ErrorText;
        return false;
    }
    TRunSensitivity s;
    if (!RunSensitivity(Sim.Shown, s, Reason))
        return false;
    const Extended iout = Sim.Shown.QOut / Sim.Params.SwitchingPeriod();
    TMatrix a{};
    TVector b{};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            a[row][col] = s.EndByStart[row][col] - (row == col ? 1 : 0);
        a[row][3] = s.EndByVout[row];
        a[3][row] = s.ChargeByStart[row];
        b[row] = -s.EndByTon[row];
    }
    a[3][3] = s.ChargeByVout;
    b[3] = -(s.ChargeByTon - 2 * iout);
    TVector x{};
    if (!SolveLinear(a, b, 4, x) || !std::isfinite(x[3])) {
        Reason = "the shooting equations are singular at the orbit";
        return false;
    }
    Slope = x[3];
    return true;
}

namespace {

bool SolveAfter(TPeriodMap& Map, const StartValues& Start, Extended QTarget, Extended VoutGiven,
                Extended VoutStart, int WarmUpPeriods, Extended& Contraction);

std::string Refusal(const std::string& Reason);

// QTarget > 0: the output voltage is an unknown, started at VoutStart when
// that is >= 0 (else searched during the warm-up); otherwise it is VoutGiven.
//
// When Newton may start: its Jacobian is exact at every point, so it needs
// no settled period to take differences on; what it needs is a start on the
// stable orbit's side. First try: Newton at once with the output voltage
// given or started, and after kEarlySearchWarmUpPeriods of the procedure's
// steps with it searched. Only where that finds no stable orbit carrying
// the current does the solve start again from the same start values after
// the full warm-up (kWarmUpPeriods, kSearchWarmUpPeriods).
TPeriodicOrbit Solve(const CircuitParameters& Params, const StartValues& Start, Extended QTarget,
                     Extended VoutGiven, Extended VoutStart, bool WarmUp, const TRunOptions& Options,
                     Period&& Storage)
{
    TPeriodMap map(Params, Options);
    map.Last = std::move(Storage);
    map.AddLog("exact periodic solve");
    TPeriodicOrbit orbit;
    const bool searched = QTarget > 0 && !(VoutStart >= 0);
    if (!WarmUp && !searched)
        orbit.Found = SolveAfter(map, Start, QTarget, VoutGiven, VoutStart, 0, orbit.Contraction);
    else
        orbit.Found =
            SolveAfter(map, Start, QTarget, VoutGiven, VoutStart, searched ? kEarlySearchWarmUpPeriods : 0,
                       orbit.Contraction) ||
            SolveAfter(map, Start, QTarget, VoutGiven, VoutStart, searched ? kSearchWarmUpPeriods : kWarmUpPeriods,
                       orbit.Contraction);
    orbit.Run = std::move(map.Last);
    orbit.Periods = map.Runs;
    orbit.ErrorText = orbit.Found ? std::string() : map.ErrorText;
    return orbit;
}

// The solve's result into the simulation, as the runs it made there would
// have left it.
periodicsolve::TShown PutIntoSimulation(Simulation& Sim, TPeriodicOrbit&& Orbit)
{
    if (Orbit.Periods > 0) {
        Sim.Start = Orbit.Run.Start;
        Sim.Params.Vout = Orbit.Run.Params.Vout;
        if (Orbit.Run.Refused)
            Sim.ParamsInvalid = true;
    }
    // The storage lent to the solve: its last run, or the period on show
    // as it was.
    Sim.Show(std::move(Orbit.Run));
    Sim.ErrorText = Orbit.ErrorText;
    return {Orbit.Found, Orbit.Contraction, Orbit.Periods};
}

}  // namespace

TPeriodicOrbit periodicsolve::AtVout(const CircuitParameters& Params, const StartValues& Start, Extended VoutGiven,
                                      bool WarmUp, const TRunOptions& Options, Period Storage)
{
    return Solve(Params, Start, -1, VoutGiven, -1, WarmUp, Options, std::move(Storage));
}

TPeriodicOrbit periodicsolve::AtCharge(const CircuitParameters& Params, const StartValues& Start, Extended QTarget,
                                        Extended VoutStart, bool WarmUp, const TRunOptions& Options, Period Storage)
{
    return Solve(Params, Start, QTarget, -1, VoutStart, WarmUp, Options, std::move(Storage));
}

periodicsolve::TShown periodicsolve::SolveAtVout(Simulation& Sim, Extended VoutGiven, bool WarmUp)
{
    return PutIntoSimulation(
        Sim, AtVout(Sim.Params, Sim.Start, VoutGiven, WarmUp, Sim.RunOptions(), std::move(Sim.Shown)));
}

periodicsolve::TShown periodicsolve::SolveAtCharge(Simulation& Sim, Extended QTarget, Extended VoutStart, bool WarmUp)
{
    return PutIntoSimulation(
        Sim, AtCharge(Sim.Params, Sim.Start, QTarget, VoutStart, WarmUp, Sim.RunOptions(), std::move(Sim.Shown)));
}

namespace {

bool SolveAfter(TPeriodMap& Map, const StartValues& Start, Extended QTarget, Extended VoutGiven,
                Extended VoutStart, int WarmUpPeriods, Extended& Contraction)
{
    Contraction = NaNValue();
    const bool chargeGiven = QTarget > 0;

    // Warm-up from the start values: a few ordinary periods, with the output
    // voltage moved by the procedure's shrinking steps when it is searched.
    // Newton started cold can land on an unstable orbit in which the
    // rectifier never conducts.
    const bool searchWarmUp = chargeGiven && !(VoutStart >= 0);
    const CircuitParameters& params = Map.Params;
    TVector z{Start.Vcres, Start.Ih, Start.I2,
              !chargeGiven ? VoutGiven : searchWarmUp ? params.Vin * 0.5L : VoutStart};
    TVector end{};
    Extended charge = 0;
    {
        Extended step = -z[3] / 5.0L;
        int count = 0;
        for (int i = 0; i < WarmUpPeriods; ++i) {
            if (!Map.Run(z, end, charge)) {
                Map.ErrorText = Refusal(Map.ErrorText);
                return false;
            }
            Map.CarryOver(z);
            if (searchWarmUp) {
                if (charge == 0) {
                    step = -std::fabs(step) * 0.5L;
                } else {
                    step = (charge > QTarget ? 1 : -1) * params.Vin * kFirstStepShare *
                           std::pow(kStepShrink, static_cast<Extended>(count));
                    ++count;
                }
                if (z[3] + step > 0)
                    z[3] += step;
            }
        }
    }

    // A period from the point Newton starts at: the scales below take its
    // currents. Without it they would take whatever the engine ran last (a
    // solve without warm-up runs nothing before them), and the same inputs
    // would give other last bits after another computation.
    // The output charge has no slope in V'out while the rectifier blocks;
    // lower V'out until it conducts.
    if (!Map.Run(z, end, charge)) {
        Map.ErrorText = Refusal(Map.ErrorText);
        return false;
    }
    for (int i = 0; chargeGiven && charge == 0; ++i) {
        if (i == kMaxVoltageHalvings) {
            Map.ErrorText = Refusal(
                "the rectifier conducts at no output voltage tried, so no periodic orbit carries "
                "the output current");
            return false;
        }
        z[3] *= 0.5L;
        if (!Map.Run(z, end, charge)) {
            Map.ErrorText = Refusal(Map.ErrorText);
            return false;
        }
    }

    // Scales that make the unknowns and the equations comparable: volts
    // against the input voltage, amperes against the currents of the period.
    const Extended voltageScale = std::max(params.Vin, std::fabs(z[0]));
    Extended currentScale = std::max({std::fabs(z[1]), std::fabs(z[2]), Map.Last.IOnMax, Map.Last.IOffMax,
                                      chargeGiven ? QTarget / params.SwitchingPeriod() : Extended(0)});
    if (!(currentScale > 0))
        currentScale = 1;
    const TVector unknownScale{voltageScale, currentScale, currentScale, params.Vin > 0 ? params.Vin : 1};
    const TVector equationScale{voltageScale, currentScale, currentScale, chargeGiven ? QTarget : 1};

    // The half-period form where the bridge is symmetric; the whole period
    // must then be periodic too, else the whole-period form goes on from there.
    TShooting shooting(Map, QTarget, z, unknownScale, equationScale);
    const bool symmetric = params.Cq1 == params.Cq2;
    if (symmetric && !shooting.Run(true)) {
        Map.ErrorText = Refusal(Map.ErrorText);
        return false;
    }
    if (!symmetric || !shooting.Converged()) {
        if (!shooting.Run(false)) {
            Map.ErrorText = Refusal(Map.ErrorText);
            return false;
        }
    }

    const auto WholePeriodSize = [&] {
        Extended size = 0;
        for (int i = 0; i < 3; ++i)
            size = std::max(size, std::fabs(end[i] - z[i]) / equationScale[i]);
        if (chargeGiven)
            size = std::max(size, std::fabs(charge - QTarget) / QTarget);
        return size;
    };
    Extended contraction = NaNValue();
    bool contractionTaken = false;
    if (shooting.Converged()) {
        if (!shooting.Contraction(contraction)) {
            Map.ErrorText = Refusal(Map.ErrorText);
            return false;
        }
        contractionTaken = true;
    }

    // Put the orbit into the engine: a whole period from it (the last run
    // may have been a forward difference or a half period).
    z = shooting.Point();
    if (!Map.RunWhole(z, end, charge)) {
        Map.ErrorText = Refusal(Map.ErrorText);
        return false;
    }
    Extended size = WholePeriodSize();
    if (!(size <= kTolerance) && symmetric && shooting.Converged()) {
        // Periodic over half the period but not over the whole: finish there.
        if (!shooting.Run(false) || !shooting.Contraction(contraction) ||
            !Map.RunWhole(z = shooting.Point(), end, charge)) {
            Map.ErrorText = Refusal(Map.ErrorText);
            return false;
        }
        contractionTaken = true;
        size = WholePeriodSize();
    }
    if (!(size <= kConfirmedTolerance)) {
        Map.ErrorText = Refusal("Newton's method found no periodic orbit (residual " +
                               FloatToString(size) + ")");
        return false;
    }
    if (!(size <= kTolerance))
        Map.AddLog("periodic to " + FloatToString(size) + " over the whole period (tolerance 1e-9, not 1e-12)");
    if (!contractionTaken) {
        // Newton stalled short of its target: the contraction at the orbit
        // accepted, and the orbit's period run again after its differences.
        if (!shooting.Contraction(contraction) || !Map.RunWhole(z, end, charge)) {
            Map.ErrorText = Refusal(Map.ErrorText);
            return false;
        }
    }
    Contraction = contraction;
    // A rectifier that blocks the whole period leaves the tank without a
    // resistance: the orbit is undamped (contraction 1) and still the only
    // one the driven tank has, which the caller tells apart by its charge.
    const bool Blocking = !chargeGiven && charge == 0;
    if (!Blocking && !(Contraction < kStableBelow)) {
        Map.ErrorText = Refusal("the periodic orbit is not stable (contraction " +
                               FloatToString(Contraction) +
                               " of the period map is not below 1), so no steady state exists");
        return false;
    }
    if (chargeGiven && !(charge > 0)) {
        Map.ErrorText = Refusal("the periodic orbit found carries no output current");
        return false;
    }
    return true;
}

}  // namespace

}  // namespace srccalc
