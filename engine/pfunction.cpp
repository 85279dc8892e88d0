#include "pfunction.h"

#include "srcvalues.h"

namespace {
// Most columns of the plot lie outside any one interval.
const Extended kNoValue = NaNValue();
}  // namespace

Extended TPFunction::Value(Extended x) const
{
    const Extended s = PTStart;
    const Extended e = PTEnd;
    if (s <= x && x <= e)
        return (Object.*Eval)(x - s);
    return kNoValue;
}

void TPFunction::ValueRange(Extended& Lo, Extended& Hi) const
{
    Lo = PTStart;
    Hi = PTEnd;
}
