// The structure-size table: byte sizes of the C structures that raw vectors
// are made for by name (s_c_raw), with the engine's own records entered at
// start-up.
#include <S.h>

#include "core/core.h"
#include "io/connections.h"
#include "io/io_state.h"
#include "storage/storage.h"

namespace {

name_table *structure_table(evaluator_record *ev) {
    io_state &st = io_st();
    if (!st.struct_table) st.struct_table = name_table_alloc(25, 1.5, CONSTANT_FRAME, ev);
    return st.struct_table;
}

}  // namespace

extern "C" {

S_EXPORT void store_structure_size(const char *name, long size, evaluator_record *ev) {
    // A size is a byte count: 0 would read as "not stored", and a negative
    // one could never be allocated.
    if (size <= 0) s_error(ev, "need a size > 0 for \"%s\": got %ld", name ? name : "", size);
    name_enter(make_name(name ? name : "", ev), structure_table(ev), -1, size, ev);
}

S_EXPORT long get_structure_size(const char *name, evaluator_record *ev) {
    if (!io_st().struct_table || !name) return 0;
    int32_t hash = -1;
    return text_lookup(name, &hash, io_st().struct_table, nullptr, ev);
}

S_EXPORT void init_struct_table(evaluator_record *ev) {
    structure_table(ev);
    store_structure_size("s_object", static_cast<long>(sizeof(s_object)), ev);
    store_structure_size("s_connection", static_cast<long>(sizeof(s_connection)), ev);
}

S_EXPORT void init_struct_tableCleanup(void) {
    io_state &st = io_st();
    if (st.struct_table) name_tableDelete(st.struct_table, S_evaluator);
    st.struct_table = nullptr;
}

}  // extern "C"
