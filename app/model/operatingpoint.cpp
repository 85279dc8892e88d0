#include "operatingpoint.h"

#include "enginenames.h"
#include "gausslegendre.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace srccalc {

namespace {

using TWaveform = Extended (srccalc::Interval::*)(Extended) const;

// Method: Gauss-Legendre quadrature of fixed order on panels sized by the
// interval's modes. Every waveform of an interval is a constant, perhaps a
// ramp, and a combination of its modes exp(s_k·t) (Interval::ModeRates), so
// the integrands, the waveforms and their squares, are combinations of
// exp((s_j + s_k)·t). Panels with |s_k|·h <= kPanelTurn for every mode keep
// |s_j + s_k|·h/2 <= 4, where the 16-point rule errs by less than 2.3e-26
// of each term's integral (TGaussLegendre16), far below the rounding of
// Extended (1.1e-19): no second panel count is needed to confirm the first.
// A mode that decays, Re s_k = -λ_k < 0, lets a panel that starts at a be
// exp(λ_k·a/kFadeOrder) times longer: the rule's error grows as the 32nd
// power of the length and the terms of that mode fade at least as
// exp(-λ_k·a), so the bound holds relative to each term's size at the
// interval's start, and a fast decay costs some 8 panels, not |s_k|·D/4.
constexpr Extended kPanelTurn = 4;
constexpr Extended kFadeOrder = 32;

// Integrals over the period, in A²·s and A·s.
struct TIntegrals {
    Extended I1Square = 0;
    Extended I2Magnitude = 0;       // q_out, primary-referred
    Extended PairCharge[2] = {0, 0};  // secondary side, per diode pair
    Extended PairSquare[2] = {0, 0};
};

// The panels of one interval of length Duration > 0: Panels of them,
// PanelEnd(a) the end of the one that starts at a; evenly kMaxIntegrationPanels
// where the modes would ask for more (a midpoint ringing tens of thousands
// of times).
class TPanels {
public:
    explicit TPanels(const srccalc::Interval& Interval) : duration_(Interval.Duration()), rates_(Interval.ModeRates())
    {
        // The count is at most 1 + the integral over the interval of the
        // largest 1/h the modes ask for, bounded by the sum of each mode's.
        Extended Bound = 1;
        for (const srccalc::TModeRate& Mode : rates_) {
            const Extended Turn = std::hypot(Mode.Real, Mode.Imag);
            const Extended Fade = std::max<Extended>(0, -Mode.Real);
            const Extended Span = Fade > 0 ? -std::expm1(-Fade * duration_ / kFadeOrder) * kFadeOrder / Fade : duration_;
            Bound += Turn * Span / kPanelTurn;
        }
        even_ = !(Bound <= kMaxIntegrationPanels);
    }

    Extended End(Extended a) const
    {
        if (even_)
            return std::min(duration_, a + duration_ / kMaxIntegrationPanels);
        Extended Length = duration_ - a;
        for (const srccalc::TModeRate& Mode : rates_) {
            const Extended Turn = std::hypot(Mode.Real, Mode.Imag);
            if (Turn > 0) {
                const Extended Fade = std::max<Extended>(0, -Mode.Real);
                Length = std::min(Length, kPanelTurn * std::exp(Fade * a / kFadeOrder) / Turn);
            }
        }
        return Length < duration_ - a ? a + Length : duration_;
    }

