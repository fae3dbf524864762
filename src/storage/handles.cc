// Handles for compiled-code data: the handle table (long-lived heap, grown
// by 10) and the type-name table (grown by 32, names kept in frame -2).
// The table lives for the whole process; nothing clears it between tasks.
#include "storage/handles.h"

#include <cstring>
#include <ctime>

#include "core/evaluator.h"
#include "core/core.h"
#include "storage/alloc.h"
#include "storage/copy.h"
#include "storage/storage_state.h"

namespace {

// Slot index of a handle, or -1 when it is out of range.
long slot_of(long handle) {
    // Maps a handle to its index in the handle table by subtracting the base. With base 1000 and
    // 10 slots, 1003 gives 3, while 999 and 1010 give -1. It tests the range only; whether the
    // slot is allocated is left to the caller.
    auto &st = storage_st();
    // Until Shandle_new has chosen a base, no number counts as a handle, not even a small one that
    // would fall in range of a zero base.
    if (!st.base_set) return -1;
    long slot = handle - st.handle_base;
    return slot >= 0 && slot < st.nhandles ? slot : -1;
}

// Runs the allocation with frame -2 as the allocation frame.
struct constant_frame {
    evaluator_record *ev;
    long old;
    // With a null evaluator there is no frame to switch, so both the constructor and the
    // destructor leave set_alloc alone.
    explicit constant_frame(evaluator_record *e) : ev(e), old(e ? set_alloc(-2, e) : 0) {}
    ~constant_frame() {
        if (ev) set_alloc(old, ev);
    }
};

}  // namespace

long handle_table_capacity() { auto &st = storage_st(); return st.nhandles; }

void handle_tablesCleanup(evaluator_record *ev) {
    auto &st = storage_st();
    // Only the two arrays are freed here. Clearing base_set afterwards makes slot_of refuse every
    // older handle until Shandle_new picks a new base.
    if (st.handles) S_ok_free(st.handles, ev);
    if (st.handle_types) S_ok_free(st.handle_types, ev);  // the names belong to frame -2
    st.handles = nullptr;
    st.handle_types = nullptr;
    st.nhandles = st.nhandle_types = 0;
    st.handle_base = 0;
    st.base_set = false;
}

