// The core's number type, function objects and root finder under their plain
// names, for code outside namespace srccalc (tests, tools).
#pragma once

#include "extended.h"
#include "rootfinder.h"

using srccalc::Extended;
using srccalc::FindRoot;
using srccalc::IFunction;
using srccalc::IsNaNValue;
using srccalc::kExtendedBytes;
using srccalc::NaNValue;
using srccalc::SameBits;
