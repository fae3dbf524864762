// Reference counts of values blocks: counting and uncounting bindings down a
// tree, permanence (-1), freeing an object when its count reaches zero, the
// dereferencing of an ending frame, the immediate freeing of temporaries and
// the compaction of count-zero value arenas in long loops (alloc_ptr).
//
// The count lives in the arena of the values block (or in the map record of
// a mapped object); constants bound to cons_frame are never counted.  A
// list block holds one count of each element while it holds them
// (ARENA_HOLDS, see refcount.h): set when a level-1 count first reaches it,
// cleared, and the elements' counts given back, when its count drops to 0.
#include "storage/refcount.h"

#include <cstdlib>
#include <vector>

#include "core/evaluator.h"
#include "core/core.h"
#include "storage/alloc.h"
#include "storage/check.h"
#include "storage/copy.h"
#include "storage/mmap.h"
#include "storage/move.h"
#include "storage/quick_blocks.h"
#include "storage/walk_list.h"


namespace {

const char *class_name(const s_object *obj) {
    return obj && obj->Class && obj->Class->name ? obj->Class->name : "<unknown>";
}

// The arena of an object's counted values block, or null when the block has
// none (the message is raised by the caller).
S_arena *values_arena(const s_object *obj) {
    S_arena *a = storage_arena_of(obj->value.Ptr);
    return a && a->Type == ARENA_TYPE ? a : nullptr;
}

unsigned long address_of(const void *p) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}

void error_output(evaluator_record *ev, const char *text) {
    if (ev->stderr_stream)
        s_diagnostic(ev, "%s", text);
    else
        std::fputs(text, stderr);
}

struct walk_item {
    s_object *obj;
    int level;
};

// Pushes the elements of obj so that they come off in order.
void push_elements(walk_list<walk_item> &todo, s_object *obj, int level) {
    for (int32_t i = obj->length; i-- > 0;) todo.push({obj->value.tree[i], level});
}

// The frame in which an object whose count reached 0 under frame object fo
// is freed.
long freeing_frame(const s_object *obj, s_object *fo, evaluator_record *ev) {
    if (fo == ev->deref_frame_object) return ev->deref_frame_number;
    if (!obj->frame || obj->frame == fo || fo == ev->cur_frame_obj) return ev->alloc_frame;
    return which_frame(fo, 0, ev);
}

// Frees obj when its count has reached 0 (its elements already decremented).
void finish_decrement(s_object *obj, S_arena *a, s_object *fo, bool with_header, evaluator_record *ev) {
    if (a->refCount != 0) return;
    if (!fo || a->frame <= FRAME_MARK_LIMIT) {
        obj->frame = nullptr;
        return;
    }
    long frame = freeing_frame(obj, fo, ev);
    // The elements of a list that goes mostly lie in slab blocks of the
    // freeing frame: they go without a second lookup or a switch of frames.
    if (s_check_level(ev) == 0)
        free_known_in_frame(obj, a, frame, with_header, ev);
    else
        free_object_in_frame(obj, frame, with_header, ev);
}

// The decrement of a value held in obj's own slot, and its freeing at 0
// as finish_decrement frees a block's object: the header goes, the value
// with it; only unbound without a frame object or while a move marks it.
// Without the header nothing is freed (the value is the header's).
void decrement_slot(s_object *obj, s_object *fo, bool with_header, evaluator_record *ev) {
    int32_t &count = slot_count(obj);
    if (count < 0) return;
    if (count > 0) count--;
    if (count != 0) return;
    if (!fo || frame_is_marked(slot_mark(obj))) {
        obj->frame = nullptr;
        return;
    }
    if (with_header) free_object_in_frame(obj, freeing_frame(obj, fo, ev), true, ev);
}

