#include "operatingpoint.h"

#include "enginenames.h"
#include "goldensection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace srccalc {

namespace {

using TWaveform = Extended (srccalc::Interval::*)(Extended) const;

// Each interval's waveforms are analytic inside it (sinusoids, exponentials
// and damped oscillations), so integrals use composite Gauss-Legendre
// quadrature per interval, adaptive in the number of panels: 4 panels of 8
// nodes integrate most intervals to rounding, and an interval whose
// integrals change by more than kIntegralTolerance of themselves when the
// panels are doubled (a floating midpoint that rings many times in a long
// dead time) is doubled again until two successive counts agree. Peaks use
// dense sampling per interval, refined by a golden-section search around
// the largest sample. All waveforms of an interval are evaluated at the
// same instants, where the interval's mode values are computed once.
constexpr int kPanelsPerInterval = 4;
constexpr Extended kIntegralTolerance = 1e-13L;
constexpr std::array<long double, 4> kGaussNodes = {
    0.18343464249564980494L, 0.52553240991632898582L, 0.79666647741362673959L,
    0.96028985649753623168L};
constexpr std::array<long double, 4> kGaussWeights = {
    0.36268378337836198296L, 0.31370664587788728734L, 0.22238103445337447054L,
    0.10122853629037625915L};
constexpr int kPeakSamplesPerInterval = 64;
constexpr int kGoldenSteps = 40;

// Integrals over the period, in A²·s and A·s.
struct TIntegrals {
    Extended I1Square = 0;
    Extended I2Magnitude = 0;       // q_out, primary-referred
    Extended PairCharge[2] = {0, 0};  // secondary side, per diode pair
    Extended PairSquare[2] = {0, 0};
};

// Adds one interval's integrals with the given number of panels to Sums,
// i_sec = |i_2*|·ü split by diode pair. While the rectifier conducts, the
// pair is the one that clamps the interval: an interval that ends where i_2*
// reaches zero holds nodes where i_2* is a rounding error of either sign,
// and splitting those by sign would move their charge from pair to pair as
// the panels double, so that the doubling never settles.
void IntegrateWith(const srccalc::Interval& Interval, Extended u, int Panels, TIntegrals& Sums)
{
    const Extended Duration = Interval.Duration();
    const srccalc::Interval::TInstantsAskedOnce Once(Interval);
    const Extended Panel = Duration / Panels;
    const Extended Half = Panel / 2;
    const bool Conducting = Interval.State.Rectifier;
    const int ClampingPair = Interval.RectPositive ? 0 : 1;
    const auto AddNode = [&](Extended t, Extended Weight) {
        const Extended i2 = Interval.I2(t);
        const Extended i1 = Interval.I1(t);
        const Extended isec = std::fabs(i2) * u;
        const int Pair = Conducting ? ClampingPair : i2 >= 0 ? 0 : 1;
        Sums.I1Square += Weight * i1 * i1;
        Sums.I2Magnitude += Weight * std::fabs(i2);
        Sums.PairCharge[Pair] += Weight * isec;
        Sums.PairSquare[Pair] += Weight * isec * isec;
    };
    for (int p = 0; p < Panels; ++p) {
        const Extended Mid = (p + 0.5L) * Panel;
        for (std::size_t k = 0; k < kGaussNodes.size(); ++k) {
            AddNode(Mid - kGaussNodes[k] * Half, kGaussWeights[k] * Half);
            AddNode(Mid + kGaussNodes[k] * Half, kGaussWeights[k] * Half);
        }
    }
}

// Whether two panel counts agree: to kIntegralTolerance of the integrals,
// or to the rounding of the waveforms they are formed from. i_2* = i_1 − i_h
// is a difference of currents of the size of i_1: where it is a small
// remainder (an interval that ends as the rectifier's current reaches zero),
// its integrals carry rounding of the order ε·|i_1|·Duration that no panel
// count removes, and a bound relative to themselves alone would double the
// panels to their limit.
bool SameIntegrals(const TIntegrals& a, const TIntegrals& b, Extended Duration, Extended u)
{
    constexpr Extended RoundingUlps = 64;
    const Extended I1Rms = std::sqrt(std::max(a.I1Square, b.I1Square) / Duration);
    const Extended ChargeFloor = RoundingUlps * std::numeric_limits<Extended>::epsilon() * Duration * I1Rms;
    const Extended SquareFloor = ChargeFloor * I1Rms * u * u;
    const auto Close = [](Extended x, Extended y, Extended Floor) {
        return std::fabs(x - y) <= std::max(kIntegralTolerance * std::max(std::fabs(x), std::fabs(y)), Floor);
    };
    return Close(a.I1Square, b.I1Square, 0) && Close(a.I2Magnitude, b.I2Magnitude, ChargeFloor) &&
           Close(a.PairCharge[0], b.PairCharge[0], u * ChargeFloor) &&
           Close(a.PairCharge[1], b.PairCharge[1], u * ChargeFloor) &&
           Close(a.PairSquare[0], b.PairSquare[0], SquareFloor) &&
           Close(a.PairSquare[1], b.PairSquare[1], SquareFloor);
}

// The first panel count that doubling confirms.
int PanelsFor(const srccalc::Interval& Interval, Extended u)
{
    int Panels = kPanelsPerInterval;
    TIntegrals Coarse;
    IntegrateWith(Interval, u, Panels, Coarse);
    while (Panels < kMaxIntegrationPanels) {
        TIntegrals Fine;
        IntegrateWith(Interval, u, 2 * Panels, Fine);
        if (SameIntegrals(Coarse, Fine, Interval.Duration(), u))
            break;
        Coarse = Fine;
        Panels *= 2;
    }
    return Panels;
}

// Adds one interval's integrals with the panel count doubling confirms.
void Integrate(const srccalc::Interval& Interval, Extended u, TIntegrals& Sums)
{
    if (!(Interval.Duration() > 0))
        return;
    // Into the period's sums node by node, as the sums have always been
    // formed.
    IntegrateWith(Interval, u, PanelsFor(Interval, u), Sums);
}

// Largest |f| between the neighbours a and b of the largest sample, where
// |f| has a single hump at this sampling density; Best is that sample.
template <typename TFunc>
Extended RefinePeak(TFunc f, Extended a, Extended b, Extended Best)
{
    const auto Magnitude = [&](Extended t) { return std::fabs(f(t)); };
    return std::max(Best, GoldenSectionMaximum(Magnitude, a, b, kGoldenSteps, 0));
}

// The waveforms whose peaks are asked for, in their order in TPeaks.
constexpr std::size_t kPeakWaveforms = 5;
using TPeaks = std::array<Extended, kPeakWaveforms>;  // |i_1|, i_sec, |v_Cres|, |v_Lh|, |i_h|

// Raises Peaks by one interval's largest values, ends included. An interval
// of zero length (the rectifier changing polarity at one instant) holds no
// value for any time: its v_Lh, for one, is the closed form's value at a
// state the circuit passes through without staying, and is left out.
void RaisePeaks(const srccalc::Interval& Interval, TPeaks& Peaks)
{
    const Extended Duration = Interval.Duration();
    if (!(Duration > 0))
        return;
    const std::array<std::function<Extended(Extended)>, kPeakWaveforms> Waves = {
        [&](Extended t) { return Interval.I1(t); },
        [&](Extended t) { return Interval.ISec(t); },
        [&](Extended t) { return Interval.VCres(t); },
        [&](Extended t) { return Interval.VLh(t); },
        [&](Extended t) { return Interval.Ih(t); },
    };
    const Extended Step = Duration / kPeakSamplesPerInterval;
    TPeaks Best{};
    std::array<int, kPeakWaveforms> BestIndex{};
    for (int k = 0; k <= kPeakSamplesPerInterval; ++k) {
        const Extended t = k == kPeakSamplesPerInterval ? Duration : k * Step;
        for (std::size_t w = 0; w < kPeakWaveforms; ++w) {
            const Extended Value = std::fabs(Waves[w](t));
            if (k == 0 || Value > Best[w]) {
                Best[w] = Value;
                BestIndex[w] = k;
            }
        }
    }
    for (std::size_t w = 0; w < kPeakWaveforms; ++w) {
        const Extended a = std::max<Extended>(0, (BestIndex[w] - 1) * Step);
        const Extended b = std::min(Duration, (BestIndex[w] + 1) * Step);
        Peaks[w] = std::max(Peaks[w], RefinePeak(Waves[w], a, b, Best[w]));
    }
}

bool Q1Closed(const srccalc::Interval& I) { return I.State.Q1 == TSwitchMode::Closed; }
bool Q2Closed(const srccalc::Interval& I) { return I.State.Q2 == TSwitchMode::Closed; }

// The dead time after OffSwitch opens: how long the midpoint took to reach
// the rail of the other switch (that switch's diode or channel conducts
// first).
void Transition(const std::vector<std::unique_ptr<srccalc::Interval>>& Intervals, std::size_t Opened,
                TSwitchMode TSwitchState::*Arriving, TSwitchFigures& Figures)
{
    Figures.TransitionTime = NaNValue();
    for (std::size_t j = Opened; j < Intervals.size(); ++j) {
        const srccalc::Interval& I = *Intervals[j];
        const TSwitchMode Mode = I.State.*Arriving;
        if (Mode == TSwitchMode::Off)
            continue;
        if (Mode == TSwitchMode::Diode)
            Figures.TransitionTime = I.TStart - Intervals[Opened]->TStart;
        return;
    }
}

// How long after its gate closed (at the start of interval Closed) the
// switch's drain current DrainSign·i_1 first turns from negative to not
// negative while the switch stays closed: there its body diode would have
// stopped, and the midpoint would have left the rail, had the gate closed
// no earlier. Infinity when the current does not turn in the on-time.
// Sampled per interval and bisected to the rounding of the instant.
Extended DiodeCurrentLeft(const std::vector<std::unique_ptr<srccalc::Interval>>& Intervals, std::size_t Closed,
                          TSwitchMode TSwitchState::*Switch, Extended DrainSign)
{
    constexpr int kSamples = 64;
    constexpr int kBisections = 80;
    const Extended GateCloses = Intervals[Closed]->TStart;
    for (std::size_t j = Closed; j < Intervals.size() && Intervals[j]->State.*Switch == TSwitchMode::Closed; ++j) {
        const srccalc::Interval& I = *Intervals[j];
        const Extended Duration = I.Duration();
        const auto Drain = [&](Extended t) { return DrainSign * I.I1(t); };
        if (!(Duration > 0))
            continue;
        if (!(Drain(0) < 0))
            return I.TStart - GateCloses;
        Extended Before = 0;
        for (int k = 1; k <= kSamples; ++k) {
            const Extended t = k == kSamples ? Duration : Duration * k / kSamples;
            if (Drain(t) >= 0) {
                Extended Low = Before, High = t;
                for (int b = 0; b < kBisections && High - Low > 0; ++b) {
                    const Extended Mid = (Low + High) / 2;
                    if (Mid == Low || Mid == High)
                        break;
                    (Drain(Mid) < 0 ? Low : High) = Mid;
                }
                return I.TStart + High - GateCloses;
            }
            Before = t;
        }
    }
    return std::numeric_limits<Extended>::infinity();
}

// The margin of a switch that turns on at zero voltage: how much the gate
// could move either way and still close on a switch whose diode holds the
// midpoint at its rail; earlier by the time since the midpoint arrived,
// later by the time until the diode's current would end. NaN otherwise.
Extended ZvsMargin(const TSwitchFigures& Figures, Extended Toff, Extended UntilLeaving)
{
    if (!Figures.ZeroVoltageTurnOn || !std::isfinite(Figures.TransitionTime))
        return NaNValue();
    return std::min(Toff - Figures.TransitionTime, UntilLeaving);
}

// Switch edges of a complete period (no interval missing, at least one).
void SwitchEdges(const std::vector<std::unique_ptr<srccalc::Interval>>& Intervals, Extended Vin,
                 Extended Toff, TSwitchFigures& Q1, TSwitchFigures& Q2)
{
    // Switch edges, found from the conduction states: a gate opens where a
    // closed interval is followed by one that is not, and closes where the
    // reverse happens. Q1 closes at the end of the period (t = T, the next
    // period's start), so its turn-on is read at the last interval's end,
    // and what follows its turn-on is the period's start.
    const auto End = [](const srccalc::Interval& I, TWaveform Wave) { return (I.*Wave)(I.Duration()); };
    const srccalc::Interval& Last = *Intervals.back();
    Extended Q2UntilLeaving = std::numeric_limits<Extended>::infinity();
    for (std::size_t j = 1; j < Intervals.size(); ++j) {
        const srccalc::Interval& Prev = *Intervals[j - 1];
        const srccalc::Interval& I = *Intervals[j];
        if (Q1Closed(Prev) && !Q1Closed(I)) {
            Q1.CurrentAtTurnOff = End(Prev, &srccalc::Interval::I1);
            Transition(Intervals, j, &TSwitchState::Q2, Q2);
        }
        if (!Q2Closed(Prev) && Q2Closed(I)) {
            Q2.VoltageAtTurnOn = End(Prev, &srccalc::Interval::VMid);
            Q2.CurrentAtTurnOn = -End(Prev, &srccalc::Interval::I1);
            Q2.ZeroVoltageTurnOn = Prev.State.Q2 == TSwitchMode::Diode;
            Q2UntilLeaving = DiodeCurrentLeft(Intervals, j, &TSwitchState::Q2, -1);
        }
        if (Q2Closed(Prev) && !Q2Closed(I)) {
            Q2.CurrentAtTurnOff = -End(Prev, &srccalc::Interval::I1);
            Transition(Intervals, j, &TSwitchState::Q1, Q1);
        }
    }
    Q1.VoltageAtTurnOn = Vin - End(Last, &srccalc::Interval::VMid);
    Q1.CurrentAtTurnOn = End(Last, &srccalc::Interval::I1);
    Q1.ZeroVoltageTurnOn = Last.State.Q1 == TSwitchMode::Diode;
    // What follows Q1's turn-on is the period's start only where the run
    // starts where it ends (a steady state): the start-up's first period
    // starts from rest, and tells nothing about the diode after the edge.
    const srccalc::Interval& First = *Intervals.front();
    const bool StartFollows = (First.I1(0) < 0) == (Q1.CurrentAtTurnOn < 0);
    Q1.ZvsMargin = ZvsMargin(Q1, Toff,
                             StartFollows ? DiodeCurrentLeft(Intervals, 0, &TSwitchState::Q1, 1)
                                          : std::numeric_limits<Extended>::infinity());
    Q2.ZvsMargin = ZvsMargin(Q2, Toff, Q2UntilLeaving);
}

}  // namespace

