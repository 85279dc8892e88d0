// Function objects and the safeguarded Newton search on them.
#pragma once

#include "extended.h"

namespace srccalc {

// A real function of one real argument, evaluated by the root finder, the
// plot and the table export. The base has no value anywhere.
class IFunction {
public:
    virtual ~IFunction() = default;
    virtual Extended Value(Extended x) const;
};

// Safeguarded Newton search for F(T) = Level inside [Lo, Hi], crossing in the
// direction Sign (+1 rising, -1 falling, 0 either). T is the start point in
// and the last accepted point out. True when the final residual r has
// r^2 < 1e-20. Terminates on a NaN of F or DF (returns false).
bool FindRoot(const IFunction& F, const IFunction& DF, Extended& T,
              Extended Level, Extended Lo, Extended Hi, Extended Sign);

}  // namespace srccalc