// Lowers obj's own count.  The arena when finish_decrement must follow
// (after the elements when *elements is set, with *sweep when only its
// uncounted elements are to go), else null.
[[gnu::always_inline]] inline S_arena *decrement_one(s_object *obj, int level, s_object *fo, bool *elements,
                                                     bool *sweep, bool with_header, evaluator_record *ev) {
    *elements = false;
    *sweep = false;
    if (!obj || obj->frame == cons_frame) return nullptr;
    if (obj->map) {
        decr_map_ref(obj, fo != nullptr, 1, ev);
        return nullptr;
    }
    if (has_slot_value(obj)) {
        decrement_slot(obj, fo, with_header, ev);
        return nullptr;
    }
    if (!has_counted_values(obj)) return nullptr;
    S_arena *a = values_arena(obj);
    if (!a)
        s_error(ev, "Internal error: data for decrementing ref. count didn't point to a valid arena (0x%lx)",
                address_of(obj->value.Ptr));
    if (s_check_level(ev) > 0 && level == 1 && a->refCount > 0) frame_census(obj, ev);
    if (a->refCount < 0) return nullptr;
    if (a->refCount > 0) a->refCount--;
    if (a->refCount == 0 && mode_is_recursive(obj->mode) && obj->length > 0 &&
        ((a->flags & ARENA_HOLDS) || level != 0)) {
        if (a->why != WHY_RECURSIVE)
            s_error(ev, "internal error: recursive object doesn't have a recursive arena");
        // The last count goes: the block gives up the counts it holds of its
        // elements.  A block that holds none (a temporary): only elements
        // nothing else counts go with it.
        *elements = true;
        *sweep = !(a->flags & ARENA_HOLDS);
        a->flags &= ~ARENA_HOLDS;
    }
    return a;
}

// A container being walked: the next element to visit.
struct walk_frame {
    s_object *obj;
    S_arena *arena;  // decrement: the container's arena, finished after its elements
    int level;
    bool sweep;      // decrement of a temporary: only elements at count 0 are decremented
    int32_t next;
};

// The rest of decrement for an object whose elements are to be walked; its
// own count is already lowered (arena a).  Depth first, elements in order,
// each container finished after its elements; the work list holds one entry
// per level of nesting, so a long flat list costs no list at all.  Kept
// apart so that the common case, an object without elements, never sets up
// the work list.
[[gnu::noinline]] void decrement_tree(s_object *obj, S_arena *a, int level, bool sweep, s_object *fo,
                                      bool with_header, evaluator_record *ev) {
    walk_list<walk_frame> outer;
    walk_frame top{obj, a, level, sweep, 0};
    for (;;) {
        if (top.next < top.obj->length) {
            s_object *e = top.obj->value.tree[top.next++];
            // Constants are never counted (decrement_one would pass them too).
            if (!e || e->frame == cons_frame) continue;
            if (top.sweep && get_ref_count(e, ev) != 0) continue;
            bool elements, e_sweep;
            S_arena *ea = decrement_one(e, top.level + 1, fo, &elements, &e_sweep, with_header, ev);
            if (!ea) continue;
            if (elements) {
                outer.push(top);
                top = walk_frame{e, ea, top.level + 1, e_sweep, 0};
            } else {
                finish_decrement(e, ea, fo, with_header, ev);
            }
            continue;
        }
        finish_decrement(top.obj, top.arena, fo, with_header, ev);
        if (!outer.pop(top)) return;
    }
}

}  // namespace

void free_released(s_object *obj, S_arena *a, s_object *fo, bool with_header, evaluator_record *ev) {
    free_known_in_frame(obj, a, freeing_frame(obj, fo, ev), with_header, ev);
}

namespace {

void decrement(s_object *obj, int level, s_object *fo, bool with_header, evaluator_record *ev) {
    bool elements, sweep;
    S_arena *a = decrement_one(obj, level, fo, &elements, &sweep, with_header, ev);
    if (!a) return;
    if (elements)
        decrement_tree(obj, a, level, sweep, fo, with_header, ev);
    else
        finish_decrement(obj, a, fo, with_header, ev);
}

// incr_ref_count of obj alone; true when its elements are to be counted too.
[[gnu::always_inline]] inline bool increment_one(s_object *obj, int level, s_object *fo, evaluator_record *ev) {
    const int check = s_check_level(ev);
    bool checking = check > 0 && (level == 0 || level == 1);
    if (checking) {
        if (const char *finding = check_obj(obj, ev))
            s_error(ev, "Invalid object (about to increment ref. count): %s", finding);
        if (which_frame(fo, 0, ev) == UNKNOWN_FRAME_OBJECT)
            s_warning(ev, "setting ref counts with respect to  an unknown frame");
    }
    if (obj->frame == cons_frame) return false;
    if (obj->map) {
        incr_map_ref(obj, fo, ev);
        return false;
    }
    if (!obj->frame) obj->frame = fo;
    bool elements = false;
    if (has_slot_value(obj)) {
        if (slot_count(obj) >= 0) slot_count(obj)++;
    } else if (has_counted_values(obj)) {
        S_arena *a = values_arena(obj);
        if (!a)
            s_error(ev, "Internal error: data for incrementing ref. count didn't point to a valid arena (0x%lx)",
                    address_of(obj->value.Ptr));
        if (check > 0 && level == 1 && a->refCount >= 1) frame_census(obj, ev);
        if (a->refCount >= 0) {
            a->refCount++;
            // A block counts its elements once, however many counts it has.
            elements = level != 0 && mode_is_recursive(obj->mode) && !(a->flags & ARENA_HOLDS);
            if (elements) a->flags |= ARENA_HOLDS;
        }
    }
    // Only objects whose elements are not walked are checked afterwards, so
    // the check may come before the elements are counted.
    if (checking) {
        if (level == 0) {
            Sanity(obj, "after incrementing ref count", ev);
        } else if (!mode_is_recursive(obj->mode)) {
            if (const char *finding = check_obj(obj, ev))
                s_error(ev, "Invalid object (after incrementing ref. count): %s", finding);
        }
    }
    return elements;
}

}  // namespace

