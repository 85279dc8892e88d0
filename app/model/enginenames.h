// The engine's names that the window, the batch mode and their tests use
// unqualified (the circuit's vocabulary: interval keys, switch modes).
#pragma once

#include "engine.h"
#include "numbertype.h"

using srccalc::ConductingRectifierInterval;
using srccalc::Interval;
using srccalc::OpenRectifierInterval;
using srccalc::TSteadyFigures;
using srccalc::TSwitchMode;
using srccalc::TSwitchState;
namespace periodicsolve = srccalc::periodicsolve;
