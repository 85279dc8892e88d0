// Mode values of one interval solution, remembered per instant.
#pragma once

#include "extended.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace srccalc {

// The exponentials and the sine and cosine of an interval's modes at the
// instants asked for once its solution is final. The plot asks for all seven
// waveforms of an interval at every pixel column, one waveform after the
// other, and a recompute draws twice: remembering the mode values computes
// them once per column instead of over a dozen times. A remembered value is
// the stored result of the one computation, so it is the computed value, bit
// for bit.
//
// TModes is a plain record with the instant in its member t. Entries are kept
// in ascending t; the plot asks in ascending order, so the entry after the
// last one used is tried before searching.
//
// Instants are matched by ==, which for finite non-zero values is equality
// of the bits. Zero and non-finite instants are never kept: -0 and +0 are
// equal but their sines differ in sign.
template <class TModes>
class TModeMemo {
public:
    static bool Keeps(Extended t) { return std::isfinite(t) && t != 0; }

    // The entry for instant t, or null.
    const TModes* Find(Extended t)
    {
        if (!Keeps(t))
            return nullptr;
        if (next_ < entries_.size() && entries_[next_].t == t)
            return &entries_[next_++];
        const auto it = LowerBound(t);
        if (it == entries_.end() || !(it->t == t))
            return nullptr;
        next_ = static_cast<std::size_t>(it - entries_.begin()) + 1;
        return &*it;
    }

    // Precondition: Modes.t is not stored yet. Ignored unless Keeps(Modes.t).
    void Add(const TModes& Modes)
    {
        if (!Keeps(Modes.t))
            return;
        // Bounds the memory while the plot is panned and zoomed for long; one
        // view has far fewer columns.
        if (entries_.size() >= kMaxEntries)
            Clear();
        const auto it = entries_.insert(LowerBound(Modes.t), Modes);
        next_ = static_cast<std::size_t>(it - entries_.begin()) + 1;
    }

    // Makes Cache hold the modes at t. While Remember holds (the solution is
    // final) a remembered entry is used, or the computed one is kept;
    // otherwise Compute(t, Cache) just runs. Compute fills every mode value.
    template <class TCompute>
    void Load(TModes& Cache, Extended t, bool Remember, TCompute&& Compute)
    {
        if (Remember) {
            if (const TModes* known = Find(t)) {
                Cache = *known;
                return;
            }
        }
        Compute(t, Cache);
        Cache.t = t;
        if (Remember)
            Add(Cache);
    }

    // For a new solution; keeps the storage.
    void Clear()
    {
        entries_.clear();
        next_ = 0;
    }

private:
    static constexpr std::size_t kMaxEntries = 8192;

    typename std::vector<TModes>::iterator LowerBound(Extended t)
    {
        return std::lower_bound(entries_.begin(), entries_.end(), t,
                                [](const TModes& m, Extended x) { return m.t < x; });
    }

    std::vector<TModes> entries_;
    std::size_t next_ = 0;  // where the next instant asked for most likely is
};

}  // namespace srccalc