void set_alloc_ptr_enabled(bool on) { s_switches.alloc_ptr_enabled = on ? 1 : 0; }

namespace {

// The elements of obj and everything below them, as incr_ref_count counts
// them (depth first like decrement_tree, and kept apart like it).
[[gnu::noinline]] void increment_elements(s_object *obj, int level, s_object *fo, evaluator_record *ev) {
    walk_list<walk_frame> outer;
    walk_frame top{obj, nullptr, level, false, 0};
    for (;;) {
        if (top.next < top.obj->length) {
            s_object *e = top.obj->value.tree[top.next++];
            if (e && increment_one(e, top.level, fo, ev)) {
                outer.push(top);
                top = walk_frame{e, nullptr, top.level + 1, false, 0};
            }
            continue;
        }
        if (!outer.pop(top)) return;
    }
}

}  // namespace

void incr_ref_count_slow(s_object *obj, int level, s_object *fo, evaluator_record *ev) {
    if (obj && increment_one(obj, level, fo, ev)) increment_elements(obj, level + 1, fo, ev);
}

void decr_ref_count_slow(s_object *obj, int level, s_object *fo, evaluator_record *ev) {
    decrement(obj, level, fo, true, ev);
}

void decr_in_frame_slow(s_object *obj, int level, s_object *fo, evaluator_record *ev) {
    decrement(obj, level, fo, false, ev);
}

namespace {
// The warning of a header that neither the allocation frame nor the
// block's frame could take back.
void header_not_freed(const s_object *obj, long block_frame, evaluator_record *ev) {
    if (ev->alloc_frame != block_frame)
        s_warning(ev, "Couldn't find header to free, object of class \"%s\" in frames %d or %d",
                  class_name(obj), static_cast<int>(ev->alloc_frame), static_cast<int>(block_frame));
    else
        s_warning(ev, "Couldn't find header to free, object of class \"%s\" in frame %d", class_name(obj),
                  static_cast<int>(block_frame));
}
}  // namespace

void hold_elements(s_object *obj, evaluator_record *ev) {
    if (!obj || obj->map || !mode_is_recursive(obj->mode) || !has_counted_values(obj)) return;
    S_arena *a = values_arena(obj);
    if (!a || a->refCount < 0 || (a->flags & ARENA_HOLDS)) return;
    a->flags |= ARENA_HOLDS;
    s_object *fo = obj->frame ? obj->frame : get_frame_pointer(a->frame, ev);
    increment_elements(obj, 1, fo, ev);
}

