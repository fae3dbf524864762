// Helpers of the run-time library tests: the engine's standard output and
// error streams captured for the length of a scope, and the output line read
// back as text.
#pragma once

#include <string>

#include "../io/capture.h"
#include "ffi/ffi.h"
#include "io/io.h"

namespace rtl_test {

struct captured_output {
    io_test::capture_stream out, err;
    S_newio_stream *saved_out, *saved_err;
    captured_output() : saved_out(S_newio_stdout), saved_err(S_newio_stderr) {
        S_newio_stdout = out.stream;
        S_newio_stderr = err.stream;
    }
    ~captured_output() {
        S_newio_stdout = saved_out;
        S_newio_stderr = saved_err;
    }
    std::string take_err() { return err.take(); }
    std::string take_out() { return out.take(); }
};

// The line composed so far.
inline std::string line_text() {
    return std::string(line_buffer().line_text, static_cast<size_t>(line_buffer().fill_count));
}

}  // namespace rtl_test
