// A function object with values on one closed interval only.
#pragma once

#include "numbertype.h"

namespace srccalc {

// Yields NaNValue for every x outside [Lo, Hi] as ValueRange reports them at
// the time of the call (no x at all when Lo or Hi is a NaN). A curve then
// leaves those columns empty without asking: a waveform piece of one
// interval covers a small part of the plot's width, and most of its columns
// would only return the no-value marker.
class IBoundedFunction : public IFunction {
public:
    virtual void ValueRange(Extended& Lo, Extended& Hi) const = 0;
};

}  // namespace srccalc
