// The lowest part of the start-up of an engine without a session (the unit
// tests, the benchmarks): the evaluator record with the option defaults,
// its error buffers, the storage frames' local heap and the memory maps'
// defaults.  Needs no layer above storage; the session's start-up of such
// an engine begins with it.
#pragma once

struct evaluator_record;
struct options_record;

// Makes ev the evaluator, with the option defaults in options.
void start_storage_alone(evaluator_record *ev, options_record *options);
