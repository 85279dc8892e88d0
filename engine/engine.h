// The simulation engine: a Simulation with the interval objects of both
// rectifier states, and the exact periodic solve on it.
#pragma once

#include "conductingrectifier.h"
#include "interval.h"
#include "openrectifier.h"
#include "periodicsolve.h"
#include "simulation.h"
