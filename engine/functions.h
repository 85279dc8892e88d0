// The simulation engine: the interval objects of both rectifier states and
// the driver that chains them into switching periods.
#pragma once

#include "srcvalues.h"
#include "tdopen.h"
#include "tdshort.h"