void free_object_in_frame(s_object *obj, long frame, bool with_header, evaluator_record *ev) {
    if (!has_counted_values(obj)) return;
    if (has_slot_value(obj)) {
        // The value is the header's: only the header goes, in `frame` or
        // else in the frame of its bucket.
        if (!with_header || obj->Type == S_TYPE_FREED) return;
        long own = slot_value_frame(obj);
        if (frame >= 1) free_header_in_frame(obj, frame, ev);
        if (obj->Type != S_TYPE_FREED && own >= 1) free_header_in_frame(obj, own, ev);
        if (obj->Type != S_TYPE_FREED && own < 1) {
            scoped_alloc_frame in_own(own, ev);
            free_header(obj, ev);
        }
        return;
    }
    long start = ev->alloc_frame;
    if (obj->mode == S_MODE_CHAR && S_is_env_removable_char()) S_remove_strings(obj, ev);
    if (frame != UNKNOWN_FRAME_OBJECT && frame != ev->alloc_frame) set_alloc(frame, ev);
    long block_frame = quick_free_block(obj->value.Ptr, ev) ? ev->alloc_frame : free_block(obj->value.Ptr, ev);
    if (with_header) {
        free_header(obj, ev);
        if (obj->Type != S_TYPE_FREED && block_frame != ev->alloc_frame) {
            set_alloc(block_frame, ev);
            free_header(obj, ev);
        }
        if (obj->Type != S_TYPE_FREED && s_check_level(ev) > 0) header_not_freed(obj, block_frame, ev);
    }
    if (ev->alloc_frame != start) set_alloc(start, ev);
}

long get_ref_count_slow(const s_object *obj, evaluator_record *) {
    if (!obj) return 0;
    if (obj->map) return obj->map->refCount;
    if (obj->value.Ptr && has_slot_value(obj)) return slot_count(obj);
    S_arena *a = has_counted_values(obj) ? values_arena(obj) : nullptr;
    if (!a) return obj->frame ? -2 : 0;
    return a->refCount;
}

int multiple_ref_count(const s_object *obj, evaluator_record *ev) {
    s_object *fo = ev->cur_frame_obj;
    if (fo && s_replace_class() && fo->Class == s_replace_class() && fo->length > 0 && fo->value.tree) {
        s_object *first = fo->value.tree[0];
        if (first == obj ||
            (first && obj && first->value.Ptr && first->value.Ptr == obj->value.Ptr &&
             first->length == obj->length))
            return 2;
    }
    long count = get_ref_count(obj, ev);
    return count > 1 || count < 0 ? 1 : 0;
}

void set_ref_count(s_object *obj, long count, evaluator_record *ev) {
    if (!has_counted_values(obj) && !(obj && obj->map)) {
        if (s_check_level(ev) > 0)
            s_error(ev, "internal error: invalid request to set ref.count to %d", static_cast<int>(count));
        return;
    }
    long frame;
    if (obj->map) {
        obj->map->refCount = static_cast<int32_t>(count);
        frame = obj->map->frame;
    } else if (has_slot_value(obj)) {
        slot_count(obj) = static_cast<int32_t>(count);
        frame = slot_value_frame(obj);
    } else {
        S_arena *a = values_arena(obj);
        if (!a)
            s_error(ev, "Internal error: data for ref. count didn't point to a valid arena (0x%lx)",
                    address_of(obj->value.Ptr));
        a->refCount = static_cast<int32_t>(count);
        if (count == 0) a->flags &= ~ARENA_HOLDS;
        frame = a->frame;
    }
    if (!obj->frame) obj->frame = get_frame_pointer(frame, ev);
}

long get_storage_frame(const s_object *obj, evaluator_record *) {
    if (!obj) return CONSTANT_FRAME;
    if (obj->map) return obj->map->frame;
    if (obj->value.Ptr && has_slot_value(obj)) return slot_value_frame(obj);
    S_arena *a = has_counted_values(obj) ? values_arena(obj) : nullptr;
    return a ? a->frame : CONSTANT_FRAME;
}

namespace {

// set_perm_ref of obj alone; true when its elements are to be made
// permanent too.
bool set_perm_one(s_object *obj, s_object *fo, evaluator_record *ev) {
    if (obj->map) {
        obj->map->refCount = -1;
        if (!obj->frame) obj->frame = fo;
        return false;
    }
    if (has_slot_value(obj)) {
        slot_count(obj) = -1;
    } else if (has_counted_values(obj)) {
        S_arena *a = values_arena(obj);
        if (!a) s_error(ev, "internal error: object didn't point to a valid storage arena");
        a->refCount = -1;
    } else if (obj->frame == cons_frame) {
        return false;
    }
    if (!obj->frame) {
        obj->frame = fo;
    } else if (s_check_level(ev) > 0 && obj->frame != fo && fo != cons_frame &&
               which_frame(obj->frame, 0, ev) != which_frame(fo, 0, ev)) {
        s_warning(ev, "possible dangerous setting of a perm. ref from another frame");
    }
    return mode_is_recursive(obj->mode) && obj->value.tree;
}

}  // namespace

