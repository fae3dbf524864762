// libFuzzer target of the stored-object reader: any byte string is an
// object file (the first byte chooses how it is read: through the stream or
// a memory map, whole, as a header only or as a summary); every object read
// is then deparsed.  A reading error is an ordinary outcome, a crash, a read
// outside the file or a sanitizer report is a fault.  Run with -close_fd_mask=3.
#include "fuzz_engine.h"

#include "db/object_reader.h"
#include "db/store_format.h"
#include "eval/eval.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Reads the file as an object the way the database reader does.
void read_object(int how, const std::string &path, S_newio_stream *sink, evaluator_record *ev) {
    object_reader in("fuzzed", ev);
    if (!in.open(path.c_str(), "rb")) return;
    s_object *header = New_vector(ev);
    header->frame = nullptr;
    if (read_header(in, header, ev)) return;
    long what = (how >> 1) % 3 == 0 ? 1 : ((how >> 1) % 3 == 1 ? 0 : -2);
    if (what == 0) return;
    long pos = in.tell();
    if ((how & 1) && in.file_size > pos) {
        if (db_open_mmap(in, in.file_size - pos, 1, in.stream, ev)) in.offset = pos - in.map->offset;
    }
    if (!header->value.Ptr) read_values(in, header, what, ev);
    if (what > 0) deparse(header, sink, ev);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static evaluator_record *ev = kelb_fuzz::engine();
    static S_newio_stream *sink = S_newio_fopen("/dev/null", "w");
    static const std::string path = kelb_fuzz::scratch_path("store_fuzz");
    if (size == 0 || !kelb_fuzz::write_file(path, data + 1, size - 1)) return 0;
    try {
        read_object(data[0], path, sink, ev);
    } catch (const s_restart_exception &) {
    }
    if (current_reader()) __builtin_trap();  // the reader must be gone again
    kelb_fuzz::after_input(ev);
    ::unlink(path.c_str());
    return 0;
}
