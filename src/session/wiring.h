// The one wiring of the engine's upward tables: every table of function
// pointers through which a lower folder calls a higher one is filled here,
// first in both start-ups, and checked to have no empty entry.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

// Which start-up wires: a session gives the error and I/O layers its own
// services; an engine alone (tests, benchmarks) leaves them to the fallbacks.
enum class engine_kind { session, alone };

// Fills every upward table; an empty entry ends the start-up.
void wire_engine(engine_kind kind);

// The positions of the empty entries of a table of function pointers.
template <class Table>
std::vector<size_t> empty_entries(const Table &table) {
    using entry = void (*)();
    static_assert(sizeof(Table) % sizeof(entry) == 0, "a table holds function pointers only");
    std::vector<size_t> empty;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&table);
    for (size_t i = 0; i < sizeof(Table) / sizeof(entry); i++) {
        entry e;
        std::memcpy(&e, bytes + i * sizeof(entry), sizeof e);
        if (!e) empty.push_back(i);
    }
    return empty;
}

// Ends the start-up when an entry other than the optional ones (byte
// offsets) is empty: the first call through it would crash far from here.
template <class Table>
inline void require_filled(const Table &table, const char *name, std::initializer_list<size_t> optional = {}) {
    for (size_t i : empty_entries(table)) {
        bool allowed = false;
        for (size_t offset : optional) allowed = allowed || offset == i * sizeof(void (*)());
        if (allowed) continue;
        std::fprintf(stderr, "kelb: start-up failed: entry %zu of the %s table is empty\n", i, name);
        std::abort();
    }
}