void set_perm_ref(s_object *obj, s_object *fo, evaluator_record *ev) {
    if (!obj || !set_perm_one(obj, fo, ev)) return;
    walk_list<walk_item> todo;
    push_elements(todo, obj, 0);
    walk_item item;
    while (todo.pop(item))
        if (item.obj && set_perm_one(item.obj, fo, ev)) push_elements(todo, item.obj, 0);
}

namespace {
// free_temporary past its quick road.
[[gnu::noinline]] void free_temporary_general(s_object *obj, int level, long frame, evaluator_record *ev) {
    if (level > 0 && frame == ev->alloc_frame) {
        // A fresh atomic temporary of the allocation frame goes at once.
        S_arena *a = quick_atomic_arena(obj, ev);
        if (a && a->refCount == 0 && a->frame > FRAME_MARK_LIMIT)
            if (s_object *fo = get_frame_pointer(frame, ev)) {
                obj->frame = fo;
                free_known_in_frame(obj, a, frame, true, ev);
                return;
            }
    }
    try_to_free_slow(obj, level, frame, ev);
}
}  // namespace

// The quick road makes no call (only a tail call), so that it saves no
// registers.
void free_temporary(s_object *obj, int level, long frame, evaluator_record *ev) {
    if (level > 0 && frame == ev->alloc_frame && quick_free_temporary(obj, ev)) return;
    free_temporary_general(obj, level, frame, ev);
}

namespace {
// A vector of fixed-size atoms, not character, with its values block.
[[gnu::always_inline]] inline bool flat_atoms(const s_object *e) {
    constexpr unsigned modes = QUICK_ATOMIC_MODES & ~(1u << S_MODE_CHAR);
    const unsigned mode = static_cast<unsigned>(e->mode);
    return mode <= 9 && ((modes >> mode) & 1) && e->value.Ptr;
}
// An element of a flat list that the list's freeing handles inline: a
// vector of fixed-size atoms (not character, no map) whose values are a live
// slab block, or an object without counted values.  *a is the block's
// arena (null for the latter).
[[gnu::always_inline]] inline bool flat_element(const s_object *e, S_arena **a) {
    *a = nullptr;
    if (e->Type == S_TYPE_FREED || e->map) return false;
    if (has_slot_value(e)) return true;
    if (flat_atoms(e)) {
        uintptr_t record = reinterpret_cast<uintptr_t>(e->value.Ptr) - sizeof(S_arena);
        *a = in_slab_space(record) ? slab_arena_at(record) : nullptr;
        return *a != nullptr;
    }
    return !has_counted_values(e);
}
// The arena of an element flat_element accepted, found again without a
// lookup: the live slab record just in front of its values, else null.
[[gnu::always_inline]] inline S_arena *flat_arena(const s_object *e) {
    if (!flat_atoms(e) || has_slot_value(e)) return nullptr;
    return reinterpret_cast<S_arena *>(reinterpret_cast<uintptr_t>(e->value.Ptr) - sizeof(S_arena));
}

// The freeing of an unbound count-0 list (arena la) whose elements are all
// flat (above) or constants, as counting it up and down with frame object
// fo frees it: every element is counted (and bound to fo when unbound),
// then uncounted, and those whose count reaches 0 go, then the list.  Done
// in three passes (look, count, uncount) so that a block reached twice is
// freed once, after its last use.  False, with nothing changed, for any
// other list.
bool free_flat_list(s_object *obj, S_arena *la, s_object *fo, evaluator_record *ev) {
    if (la->refCount != 0 || (la->flags & ARENA_HOLDS) || la->frame <= FRAME_MARK_LIMIT || la->why != WHY_RECURSIVE ||
        s_switches.storage_watch)
        return false;
    s_object **el = obj->value.tree;
    const int32_t n = obj->length;
    S_arena *a;
    for (int32_t i = 0; i < n; i++)
        if (el[i] && el[i]->frame != cons_frame && !flat_element(el[i], &a)) return false;
    obj->frame = fo;
    for (int32_t i = 0; i < n; i++) {
        s_object *e = el[i];
        if (!e || e->frame == cons_frame) continue;
        if (!e->frame) e->frame = fo;
        if (has_slot_value(e)) {
            if (slot_count(e) >= 0) slot_count(e)++;
            continue;
        }
        a = flat_arena(e);
        if (a && a->refCount >= 0) a->refCount++;
    }
    header_bucket *near = nullptr;
    for (int32_t i = 0; i < n; i++) {
        s_object *e = el[i];
        if (!e || e->frame == cons_frame) continue;
        if (has_slot_value(e)) {
            int32_t &count = slot_count(e);
            if (count < 0) continue;
            if (count > 0) count--;
            if (count != 0) continue;
            long freeing = freeing_frame(e, fo, ev);
            if (freeing == ev->alloc_frame && slot_value_frame(e) == freeing && !s_switches.storage_watch)
                free_header_near(e, &near, ev);
            else
                free_object_in_frame(e, freeing, true, ev);
            continue;
        }
        a = flat_arena(e);
        if (!a || a->refCount < 0) continue;
        if (a->refCount > 0) a->refCount--;
        if (a->refCount != 0) continue;
        // The common case, a block and a header of the allocation frame:
        // the headers, made one after another, mostly share a bucket.
        long owner;
        if (a->frame == ev->alloc_frame && freeing_frame(e, fo, ev) == ev->alloc_frame &&
            quick_free_slab_arena(a, e->value.Ptr, false, &owner, ev)) {
            free_header_near(e, &near, ev);
            continue;
        }
        finish_decrement(e, a, fo, true, ev);
    }
    finish_decrement(obj, la, fo, true, ev);
    return true;
}
}  // namespace

