// What a simulation tells about the life of its interval objects, for a view
// that keeps something with each of them (the window's plot pieces, with
// their sample caches, which are expensive to build anew).
#pragma once

namespace srccalc {

class Interval;

// Kept by an interval for its observer and destroyed with the interval.
class IntervalAttachment {
public:
    virtual ~IntervalAttachment() = default;
};

// Called on the thread that runs the simulation. An interval reports to the
// observer that saw it created, all its life; the simulation reuses a spare
// interval only for the observer it was created under.
class IntervalObserver {
public:
    virtual ~IntervalObserver() = default;
    // A new interval object; the observer may set its Attachment.
    virtual void IntervalCreated(Interval& Made) = 0;
    // The interval's TEnd and NextState are final.
    virtual void IntervalCalculated(Interval& Calculated) = 0;
    // The interval left the run and waits as a spare for a later position.
    virtual void IntervalReleased(Interval& Spare) = 0;
    // A spare joins a run again, its values reset as those of a new object.
    virtual void IntervalReused(Interval& Reused) = 0;
};

}  // namespace srccalc
