// The simulation engine: one period as a value (RunPeriod, Period) with the
// interval objects of both rectifier states, the exact periodic solve on
// such values, and the view's Simulation object.
#pragma once

#include "conductingrectifier.h"
#include "interval.h"
#include "openrectifier.h"
#include "period.h"
#include "periodicsolve.h"
#include "simulation.h"