void try_to_free_slow(s_object *obj, int level, long frame, evaluator_record *ev) {
    if (!obj || obj->frame || obj->Type == S_TYPE_FREED) return;
    if (obj->map) {
        scoped_alloc_frame in_frame(frame, ev);
        free_header(obj, ev);
        return;
    }
    if (level == -1 && has_counted_values(obj) && get_storage_frame(obj, ev) < 1) {
        if (mode_is_recursive(obj->mode))
            for (int32_t i = 0; i < obj->length; i++) {
                s_object *el = obj->value.tree[i];
                if (!el) continue;
                el->frame = nullptr;
                // A leaf (a name, NULL, a missing argument) has no values
                // to count: its header, made in the frame with the copy
                // that holds it, goes back here or never.
                if (!has_counted_values(el) && !el->map) {
                    if (el->Type != S_TYPE_FREED && in_bucket(el, frame, ev)) {
                        scoped_alloc_frame in_frame(frame, ev);
                        free_header(el, ev);
                    }
                    continue;
                }
                try_to_free(el, -1, frame, ev);
            }
        free_object_in_frame(obj, frame, true, ev);
        return;
    }
    if (level != 0) {
        s_object *fo = get_frame_pointer(frame, ev);
        if (S_arena *a = quick_atomic_arena(obj, ev)) {
            // Counting and uncounting an atomic temporary leaves its count
            // as it was and binds it to the frame; at 0 it goes at once.
            obj->frame = fo;
            if (a->refCount != 0) return;
            if (!fo || a->frame <= FRAME_MARK_LIMIT) {
                obj->frame = nullptr;
                return;
            }
            free_object_in_frame(obj, fo == ev->deref_frame_object ? ev->deref_frame_number : ev->alloc_frame,
                                 true, ev);
            return;
        }
        if (obj->mode == S_MODE_LIST && fo)
            if (S_arena *la = quick_counted_arena(obj, ev))
                if (free_flat_list(obj, la, fo, ev)) return;
        incr_ref_count(obj, 1, fo, ev);
        decr_ref_count(obj, 1, fo, ev);
        return;
    }
    free_object_in_frame(obj, frame, true, ev);
}

