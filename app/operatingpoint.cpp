#include "operatingpoint.h"

#include "functions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using E = TSRCValues;
using TWaveform = Extended (TSRCValues::*)(Extended) const;

// Each interval's waveforms are analytic inside it (sinusoids, exponentials
// and damped oscillations), so integrals use composite Gauss-Legendre
// quadrature per interval: 16 panels of 8 nodes integrate them to rounding.
// Peaks use dense sampling per interval, refined by a golden-section search
// around the largest sample.
constexpr int kPanelsPerInterval = 16;
constexpr std::array<long double, 4> kGaussNodes = {
    0.18343464249564980494L, 0.52553240991632898582L, 0.79666647741362673959L,
    0.96028985649753623168L};
constexpr std::array<long double, 4> kGaussWeights = {
    0.36268378337836198296L, 0.31370664587788728734L, 0.22238103445337447054L,
    0.10122853629037625915L};
constexpr int kPeakSamplesPerInterval = 256;
constexpr int kGoldenSteps = 60;

// Integral of f(t)^2 (Square) or f(t) over [0, Duration] of one interval.
template <typename TIntegrand>
Extended IntegrateInterval(const TSRCValues& Interval, TIntegrand f)
{
    const Extended Duration = Interval.Duration();
    if (!(Duration > 0))
        return 0;
    const Extended Panel = Duration / kPanelsPerInterval;
    Extended Sum = 0;
    for (int p = 0; p < kPanelsPerInterval; ++p) {
        const Extended Mid = (p + 0.5L) * Panel;
        const Extended Half = Panel / 2;
        for (std::size_t k = 0; k < kGaussNodes.size(); ++k)
            Sum += kGaussWeights[k] * Half * (f(Mid - kGaussNodes[k] * Half) + f(Mid + kGaussNodes[k] * Half));
    }
    return Sum;
}

// Largest |f| over [0, Duration] of one interval, ends included. An interval
// of zero length (the rectifier changing polarity at one instant) holds no
// value for any time: its v_Lh, for one, is the closed form's value at a
// state the circuit passes through without staying, and is left out.
template <typename TFunc>
Extended PeakOfInterval(const TSRCValues& Interval, TFunc f)
{
    const Extended Duration = Interval.Duration();
    if (!(Duration > 0))
        return 0;
    const auto Magnitude = [&](Extended t) { return std::fabs(f(t)); };
    Extended Best = Magnitude(0);
    const Extended Step = Duration / kPeakSamplesPerInterval;
    int BestIndex = 0;
    for (int k = 1; k <= kPeakSamplesPerInterval; ++k) {
        const Extended Value = Magnitude(k == kPeakSamplesPerInterval ? Duration : k * Step);
        if (Value > Best) {
            Best = Value;
            BestIndex = k;
        }
    }
    // Golden-section search between the neighbours of the largest sample,
    // where |f| has a single hump at this sampling density.
    const Extended InvPhi = (std::sqrt(5.0L) - 1) / 2;
    Extended a = std::max<Extended>(0, (BestIndex - 1) * Step);
    Extended b = std::min(Duration, (BestIndex + 1) * Step);
    Extended c = b - InvPhi * (b - a);
    Extended d = a + InvPhi * (b - a);
    Extended fc = Magnitude(c);
    Extended fd = Magnitude(d);
    for (int k = 0; k < kGoldenSteps; ++k) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - InvPhi * (b - a);
            fc = Magnitude(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + InvPhi * (b - a);
            fd = Magnitude(d);
        }
    }
    return std::max({Best, fc, fd});
}

struct TPeriodSums {
    Extended Square = 0;  // integral of f^2 over the period
    Extended Peak = 0;    // largest |f|
};

template <typename TFunc>
TPeriodSums OverPeriod(const std::vector<std::unique_ptr<TSRCValues>>& Intervals, TFunc f)
{
    TPeriodSums Sums;
    for (const auto& Interval : Intervals) {
        const auto At = [&](Extended t) { return f(*Interval, t); };
        Sums.Square += IntegrateInterval(*Interval, [&](Extended t) {
            const Extended v = At(t);
            return v * v;
        });
        Sums.Peak = std::max(Sums.Peak, PeakOfInterval(*Interval, At));
    }
    return Sums;
}

TPeriodSums OverPeriod(const std::vector<std::unique_ptr<TSRCValues>>& Intervals, TWaveform Wave)
{
    return OverPeriod(Intervals, [Wave](const TSRCValues& I, Extended t) { return (I.*Wave)(t); });
}

bool Q1Closed(const TSRCValues& I) { return I.State.Q1 == smClosed; }
bool Q2Closed(const TSRCValues& I) { return I.State.Q2 == smClosed; }

