// Entry points of routines called from S by name.  A name is looked up
// among the routines registered by name, then in the engine library's own
// export table (dlsym on the library's handle, found through dladdr of a
// symbol of the library itself); records are kept per name and language
// for the process, and a record whose name was unknown is looked up again
// after new registrations.
#include "ffi/entry_points.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "storage/alloc.h"

#include "eval/errors.h"
#include "storage/names.h"

namespace {

constexpr size_t MAX_CALL_ARGUMENTS = 128;

std::mutex table_lock;
std::map<std::string, void *> &registered() {
    static std::map<std::string, void *> table;
    return table;
}
// The table owns its records: they live until the clean-up, or the exit.
std::map<std::pair<std::string, long>, std::unique_ptr<entry_point>> &records() {
    static std::map<std::pair<std::string, long>, std::unique_ptr<entry_point>> table;
    return table;
}
std::atomic<long> generation{1};
// Bumped when the records are dropped, so that no cache keeps one.
std::atomic<long> records_epoch{1};

// The records a thread found last, by routine name and language: a name
// looked up again (each .Internal call names its routine by a string) is
// found without the lock, the map or a copy of the name.
struct cached_record {
    static constexpr size_t TEXT = 40;
    char text[TEXT];
    long language;
    long epoch;
    entry_point *record;
};
constexpr size_t CACHE_SLOTS = 256;
thread_local std::array<cached_record, CACHE_SLOTS> record_cache{};

size_t cache_slot(const char *text, long language, size_t *length) {
    uint32_t h = 2166136261u ^ static_cast<uint32_t>(language);
    size_t n = 0;
    for (; text[n]; n++) h = (h ^ static_cast<unsigned char>(text[n])) * 16777619u;
    *length = n;
    return h % CACHE_SLOTS;
}

// The handle of the library this code is linked into (the program itself
// when the engine's objects are linked into a program).
void *own_handle() {
    static void *handle = nullptr;
    static bool tried = false;
    if (tried) return handle;
    tried = true;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&own_handle), &info) && info.dli_fname)
        handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) handle = dlopen(nullptr, RTLD_LAZY);
    return handle;
}

void *lookup(const char *name) {
    {
        std::lock_guard<std::mutex> hold(table_lock);
        auto it = registered().find(name);
        if (it != registered().end()) return it->second;
    }
    void *handle = own_handle();
    return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace

void s_register_routine(const char *name, void *address) {
    if (!name) return;
    std::lock_guard<std::mutex> hold(table_lock);
    if (address) registered()[name] = address;
    else registered().erase(name);
    generation.fetch_add(1, std::memory_order_acq_rel);
}

long entry_registry_generation() {
    return generation.load(std::memory_order_acquire);
}

void *get_entry(const char *name, evaluator_record *) {
    if (!name || !*name) return nullptr;
    return lookup(name);
}

entry_point *s_get_entry_point(s_object *name, long language, evaluator_record *ev) {
    return s_entry_point_named(name && name->value.Char ? name->value.Char : "", language, ev);
}

namespace {

entry_point *find_or_make_record(const char *text, long language, evaluator_record *ev) {
    entry_point *record;
    {
        std::lock_guard<std::mutex> hold(table_lock);
        auto key = std::make_pair(std::string(text), language);
        auto it = records().find(key);
        if (it != records().end()) return it->second.get();
        auto made = std::make_unique<entry_point>();
        record = made.get();
        record->name = make_name(text, ev)->value.Char;
        record->language = language;
        records()[key] = std::move(made);
    }
    entry_address(record, ev);
    return record;
}

}  // namespace

entry_point *s_entry_point_named(const char *text, long language, evaluator_record *ev) {
    if (!text) text = "";
    size_t length;
    cached_record &c = record_cache[cache_slot(text, language, &length)];
    long epoch = records_epoch.load(std::memory_order_relaxed);
    if (c.record && c.epoch == epoch && c.language == language && std::strcmp(c.text, text) == 0)
        return c.record;
    entry_point *record = find_or_make_record(text, language, ev);
    if (length < cached_record::TEXT) {
        std::memcpy(c.text, text, length + 1);
        c.language = language;
        c.epoch = epoch;
        c.record = record;
    }
    return record;
}

void *entry_address(entry_point *record, evaluator_record *) {
    if (!record) return nullptr;
    long now = entry_registry_generation();
    if (record->address && record->generation == now) return record->address;
    if (!record->address || record->generation != now) {
        void *found = lookup(record->name);
        if (found) record->address = found;
        record->generation = now;
    }
    return record->address;
}

void add_interface_info_to_entry_point(entry_point *record, evaluator_record *) {
    // No interface objects are stored yet: the record has none.
    if (record) record->has_interface = 1;
}

entry_point *s_merge_interface_info(entry_point *record, long language, long count, s_object *copy,
                                    s_object *classes, s_object *, evaluator_record *ev) {
    if (!record) return nullptr;
    auto *merged = static_cast<entry_point *>(S_alloc(1, sizeof(entry_point), ev));
    *merged = *record;
    merged->language = language;
    if (copy && copy->length > 0) {
        if (copy->length != count && copy->length != 1)
            s_error(ev, "COPY= has %ld elements for a call with %ld arguments",
                    static_cast<long>(copy->length), count);
        merged->copy = copy;
    }
    if (classes && classes->length > 0) {
        if (classes->length != count && classes->length != 1)
            s_error(ev, "CLASSES= has %ld elements for a call with %ld arguments",
                    static_cast<long>(classes->length), count);
        merged->classes = classes;
    }
    return merged;
}

entry_point *s_find_interface(const char *name, long language, long count, s_object *copy,
                              s_object *classes, s_object *naok, evaluator_record *ev) {
    entry_point *record = s_get_entry_point(make_name(name, ev), language, ev);
    return s_merge_interface_info(record, language, count, copy, classes, naok, ev);
}

namespace {

// The generated argument-count dispatch: one call form per count, so that
// every routine is called through a pointer of its own type.
template <size_t>
using argument_word = s_object *;

template <size_t... I>
s_object *call_with(void *address, s_object **a, std::index_sequence<I...>) {
    using routine = s_object *(*)(argument_word<I>...);
    return reinterpret_cast<routine>(address)(a[I]...);
}

template <size_t N>
s_object *call_count(void *address, s_object **a) {
    return call_with(address, a, std::make_index_sequence<N>{});
}

template <size_t... N>
constexpr auto make_dispatch(std::index_sequence<N...>) {
    return std::array<s_object *(*)(void *, s_object **), sizeof...(N)>{&call_count<N>...};
}

constexpr auto dispatch = make_dispatch(std::make_index_sequence<MAX_CALL_ARGUMENTS + 1>{});

}  // namespace

s_object *do_call(void *address, const char *, s_object **a, long n, evaluator_record *ev) {
    if (n < 0 || static_cast<size_t>(n) > MAX_CALL_ARGUMENTS)
        s_error(ev, "Sorry, no more than 128 arguments allowed in dynamic call");
    return dispatch[static_cast<size_t>(n)](address, a);
}

void ld_initCleanup() {
    std::lock_guard<std::mutex> hold(table_lock);
    records().clear();
    records_epoch.fetch_add(1, std::memory_order_acq_rel);
}
