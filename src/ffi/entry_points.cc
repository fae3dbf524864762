// Entry points of routines called from S by name.  Records are kept per
// name and language for the process; the address comes from the load
// table and is looked up again after a library was opened or closed (the
// reset clears the interface and the fixed argument count as well).
#include "ffi/entry_points.h"
#include "ffi/ffi_state.h"
#include "ffi/load_table.h"

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "classes/classes.h"
#include "core/core.h"
#include "db/db.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// The canonical class name of a per-call interface class (with a warning,
// "vector" for a name that is not an interface class).
const char *s_interface_class_lookup(const char *text, long index, evaluator_record *ev);

std::mutex &records_lock() { return ffi_st().records_lock; }
std::map<std::pair<std::string, long>, std::unique_ptr<entry_point>> &records() { return ffi_st().entry_records; }
// Bumped when records are dropped (of any engine: the caches are per
// thread), so that no cache keeps one.
std::atomic<long> records_epoch{1};

long key_language(long language) {
    return language == ENTRY_FORTRAN || language == ENTRY_INTERNAL || language == ENTRY_CALL
               ? language
               : ENTRY_C;
}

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

entry_point *find_or_make_record(const char *text, long language, evaluator_record *ev) {
    entry_point *record;
    {
        std::lock_guard<std::mutex> hold(records_lock());
        auto key = std::make_pair(std::string(text), language);
        auto it = records().find(key);
        if (it != records().end()) {
            record = it->second.get();
        } else {
            auto made = std::make_unique<entry_point>();
            record = made.get();
            record->name = make_name(text, ev)->value.Char;
            record->language = language;
            std::string symbol(std::strlen(text) + 3, '\0');
            (language == ENTRY_FORTRAN ? Qv_ftn_symbol : Qv_c_symbol)(symbol.data(), text, nullptr);
            record->symbol = make_name(symbol.c_str(), ev)->value.Char;
            records()[key] = std::move(made);
        }
    }
    entry_address(record, ev);
    return record;
}

// The interface classes that per-call CLASSES= of .C and .Fortran may name,
// with the class each stands for.
struct interface_class {
    const char *name;
    const char *canonical;
};
constexpr interface_class interface_classes[] = {
    {"numeric", "numeric"},          {"double", "numeric"},  {"double precison", "numeric"},
    {"single", "single"},            {"float", "single"},    {"real", "single"},
    {"integer", "integer"},          {"long", "integer"},    {"logical", "logical"},
    {"list", "list"},                {"character", "character"}, {"complex", "complex"},
    {"raw", "raw"},
};

// A logical vector of n flags, element i from element (i modulo length) of v.
s_object *recycled_flags(s_object *v, long n, evaluator_record *ev) {
    s_object *lgl = coevec(v, S_MODE_LGL, 0, 1, ev);
    s_object *out = alcvec(S_MODE_LGL, n, ev);
    for (long i = 0; i < n; i++) out->value.Long[i] = lgl->value.Long[i % lgl->length] != 0;
    return out;
}

}  // namespace

entry_point *s_get_entry_point(s_object *name, long language, evaluator_record *ev) {
    return s_entry_point_named(name && name->value.Char ? name->value.Char : "", language, ev);
}

