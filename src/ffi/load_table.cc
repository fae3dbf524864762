// The load table and symbol look-up.  The cache maps symbol texts to
// addresses and is searched without allocating; a miss walks the opened
// libraries, the database libraries, the host program and the engine file.
// Every look-up goes through QvDlSymDefined so that a library answers only for
// the symbols it defines itself: a symbol look-up on a handle also searches the
// libraries it depends on (the C library among them), and those are not S-callable.
#include "ffi/load_table.h"
#include "core/evaluator.h"
#include "ffi/ffi_state.h"

#include "core/core.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/db.h"
#include "ffi/chapter_libraries.h"
#include "ffi/entry_points.h"
#include "platform/platform.h"

namespace {

std::mutex &table_lock() { return ffi_st().table_lock; }
symbol_map &load_table() { return ffi_st().load_table; }
std::vector<listed_library> &libraries() { return ffi_st().libraries; }  // index 0 is the newest
std::map<std::string, void *, std::less<>> &registered() { return ffi_st().registered; }
library_search &database_search() { return ffi_st().database_search; }

// A handle on the engine's own file (the program when the engine is linked
// into it).
void *engine_handle() {
    static void *const handle = [] {
        void *h = nullptr;
        qv_dl_place place;
        if (QvDlAddress(reinterpret_cast<void *>(&get_entry), &place) && place.file)
            h = QvDlOpen(place.file, qv_dl_now | qv_dl_noload);
        return h ? h : QvDlOpen(nullptr, qv_dl_now);
    }();
    return handle;
}
void *host_handle() {
    static void *const handle = QvDlOpen(nullptr, qv_dl_now);
    return handle;
}

// The engine answers for its exported routines and the registered ones;
// the host program answers only for names the engine itself exports.
void *host_or_engine(const char *symbol) {
    void *engine = engine_handle();
    void *in_engine = QvDlSymDefined(engine, symbol);
    if (void *h = host_handle(); h && h != engine && in_engine)
        if (void *in_host = QvDlSymDefined(h, symbol)) return in_host;
    if (in_engine) return in_engine;
    auto it = registered().find(std::string_view(symbol));
    return it == registered().end() ? nullptr : it->second;
}

void unhash_locked(std::unordered_set<std::string> &symbols) {
    for (const std::string &s : symbols) load_table().erase(s);
    symbols.clear();
}

void *search_libraries_locked(const char *symbol, listed_library **from) {
    for (listed_library &lib : libraries())
        if (void *a = symbol_defined_in(lib.handle, symbol)) {
            *from = &lib;
            return a;
        }
    return nullptr;
}

}  // namespace

void *symbol_defined_in(void *handle, const char *symbol) { return QvDlSymDefined(handle, symbol); }

void *get_entry(const char *symbol, evaluator_record *) {
    if (!symbol || !*symbol) return nullptr;
    follow_chapter_libraries();
    std::lock_guard<std::mutex> hold(table_lock());
    symbol_map &table = load_table();
    if (auto it = table.find(std::string_view(symbol)); it != table.end()) return it->second;
    listed_library *from = nullptr;
    void *address = search_libraries_locked(symbol, &from);
    bool in_chapter = false;
    if (!address && database_search()) in_chapter = (address = database_search()(symbol)) != nullptr;
    if (!address) address = host_or_engine(symbol);
    if (address) {
        table.emplace(symbol, address);
        if (from) from->symbols.insert(symbol);
        if (in_chapter) ffi_st().chapter_symbols.insert(symbol);
    }
    return address;
}

void follow_chapter_libraries() {
    // Read from the records as they are: neither is made here (this runs
    // while an engine's records are dropped too).
    ffi_state *st = S_engine ? S_engine->ffi : nullptr;
    long opens = 0, closes = 0;
    if (!st || !db_chapter_library_counts(&opens, &closes)) return;
    if (opens == st->seen_chapter_opens.load(std::memory_order_acquire) &&
        closes == st->seen_chapter_closes.load(std::memory_order_acquire))
        return;
    {
        std::lock_guard<std::mutex> hold(st->table_lock);
        if (closes != st->seen_chapter_closes.load(std::memory_order_relaxed)) unhash_locked(st->chapter_symbols);
        st->seen_chapter_opens.store(opens, std::memory_order_release);
        st->seen_chapter_closes.store(closes, std::memory_order_release);
    }
    s_clear_entry_points();
}

void install_load_table_services(s_upcalls &services) { services.entry_address = &get_entry; }

void dl_unhash(std::unordered_set<std::string> &symbols) {
    std::lock_guard<std::mutex> hold(table_lock());
    unhash_locked(symbols);
}

void do_l_hash(const load_pair *pairs) {
    if (!pairs) return;
    std::lock_guard<std::mutex> hold(table_lock());
    for (const load_pair *p = pairs; p->address; p++)
        if (p->symbol) load_table().emplace(p->symbol, p->address);  // an entry keeps its address
}

void init_load(void) {
    std::call_once(ffi_st().built_in_loaded, [] {
        static const load_pair *const built_in[] = {nullptr};
        for (const load_pair *const *list = built_in; *list; list++) do_l_hash(*list);
    });
}

bool load_table_has(const char *symbol) {
    follow_chapter_libraries();
    std::lock_guard<std::mutex> hold(table_lock());
    return symbol && load_table().count(std::string_view(symbol)) > 0;
}

bool open_library_handle(void *handle, const char *path) {
    if (!handle) return false;
    {
        std::lock_guard<std::mutex> hold(table_lock());
        for (const listed_library &lib : libraries())
            if (lib.handle == handle) return false;
        libraries().insert(libraries().begin(), listed_library{handle, path ? path : "", {}});
    }
    s_clear_entry_points();
    return true;
}

bool close_library_handle(void *handle) {
    {
        std::lock_guard<std::mutex> hold(table_lock());
        auto &list = libraries();
        auto it = list.begin();
        while (it != list.end() && it->handle != handle) ++it;
        if (it == list.end()) return false;
        unhash_locked(it->symbols);
        list.erase(it);
    }
    s_clear_entry_points();
    return true;
}

void *find_opened_library(const char *path) {
    std::lock_guard<std::mutex> hold(table_lock());
    for (const listed_library &lib : libraries())
        if (path && path_strings_eq(lib.path.c_str(), path, 1)) return lib.handle;
    return nullptr;
}

void set_database_library_search(library_search search) {
    {
        std::lock_guard<std::mutex> hold(table_lock());
        database_search() = search;
    }
    s_clear_entry_points();
}

void s_register_routine(const char *name, void *address) {
    if (!name) return;
    {
        std::lock_guard<std::mutex> hold(table_lock());
        if (address) registered()[name] = address;
        else registered().erase(std::string(name));
        load_table().erase(std::string(name));
    }
    bump_entry_registry_generation();
}

long entry_registry_generation() { return S_process.routine_generation.load(std::memory_order_acquire); }

void bump_entry_registry_generation() { S_process.routine_generation.fetch_add(1, std::memory_order_acq_rel); }

void ld_init(evaluator_record *) {
    {
        std::lock_guard<std::mutex> hold(table_lock());
        load_table().reserve(150);
    }
    install_chapter_libraries();
}

void ld_initCleanup() {
    remove_chapter_libraries();
    {
        std::lock_guard<std::mutex> hold(table_lock());
        load_table().clear();
    }
    bump_entry_registry_generation();
}
