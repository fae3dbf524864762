// The one wiring of the upcall table (core/upcalls.h): every owner fills
// its section here, first in both start-ups, and every section is checked
// to have no empty entry before the record is published.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/wiring.h is private to src/session/: include session/session.h"
#endif

#include "core/core.h"

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

// Fills the upcall table, the same in a session and in an engine alone
// (tests, benchmarks); an empty entry ends the start-up.
void wire_engine();

// One section of the table: the folder that fills it and the byte offsets
// of its first entry and of the entry after its last.
struct upcall_section {
    const char *folder;
    size_t from, to;
};
// The sections in the record's order; together they cover it.
std::span<const upcall_section> upcall_sections();

// The positions (0 = the section's first entry) of the section's empty entries.
std::vector<size_t> empty_entries(const s_upcalls &table, const upcall_section &section);

// Ends the start-up when an entry of the section other than the optional
// ones (byte offsets in the record) is empty, with the message
// "kelb: start-up failed: entry N of the <folder> section of the upcall
// table is empty": the first call through it would crash far from here.
void require_filled(const s_upcalls &table, const upcall_section &section,
                    std::initializer_list<size_t> optional = {});