entry_point *s_entry_point_named(const char *text, long language, evaluator_record *ev) {
    if (!text) text = "";
    follow_chapter_libraries();  // a record's interface is read again after a change
    language = key_language(language);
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

void *entry_address(entry_point *record, evaluator_record *ev) {
    if (!record) return nullptr;
    long now = entry_registry_generation();
    if (record->address && record->generation == now) return record->address;
    record->address = get_entry(record->symbol, ev);
    record->generation = now;
    return record->address;
}

namespace {

// The meta-object of a name: the session meta data, then the search list.
s_object *meta_object(const char *name, evaluator_record *ev) {
    s_object *x = read_data_ex(name, 0, 1, 1, ev->session_meta_db, 1, nullptr, ev, 0, 0);
    if (!x) x = read_data(name, 0, 1, 1, DB_SEARCH_LIST, 1, nullptr, ev, 1);
    return x && x != S_void && x->mode != S_MODE_MISSING ? x : nullptr;
}

s_object *interface_slot(s_object *x, class_record *cl, const char *slot, evaluator_record *ev) {
    long p = find_slot_position(x, make_name(slot, ev), ev);
    if (p < 1 || p > x->length || !mode_is_recursive(x->mode))
        s_error(ev, "class \"%s\" does not have the requested slot \"%s\"", cl->name, slot);
    return x->value.tree[p - 1];
}

// The i-th word of a copy or naok slot.
long slot_word(const s_object *v, long i) {
    switch (v->mode) {
    case S_MODE_LGL: case S_MODE_INT: return v->value.Long[i];
    case S_MODE_DOUBLE: return static_cast<long>(v->value.Double[i]);
    case S_MODE_REAL: return static_cast<long>(v->value.Float[i]);
    default: return 0;
    }
}

bool atomic_interface_class(const char *canonical) {
    return std::strcmp(canonical, "list") != 0 && std::strcmp(canonical, "vector") != 0;
}

}  // namespace

int add_interface_info_to_entry_point(entry_point *record, evaluator_record *ev) {
    if (!record) return 0;
    if (!record->name || !*record->name)
        s_error(ev, "empty routine name in add_interface_info_to_entry_point");
    bool fortran = record->language == ENTRY_FORTRAN;
    std::string name = std::string("i") + (fortran ? 'f' : 'c') + "#" + record->name;
    s_object *stored = meta_object(name.c_str(), ev);
    if (!stored) {
        record->has_interface = INTERFACE_NONE;
        record->nargs = -1;
        return 0;
    }
    // Registered from here on; until the object has been read whole the
    // record holds no per-argument information.
    record->has_interface = INTERFACE_REGISTERED;
    record->nargs = 0;
    record->copy = record->classes = record->naok = nullptr;
    class_record *cl = make_class_and_rep("interface", ev);
    s_object *x = as_class(stored, cl, 1, ev);
    if (!x)
        s_error(ev, "can't coerce object of class \"%s\" to class \"%s\"",
                stored->Class ? stored->Class->name : "", cl->name);
    s_object *classes = interface_slot(x, cl, "classes", ev), *copy = interface_slot(x, cl, "copy", ev);
    s_object *naok = interface_slot(x, cl, "naok", ev);
    interface_slot(x, cl, "language", ev);
    classes = coevec(classes, S_MODE_CHAR, 0, 1, ev);
    long n = classes->length;
    if (copy->length != n) s_error(ev, "inconsistent interface object: classes, copy slots (not same length)");
    if (naok->length != n) s_error(ev, "inconsistent interface object: classes, naok slots (not same length)");
    // The arrays live as long as the record (until the next reset).
    scoped_alloc_frame kept(CONSTANT_FRAME, ev);
    s_object *copies = alcvec(S_MODE_LGL, n, ev), *permissions = alcvec(S_MODE_LGL, n, ev);
    s_object *names = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        long code = slot_word(copy, i);
        if (code != 0 && code != 1)
            s_error(ev, "%ld (for argument %d) is not a valid copy code: only 0, 1 meaningful", code,
                    static_cast<int>(i + 1));
        copies->value.Long[i] = static_cast<int32_t>(code);
        const char *given = classes->value.String[i] ? classes->value.String[i] : "";
        const char *cls = given;
        if (fortran) {
            cls = s_interface_class_lookup(given, i, ev);
            if (!atomic_interface_class(cls))
                s_error(ev, "class \"%s\" for Fortran argument %d invalid: must be an atomic type", cls,
                        static_cast<int>(i + 1));
        } else {
            make_class_and_rep(given, ev);
        }
        names->value.String[i] = c_s_cpy(cls, ev);
        permissions->value.Long[i] = slot_word(naok, i) != 0;
    }
    record->nargs = n;
    record->copy = copies;
    record->naok = permissions;
    record->classes = names;
    return 1;
}

namespace {

const char *s_interface_class_lookup(const char *text, long index, evaluator_record *ev) {
    for (const interface_class &c : interface_classes)
        if (std::strcmp(c.name, text) == 0) return c.canonical;
    s_warning(ev, "Class \"%s\" for argument %ld is not a known interface class; will use \"vector\"",
              text, index + 1);
    return "vector";
}

}  // namespace

