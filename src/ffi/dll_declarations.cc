// Declared DLL functions: libraries loaded by dll.load and functions
// declared in them under S names, each by its symbol (or an ordinal, which
// ELF libraries do not have), with a calling convention that is a label
// only.  A declaration is checked against the library when it is made; the
// tables hold no addresses (the load table finds the routines).  Both
// tables are keyed by the names themselves, never by a hash alone.
#include "ffi/dll_declarations.h"
#include "ffi/ffi_state.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/libraries.h"
#include "ffi/load_table.h"
#include "platform/platform.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

enum : int32_t { BY_ORDINAL = 2, BY_NAME = 5 };           // the mode codes of the entry
enum : int32_t { CONVENTION_STDCALL = 0, CONVENTION_CDECL = 1 };
constexpr int KEEP_BIT = 16;
constexpr long MAX_ORDINAL = 65535;

std::map<std::string, dll_library> &library_table() { return ffi_st().dll_libraries; }
std::map<std::string, dll_function> &function_table() { return ffi_st().dll_functions; }  // by S name, case kept
// The walk cursors: the position of the last record given, -1 before the first.
long &library_cursor() { return ffi_st().library_cursor; }
long &function_cursor() { return ffi_st().function_cursor; }

std::string lower(const char *text) {
    std::string s = text ? text : "";
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool equal_ignoring_case(const char *a, const char *b) { return lower(a) == lower(b); }

const char *describe(int code, const std::string &name, const dll_declaration &d) {
    dll_function f{name, d};
    return DLL_DeclString(code, &f);
}

// The record after the cursor in a table's order, moving the cursor; null
// (the cursor back before the first) at the end.
template <typename Table, typename Wanted>
const typename Table::mapped_type *walk_table_step(Table &table, long *cursor, int restart, Wanted wanted) {
    if (restart) *cursor = -1;
    auto it = table.begin();
    long k = 0;
    for (; it != table.end() && k <= *cursor; ++it) k++;
    for (; it != table.end(); ++it, ++k)
        if (wanted(it->second)) {
            *cursor = k;
            return &it->second;
        }
    *cursor = -1;
    return nullptr;
}

// The loaded library of a path: by its name, else the loaded library that
// the same file is (found without loading anything).
dll_library *find_library(const char *path) {
    if (!path || library_table().empty()) return nullptr;
    auto it = library_table().find(lower(path));
    if (it != library_table().end()) return &it->second;
    void *probe = QvDlOpen(path, qv_dl_now | qv_dl_noload);
    if (!probe) return nullptr;
    dll_library *found = nullptr;
    for (auto &[key, lib] : library_table())
        if (lib.handle == probe) found = &lib;
    QvDlClose(probe);
    return found;
}

// The code of a library that cannot be loaded.
int load_error_code(const char *path) {
    if (QvAccess(path, 0) == 0) return -20;  // there, but not a library
    const char *slash = std::strrchr(path, '/');
    if (!slash) return -2;
    std::string folder(path, slash == path ? 1 : static_cast<size_t>(slash - path));
    return QvAccess(folder.c_str(), 4) == 0 ? -2 : -3;
}

// The convention of the next entry of one DLL_Load call.
int32_t next_convention(s_object *conventions, long *counter, int quiet, evaluator_record *ev) {
    long count = conventions && conventions->mode == S_MODE_CHAR ? conventions->length : 0;
    const char *text = count > 0 ? conventions->value.String[*counter % count] : "stdcall";
    bool first_use = *counter < count;
    ++*counter;
    if (!text) text = "";
    if (equal_ignoring_case(text, "cdecl")) return CONVENTION_CDECL;
    if (equal_ignoring_case(text, "stdcall")) return CONVENTION_STDCALL;
    if (equal_ignoring_case(text, "fastcall"))
        s_warning(ev, "Calling convention '%s' no longer supported (defaulting to %s)", text, "stdcall");
    else if (quiet <= 2 && first_use)
        s_warning(ev, "Ignoring unknown calling convention '%s' (defaulting to %s)", text, "stdcall");
    return CONVENTION_STDCALL;
}

// Whether symbol is name in the platform's decorated form (_f@8 for f).
bool allowed_alias(const std::string &name, const std::string &symbol) {
    std::string s = !symbol.empty() && symbol[0] == '_' ? symbol.substr(1) : symbol;
    if (s.compare(0, name.size(), name) != 0 || s.size() <= name.size() || s[name.size()] != '@')
        return false;
    for (size_t i = name.size() + 1; i < s.size(); i++)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool same_declaration(const dll_declaration &old, const dll_declaration &now, const std::string &name,
                      void *handle, evaluator_record *ev) {
    if (old.kind != now.kind || old.convention != now.convention || old.switch_index != now.switch_index)
        return false;
    if (old.kind == BY_NAME ? old.symbol != now.symbol : old.ordinal != now.ordinal) return false;
    if (equal_ignoring_case(old.library.c_str(), now.library.c_str())) return true;
    auto it = library_table().find(old.library);
    if (it == library_table().end())
        s_error(ev, "Internal error finding handle of %s", describe(1, name, old));
    return it->second.handle == handle;
}

// Declares one function: true when it stands declared afterwards.  A
// temporary declaration goes into the caller's record, whatever the table
// holds under the name.
bool declare(const std::string &name, const dll_declaration &d, void *handle, int quiet,
             evaluator_record *ev, dll_temporary_function *temporary = nullptr) {
    if (d.kind == BY_NAME && d.symbol != name && !allowed_alias(name, d.symbol)) {
        s_warning(ev, "Non-standard aliasing (%s=%s) no longer supported", name.c_str(), d.symbol.c_str());
        return false;
    }
    // ELF libraries have no ordinals: an ordinal is never found.
    void *address = d.kind == BY_NAME ? symbol_defined_in(handle, d.symbol.c_str()) : nullptr;
    if (!address) {
        if (quiet <= 4) s_warning(ev, "Unable to find %s", describe(3, name, d));
        return false;
    }
    auto existing = temporary ? function_table().end() : function_table().find(name);
    if (existing != function_table().end() && same_declaration(existing->second.declaration, d, name, handle, ev))
        return true;
    if (d.switch_index >= 0) {
        s_warning(ev, "Declaring switchboard functions (%s) no longer supported", describe(2, name, d));
        return false;
    }
    if (temporary) {
        temporary->library = d.library;
        temporary->symbol = d.symbol;
        temporary->declared = true;
        return true;
    }
    if (existing != function_table().end()) {
        if (quiet <= 3)
            s_warning(ev, "Overriding previous declaration of %s", DLL_DeclString(2, &existing->second));
        function_table().erase(existing);
    }
    function_table()[name] = dll_function{name, d};
    return true;
}

// A whole number from 0 to 65535 held by a one-element vector, or -1.
long ordinal_of(const s_object *x) {
    if (x->length != 1) return -1;
    double v;
    switch (x->mode) {
    case S_MODE_INT: v = x->value.Long[0]; break;
    case S_MODE_REAL: v = x->value.Float[0]; break;
    case S_MODE_DOUBLE: v = x->value.Double[0]; break;
    default: return -1;
    }
    if (!(v >= 0 && v <= MAX_ORDINAL) || std::floor(v) != v) return -1;
    return static_cast<long>(v);
}

void remove_functions_of(const std::string &library) {
    for (auto it = function_table().begin(); it != function_table().end();)
        if (it->second.declaration.library == library) it = function_table().erase(it);
        else ++it;
}

s_object *named_element(s_object *value, const char *name, evaluator_record *ev) {
    if (value == blt_in_NULL) value = alcvec(S_MODE_NULL, 0, ev);  // a NULL of its own, to carry the name
    value->name = make_name(name ? name : "", ev)->value.Char;
    return value;
}

s_object *character(const std::string &text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = c_s_cpy(text.c_str(), ev);
    return v;
}

}  // namespace

int DLL_Load(const char *library, s_object *declarations, s_object *conventions, int flags,
             evaluator_record *ev, dll_temporary_function *temporary) {
    bool keep = (flags & KEEP_BIT) != 0;
    int quiet = temporary ? 5 : flags & ~KEEP_BIT;
    if (temporary && (!declarations || declarations->length != 1))
        s_error(ev, "Internal error, must be 1 temporary function declaration");
    void *handle;
    std::string name;
    bool fresh = false;
    if (dll_library *lib = find_library(library)) {
        handle = lib->handle;
        name = lib->name;
    } else {
        handle = dyn_open(library, ev);
        if (!handle) return load_error_code(library);
        name = lower(library);
        fresh = true;
    }
    long counter = 0;
    bool declared = false;
    long n = temporary ? 1 : declarations && declarations->mode == S_MODE_LIST ? declarations->length : 0;
    for (long k = 0; k < n; k++) {
        s_object *e = temporary ? declarations : declarations->value.tree[k];
        std::string as = e->name ? e->name : "";
        dll_declaration d{name, "", 0, BY_NAME, 0, -1};
        enum { FINE, INVALID, REFUSED } status = FINE;
        auto made = [&](bool ok) {
            declared |= ok;
            if (!ok) status = REFUSED;
        };
        if (temporary) {
            if (!as.empty()) temporary->name = as;
            else if (e->mode == S_MODE_CHAR && e->length == 1 && e->value.String[0]) temporary->name = e->value.String[0];
            else as = temporary->name;
        }
        if (as.empty() && e->mode != S_MODE_CHAR) {
            if (quiet <= 2) s_warning(ev, "Ignoring unnamed function declaration [[%ld]]", k + 1);
            continue;
        }
        if (e->mode == S_MODE_CHAR && (e->length == 1 || (as.empty() && !temporary))) {
            for (long j = 0; j < e->length; j++) {
                d.symbol = e->value.String[j] ? e->value.String[j] : "";
                d.convention = next_convention(conventions, &counter, quiet, ev);
                made(declare(as.empty() || e->length != 1 ? d.symbol : as, d, handle, quiet, ev, temporary));
            }
        } else if (long ordinal = ordinal_of(e); ordinal >= 0) {
            d.kind = BY_ORDINAL;
            d.ordinal = ordinal;
            d.convention = next_convention(conventions, &counter, quiet, ev);
            made(declare(as, d, handle, quiet, ev, temporary));
        } else if (e->mode == S_MODE_LIST && e->length == 2 && e->value.tree[0]->mode == S_MODE_CHAR &&
                   e->value.tree[0]->length == 1 && ordinal_of(e->value.tree[1]) >= 0) {
            d.symbol = e->value.tree[0]->value.String[0] ? e->value.tree[0]->value.String[0] : "";
            d.switch_index = ordinal_of(e->value.tree[1]);
            d.convention = next_convention(conventions, &counter, quiet, ev);
            made(declare(as, d, handle, quiet, ev, temporary));
        } else {
            status = INVALID;
        }
        if (temporary && status != FINE) {
            if (fresh) dyn_close(handle);
            if (status == INVALID) s_error(ev, "Internal error, invalid temporary function declaration");
            return -1;
        }
        if (status == INVALID && quiet <= 2)
            s_warning(ev, "Ignoring invalid function declaration for symbol '%s'", as.c_str());
    }
    if (declared || keep) {
        if (!fresh) return 0;
        library_table()[name] = dll_library{name, handle};
        return 1;
    }
    if (fresh) dyn_close(handle);
    return -1;
}

int DLL_DeclareFun(const char *entry, const char *name, const char *library, const char *convention,
                   evaluator_record *ev) {
    s_object *declarations = alcvec(S_MODE_LIST, 1, ev);
    declarations->value.tree[0] = named_element(character(entry ? entry : "", ev), name, ev);
    return DLL_Load(library, declarations, character(convention ? convention : "stdcall", ev), 0, ev);
}

const dll_library *DLL_GetLibInfo(const char *path, const char *name) {
    if (name) {
        auto it = library_table().find(lower(name));
        if (it == library_table().end() || !path || equal_ignoring_case(path, name))
            return it == library_table().end() ? nullptr : &it->second;
        // Both given: the record of the name, when path is that same module.
        void *probe = QvDlOpen(path, qv_dl_now | qv_dl_noload);
        bool same = probe && probe == it->second.handle;
        if (probe) QvDlClose(probe);
        return same ? &it->second : nullptr;
    }
    return find_library(path);
}

const dll_function *DLL_GetFunInfo(const char *name) {
    if (!name) return nullptr;
    auto it = function_table().find(name);
    return it == function_table().end() ? nullptr : &it->second;
}

const dll_library *DLL_EnumLibList(int restart) {
    return walk_table_step(library_table(), &library_cursor(), restart, [](const dll_library &) { return true; });
}

const dll_function *DLL_EnumFunList(int restart, const char *library) {
    return walk_table_step(function_table(), &function_cursor(), restart, [library](const dll_function &f) {
        return !library || equal_ignoring_case(f.declaration.library.c_str(), library);
    });
}

const char *DLL_DeclString(int code, const dll_function *function) {
    const dll_declaration &d = function->declaration;
    char text[512];
    if (code == 1) {
        std::snprintf(text, sizeof text, "DLL '%s' for symbol '%s'", d.library.c_str(), function->name.c_str());
    } else if (code == 2) {
        std::snprintf(text, sizeof text, "symbol '%s' in DLL '%s'", function->name.c_str(), d.library.c_str());
    } else if (d.kind == BY_NAME) {
        std::snprintf(text, sizeof text, "entry '%s' in DLL '%s'", d.symbol.c_str(), d.library.c_str());
    } else {
        std::snprintf(text, sizeof text, "entry (#%ld) in DLL '%s'", d.ordinal, d.library.c_str());
    }
    size_t n = std::strlen(text) + 1;
    auto *out = static_cast<char *>(S_alloc(static_cast<long>(n), 1, S_evaluator));
    std::memcpy(out, text, n);
    return out;
}

extern "C" S_EXPORT int DLL_Unload(const char *library, const char *function) {
    if (function && *function) function_table().erase(function);
    if (function && !library) return 0;
    if (library) {
        dll_library *lib = find_library(library);
        if (!lib) return 0;
        std::string name = lib->name;
        if (!function) remove_functions_of(name);
        dyn_close(lib->handle);
        library_table().erase(name);
        return 1;
    }
    int unloaded = 0;
    for (auto &[key, lib] : library_table()) unloaded |= dyn_close(lib.handle);
    library_table().clear();
    function_table().clear();
    return unloaded;
}

// ---- the S entries -------------------------------------------------------------

extern "C" {

S_EXPORT void win_isloaded(char **names, int32_t *count, int32_t *results) {
    for (int32_t i = 0; i < *count; i++) results[i] = find_library(names[i]) ? 1 : 0;
}

S_EXPORT void win_issymbol(char **names, int32_t *count, int32_t *results) {
    for (int32_t i = 0; i < *count; i++)
        results[i] = names[i] && function_table().count(names[i]) ? 1 : 0;
}

S_EXPORT void win_unload(char **names, int32_t *count, int32_t *libraries) {
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < *count; i++) {
        const char *name = names[i] ? names[i] : "";
        if (*libraries) {
            if (!DLL_Unload(name, nullptr)) s_warning(ev, "DLL '%s' not loaded", name);
        } else if (!function_table().count(name)) {
            s_warning(ev, "Symbol '%s' not declared", name);
        } else {
            DLL_Unload(nullptr, name);
        }
    }
}

// .Internal: libraries, declarations, conventions, quiet level, keep.
S_EXPORT s_object *win_load(s_object *, s_object *args, evaluator_record *ev) {
    s_object **a = args->value.tree;
    s_object *libraries = coevec(a[0], S_MODE_CHAR, 0, 63, ev);
    s_object *declarations = a[1]->length > 0 ? a[1] : nullptr;
    s_object *conventions = coevec(a[2], S_MODE_CHAR, 0, 63, ev);
    long quiet = a[3]->length > 0 ? long_value(a[3], nullptr, ev) : 0;
    quiet = quiet < 0 ? 0 : quiet > 5 ? 5 : quiet;
    int flags = static_cast<int>(quiet) | (a[4]->length > 0 && logical_value(a[4], nullptr, ev) ? KEEP_BIT : 0);
    if (libraries->length > 1 && declarations && quiet <= 1)
        s_warning(ev, "Symbol declarations only apply to DLL '%s'", libraries->value.String[0]);
    s_object *codes = alcvec(S_MODE_INT, libraries->length, ev);
    for (long i = 0; i < libraries->length; i++)
        codes->value.Long[i] = DLL_Load(libraries->value.String[i], i == 0 ? declarations : nullptr,
                                        conventions, flags, ev);
    return codes;
}

// .Internal: the S names declared for each library (NULL when not loaded).
S_EXPORT s_object *win_loadinfo(s_object *, s_object *args, evaluator_record *ev) {
    s_object *names = coevec(args->value.tree[0], S_MODE_CHAR, 0, 63, ev);
    if (names->length == 0) return blt_in_NULL;
    s_object *out = alcvec(S_MODE_LIST, names->length, ev);
    for (long i = 0; i < names->length; i++) {
        dll_library *lib = find_library(names->value.String[i]);
        s_object *e = blt_in_NULL;
        if (lib) {
            long n = 0;
            for (const auto &[fn, f] : function_table()) n += f.declaration.library == lib->name;
            e = alcvec(S_MODE_CHAR, n, ev);
            long j = 0;
            for (const auto &[fn, f] : function_table())
                if (f.declaration.library == lib->name) e->value.String[j++] = c_s_cpy(fn.c_str(), ev);
        }
        out->value.tree[i] = named_element(e, names->value.String[i], ev);
    }
    return out;
}

// .Internal: library, entry and convention of each declared function.
S_EXPORT s_object *win_syminfo(s_object *, s_object *args, evaluator_record *ev) {
    s_object *names = coevec(args->value.tree[0], S_MODE_CHAR, 0, 63, ev);
    if (names->length == 0) return blt_in_NULL;
    s_object *out = alcvec(S_MODE_LIST, names->length, ev);
    for (long i = 0; i < names->length; i++) {
        const char *name = names->value.String[i] ? names->value.String[i] : "";
        auto it = function_table().find(name);
        s_object *e = blt_in_NULL;
        if (it != function_table().end()) {
            const dll_declaration &d = it->second.declaration;
            e = alcvec(S_MODE_LIST, 3, ev);
            e->value.tree[0] = named_element(character(d.library, ev), "library", ev);
            s_object *entry;
            if (d.kind == BY_NAME) {
                entry = character(d.symbol, ev);
            } else {
                entry = alcvec(S_MODE_INT, 1, ev);
                entry->value.Long[0] = static_cast<int32_t>(d.ordinal);
            }
            e->value.tree[1] = named_element(entry, "entry", ev);
            e->value.tree[2] = named_element(
                character(d.convention == CONVENTION_CDECL ? "cdecl" : "stdcall", ev), "calling.convention", ev);
        }
        out->value.tree[i] = named_element(e, name, ev);
    }
    return out;
}

S_EXPORT s_object *win_loadlist(void) {
    evaluator_record *ev = S_evaluator;
    s_object *out = alcvec(S_MODE_CHAR, static_cast<long>(library_table().size()), ev);
    long i = 0;
    for (const auto &[key, lib] : library_table()) out->value.String[i++] = c_s_cpy(lib.name.c_str(), ev);
    return out;
}

S_EXPORT s_object *win_symlist(void) {
    evaluator_record *ev = S_evaluator;
    s_object *out = alcvec(S_MODE_CHAR, static_cast<long>(function_table().size()), ev);
    long i = 0;
    for (const auto &[name, f] : function_table()) out->value.String[i++] = c_s_cpy(name.c_str(), ev);
    return out;
}

}  // extern "C"
