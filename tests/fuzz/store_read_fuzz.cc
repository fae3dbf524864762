// libFuzzer target of the stored-object reader: any byte string is an
// object file (the first byte chooses how it is read: through the stream or
// a memory map, whole, as a header only or as a summary); every object read
// is then deparsed.  A reading error is an ordinary outcome, a crash, a read
// outside the file or a sanitizer report is a fault.  Run with -close_fd_mask=3.
#include "fuzz_engine.h"

#include "db/store_format.h"
#include "eval/errors.h"
#include "io/streams.h"
#include "language/deparse.h"
#include "storage/alloc.h"
#include "storage/mmap.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Reads the current file as an object the way the database reader does.
void read_object(int how, S_newio_stream *stream, S_newio_stream *sink, evaluator_record *ev) {
    db_file_guard guard(ev);
    db_file.name = "fuzzed";
    s_object *header = New_vector(ev);
    header->frame = nullptr;
    if (read_header(header, ev)) return;
    long what = (how >> 1) % 3 == 0 ? 1 : ((how >> 1) % 3 == 1 ? 0 : -2);
    if (what == 0) return;
    long pos = db_file_tell();
    if ((how & 1) && db_file.file_size > pos) {
        if (db_open_mmap(db_file.file_size - pos, 1, stream, ev)) db_file.offset = pos - db_file.map->offset;
    }
    if (!header->value.Ptr) read_values(header, what, ev);
    if (what > 0) deparse(header, sink, ev);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static evaluator_record *ev = kelb_fuzz::engine();
    static S_newio_stream *sink = S_newio_fopen("/dev/null", "w");
    static const std::string path = kelb_fuzz::scratch_path("store_fuzz");
    if (size == 0 || !kelb_fuzz::write_file(path, data + 1, size - 1)) return 0;
    try {
        S_newio_stream *stream = open_db_file(path.c_str(), "rb", ev);
        if (stream) read_object(data[0], stream, sink, ev);
    } catch (const s_restart_exception &) {
    }
    if (db_file.stream || db_file.map) __builtin_trap();  // the file must be closed again
    db_file.name = nullptr;
    kelb_fuzz::after_input(ev);
    ::unlink(path.c_str());
    return 0;
}
