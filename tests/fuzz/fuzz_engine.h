// The engine of a fuzz target: brought up once with warnings off (they are
// no findings), and the storage of one input's evaluation given back after it.
#pragma once

#include "engine_fixture.h"
#include "eval/eval.h"
#include "storage/storage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace kelb_fuzz {

inline evaluator_record *engine() {
    static evaluator_record *ev = [] {
        evaluator_record *e = kelb_test::start_engine();
        e->options->warn = -1;
        return e;
    }();
    return ev;
}

// After each input: the queued warnings and the storage of the evaluation frames.
inline void after_input(evaluator_record *ev) {
    clear_warnings(ev);
    if (!ev->Frames) ev->cur_frame = 0;
    clear_alloc(CONSTANT_FRAME, ev);
    set_alloc(1, ev);
}

// A scratch file of this process named after the target (kelb_<tag>_<pid>).
inline std::string scratch_path(const char *tag) {
    return std::string("/tmp/kelb_") + tag + "_" + std::to_string(::getpid());
}

// Writes the bytes to the file; false when it cannot be written.
inline bool write_file(const std::string &path, const uint8_t *data, size_t size) {
    std::FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    return true;
}

}  // namespace kelb_fuzz
