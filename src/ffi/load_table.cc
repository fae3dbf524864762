// The load table and symbol look-up.  The cache maps symbol texts to
// addresses and is searched without allocating; a miss walks the opened
// libraries, the database libraries, the host program and the engine file.
// Every hit is checked with dladdr so that a library answers only for the
// symbols it defines itself: dlsym on a handle also searches the libraries
// it depends on (the C library among them), and those are not S-callable.
#include "ffi/load_table.h"

#include "core/eval_services.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/paths.h"
#include "ffi/chapter_libraries.h"
#include "ffi/entry_points.h"

namespace {

struct text_hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using symbol_map = std::unordered_map<std::string, void *, text_hash, std::equal_to<>>;

// One per opened library; the list is kept newest first.
struct listed_library {
    void *handle;                              // from dlopen, never null
    std::string path;                          // as given when opened
    std::unordered_set<std::string> symbols;   // cache entries that came from here
};

std::mutex table_lock;
symbol_map &load_table() {
    static symbol_map table;
    return table;
}
std::vector<listed_library> &libraries() {  // index 0 is the newest
    static std::vector<listed_library> list;
    return list;
}
std::map<std::string, void *, std::less<>> &registered() {
    static std::map<std::string, void *, std::less<>> table;
    return table;
}
library_search database_search = nullptr;

// The engine's own file: its base address and a handle on it.
struct engine_file {
    void *base = nullptr;
    void *handle = nullptr;
};
const engine_file &engine() {
    static const engine_file file = [] {
        engine_file f;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void *>(&get_entry), &info)) {
            f.base = info.dli_fbase;
            if (info.dli_fname) f.handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        }
        if (!f.handle) f.handle = dlopen(nullptr, RTLD_NOW);
        return f;
    }();
    return file;
}
void *host_handle() {
    static void *handle = dlopen(nullptr, RTLD_NOW);
    return handle;
}

void *defined_at(void *address, const void *base) {
    if (!address) return nullptr;
    Dl_info info{};
    if (!dladdr(address, &info) || info.dli_fbase != base) return nullptr;
    return address;
}

// The start of the file a handle names, as dladdr reports it: the link
// map's dynamic section lies inside the file's own mapping.
void *base_of_handle(void *handle) {
    struct link_map *map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld) return nullptr;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(map->l_ld), &info)) return nullptr;
    return info.dli_fbase;
}

// The engine answers for its exported routines and the registered ones;
// the host program answers only for names the engine itself exports.
void *host_or_engine(const char *symbol) {
    const engine_file &e = engine();
    void *in_engine = e.handle ? defined_at(dlsym(e.handle, symbol), e.base) : nullptr;
    if (void *h = host_handle(); h && h != e.handle && in_engine) {
        void *exe_base = base_of_handle(h);
        if (void *in_host = exe_base ? defined_at(dlsym(h, symbol), exe_base) : nullptr)
            return in_host;
    }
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

void *symbol_defined_in(void *handle, const char *symbol) {
    if (!handle || !symbol) return nullptr;
    void *base = base_of_handle(handle);
    return base ? defined_at(dlsym(handle, symbol), base) : nullptr;
}

void *get_entry(const char *symbol, evaluator_record *) {
    if (!symbol || !*symbol) return nullptr;
    std::lock_guard<std::mutex> hold(table_lock);
    symbol_map &table = load_table();
    if (auto it = table.find(std::string_view(symbol)); it != table.end()) return it->second;
    listed_library *from = nullptr;
    void *address = search_libraries_locked(symbol, &from);
    if (!address && database_search) address = database_search(symbol);
    if (!address) address = host_or_engine(symbol);
    if (address) {
        table.emplace(symbol, address);
        if (from) from->symbols.insert(symbol);
    }
    return address;
}

void install_load_table_services(s_evaluator_services &services) { services.entry_address = &get_entry; }

void *search_opened_libraries(const char *symbol) {
    std::lock_guard<std::mutex> hold(table_lock);
    listed_library *from = nullptr;
    return search_libraries_locked(symbol, &from);
}

void dl_unhash(std::unordered_set<std::string> &symbols) {
    std::lock_guard<std::mutex> hold(table_lock);
    unhash_locked(symbols);
}

void do_l_hash(const load_pair *pairs) {
    if (!pairs) return;
    std::lock_guard<std::mutex> hold(table_lock);
    for (const load_pair *p = pairs; p->address; p++)
        if (p->symbol) load_table().emplace(p->symbol, p->address);  // an entry keeps its address
}

void init_load(void) {
    static std::once_flag done;
    std::call_once(done, [] {
        static const load_pair *const built_in[] = {nullptr};
        for (const load_pair *const *list = built_in; *list; list++) do_l_hash(*list);
    });
}

bool load_table_has(const char *symbol) {
    std::lock_guard<std::mutex> hold(table_lock);
    return symbol && load_table().count(std::string_view(symbol)) > 0;
}

bool open_library_handle(void *handle, const char *path) {
    if (!handle) return false;
    {
        std::lock_guard<std::mutex> hold(table_lock);
        for (const listed_library &lib : libraries())
            if (lib.handle == handle) return false;
        libraries().insert(libraries().begin(), listed_library{handle, path ? path : "", {}});
    }
    s_clear_entry_points();
    return true;
}

bool close_library_handle(void *handle) {
    {
        std::lock_guard<std::mutex> hold(table_lock);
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
    std::lock_guard<std::mutex> hold(table_lock);
    for (const listed_library &lib : libraries())
        if (path && path_strings_eq(lib.path.c_str(), path, 1)) return lib.handle;
    return nullptr;
}

void set_database_library_search(library_search search) {
    {
        std::lock_guard<std::mutex> hold(table_lock);
        database_search = search;
    }
    s_clear_entry_points();
}

void s_register_routine(const char *name, void *address) {
    if (!name) return;
    {
        std::lock_guard<std::mutex> hold(table_lock);
        if (address) registered()[name] = address;
        else registered().erase(std::string(name));
        load_table().erase(std::string(name));
    }
    bump_entry_registry_generation();
}

std::atomic<long> entry_registry_count{1};

void bump_entry_registry_generation() { entry_registry_count.fetch_add(1, std::memory_order_acq_rel); }

void ld_init(evaluator_record *) {
    {
        std::lock_guard<std::mutex> hold(table_lock);
        load_table().reserve(150);
    }
    install_chapter_libraries();
}

void ld_initCleanup() {
    remove_chapter_libraries();
    {
        std::lock_guard<std::mutex> hold(table_lock);
        load_table().clear();
    }
    bump_entry_registry_generation();
}
