// Mode values of one interval solution, remembered per instant.
#pragma once

#include "extended.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <map>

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
// last one used is tried before searching. They sit in a tree, not in one
// sorted array: the operating point's integrals ask for every panel
// doubling's nodes between the last doubling's, and inserting those into an
// array moved its tail each time (seconds per interval of thousands of
// panels).
//
// Instants are matched by ==, which for finite non-zero values is equality
// of the bits. Zero and non-finite instants are never kept: -0 and +0 are
// equal but their sines differ in sign.
template <class TModes>
class TModeMemo {
public:
    TModeMemo() = default;
    // The hint points into its own tree: a copy starts without one.
    TModeMemo(const TModeMemo& Other) : entries_(Other.entries_) {}
    TModeMemo& operator=(const TModeMemo& Other)
    {
        entries_ = Other.entries_;
        next_ = entries_.end();
        return *this;
    }

    static bool Keeps(Extended t) { return std::isfinite(t) && t != 0; }

    // The entry for instant t, or null.
    const TModes* Find(Extended t)
    {
        if (!Keeps(t))
            return nullptr;
        if (next_ != entries_.end() && next_->first == t)
            return &(next_++)->second;
        const auto it = entries_.find(t);
        if (it == entries_.end())
            return nullptr;
        next_ = std::next(it);
        return &it->second;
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
        const auto it = entries_.emplace_hint(next_, Modes.t, Modes);
        next_ = std::next(it);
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

    // For a new solution.
    void Clear()
    {
        entries_.clear();
        next_ = entries_.end();
    }

private:
    static constexpr std::size_t kMaxEntries = 8192;

    using TEntries = std::map<Extended, TModes>;
    TEntries entries_;
    // Where the next instant asked for most likely is.
    typename TEntries::iterator next_ = entries_.end();
};

}  // namespace srccalc