namespace {
// The last binding of an object made in the frame being popped: its block
// (an arena of the frame's own) and its header (in the frame's current
// bucket) go with the frame's storage, which the pop clears before it ends,
// so nothing is given back one by one.  Not while something watches the
// heap: the log and the tallies see each block freed singly.
[[gnu::always_inline]] inline bool goes_with_frame(const s_object *el, const S_arena *a, long frame,
                                                   evaluator_record *ev) {
    if (frame != ev->popping_frame || s_switches.storage_watch || a->frame != frame || (a->flags & ARENA_CARVED) ||
        arena_data(a) != el->value.Ptr || el->mode == S_MODE_CHAR)
        return false;
    return in_current_bucket(el, frame == ev->alloc_frame ? ev->cur_bucket : ev->buckets[frame], frame);
}

// The first slot deref_frame drops: a replacement's frame leaves its first
// (the target) alone.
inline int32_t first_bound_slot(const s_object *fo) {
    return s_replace_class() && fo->Class == s_replace_class() ? 1 : 0;
}

// One slot's binding dropped on the quick road: true when done (no counted
// block, a count of 0 or one that stays above 0, a permanent block, or a
// last count that leaves the object to the frame's clearing); false, with
// nothing changed, when the general road must drop it.
[[gnu::always_inline]] inline bool drop_slot_quickly(s_object *fo, int32_t i, long frame, evaluator_record *ev) {
    s_object *el = fo->value.tree[i];
    if (!el) return true;
    if (has_slot_value(el) && el->frame != cons_frame && s_check_level(ev) == 0) {
        // A value in its header's slot: its last count goes with the frame
        // that holds the header, as a block of the frame's own would.
        int32_t &count = slot_count(el);
        if (count == 0) return true;
        if (count == 1 && (frame != ev->popping_frame || s_switches.storage_watch ||
                           frame_is_marked(slot_mark(el)) || slot_value_frame(el) != frame))
            return false;
        if (count > 0) count--;
        if (unset_variable()) fo->value.tree[i] = unset_variable();
        return true;
    }
    S_arena *a = quick_counted_arena<true>(el, ev);
    if (!a) return !el->map && !has_counted_values(el);
    if (a->refCount == 0) return true;
    if (a->refCount == 1 && (mode_is_recursive(el->mode) || !goes_with_frame(el, a, frame, ev))) return false;
    if (a->refCount > 0) a->refCount--;
    if (unset_variable()) fo->value.tree[i] = unset_variable();
    return true;
}

// deref_frame from slot `from` of frame object fo on, every kind of binding,
// the frame recorded for the freeing of the objects whose count reaches 0.
[[gnu::noinline]] void deref_slots(s_object *fo, int32_t from, long frame, evaluator_record *ev) {
    ev->deref_frame_object = fo;
    ev->deref_frame_number = frame;
    for (int32_t i = from; fo && fo->value.tree && i < fo->length; i++) {
        if (drop_slot_quickly(fo, i, frame, ev)) continue;
        s_object *el = fo->value.tree[i];
        S_arena *a = quick_counted_arena(el, ev);
        if (a && a->refCount == 1 && !mode_is_recursive(el->mode)) {
            // The last count of an object without elements.
            release_atomic(el, a, fo, true, ev);
            if (unset_variable()) fo->value.tree[i] = unset_variable();
        } else if (el->map) {
            decr_ref_count(el, 1, fo, ev);
        } else if (has_counted_values(el) && get_ref_count(el, ev) != 0) {
            decr_ref_count(el, 1, fo, ev);
            if (unset_variable()) fo->value.tree[i] = unset_variable();
        }
    }
    ev->deref_frame_object = nullptr;
    ev->deref_frame_number = 0;
}

// deref_frame of a frame outside the frame lists.
[[gnu::noinline]] void deref_unlisted(long frame, evaluator_record *ev) {
    s_object *fo = get_frame_pointer(frame, ev);
    deref_slots(fo, fo ? first_bound_slot(fo) : 0, frame, ev);
}

}  // namespace

// The common slots are dropped without a call (only tail calls), so that
// the end of a call saves no registers.
void deref_frame(long frame, evaluator_record *ev) {
    s_object *fo = listed_frame_pointer(frame, ev);
    if (!fo) return deref_unlisted(frame, ev);
    if (!fo->value.tree) return;
    for (int32_t i = first_bound_slot(fo); i < fo->length; i++)
        if (!drop_slot_quickly(fo, i, frame, ev)) return deref_slots(fo, i, frame, ev);
}

// ---- compaction in long loops ---------------------------------------------------

