// An independent reference for the engine: the ideal half-bridge converter
// integrated step by step from its differential equations (classical RK4)
// with event location by bisection. Shares no code with the engine; used
// only by tests.
//
// Circuit: the midpoint (v_mid) drives Ls1 and Cres (v_Cres) into node N;
// Lh (i_h) from N to ground; in parallel the branch Ls2 - R2 - rectifier,
// which conducts only towards the output (i_2* >= 0 at +V'out, <= 0 at
// -V'out) and blocks otherwise (i_2* = 0, |v_N| <= V'out). With both switches
// off the midpoint floats on Cq1 + Cq2 until a body diode clamps it to a rail;
// the diode conducts while its current flows the diode's way.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace reference {

struct Circuit {
    double Vin, Vout, Cq, Cres, Ls1, Lh, Ls2, R2, Ton, Toff;
};

// Everything that changes continuously, plus the delivered charge.
struct State {
    double vCres = 0, vMid = 0, i1 = 0, ih = 0, i2 = 0;
    double qOut = 0;  // integral of |i_2*|
};

enum class Mid { High, Low, Floating };  // tied to Vin, to 0, or free

struct Mode {
    int gate = 0;       // 1: Q1 commanded on, 2: Q2, 0: both off
    Mid mid = Mid::High;
    int rectifier = 0;  // +1, -1 conducting at +-V'out; 0 blocking
};

// One sample of the waveforms at time t.
struct Sample {
    double t, i1, ih, i2, vLh, vMid, vCres;
};

class Simulation {
public:
    Simulation(const Circuit& c, double stepShare = 0.01) : c_(c), stepShare_(stepShare) {}

    // v_N and the derivatives of the state in mode m.
    struct Rates {
        double vN, dvCres, dvMid, di1, dih, di2, dq;
    };
    Rates Derive(const State& s, const Mode& m) const
    {
        Rates r{};
        const double drive = s.vMid - s.vCres;  // across Ls1 plus v_N
        if (m.rectifier == 0) {
            // Ls1 and Lh in series carry the same current.
            r.vN = c_.Lh * drive / (c_.Ls1 + c_.Lh);
            r.di1 = drive / (c_.Ls1 + c_.Lh);
            r.dih = r.di1;
            r.di2 = 0;
        } else {
            // Node equation: (drive - vN)/Ls1 = vN/Lh + (vN - R2 i2 - Vr)/Ls2.
            const double Vr = m.rectifier * c_.Vout;
            r.vN = (drive / c_.Ls1 + (c_.R2 * s.i2 + Vr) / c_.Ls2) /
                   (1 / c_.Ls1 + 1 / c_.Lh + 1 / c_.Ls2);
            r.di1 = (drive - r.vN) / c_.Ls1;
            r.dih = r.vN / c_.Lh;
            r.di2 = (r.vN - c_.R2 * s.i2 - Vr) / c_.Ls2;
        }
        r.dvCres = s.i1 / c_.Cres;
        r.dvMid = m.mid == Mid::Floating ? -s.i1 / c_.Cq : 0;
        r.dq = std::fabs(s.i2);
        return r;
    }

    State Step(const State& s, const Mode& m, double h) const
    {
        const auto add = [](const State& a, const Rates& k, double f) {
            State b = a;
            b.vCres += f * k.dvCres;
            b.vMid += f * k.dvMid;
            b.i1 += f * k.di1;
            b.ih += f * k.dih;
            b.i2 += f * k.di2;
            b.qOut += f * k.dq;
            return b;
        };
        const Rates k1 = Derive(s, m);
        const Rates k2 = Derive(add(s, k1, h / 2), m);
        const Rates k3 = Derive(add(s, k2, h / 2), m);
        const Rates k4 = Derive(add(s, k3, h), m);
        State n = s;
        n.vCres += h / 6 * (k1.dvCres + 2 * k2.dvCres + 2 * k3.dvCres + k4.dvCres);
        n.vMid += h / 6 * (k1.dvMid + 2 * k2.dvMid + 2 * k3.dvMid + k4.dvMid);
        n.i1 += h / 6 * (k1.di1 + 2 * k2.di1 + 2 * k3.di1 + k4.di1);
        n.ih += h / 6 * (k1.dih + 2 * k2.dih + 2 * k3.dih + k4.dih);
        n.i2 += h / 6 * (k1.di2 + 2 * k2.di2 + 2 * k3.di2 + k4.di2);
        n.qOut += h / 6 * (k1.dq + 2 * k2.dq + 2 * k3.dq + k4.dq);
        // i_1 = i_h + i_2* holds exactly in the model; keep it so in the numbers.
        n.i1 = n.ih + n.i2;
        return n;
    }

    // How far s is beyond the conduction limits of mode m (> 0: an event is
    // due), each relative to its own scale; the largest, and which.
    enum class Event { None, RectifierOff, RectifierOn, DiodeOff, MidLow, MidHigh };
    double Violation(const State& s, const Mode& m, Event& which) const
    {
        double worst = 0;
        which = Event::None;
        const auto consider = [&](double v, Event e) {
            if (v > worst) {
                worst = v;
                which = e;
            }
        };
        if (m.rectifier != 0) {
            consider(-m.rectifier * s.i2 / currentScale_, Event::RectifierOff);
        } else {
            const double vN = Derive(s, m).vN;
            consider((std::fabs(vN) - c_.Vout) / voltageScale_, Event::RectifierOn);
        }
        if (m.gate == 0) {
            if (m.mid == Mid::High)
                consider(s.i1 / currentScale_, Event::DiodeOff);  // Q1's diode carries i_1 < 0
            else if (m.mid == Mid::Low)
                consider(-s.i1 / currentScale_, Event::DiodeOff);
            else {
                consider(-s.vMid / voltageScale_, Event::MidLow);
                consider((s.vMid - c_.Vin) / voltageScale_, Event::MidHigh);
            }
        }
        return worst;
    }