    int Count() const
    {
        int Panels = 0;
        for (Extended a = 0; a < duration_; a = End(a))
            ++Panels;
        return Panels;
    }

private:
    Extended duration_;
    srccalc::TModeRates rates_;
    bool even_ = false;
};

// The waveforms whose peaks are asked for, in their order in TPeaks.
constexpr std::size_t kPeakWaveforms = 5;
using TPeaks = std::array<Extended, kPeakWaveforms>;  // |i_1|, i_sec, |v_Cres|, |v_Lh|, |i_h|

// The waveforms at one instant of an interval and their rates of change, in
// the order of TPeaks with i_2* for i_sec: i_1, i_2*, v_Cres, v_Lh, i_h.
struct TSample {
    Extended t = 0;
    std::array<Extended, kPeakWaveforms> Value{}, Rate{};
};

// The rates follow from the values at the same instant by the circuit's
// laws: Cres carries i_1, a floating midpoint discharges Cq1 + Cq2 by it,
// Lh's voltage is Lh·i_h', the secondary loop gives v_Lh = Ls2·i_2*' +
// R2·i_2* + Vr while the rectifier conducts, and the transformer's node
// (v_drive - v_Lh)/Ls1 = v_Lh/Lh + (v_Lh - R2·i_2* - Vr)/Ls2 (with the
// rectifier open, v_Lh = Lh·v_drive/(Ls1 + Lh)), v_drive = v_mid - v_Cres,
// differentiated once for v_Lh'.
TSample SampleAt(const srccalc::Interval& Interval, Extended t)
{
    const srccalc::CircuitParameters& p = Interval.Params;
    TSample S;
    S.t = t;
    const Extended ih = Interval.Ih(t);
    const Extended i2 = Interval.I2(t);
    const Extended i1 = ih + i2;
    const Extended vLh = Interval.VLh(t);
    S.Value = {i1, i2, Interval.VCres(t), vLh, ih};
    const bool Floating = Interval.State.Q1 == smOff && Interval.State.Q2 == smOff;
    const Extended DriveRate = (Floating ? -i1 / (p.Cq2 + p.Cq1) : 0) - i1 / p.Cres;
    const Extended ihRate = vLh / p.Lh;
    Extended i2Rate = 0, vLhRate = 0;
    if (Interval.State.Rectifier) {
        const Extended Vr = Interval.RectPositive ? p.Vout : -p.Vout;
        i2Rate = (vLh - p.R2 * i2 - Vr) / p.Ls2;
        vLhRate = (DriveRate / p.Ls1 + p.R2 * i2Rate / p.Ls2) / (1 / p.Ls1 + 1 / p.Lh + 1 / p.Ls2);
    } else {
        vLhRate = p.Lh * DriveRate / (p.Ls1 + p.Lh);
    }
    S.Rate = {ihRate + i2Rate, i2Rate, i1 / p.Cres, vLhRate, ihRate};
    return S;
}

// |f| of waveform w, i_sec = |i_2*|·ü as Interval::ISec has it.
Extended Magnitude(const srccalc::Interval& Interval, std::size_t w, const TSample& S)
{
    return w == 1 ? std::fabs(S.Value[w]) * Interval.Params.Ratio : std::fabs(S.Value[w]);
}

// Method: the peak of |f| inside an interval lies at an end or where f' = 0.
// The sign changes of f' are bracketed between neighbouring samples, the
// quadrature's nodes and the interval's ends, which lie at most 0.095·h
// apart on a panel of length h, within 0.38 rad of the fastest mode; a
// bracket that holds a top of |f| and whose ends reach kTopShare of the
// largest sample so far (a top further down would have to more than double
// within that spacing) is narrowed by regula falsi with the Anderson-Björck
// scaling, superlinear, to kTopWidth of its width, where f is flat to its
// rounding. The peak is the largest |f| at any instant evaluated, so it is
// never above the waveform.
constexpr Extended kTopShare = 0.5L;
constexpr Extended kTopWidth = 1e-10L;
constexpr int kTopSteps = 60;

void RaiseTop(const srccalc::Interval& Interval, std::size_t w, const TSample& A, const TSample& B, Extended& Best)
{
    Extended x0 = A.t, g0 = A.Rate[w];
    Extended x1 = B.t, g1 = B.Rate[w];
    const Extended Width = kTopWidth * (x1 - x0);
    for (int Step = 0; Step < kTopSteps && std::fabs(x1 - x0) > Width; ++Step) {
        const Extended x = x1 - g1 * (x1 - x0) / (g1 - g0);
        if (!(x > std::min(x0, x1) && x < std::max(x0, x1)))
            break;
        const TSample S = SampleAt(Interval, x);
        Best = std::max(Best, Magnitude(Interval, w, S));
        const Extended g = S.Rate[w];
        if (g == 0)
            break;
        if ((g > 0) != (g1 > 0)) {
            x0 = x1;
            g0 = g1;
        } else {
            const Extended Scale = 1 - g / g1;
            g0 *= Scale > 0 ? Scale : 0.5L;
        }
        x1 = x;
        g1 = g;
    }
}

// Raises Peaks by the tops between two neighbouring samples.
void RaiseTops(const srccalc::Interval& Interval, const TSample& A, const TSample& B, TPeaks& Peaks)
{
    for (std::size_t w = 0; w < kPeakWaveforms; ++w) {
        const Extended MagnitudeA = Magnitude(Interval, w, A), MagnitudeB = Magnitude(Interval, w, B);
        Peaks[w] = std::max({Peaks[w], MagnitudeA, MagnitudeB});
        if (!(A.Rate[w] * B.Rate[w] < 0) || !(std::max(MagnitudeA, MagnitudeB) >= kTopShare * Peaks[w]))
            continue;
        // A top of |f|: f rising to a maximum above zero, or falling to a
        // minimum below.
        const Extended Side = MagnitudeA >= MagnitudeB ? A.Value[w] : B.Value[w];
        if ((A.Rate[w] > 0) == (Side > 0))
            RaiseTop(Interval, w, A, B, Peaks[w]);
    }
}

// Adds one interval's integrals to Sums, i_sec = |i_2*|·ü split by diode
// pair, and raises Peaks by its largest values, ends included. While the
// rectifier conducts, the pair is the one that clamps the interval: an
// interval that ends where i_2* reaches zero holds nodes where i_2* is a
// rounding error of either sign. An interval of zero length (the rectifier
// changing polarity at one instant) holds no value for any time: its v_Lh,
// for one, is the closed form's value at a state the circuit passes through
// without staying, and is left out.
void IntegrateAndRaisePeaks(const srccalc::Interval& Interval, Extended u, TIntegrals& Sums, TPeaks& Peaks)
{
    const Extended Duration = Interval.Duration();
    if (!(Duration > 0))
        return;
    const srccalc::Interval::TInstantsAskedOnce Once(Interval);
    const bool Conducting = Interval.State.Rectifier;
    const int ClampingPair = Interval.RectPositive ? 0 : 1;
    TSample Before = SampleAt(Interval, 0);
    const auto Next = [&](const TSample& S) {
        RaiseTops(Interval, Before, S, Peaks);
        Before = S;
    };
    const auto AddNode = [&](Extended t, Extended Weight) {
        const TSample S = SampleAt(Interval, t);
        const Extended i1 = S.Value[0], i2 = S.Value[1];
        const Extended isec = std::fabs(i2) * u;
        const int Pair = Conducting ? ClampingPair : i2 >= 0 ? 0 : 1;
        Sums.I1Square += Weight * i1 * i1;
        Sums.I2Magnitude += Weight * std::fabs(i2);
        Sums.PairCharge[Pair] += Weight * isec;
        Sums.PairSquare[Pair] += Weight * isec * isec;
        Next(S);
    };
    constexpr std::size_t Half = TGaussLegendre16::Nodes.size();
    const TPanels Panels(Interval);
    for (Extended a = 0; a < Duration;) {
        const Extended b = Panels.End(a);
        const Extended Mid = (a + b) / 2, HalfWidth = (b - a) / 2;
        for (std::size_t k = Half; k-- > 0;)
            AddNode(Mid - TGaussLegendre16::Nodes[k] * HalfWidth, TGaussLegendre16::Weights[k] * HalfWidth);
        for (std::size_t k = 0; k < Half; ++k)
            AddNode(Mid + TGaussLegendre16::Nodes[k] * HalfWidth, TGaussLegendre16::Weights[k] * HalfWidth);
        a = b;
    }
    Next(SampleAt(Interval, Duration));
}

bool Q1Closed(const srccalc::Interval& I) { return I.State.Q1 == smClosed; }
bool Q2Closed(const srccalc::Interval& I) { return I.State.Q2 == smClosed; }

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
        if (Mode == smOff)
            continue;
        if (Mode == smDiode)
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
    for (std::size_t j = Closed; j < Intervals.size() && Intervals[j]->State.*Switch == smClosed; ++j) {
        const srccalc::Interval& I = *Intervals[j];
        const srccalc::Interval::TInstantsAskedOnce Once(I);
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
            Q2.ZeroVoltageTurnOn = Prev.State.Q2 == smDiode;
            Q2UntilLeaving = DiodeCurrentLeft(Intervals, j, &TSwitchState::Q2, -1);
        }
        if (Q2Closed(Prev) && !Q2Closed(I)) {
            Q2.CurrentAtTurnOff = -End(Prev, &srccalc::Interval::I1);
            Transition(Intervals, j, &TSwitchState::Q1, Q1);
        }
    }
    Q1.VoltageAtTurnOn = Vin - End(Last, &srccalc::Interval::VMid);
    Q1.CurrentAtTurnOn = End(Last, &srccalc::Interval::I1);
    Q1.ZeroVoltageTurnOn = Last.State.Q1 == smDiode;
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

int IntegrationPanels(const srccalc::Interval& Interval)
{
    return Interval.Duration() > 0 ? TPanels(Interval).Count() : 0;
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
    for (const auto& Interval : Intervals)
        IntegrateAndRaisePeaks(*Interval, u, Sums, Peaks);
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
