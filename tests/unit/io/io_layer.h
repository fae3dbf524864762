// The I/O layer on the layer fixture, for its tests and those of the layers
// above it: the standard streams opened and attached to the evaluator.
#pragma once

#include "layer_fixture.h"

#include "io/io.h"

namespace io_test {

inline void start_io(evaluator_record *ev) {
    S_newio_initialize();
    attach_standard_streams(ev);
}

inline const bool io_added = kelb_test::layer_fixture_adds(nullptr, start_io);

}  // namespace io_test
