// libFuzzer target of the input line and its decoders: the first bytes
// choose the abort switch, the comma rule and a width, the rest is the line
// (given as a string, or read through a pipe as several lines).  Decoders
// and field readers then take fields until the input ends.  Flagged and
// reported decoding errors are ordinary outcomes; a crash, a read outside
// the line or a sanitizer report is a fault.  Run with -close_fd_mask=3.
#include "fuzz_engine.h"

#include "ffi/ffi.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void take_fields(const uint8_t *ops, size_t n_ops, int32_t width) {
    const int32_t yes = -1, no = 0;
    char buffer[64];
    for (int round = 0; round < 128 && input_line_buffer().input_last >= 0; round++) {
        switch (ops[round % n_ops] % 8) {
        case 0: { int32_t i; deci00_(&i, &yes); break; }
        case 1: { float x; decr00_(&x); break; }
        case 2: { int32_t s; decnp0_(&s); break; }
        case 3: { int32_t s; decsp0_(&s); break; }
        case 4: { int32_t len = width % 65; decs00_(&no, buffer, &len, sizeof buffer); break; }
        case 5: { int32_t n = width % 65; decgch_(buffer, &n, &no, sizeof buffer); break; }
        case 6: { int32_t i, kind; float x; decnum_(&i, &x, &kind, &no); break; }
        default: getfld_(); break;
        }
        // A caller that clears its flagged errors now and then.
        if (round % 3 == 0) input_line_buffer().decode_error_pending = 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static evaluator_record *ev = kelb_fuzz::engine();
    if (size < 4) return 0;
    bool abort = data[0] & 1, through_pipe = data[0] & 2, commas_plain = data[0] & 4;
    int32_t width = data[1];
    const uint8_t *ops = data + 2;
    size_t n_ops = 2;
    std::string line(reinterpret_cast<const char *>(data + 4), size - 4);
    int fds[2] = {-1, -1};
    try {
        if (through_pipe && line.size() < 4096 && ::pipe(fds) == 0) {
            if (::write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 0;
            ::close(fds[1]);
            input_line_from_string("", abort);
            input_line_buffer().input_unit = fds[0];
            input_line_buffer().input_position = 1;
        } else {
            input_line_from_string(line.c_str(), abort);
            if (commas_plain) input_line_buffer().input_unit = -2;
        }
        take_fields(ops, n_ops, width);
    } catch (const s_restart_exception &) {
    }
    if (fds[0] >= 0) ::close(fds[0]);
    input_line_from_string("", false);
    storage_stack_reset();
    kelb_fuzz::after_input(ev);
    return 0;
}