entry_point *s_merge_interface_info(entry_point *record, long language, long n, s_object *copy,
                                    s_object *classes, s_object *naok, evaluator_record *ev) {
    if (!record) return nullptr;
    if (record->has_interface == INTERFACE_UNREAD) add_interface_info_to_entry_point(record, ev);
    bool registered = record->has_interface == INTERFACE_REGISTERED;
    if (registered || record->nargs >= 0) {
        if (n != record->nargs)
            s_error(ev, "%s routine \"%s\" called with %ld arguments, previously %s with %ld",
                    language == ENTRY_FORTRAN ? "Fortran" : "C", record->name, n,
                    registered ? "registered" : "called", record->nargs);
    } else {
        record->nargs = n;
    }
    if (copy && copy->length == 0) copy = nullptr;
    if (naok && naok->length == 0) naok = nullptr;
    if (classes && classes->length == 0) classes = nullptr;
    if (!copy && !classes && !naok) return record;
    auto *merged = static_cast<entry_point *>(S_alloc(1, sizeof(entry_point), ev));
    *merged = *record;
    if (copy) merged->copy = recycled_flags(copy, n, ev);
    if (naok) merged->naok = recycled_flags(naok, n, ev);
    if (classes) {
        s_object *names = coevec(classes, S_MODE_CHAR, 0, 1, ev);
        // .Call has always recycled one class over all its arguments.
        bool one_for_all = language == ENTRY_CALL && names->length == 1;
        if (names->length != record->nargs && !one_for_all)
            s_error(ev, "Supplied %ld classes for routine \"%s\", not %ld, the number of arguments registered",
                    static_cast<long>(names->length), record->name, record->nargs);
        if (language == ENTRY_CALL) {
            merged->classes = names;
        } else {
            s_object *out = alcvec(S_MODE_CHAR, names->length, ev);
            for (long i = 0; i < names->length; i++) {
                const char *given = names->value.String[i];
                const char *cls = s_interface_class_lookup(given, i, ev);
                if (language == ENTRY_FORTRAN &&
                    (std::strcmp(cls, "raw") == 0 || std::strcmp(cls, "list") == 0))
                    s_error(ev, "data of class \"%s\" not meaningful in Fortran", given);
                out->value.String[i] = c_s_cpy(cls, ev);
            }
            merged->classes = out;
        }
    }
    return merged;
}

pending_argument_count::pending_argument_count(entry_point *record, evaluator_record *ev) : record_(nullptr) {
    if (!record) return;
    if (record->has_interface == INTERFACE_UNREAD) add_interface_info_to_entry_point(record, ev);
    if (record->has_interface != INTERFACE_REGISTERED && record->nargs < 0) record_ = record;
}

pending_argument_count::~pending_argument_count() {
    if (record_) record_->nargs = -1;
}

entry_point *s_find_interface(const char *name, long language, long count, s_object *copy,
                              s_object *classes, s_object *naok, evaluator_record *ev) {
    entry_point *record = s_entry_point_named(name, language, ev);
    return s_merge_interface_info(record, language, count, copy, classes, naok, ev);
}

void s_clear_entry_points() {
    {
        std::lock_guard<std::mutex> hold(records_lock());
        for (auto &[key, record] : records()) {
            record->address = nullptr;
            record->has_interface = INTERFACE_UNREAD;
            record->nargs = -1;
            record->copy = record->classes = record->naok = nullptr;
        }
    }
    bump_entry_registry_generation();
}

void entry_points_cleanup() {
    {
        std::lock_guard<std::mutex> hold(records_lock());
        records().clear();
    }
    forget_cached_entry_points();
}

void forget_cached_entry_points() { records_epoch.fetch_add(1, std::memory_order_acq_rel); }

extern "C" S_EXPORT void s_trace_entry_point(char **name, char **language, int *flags) {
    evaluator_record *ev = S_evaluator;
    const char *l = language && *language ? *language : "";
    long code = l[0] == 'C' ? long{ENTRY_C} : l[0] == 'F' ? long{ENTRY_FORTRAN} : -1L;
    if (code < 0) s_error(ev, "language argument must be C or Fortran");
    entry_point *record = s_entry_point_named(name && *name ? *name : "", code, ev);
    record->trace = flags ? *flags : 0;
}
