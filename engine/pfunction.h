// One waveform piece of one interval, as the plot samples it.
#pragma once

#include "PlotBoundedFunction.h"
#include "numbertype.h"

class TSRCValues;

// Evaluates one waveform of one interval object at an absolute time, inside
// the interval's window [TStart, TEnd] (both ends included, so neighbouring
// intervals meet at their common instant) and yields the no-value marker
// outside it. The window is read through references at every call, so a
// recalculated interval needs no new function object.
class TPFunction : public IBoundedFunction {
public:
    using TEval = Extended (TSRCValues::*)(Extended) const;

    TPFunction(TEval Eval, const TSRCValues& Object, const Extended& TStart, const Extended& TEnd)
        : Eval(Eval), Object(Object), PTStart(TStart), PTEnd(TEnd)
    {
    }

    Extended Value(Extended x) const override;
    // The interval's window [TStart, TEnd] as it is now.
    void ValueRange(Extended& Lo, Extended& Hi) const override;

private:
    const TEval Eval;
    const TSRCValues& Object;
    const Extended& PTStart;
    const Extended& PTEnd;
};
