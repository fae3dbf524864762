// libFuzzer target of the symbolic dump reader: any byte string is read as
// dump objects (Version 4 single objects, or a restore file with its header
// and name lines, Version 3 without); every object read is then deparsed and
// dumped again.  A read error is an ordinary outcome, a crash, a leak of the
// module state, a sanitizer report or storage far beyond what the input
// holds (a declared length taken on trust) is a fault.  Run with
// -close_fd_mask=3.
#include "fuzz_engine.h"

#include "eval/eval.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Reads, deparses and writes back every object of the input.
void exercise(S_newio_stream *in, int restore_form, S_newio_stream *sink, evaluator_record *ev) {
    dump_state *d = dump_module();
    if (!restore_form) {
        for (int i = 0; i < 16; i++) {
            s_object *x = dump_data_get(in, ev);
            if (!x) break;
            deparse(x, sink, ev);
            dump_data_put(x, sink, ev);
        }
        return;
    }
    d->in = in;
    d->connection = nullptr;
    d->line = 0;
    d->depth = 0;
    struct forget {
        dump_state *d;
        ~forget() {
            d->in = nullptr;
            d->depth = 0;
        }
    } f{d};
    char *first = dump_get_string(1, ev);
    if (!first) return;
    int old = std::strcmp(first, DUMP_HEADER_REGULAR) != 0 && std::strcmp(first, DUMP_HEADER_META) != 0;
    char *name = old ? first : dump_get_string(1, ev);
    for (int i = 0; name && i < 16; i++, name = dump_get_string(1, ev)) {
        d->depth = 0;
        s_object *x = dump_get_object(0, old, ev);
        deparse(x, sink, ev);
        dump_data_put(x, sink, ev);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static evaluator_record *ev = kelb_fuzz::engine();
    static S_newio_stream *sink = S_newio_fopen("/dev/null", "w");
    if (size == 0) return 0;
    std::FILE *fp = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "r");
    if (!fp) return 0;
    S_newio_stream *in = S_newio_open_from_stdio(fp, nullptr, nullptr, S_newio_file_read);
    in->flags |= S_NEWIO_READ;
    int before = 0, after = 0;
    mem_size(&before);
    try {
        exercise(in, data[0] & 1, sink, ev);
    } catch (const s_restart_exception &) {
    }
    if (dump_module()->depth != 0) __builtin_trap();  // the nesting must be back at the top
    // Objects, their deparsed text and the copy written take a bounded
    // number of bytes per input byte.
    mem_size(&after);
    if (static_cast<long>(after) - before > 256L * static_cast<long>(size) + (16L << 20)) __builtin_trap();
    S_newio_fclose(in);
    kelb_fuzz::after_input(ev);
    return 0;
}