TOperatingInputs EngineOperatingInputs(const srccalc::Simulation& Sim, Extended Vf)
{
    TOperatingInputs Inputs;
    Inputs.Vin = Sim.Params.Vin;
    Inputs.Toff = Sim.Params.Toff;
    Inputs.Clamp = Sim.Params.Vout;
    Inputs.Ratio = Sim.Params.Ratio;
    Inputs.Vf = Vf;
    Inputs.ErrorText = QString::fromStdString(Sim.ErrorText);
    return Inputs;
}

int IntegrationPanels(const srccalc::Interval& Interval, Extended u)
{
    return Interval.Duration() > 0 ? PanelsFor(Interval, u) : 0;
}

TOperatingPoint ComputeOperatingPoint(const std::vector<std::unique_ptr<srccalc::Interval>>& Intervals,
                                      const TOperatingInputs& Inputs)
{
    TOperatingPoint Point;
    if (!Inputs.ErrorText.isEmpty()) {
        Point.Reason = Inputs.ErrorText;
        return Point;
    }
    const bool Missing = std::any_of(Intervals.begin(), Intervals.end(),
                                     [](const auto& Interval) { return !Interval; });
    if (Intervals.empty() || Missing) {
        Point.Reason = QStringLiteral("no period was simulated");
        return Point;
    }
    const srccalc::Interval& First = *Intervals.front();
    const srccalc::Interval& Last = *Intervals.back();
    Point.Period = Last.TEnd - First.TStart;
    if (!(Point.Period > 0) || !std::isfinite(Point.Period)) {
        Point.Reason = QStringLiteral("the simulated period has no length");
        return Point;
    }
    if (!(Inputs.Ratio > 0)) {
        Point.Reason = QStringLiteral("the turns ratio is not positive");
        return Point;
    }
    const Extended T = Point.Period;
    const Extended u = Inputs.Ratio;
    Point.Frequency = 1 / T;

    // The bridge puts two diodes in the secondary current's path, so the
    // clamp seen on the primary is ü·(Vout + 2·Vf).
    Point.VoutPrimary = Inputs.Clamp - RectifierDrop(u, Inputs.Vf);
    Point.VoutSecondary = Point.VoutPrimary / u;
    TIntegrals Sums;
    TPeaks Peaks{};
    for (const auto& Interval : Intervals) {
        Integrate(*Interval, u, Sums);
        RaisePeaks(*Interval, Peaks);
    }
    // Output charge of the period q_out = integral of |i_2*|; I'out = q_out/T.
    Point.IoutPrimary = Sums.I2Magnitude / T;
    Point.IoutSecondary = Point.IoutPrimary * u;

    SwitchEdges(Intervals, Inputs.Vin, Inputs.Toff, Point.Q1, Point.Q2);

    Point.I1Rms = std::sqrt(Sums.I1Square / T);
    Point.I1Peak = Peaks[0];
    Point.ISecRms = std::sqrt((Sums.PairSquare[0] + Sums.PairSquare[1]) / T);
    Point.ISecPeak = Peaks[1];
    Point.VCresPeak = Peaks[2];
    Point.VLhPeak = Peaks[3];
    Point.IhPeak = Peaks[4];
    for (int Pair = 0; Pair < 2; ++Pair) {
        Point.DiodeMean[Pair] = Sums.PairCharge[Pair] / T;
        Point.DiodeRms[Pair] = std::sqrt(Sums.PairSquare[Pair] / T);
    }

    Point.Valid = true;
    return Point;
}

bool ComputeSwitchFigures(const std::vector<std::unique_ptr<srccalc::Interval>>& Intervals, Extended Vin,
                          Extended Toff, TSwitchFigures& Q1, TSwitchFigures& Q2)
{
    const bool Missing = std::any_of(Intervals.begin(), Intervals.end(),
                                     [](const auto& Interval) { return !Interval; });
    if (Intervals.empty() || Missing)
        return false;
    Q1 = Q2 = TSwitchFigures();
    SwitchEdges(Intervals, Vin, Toff, Q1, Q2);
    return true;
}

}  // namespace srccalc
