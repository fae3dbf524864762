// The one wiring of the upcall table (session/wiring.h): each owner fills
// its section through its installer into a record of this start-up, every
// section is checked entry by entry, and only then is the record published.
#include "session/wiring.h"

#include "classes/classes.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/eval.h"
#include "ffi/ffi.h"
#include "io/io.h"
#include "language/language.h"
#include "session/task.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using entry = void (*)();
// The checks below walk the record in strides of one function pointer, so a size that is no whole
// multiple would make the last read run past its end.
static_assert(sizeof(s_upcalls) % sizeof(entry) == 0, "the upcall table holds function pointers only");

// Each section ends at the offset where the next begins, so an entry added between two borders is
// checked with no change here. One put in front of a section's first entry falls into the section
// before it unless both offsets are moved.
constexpr upcall_section sections[] = {
    {"language", offsetof(s_upcalls, deparse), offsetof(s_upcalls, find_class_rep)},
    {"classes", offsetof(s_upcalls, find_class_rep), offsetof(s_upcalls, meta_read)},
    {"db", offsetof(s_upcalls, meta_read), offsetof(s_upcalls, eval)},
    {"eval", offsetof(s_upcalls, eval), offsetof(s_upcalls, entry_address)},
    {"ffi", offsetof(s_upcalls, entry_address), sizeof(s_upcalls)},
};

}  // namespace

std::span<const upcall_section> upcall_sections() { return sections; }

std::vector<size_t> empty_entries(const s_upcalls &table, const upcall_section &section) {
    std::vector<size_t> empty;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&table);
    for (size_t at = section.from; at < section.to; at += sizeof(entry)) {
        entry e;
        std::memcpy(&e, bytes + at, sizeof e);
        // The position is relative to the section: with 8-byte pointers, a null at section.from +
        // 16 is reported as 2.
        if (!e) empty.push_back((at - section.from) / sizeof(entry));
    }
    return empty;
}

void require_filled(const s_upcalls &table, const upcall_section &section, std::initializer_list<size_t> optional) {
    for (size_t i : empty_entries(table, section)) {
        bool allowed = false;
        // The optional list holds offsets in the whole record, so the position is turned back into
        // one before comparing.
        for (size_t offset : optional) allowed = allowed || offset == section.from + i * sizeof(entry);
        if (allowed) continue;
        std::fprintf(stderr, "kelb: start-up failed: entry %zu of the %s section of the upcall table is empty\n", i,
                     section.folder);
        std::abort();
    }
}

void wire_engine() {
    // The braces null every entry, so one that no installer sets is found by the check below.
    s_upcalls up{};
    language_install_upcalls(up);
    classes_install_upcalls(up);
    db_install_upcalls(up);
    eval_install_services(up);
    install_method_services(up);
    eval_install_error_hooks(up);
    install_load_table_services(up);
    for (const upcall_section &section : sections) require_filled(up, section);
    upcalls() = up;
}