extern "C" {

// Returns the index of a type name, adding the name when it is new. Null and empty names give -1
// and add nothing.
long Shandle_addtype(const char *type_name) {
    auto &st = storage_st();
    if (!type_name || !*type_name) return -1;
    long i = 0;
    // Names fill the table from the front without gaps, so the first null entry ends the search
    // and is also the place for the new name.
    for (; i < st.nhandle_types && st.handle_types[i]; i++)
        if (std::strcmp(st.handle_types[i], type_name) == 0) return i;
    evaluator_record *ev = S_evaluator;
    // No null entry was left. With 32 names stored, i is 32, the table grows to 64 entries and the
    // new name goes to index 32.
    if (i == st.nhandle_types) {
        long grown = st.nhandle_types + 32;
        size_t bytes = static_cast<size_t>(grown) * sizeof(char *);
        st.handle_types = static_cast<char **>(st.handle_types ? S_ok_realloc(st.handle_types, bytes, ev)
                                                         : S_ok_malloc(bytes, ev));
        // The added entries must be null, since the search above stops at the first null entry.
        for (long k = st.nhandle_types; k < grown; k++) st.handle_types[k] = nullptr;
        st.nhandle_types = grown;
    }
    char *copy;
    {
        // The braces limit the switch to the copy: the caller's allocation frame is back before
        // the name is stored.
        constant_frame in_constants(ev);
        copy = c_s_cpy(type_name, ev);
    }
    st.handle_types[i] = copy;
    return i;
}

// Takes the lowest free slot, so the number of a freed handle can be given out again. Handles are
// base plus index, not addresses, and therefore stay usable when the table is moved by growing.
long Shandle_new(void) {
    evaluator_record *ev = S_evaluator;
    auto &st = storage_st();
    long slot = 0;
    while (slot < st.nhandles && st.handles[slot].inuse) slot++;
    if (slot == st.nhandles) {
        long grown = st.nhandles + 10;
        size_t bytes = static_cast<size_t>(grown) * sizeof(Shandle_entry);
        st.handles = static_cast<Shandle_entry *>(st.handles ? S_ok_realloc(st.handles, bytes, ev)
                                                       : S_ok_malloc(bytes, ev));
        // Zero bytes mark the ten new slots as free, with type 0 and null data.
        std::memset(st.handles + st.nhandles, 0, 10 * sizeof(Shandle_entry));
        st.nhandles = grown;
    }
    if (slot >= st.nhandles) return -1;
    // Only inuse needs setting: type and data are already zero, from the growth above or from
    // Shandle_free.
    st.handles[slot].inuse = 1;
    if (!st.base_set) {
        // The base is fixed by the first handle and kept while the table grows, because changing
        // it would shift the slot of every handle already given out.
        st.handle_base = static_cast<long>(std::time(nullptr));
        st.base_set = true;
        // When no other type was added before, "handle" gets index 0, the type that a zeroed slot
        // carries.
        Shandle_addtype("handle");
    }
    return st.handle_base + slot;
}

void Shandle_free(long handle) {
    auto &st = storage_st();
    long slot = slot_of(handle);
    if (slot < 0) return;
    // Resets the whole entry, not just inuse, because Shandle_new relies on finding type and data
    // cleared.
    st.handles[slot] = Shandle_entry{0, 0, nullptr};
}

// Tells only that the number falls inside the table. A freed handle still gives 1 here;
// Shandle_inuse tells the two apart.
int Shandle_valid(long handle) { return slot_of(handle) >= 0 ? 1 : 0; }

int Shandle_inuse(long handle) {
    auto &st = storage_st();
    long slot = slot_of(handle);
    return slot < 0 ? 0 : st.handles[slot].inuse;
}

void *Shandle_getdata(long handle) {
    auto &st = storage_st();
    long slot = slot_of(handle);
    // Null can mean an out-of-range handle or a slot whose data word is null.
    return slot < 0 ? nullptr : st.handles[slot].data;
}

void Shandle_setdata(long handle, void *data) {
    auto &st = storage_st();
    long slot = slot_of(handle);
    if (slot >= 0) st.handles[slot].data = data;
}

const char *Shandle_gettype(long handle) {
    auto &st = storage_st();
    long slot = slot_of(handle);
    if (slot < 0) return nullptr;
    long t = st.handles[slot].type;
    // Catches the -1 that Shandle_settype stores for a null or empty name, so such a handle has no
    // type name.
    if (t < 0 || t >= st.nhandle_types) return nullptr;
    return st.handle_types[t];
}

long Shandle_settype(long handle, const char *type_name) {
    auto &st = storage_st();
    long slot = slot_of(handle);
    if (slot < 0) return -1;
    long t = Shandle_addtype(type_name);
    // The slot found earlier still holds, since Shandle_addtype can grow the type-name table but
    // not the handle table.
    st.handles[slot].type = static_cast<int32_t>(t);
    return t;
}

void *Shandle_checked_data(long handle, const char *type_name) {
    auto &st = storage_st();
    long slot = slot_of(handle);
    if (slot < 0 || !st.handles[slot].inuse) return nullptr;
    if (type_name) {
        const char *t = Shandle_gettype(handle);
        // Types are compared by text, so the caller needs no type index. A handle without a type
        // name fails any named request.
        if (!t || std::strcmp(t, type_name) != 0) return nullptr;
    }
    return st.handles[slot].data;
}

long S_handle_new(int32_t *handle) {
    long h = Shandle_new();
    *handle = static_cast<int32_t>(h);
    return h;
}

void S_handle_free(int32_t *handle) { Shandle_free(*handle); }

void *S_handle_getdata(int32_t *handle, void **data) {
    *data = Shandle_getdata(*handle);
    return *data;
}

void S_handle_setdata(int32_t *handle, void **data) { Shandle_setdata(*handle, *data); }

char *S_handle_gettype(int32_t *handle, char **text) {
    // A missing type name is reported as "handle". The copy is made without switching to frame -2,
    // unlike the names in the table.
    const char *t = Shandle_gettype(*handle);
    *text = c_s_cpy(t ? t : "handle", S_evaluator);
    return *text;
}

long S_handle_settype(int32_t *handle, char **type_name) {
    // A null pointer is passed on as a null name, which stores type -1 and returns -1.
    return Shandle_settype(*handle, type_name ? *type_name : nullptr);
}

int S_handle_valid(int32_t *handle, int32_t *flag) {
    *flag = Shandle_valid(*handle);
    return *flag;
}

int S_handle_inuse(int32_t *handle, int32_t *flag) {
    *flag = Shandle_inuse(*handle) ? 1 : 0;
    return *flag;
}

void S_handle_dump(void) {
    auto &st = storage_st();
    evaluator_record *ev = nullptr;  // the process's error stream
    s_diagnostic(ev, "S_handle_dump: nhandle_types=%ld; handle_types=%p\n", st.nhandle_types,
                 static_cast<void *>(st.handle_types));
    // Walks the full capacity, so entries not yet filled are printed as well, with <NULL> for
    // their text.
    for (long i = 0; i < st.nhandle_types; i++)
        s_diagnostic(ev, "  handle_types[%d] = %p/\"%s\"\n", static_cast<int>(i),
                     static_cast<void *>(st.handle_types[i]),
                     st.handle_types[i] ? st.handle_types[i] : "<NULL>");
    s_diagnostic(ev, "S_handle_dump: nhandles=%ld; handles=%p\n", st.nhandles,
                 static_cast<void *>(st.handles));
    for (long i = 0; i < st.nhandles; i++)
        s_diagnostic(ev, "handles[%d] = { inuse=%d; type=%ld; data=%p; }\n",
                     static_cast<int>(i), st.handles[i].inuse, static_cast<long>(st.handles[i].type),
                     st.handles[i].data);
}

}  // extern "C"