// The dead time after OffSwitch opens: how long the midpoint took to reach
// the rail of the other switch (that switch's diode or channel conducts
// first), and whether it got there on its own (diode) before the gate.
void Transition(const std::vector<std::unique_ptr<TSRCValues>>& Intervals, std::size_t Opened,
                TSwitchMode TSwitchState::*Arriving, Extended Toff, TSwitchFigures& Figures)
{
    Figures.TransitionTime = NaNValue();
    Figures.ZvsMargin = NaNValue();
    for (std::size_t j = Opened; j < Intervals.size(); ++j) {
        const TSRCValues& I = *Intervals[j];
        const TSwitchMode Mode = I.State.*Arriving;
        if (Mode == smOff)
            continue;
        if (Mode == smDiode) {
            Figures.TransitionTime = I.TStart - Intervals[Opened]->TStart;
            Figures.ZvsMargin = Toff - Figures.TransitionTime;
        }
        return;
    }
}

}  // namespace

TOperatingPoint ComputeOperatingPoint(const std::vector<std::unique_ptr<TSRCValues>>& Intervals,
                                      const TOperatingInputs& Inputs)
{
    TOperatingPoint Point;
    if (!Inputs.ErrorText.isEmpty()) {
        Point.Reason = Inputs.ErrorText;
        return Point;
    }
    if (Intervals.empty() || !Intervals.front() || !Intervals.back()) {
        Point.Reason = QStringLiteral("no period was simulated");
        return Point;
    }
    const TSRCValues& First = *Intervals.front();
    const TSRCValues& Last = *Intervals.back();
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
    Point.VoutPrimary = Inputs.Clamp - u * 2 * Inputs.Vf;
    Point.VoutSecondary = Point.VoutPrimary / u;
    // Output charge of the period q_out = integral of |i_2*|; I'out = q_out/T.
    Extended QOut = 0;
    for (const auto& Interval : Intervals)
        QOut += IntegrateInterval(*Interval, [&](Extended t) { return std::fabs(Interval->I2(t)); });
    Point.IoutPrimary = QOut / T;
    Point.IoutSecondary = Point.IoutPrimary * u;

    // Switch edges, found from the conduction states: a gate opens where a
    // closed interval is followed by one that is not, and closes where the
    // reverse happens. Q1 closes at the end of the period (t = T, the next
    // period's start), so its turn-on is read at the last interval's end.
    const auto End = [](const TSRCValues& I, TWaveform Wave) { return (I.*Wave)(I.Duration()); };
    for (std::size_t j = 1; j < Intervals.size(); ++j) {
        const TSRCValues& Prev = *Intervals[j - 1];
        const TSRCValues& I = *Intervals[j];
        if (Q1Closed(Prev) && !Q1Closed(I)) {
            Point.Q1.CurrentAtTurnOff = End(Prev, &TSRCValues::I1);
            Transition(Intervals, j, &TSwitchState::Q2, Inputs.Toff, Point.Q2);
        }
        if (!Q2Closed(Prev) && Q2Closed(I)) {
            Point.Q2.VoltageAtTurnOn = End(Prev, &TSRCValues::VMid);
            Point.Q2.CurrentAtTurnOn = -End(Prev, &TSRCValues::I1);
            Point.Q2.ZeroVoltageTurnOn = Prev.State.Q2 == smDiode;
        }
        if (Q2Closed(Prev) && !Q2Closed(I)) {
            Point.Q2.CurrentAtTurnOff = -End(Prev, &TSRCValues::I1);
            Transition(Intervals, j, &TSwitchState::Q1, Inputs.Toff, Point.Q1);
        }
    }
    Point.Q1.VoltageAtTurnOn = Inputs.Vin - End(Last, &TSRCValues::VMid);
    Point.Q1.CurrentAtTurnOn = End(Last, &TSRCValues::I1);
    Point.Q1.ZeroVoltageTurnOn = Last.State.Q1 == smDiode;

    const TPeriodSums I1 = OverPeriod(Intervals, &TSRCValues::I1);
    const TPeriodSums ISec = OverPeriod(Intervals, &TSRCValues::ISec);
    Point.I1Rms = std::sqrt(I1.Square / T);
    Point.I1Peak = I1.Peak;
    Point.ISecRms = std::sqrt(ISec.Square / T);
    Point.ISecPeak = ISec.Peak;
    Point.VCresPeak = OverPeriod(Intervals, &TSRCValues::VCres).Peak;
    Point.VLhPeak = OverPeriod(Intervals, &TSRCValues::VLh).Peak;

    // The rectifier: i_sec split by the sign of i_2*, one diode pair each.
    for (int Pair = 0; Pair < 2; ++Pair) {
        const Extended Sign = Pair == 0 ? 1 : -1;
        Extended Charge = 0;
        Extended Square = 0;
        for (const auto& Interval : Intervals) {
            const auto PairCurrent = [&](Extended t) {
                return std::max<Extended>(0, Sign * Interval->I2(t)) * u;
            };
            Charge += IntegrateInterval(*Interval, PairCurrent);
            Square += IntegrateInterval(*Interval, [&](Extended t) {
                const Extended i = PairCurrent(t);
                return i * i;
            });
        }
        Point.DiodeMean[Pair] = Charge / T;
        Point.DiodeRms[Pair] = std::sqrt(Square / T);
    }

    Point.Valid = true;
    return Point;
}
