#include "pfunction.h"

#include "srcvalues.h"

Extended TPFunction::Value(Extended x) const
{
    const Extended s = PTStart;
    const Extended e = PTEnd;
    if (s <= x && x <= e)
        return (Object.*Eval)(x - s);
    return NaNValue();
}
