// The is-relations between classes as tables: one path record per (from,
// to) pair of class numbers, each class's records chained by ascending
// distance (the chain's head is the class record's first_path), and the
// walks that answer "is from a to" from the records alone.  The class
// system builds and changes the records (classes/paths.h); storage reads
// them, so that its structural operations never ask the class system
// whether a class extends a vector, an array or "character".
#pragma once

#include <S.h>

#include "core/evaluator.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

struct evaluator_record;

struct path_data {
    class_record *target;       // the class extended
    double distance;            // 4 per simple step; negative: explicitly no relation
    s_object *test;             // test method, standard_test_marker(), or null
    s_object *coerce;           // coerce method or null
    s_object *replace;          // replace method or null
    class_record *first_class;  // first class reached from the source
    class_record *last_class;   // class from which the target is reached
    int32_t data_offset;        // 0-based slot of contained data; 0 simple; -1 indirect
    int32_t next;               // next record of the same source, -1 at the end
};

// The records by index, the free list chained through next, and the index
// of (from, to) pairs.  Keys hold both numbers whole, so no two pairs can
// share a key however many classes there are.
struct class_path_table {
    std::vector<path_data> records;
    int32_t free_head = -1;
    std::unordered_map<uint64_t, int32_t> index_of;
};

// The engine's table (kept with the class records in storage's state).
class_path_table &class_paths();

inline uint64_t class_pair_key(int32_t from, int32_t to) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}
// The 0-based index of the record from -> to, or -1.
int32_t find_class_path(class_record *from, class_record *to);
// The record at a 0-based index, or null (also for -1).
path_data *class_path_at(int32_t i);

// The class through which an indirect path goes.
inline class_record *path_intermediate(class_record *from, const path_data &p) {
    return p.last_class != from ? p.last_class : p.first_class;
}

// What a visit of one part of a path asks of walk_class_path.
enum class walk_step { stop, leaf, split };

// The parts of the path from -> to, an indirect path split at its
// intermediate class until every part is direct: visit(a, b, record or
// null) is called on each part in order along the path and says whether to
// stop, keep the part whole or split it.  Iterative, so the depth of a
// hierarchy costs no native stack.  False when a visit stopped the walk or
// the parts outnumbered the records (records that loop).
template <typename Visit>
bool walk_class_path(class_record *from, class_record *to, Visit visit) {
    std::vector<std::pair<class_record *, class_record *>> pending{{from, to}};
    // Parts of a path that holds are distinct records: more splits than
    // there are records means the records loop.
    size_t splits = 0;
    while (!pending.empty()) {
        auto [a, b] = pending.back();
        pending.pop_back();
        const path_data *p = class_path_at(find_class_path(a, b));
        walk_step step = visit(a, b, p);
        if (step == walk_step::stop) return false;
        if (step == walk_step::leaf || !p || p->data_offset != -1) continue;
        class_record *m = path_intermediate(a, *p);
        if (m == a || m == b) continue;
        if (++splits > class_paths().records.size()) return false;
        pending.push_back({m, b});
        pending.push_back({a, m});
    }
    return true;
}

// A class without a definition (no prototype).
inline bool undefined_class(const class_record *cl) { return cl && !cl->prototype; }
// Old-style inheritance between two undefined classes.
bool old_style_extends(class_record *from, class_record *to);

// 1 when class number `from` is a `to`, 0 when not, `maybe` when the
// relation depends on a test of the object; path_out (when given) gets the
// 1-based index of the record from -> to, 0 when none.
int isClassIndex(int32_t from, int32_t to, int maybe, long *path_out, evaluator_record *ev);
// 1 when class `from` is or extends class `to` unconditionally.
int class_extends(class_record *from, class_record *to, evaluator_record *ev);