    Mode Apply(const State& s, Mode m, Event e) const
    {
        switch (e) {
        case Event::RectifierOff:
            m.rectifier = 0;
            break;
        case Event::RectifierOn:
            m.rectifier = Derive(s, m).vN > 0 ? 1 : -1;
            break;
        case Event::DiodeOff:
            m.mid = Mid::Floating;
            break;
        case Event::MidLow:
            m.mid = Mid::Low;
            break;
        case Event::MidHigh:
            m.mid = Mid::High;
            break;
        case Event::None:
            break;
        }
        return m;
    }

    // One period from the start values (Q1 turns on at 0, v_mid = Vin), with
    // samples at the given instants (ascending, within the period).
    // currentScale, voltageScale: the waveforms' sizes, for the dead band in
    // which a limit counts as reached (kDeadBand of the scale).
    std::vector<Sample> RunPeriod(State s, int rectifier, const std::vector<double>& at,
                                  double currentScale, double voltageScale)
    {
        currentScale_ = currentScale;
        voltageScale_ = voltageScale;
        events_.clear();
        std::vector<Sample> out;
        Mode m;
        m.gate = 1;
        m.mid = Mid::High;
        m.rectifier = rectifier;
        s.vMid = c_.Vin;
        const double gateEnds[] = {c_.Ton, c_.Ton + c_.Toff, 2 * c_.Ton + c_.Toff,
                                   2 * (c_.Ton + c_.Toff)};
        double t = 0;
        std::size_t next = 0;
        for (int phase = 0; phase < 4; ++phase) {
            const double end = gateEnds[phase];
            while (t < end) {
                const double h = std::min(StepFor(m), end - t);
                State n = Step(s, m, h);
                Event e;
                if (Violation(n, m, e) > kDeadBand) {
                    // Bisect for the instant the limit is reached (0 of the
                    // violation), then continue in the new mode.
                    double lo = 0, hi = h;
                    for (int k = 0; k < 60; ++k) {
                        const double mid = (lo + hi) / 2;
                        Event em;
                        if (Violation(Step(s, m, mid), m, em) > 0)
                            hi = mid;
                        else
                            lo = mid;
                    }
                    n = Step(s, m, hi);
                    Sampling(out, at, next, s, m, t, t + hi);
                    Violation(n, m, e);
                    t += hi;
                    s = n;
                    m = Apply(s, m, e);
                    if (m.mid == Mid::High)
                        s.vMid = c_.Vin;
                    if (m.mid == Mid::Low)
                        s.vMid = 0;
                    if (m.rectifier == 0)
                        s.i2 = 0, s.i1 = s.ih;
                    events_.push_back(t);
                    continue;
                }
                Sampling(out, at, next, s, m, t, t + h);
                s = n;
                t += h;
            }
            t = end;
            // Gate commands: Q1 off, Q2 on, Q2 off, (period end).
            if (phase == 0) {
                m.gate = 0;
                m.mid = Mid::Floating;  // a diode takes over only when v_mid gets there
            } else if (phase == 1) {
                m.gate = 2;
                m.mid = Mid::Low;
                s.vMid = 0;
            } else if (phase == 2) {
                m.gate = 0;
                m.mid = Mid::Floating;
            }
            events_.push_back(t);
        }
        end_ = s;
        endRectifier_ = m.rectifier;
        while (next < at.size())
            out.push_back(Record(s, m, at[next++]));
        return out;
    }

    const State& End() const { return end_; }
    int EndRectifier() const { return endRectifier_; }
    // Instants at which the conduction state changed or a gate switched.
    const std::vector<double>& Events() const { return events_; }

    static constexpr double kDeadBand = 1e-9;

private:
    // A step of stepShare of the fastest time scale of the mode's circuit.
    double StepFor(const Mode& m) const
    {
        const double Lpar = m.rectifier != 0 ? 1 / (1 / c_.Lh + 1 / c_.Ls2) : c_.Lh;
        const double L = c_.Ls1 + Lpar;
        const double C = m.mid == Mid::Floating ? 1 / (1 / c_.Cres + 1 / c_.Cq) : c_.Cres;
        double tau = std::sqrt(std::min(c_.Ls1, L) * C);
        if (m.rectifier != 0) {
            tau = std::min(tau, std::sqrt(std::min(c_.Ls1, c_.Ls2) * C));
            tau = std::min(tau, std::min(c_.Ls2, c_.Ls1 * c_.Ls2 / (c_.Ls1 + c_.Ls2)) / c_.R2 * 4);
        }
        return stepShare_ * tau;
    }

    Sample Record(const State& s, const Mode& m, double t) const
    {
        return {t, s.i1, s.ih, s.i2, Derive(s, m).vN, s.vMid, s.vCres};
    }

    // Samples that fall in (t0, t1]: a step from s of the right length.
    void Sampling(std::vector<Sample>& out, const std::vector<double>& at, std::size_t& next,
                  const State& s, const Mode& m, double t0, double t1) const
    {
        while (next < at.size() && at[next] <= t1) {
            const double dt = at[next] - t0;
            out.push_back(Record(dt > 0 ? Step(s, m, dt) : s, m, at[next]));
            ++next;
        }
    }

    Circuit c_;
    double stepShare_;
    double currentScale_ = 1, voltageScale_ = 1;
    std::vector<double> events_;
    State end_;
    int endRectifier_ = 0;
};

}  // namespace reference
