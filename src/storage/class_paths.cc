// The is-relation tables read without the class system (storage/class_paths.h).
#include "storage/class_paths.h"

#include "storage/class_table.h"
#include "storage/storage_state.h"

namespace {

constexpr int32_t ANY_NUMBER = 1;
constexpr int32_t UNSET_NUMBER = 2;

// `to` appears in the old-style superclasses of `from`.
bool in_old_inheritance(class_record *from, class_record *to) {
    // The list ends at a null entry; a number outside the table gives a null list, which the loop
    // reads as no superclasses.
    class_record **supers = get_old_inheritance(from->number);
    for (; supers && *supers; supers++)
        if (*supers == to) return true;
    return false;
}

}  // namespace

class_path_table &class_paths() { return storage_st().classes.paths; }

int32_t find_class_path(class_record *from, class_record *to) {
    // Number 0 marks a record that has no number yet, so no pair key is formed for it.
    if (!from || !to || !from->number || !to->number) return -1;
    auto &table = class_paths();
    auto it = table.index_of.find(class_pair_key(from->number, to->number));
    return it == table.index_of.end() ? -1 : it->second;
}

// The pointer goes into the vector itself, so it must not be held across anything that adds
// records.
path_data *class_path_at(int32_t i) {
    auto &records = class_paths().records;
    return i >= 0 && static_cast<size_t>(i) < records.size() ? &records[static_cast<size_t>(i)] : nullptr;
}

bool old_style_extends(class_record *from, class_record *to) {
    return undefined_class(from) && undefined_class(to) && in_old_inheritance(from, to);
}

int isClassIndex(int32_t from, int32_t to, int maybe, long *path_out, evaluator_record *) {
    if (path_out) *path_out = 0;
    // Answered from the numbers alone, so path_out stays 0 here even though the relation holds.
    if (from == to || from == UNSET_NUMBER || to == ANY_NUMBER) return 1;
    if (from < 1 || to < 1) return 0;
    class_record *f = class_by_number(from), *t = class_by_number(to);
    if (!f || !t) return 0;
    int32_t i = find_class_path(f, t);
    // A record at index 0 is reported as 1, and a missing one (-1) as 0.
    if (path_out) *path_out = i + 1;
    // The usual answers need no walk.
    if (i < 0) return old_style_extends(f, t) ? 1 : 0;
    const path_data &top = class_paths().records[static_cast<size_t>(i)];
    if (top.distance < 0) return 0;
    // Tested before the offset, so a conditional record gives `maybe` whether it is direct or
    // indirect.
    if (top.test) return maybe;
    if (top.data_offset != -1) return 1;
    // An indirect relation holds when every part of it does; the first part
    // that is conditional makes the whole conditional.
    int answer = 1;
    // Asking to split a direct part is harmless: the walk goes no further into a record whose
    // data_offset is not -1.
    bool whole = walk_class_path(f, t, [&](class_record *a, class_record *b, const path_data *p) {
        if (a == b || a->number == UNSET_NUMBER || b->number == ANY_NUMBER) return walk_step::leaf;
        if (!p) {
            if (old_style_extends(a, b)) return walk_step::leaf;
            answer = 0;
            return walk_step::stop;
        }
        if (p->distance < 0) answer = 0;
        else if (p->test) answer = maybe;
        else return walk_step::split;
        return walk_step::stop;
    });
    // A walk cut short with the answer still at 1, as when looping records exhaust the split
    // limit, confirms nothing and gives 0.
    return whole || answer != 1 ? answer : 0;
}

int class_extends(class_record *from, class_record *to, evaluator_record *ev) {
    if (!from || !to) return 0;
    if (from == to) return 1;
    // Two unnumbered records both carry 0 and would compare equal in isClassIndex, so they are
    // turned away first.
    if (!from->number || !to->number) return 0;
    // Passing 0 for `maybe` makes a conditional relation count as none.
    return isClassIndex(from->number, to->number, 0, nullptr, ev) == 1;
}
