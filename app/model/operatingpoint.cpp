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

// The panels of one interval of positive length: End(a) is the end of the
// one that starts at a, Count() their number; kMaxIntegrationPanels even
// ones where the modes would ask for more (a midpoint ringing some ten
// thousand times), beyond which the bound above no longer holds.
class TPanels {
public:
    explicit TPanels(const srccalc::Interval& Interval) : duration_(Interval.Duration())
    {
        // The count is at most 1 + the integral over the interval of the
        // largest 1/h the modes ask for, bounded by the sum of each mode's.
        Extended Bound = 1;
        const srccalc::TModeRates Rates = Interval.ModeRates();
        for (std::size_t k = 0; k < Rates.size(); ++k) {
            turn_[k] = std::hypot(Rates[k].Real, Rates[k].Imag);
            fade_[k] = std::max<Extended>(0, -Rates[k].Real);
            const Extended Span =
                fade_[k] > 0 ? -std::expm1(-fade_[k] * duration_ / kFadeOrder) * kFadeOrder / fade_[k] : duration_;
            Bound += turn_[k] * Span / kPanelTurn;
        }
        even_ = !(Bound <= kMaxIntegrationPanels);
    }

    Extended End(Extended a) const
    {
        if (even_)
            return std::min(duration_, a + duration_ / kMaxIntegrationPanels);
        Extended Length = duration_ - a;
        for (std::size_t k = 0; k < turn_.size(); ++k) {
            if (turn_[k] > 0) {
                const Extended Grown = fade_[k] > 0 ? std::exp(fade_[k] * a / kFadeOrder) : 1;
                Length = std::min(Length, kPanelTurn * Grown / turn_[k]);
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
    std::array<Extended, std::tuple_size_v<srccalc::TModeRates>> turn_{}, fade_{};  // |s_k|, max(0, -Re s_k)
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
    const bool Floating = Interval.State.Q1 == TSwitchMode::Off && Interval.State.Q2 == TSwitchMode::Off;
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

// What a value of waveform w is multiplied by in its peak's unit: i_sec =
// |i_2*|·ü as Interval::ISec has it.
Extended PeakScale(const srccalc::Interval& Interval, std::size_t w)
{
    return w == 1 ? Interval.Params.Ratio : 1;
}

Extended Magnitude(const srccalc::Interval& Interval, std::size_t w, const TSample& S)
{
    return std::fabs(S.Value[w]) * PeakScale(Interval, w);
}

// Method: regula falsi with the Anderson-Björck scaling, bisecting where a
// step would leave the bracket. One of f(Low) and f(High) is negative and
// the other not; the bracket narrows until it is no wider than Width (0:
// until no instant lies between its ends). Returns the end on High's side.
template <typename TFunc>
Extended BracketedRoot(TFunc f, Extended Low, Extended fLow, Extended High, Extended fHigh, Extended Width)
{
    constexpr int kMaxSteps = 200;
    for (int Step = 0; Step < kMaxSteps && std::fabs(High - Low) > Width; ++Step) {
        Extended x = High - fHigh * (High - Low) / (fHigh - fLow);
        if (!(x > std::min(Low, High) && x < std::max(Low, High))) {
            x = Low + (High - Low) / 2;
            if (x == Low || x == High)
                break;
        }
        const Extended fx = f(x);
        if ((fx < 0) == (fHigh < 0)) {
            // x replaces High; Low stays, its value scaled so that the next
            // step does not fall on the same side again.
            const Extended Scale = fHigh != 0 ? 1 - fx / fHigh : 0;
            fLow *= Scale > 0 ? Scale : 0.5L;
            High = x;
            fHigh = fx;
        } else {
            Low = High;
            fLow = fHigh;
            High = x;
            fHigh = fx;
        }
    }
    return High;
}

// Method: the peak of |f| inside an interval lies at an end or where f' = 0.
// The samples are the quadrature's nodes and the interval's ends, which lie
// at most 0.095·h apart on a panel of length h (within 0.38 rad of the
// fastest mode); between two of them f' is monotone, so a sign change of f'
// towards a top of |f| brackets it, and the top rises above the larger end
// by at most the spacing times the larger |f'| (twice what a straight f'
// gives). Once every sample of the period is in, only the brackets whose
// bound reaches the largest value so far are narrowed, by the root search
// on f' to kTopWidth of their width, where f is flat to its rounding. The
// peak is the largest |f| at any instant evaluated, so it is never above the
// waveform.
constexpr Extended kTopWidth = 1e-10L;
// A turn's instant, unlike a top's value, moves with the bracket's width:
// to 1e-15 of a spacing within 0.38 rad, some 1e-22 s in a period of
// microseconds.
constexpr Extended kTurnWidth = 1e-15L;

// Two neighbouring samples of an interval between which waveform w may have
// a top of |f| as high as Bound.
struct TTopCell {
    const srccalc::Interval* Interval = nullptr;
    std::size_t Waveform = 0;
    TSample A, B;
    Extended Bound = 0;
};

// Raises Peaks by the two samples and notes the tops between them.
void NoteTops(const srccalc::Interval& Interval, const TSample& A, const TSample& B, TPeaks& Peaks,
              std::vector<TTopCell>& Tops)
{
    for (std::size_t w = 0; w < kPeakWaveforms; ++w) {
        const Extended MagnitudeA = Magnitude(Interval, w, A), MagnitudeB = Magnitude(Interval, w, B);
        Peaks[w] = std::max({Peaks[w], MagnitudeA, MagnitudeB});
        if (!(A.Rate[w] * B.Rate[w] < 0))
            continue;
        // A top of |f|: f rising to a maximum above zero, or falling to a
        // minimum below.
        const Extended Side = MagnitudeA >= MagnitudeB ? A.Value[w] : B.Value[w];
        if ((A.Rate[w] > 0) != (Side > 0))
            continue;
        const Extended Rise =
            (B.t - A.t) * std::max(std::fabs(A.Rate[w]), std::fabs(B.Rate[w])) * PeakScale(Interval, w);
        const Extended Bound = std::max(MagnitudeA, MagnitudeB) + Rise;
        if (Bound >= Peaks[w])
            Tops.push_back({&Interval, w, A, B, Bound});
    }
}

// Raises Peaks by the tops that may reach them, and forgets the tops.
void RaiseTops(std::vector<TTopCell>& Tops, TPeaks& Peaks)
{
    std::sort(Tops.begin(), Tops.end(), [](const TTopCell& a, const TTopCell& b) { return a.Bound > b.Bound; });
    for (const TTopCell& Top : Tops) {
        Extended& Best = Peaks[Top.Waveform];
        if (Top.Bound < Best)
            continue;
        const srccalc::Interval& Interval = *Top.Interval;
        const srccalc::Interval::TInstantsAskedOnce Once(Interval);
        const auto Rate = [&](Extended t) {
            const TSample S = SampleAt(Interval, t);
            Best = std::max(Best, Magnitude(Interval, Top.Waveform, S));
            return S.Rate[Top.Waveform];
        };
        BracketedRoot(Rate, Top.A.t, Top.A.Rate[Top.Waveform], Top.B.t, Top.B.Rate[Top.Waveform],
                      kTopWidth * (Top.B.t - Top.A.t));
    }
    Tops.clear();
}

// The tops kept at most before they are narrowed: an interval that rings
// many thousand times would note one per waveform and swing.
constexpr std::size_t kPendingTops = 1024;

// Calls Sample(S, Weight) for the samples of an interval of positive length
// in ascending order, while it returns true: its start, the quadrature's
// nodes with their weights (0 at the ends) and its end.
template <typename TVisit>
void ForEachSample(const srccalc::Interval& Interval, TVisit Sample)
{
    const Extended Duration = Interval.Duration();
    if (!Sample(SampleAt(Interval, 0), Extended(0)))
        return;
    constexpr std::size_t Half = TGaussLegendre16::Nodes.size();
    const TPanels Panels(Interval);
    for (Extended a = 0; a < Duration;) {
        const Extended b = Panels.End(a);
        const Extended Mid = (a + b) / 2, HalfWidth = (b - a) / 2;
        for (std::size_t k = Half; k-- > 0;) {
            if (!Sample(SampleAt(Interval, Mid - TGaussLegendre16::Nodes[k] * HalfWidth),
                        TGaussLegendre16::Weights[k] * HalfWidth))
                return;
        }
        for (std::size_t k = 0; k < Half; ++k) {
            if (!Sample(SampleAt(Interval, Mid + TGaussLegendre16::Nodes[k] * HalfWidth),
                        TGaussLegendre16::Weights[k] * HalfWidth))
                return;
        }
        a = b;
    }
    Sample(SampleAt(Interval, Duration), Extended(0));
}

// Adds one interval's integrals to Sums, i_sec = |i_2*|·ü split by diode
// pair, raises Peaks by its samples, ends included, and notes the tops
// between them. While the rectifier conducts, the pair is the one that
// clamps the interval: an interval that ends where i_2* reaches zero holds
// nodes where i_2* is a rounding error of either sign. An interval of zero
// length (the rectifier changing polarity at one instant) holds no value for
// any time: its v_Lh, for one, is the closed form's value at a state the
// circuit passes through without staying, and is left out.
void SampleInterval(const srccalc::Interval& Interval, Extended u, TIntegrals& Sums, TPeaks& Peaks,
                    std::vector<TTopCell>& Tops)
{
    if (!(Interval.Duration() > 0))
        return;
    const srccalc::Interval::TInstantsAskedOnce Once(Interval);
    const bool Conducting = Interval.State.Rectifier;
    const int ClampingPair = Interval.RectPositive ? 0 : 1;
    TSample Before;
    bool First = true;
    ForEachSample(Interval, [&](const TSample& S, Extended Weight) {
        if (Weight > 0) {
            const Extended i1 = S.Value[0], i2 = S.Value[1];
            const Extended isec = std::fabs(i2) * u;
            const int Pair = Conducting ? ClampingPair : i2 >= 0 ? 0 : 1;
            Sums.I1Square += Weight * i1 * i1;
            Sums.I2Magnitude += Weight * std::fabs(i2);
            Sums.PairCharge[Pair] += Weight * isec;
            Sums.PairSquare[Pair] += Weight * isec * isec;
        }
        if (!First)
            NoteTops(Interval, Before, S, Peaks, Tops);
        if (Tops.size() >= kPendingTops)
            RaiseTops(Tops, Peaks);
        Before = S;
        First = false;
        return true;
    });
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
// Sampled as the peaks are, a top between two negative samples narrowed as
// theirs and asked whether it reaches zero, and the first turn found by the
// root search to kTurnWidth of the samples' spacing.
Extended DiodeCurrentLeft(const std::vector<std::unique_ptr<srccalc::Interval>>& Intervals, std::size_t Closed,
                          TSwitchMode TSwitchState::*Switch, Extended DrainSign)
{
    const Extended GateCloses = Intervals[Closed]->TStart;
    for (std::size_t j = Closed; j < Intervals.size() && Intervals[j]->State.*Switch == TSwitchMode::Closed; ++j) {
        const srccalc::Interval& I = *Intervals[j];
        if (!(I.Duration() > 0))
            continue;
        const srccalc::Interval::TInstantsAskedOnce Once(I);
        const auto Drain = [&](Extended t) { return DrainSign * I.I1(t); };
        if (!(Drain(0) < 0))
            return I.TStart - GateCloses;
        // The bracket of the first turn: Low negative, High not.
        Extended Low = 0, High = NaNValue();
        TSample Before;
        bool First = true;
        ForEachSample(I, [&](const TSample& S, Extended) {
            if (!First) {
                if (!(DrainSign * S.Value[0] < 0)) {
                    High = S.t;
                    return false;
                }
                if (DrainSign * Before.Rate[0] > 0 && DrainSign * S.Rate[0] < 0) {
                    const auto Rate = [&](Extended t) {
                        const TSample T = SampleAt(I, t);
                        if (!(DrainSign * T.Value[0] < 0) && !(T.t >= High))
                            High = T.t;
                        return DrainSign * T.Rate[0];
                    };
                    BracketedRoot(Rate, Before.t, DrainSign * Before.Rate[0], S.t, DrainSign * S.Rate[0],
                                  kTopWidth * (S.t - Before.t));
                    if (std::isfinite(High))
                        return false;
                }
            }
            Low = S.t;
            Before = S;
            First = false;
            return true;
        });
        if (std::isfinite(High))
            return I.TStart + BracketedRoot(Drain, Low, Drain(Low), High, Drain(High), kTurnWidth * (High - Low)) -
                   GateCloses;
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
    std::vector<TTopCell> Tops;
    for (const auto& Interval : Intervals)
        SampleInterval(*Interval, u, Sums, Peaks, Tops);
    RaiseTops(Tops, Peaks);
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
