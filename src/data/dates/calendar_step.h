// The calendar step of regular series: the (year, period) a number of
// periods after a given one, for compiled time-series code.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/calendar_step.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <S.h>

#include <cstdint>

#include "data/dates/dates.h"
