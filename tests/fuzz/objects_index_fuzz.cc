// libFuzzer target of the __Objects index: any byte string is an index file
// that is mapped as at attach time; its names are listed, each is looked up
// again through the hashed slots and its image is read (whole when the first
// byte's low bit is set, else its header only).  A refused file or a reading
// error is an ordinary outcome, a crash, a read outside the map or a
// sanitizer report is a fault.  Run with -close_fd_mask=3.
#include "fuzz_engine.h"

#include "db/dbtable.h"
#include "db/object_reader.h"
#include "db/objects_index.h"
#include "db/store_format.h"
#include "eval/eval.h"
#include "storage/storage.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void exercise(const std::string &path, long what, evaluator_record *ev) {
    db_record record{};
    record.name = const_cast<char *>("fuzzed");
    record.kind = DB_DIRECTORY;
    record.frame = ev->alloc_frame;
    db_objects_map(&record, path.c_str(), ev);
    objects_map *index = record.objects;
    s_object *names = objects_map_names(&record, ev);
    for (long i = 0; i < names->length && i < 64; i++) {
        const char *name = names->value.String[i];
        long entry = object_lookup(name, charmash(name), index, nullptr);
        if (!entry) continue;
        try {
            read_from_map(index, entry, what, ev);
        } catch (const s_restart_exception &) {
        }
    }
    object_lookup("absent", charmash("absent"), index, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static evaluator_record *ev = kelb_fuzz::engine();
    static const std::string path = kelb_fuzz::scratch_path("index_fuzz");
    if (size == 0 || !kelb_fuzz::write_file(path, data + 1, size - 1)) return 0;
    try {
        exercise(path, data[0] & 1, ev);
    } catch (const s_restart_exception &) {
    }
    if (current_reader()) __builtin_trap();  // every reader must be gone again
    kelb_fuzz::after_input(ev);
    ::unlink(path.c_str());
    return 0;
}