namespace {

bool is_value_arena(const S_arena *a) { return a->why > WHY_STANDARD; }

// Hides (lowers by the move offset) every block of the allocation frame
// reached from obj; the hidden arenas are recorded for the unhiding.
void hide_blocks(s_object *top, long offset, std::vector<S_arena *> &hidden, evaluator_record *ev) {
    walk_list<s_object *> todo;
    todo.push(top);
    s_object *obj;
    while (todo.pop(obj)) {
        if (!obj || obj->map || !has_counted_values(obj)) continue;
        S_arena *a = values_arena(obj);
        if (!a || a->frame != ev->alloc_frame) continue;
        a->frame -= offset;
        hidden.push_back(a);
        if (obj->mode == S_MODE_CHAR && obj->length > 0 && obj->value.String[0]) {
            // Packed strings live in a block of their own.
            S_arena *s = storage_arena_of(obj->value.String[0]);
            if (s && s->frame == ev->alloc_frame) {
                s->frame -= offset;
                hidden.push_back(s);
            }
        }
        if (a->why == WHY_RECURSIVE)
            for (int32_t i = obj->length; i-- > 0;) todo.push(obj->value.tree[i]);
    }
}

// Sum of the count-0 value arenas of the two stretches; with `release` they
// are freed instead.
long walk_stretches(alloc_ptr_mark *mark, bool release, evaluator_record *ev) {
    long sum = 0;
    auto visit = [&](S_arena *a) {
        if (is_value_arena(a) && a->refCount == 0 && a->frame == ev->alloc_frame) {
            sum += static_cast<long>(a->size + sizeof(S_arena));
            if (release) release_arena(a, ev);
        }
    };
    S_arena *a = ev->cur_arena;
    while (a && a != mark->first) {
        S_arena *older = a->prev;
        visit(a);
        a = older;
    }
    if (a != mark->first) s_error(ev, "Internal problem: pointer for storage check invalid");
    a = mark->first ? mark->first->prev : nullptr;
    while (a && a != mark->second) {
        S_arena *older = a->prev;
        visit(a);
        a = older;
    }
    return sum;
}

}  // namespace

int alloc_ptr_slow(alloc_ptr_mark *mark, s_object *keep1, s_object *keep2,
                   alloc_ptr_threshold *threshold, evaluator_record *ev) {
    if (s_switches.alloc_ptr_enabled < 0) s_switches.alloc_ptr_enabled = std::getenv("S_USE_ALLOC_PTR") ? 1 : 0;
    if (!s_switches.alloc_ptr_enabled) return 0;
    if (!mark->first) {
        s_ensure_current_arena(ev);
        mark->first = ev->cur_arena;
        S_arena *behind = mark->first ? mark->first->prev : nullptr;
        if (mark->first && (!behind || arena_used(behind) >= behind->size)) {
            behind = new_block_arena(1, ev);  // a marker arena (why 0)
            behind->flags |= ARENA_MARKER;
        }
        mark->second = behind;
        return 0;
    }
    if (threshold->limit == 0) return 0;
    threshold->found = walk_stretches(mark, false, ev);
    if (threshold->found < threshold->limit) return 0;
    if ((ev->quick_call || ev->quick_name) &&
        (ev->alloc_frame == ev->quick_frame || ev->alloc_frame == ev->quick_arg_frame))
        return 0;
    if (s_check_level(ev) > 0) {
        char text[80];
        std::snprintf(text, sizeof text, "cleaning up storage in frame %ld ...", ev->alloc_frame);
        error_output(ev, text);
    }
    long offset = move_offset(ev);
    std::vector<S_arena *> hidden;
    hide_blocks(keep1, offset, hidden, ev);
    hide_blocks(keep2, offset, hidden, ev);
    walk_stretches(mark, true, ev);
    for (S_arena *a : hidden) {
        a->frame += offset;
        if (a->frame != ev->alloc_frame)
            s_error(ev, "internal error in unmarking object after compacting: not from current frame");
    }
    if (s_check_level(ev) > 0) {
        error_output(ev, " done\n");
        check_frame(ev->alloc_frame, "After compacting", ev);
    }
    return 1;
}

extern "C" S_EXPORT s_object *s_ref_count(s_object *obj) {
    evaluator_record *ev = S_evaluator;
    s_object *result = alcvec(S_MODE_INT, 1, ev);
    if (!obj || (!obj->map && !has_counted_values(obj)) ||
        (!obj->map && !has_slot_value(obj) && !values_arena(obj))) {
        result->value.Long[0] = static_cast<int32_t>(S_NA_WORD);
        return result;
    }
    long count = get_ref_count(obj, ev);
    result->value.Long[0] = static_cast<int32_t>(count > 0 ? count - 1 : count);
    return result;
}
