// Wall time of the phases of a recompute, as the batch result reports it.
#pragma once

#include <chrono>
#include <utility>

namespace srccalc {

// Sums the wall time of the work it times, on a steady clock.
class TStopwatch {
public:
    // Runs Work and returns what it returns; the time counts also when it throws.
    template <class TWork>
    decltype(auto) Time(TWork&& Work)
    {
        const TLap Lap(*this);
        return std::forward<TWork>(Work)();
    }

    double Milliseconds() const { return std::chrono::duration<double, std::milli>(Total).count(); }
    void Reset() { Total = {}; }

private:
    using TClock = std::chrono::steady_clock;

    struct TLap {
        explicit TLap(TStopwatch& Watch) : Watch(Watch) {}
        ~TLap() { Watch.Total += TClock::now() - Start; }
        TLap(const TLap&) = delete;
        TLap& operator=(const TLap&) = delete;

        TStopwatch& Watch;
        const TClock::time_point Start = TClock::now();
    };

    TClock::duration Total{};
};

}  // namespace srccalc
