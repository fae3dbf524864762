// Moving values between frames: the move of a call's result out of the frame
// being popped (move_value marks, cleanup_value relinks and unmarks), the
// move of one arena, the move into a database's storage and the pair used
// when a frame is made from a list.
//
// Marks: while a move runs, a visited block's arena (or map) frame is lowered
// by the move offset M; a frame below FRAME_MARK_LIMIT is marked and adding
// M back restores it.  Marks live only between a move and its cleanup.
//
// Every walk down a value goes through a work list, never one native call
// per level: a list nested tens of thousands deep moves like a flat one.
#include "storage/move.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/evaluator.h"
#include "core/core.h"
#include "storage/alloc.h"
#include "storage/frame_switch.h"
#include "storage/check.h"
#include "storage/copy.h"
#include "storage/mmap.h"
#include "storage/names.h"
#include "storage/quick_blocks.h"
#include "storage/refcount.h"
#include "storage/pool_registry.h"
#include "storage/storage_state.h"
#include "storage/walk_list.h"

namespace {

int header_fix = -1;  // -1: decided on first use from S_NO_HEADER_FIX

bool fix_on() {
    if (header_fix < 0) {
        const char *e = std::getenv("S_NO_HEADER_FIX");
        header_fix = e && *e ? 0 : 1;
    }
    return header_fix != 0;
}

const char *class_name(const s_object *obj) {
    return obj && obj->Class && obj->Class->name ? obj->Class->name : "<unknown>";
}

S_arena *arena_for(const s_object *obj) {
    S_arena *a = storage_arena_of(obj->value.Ptr);
    return a && a->Type == ARENA_TYPE ? a : nullptr;
}

// The object takes part in moves: a map, or values in a counted block.
bool movable(const s_object *obj) { return obj && (obj->map || has_counted_values(obj)); }

// The frame word of the object's block (the map's for mapped objects); null
// when the block has no arena.
int32_t *frame_word(s_object *obj) {
    if (obj->map) return &obj->map->frame;
    S_arena *a = arena_for(obj);
    return a ? &a->frame : nullptr;
}

// A fresh plain header for obj made in `frame`.
s_object *header_in(s_object *obj, long frame, evaluator_record *ev) {
    long f = frame;
    return s_header_for_object(obj, &f, ev);
}

[[gnu::always_inline]] inline void intern_name(s_object *obj, evaluator_record *ev) {
    if (!obj->name || (Empty_name && obj->name == Empty_name->value.Char)) return;
    if (!is_interned_text(obj->name)) obj->name = make_name(obj->name, ev)->value.Char;
}

// A header bucket of a frame newer than `target` holds the header.
bool header_newer_than(const s_object *obj, long target) {
    header_bucket *b = bucket_of(obj);
    return b && b->frame > target;
}

// The shared empty elements (the NULL and void constants a fresh list is
// filled with): their headers are made at start-up in the constant frame,
// which never ends, with no name and no block, so a move leaves them as they
// are and neither walk needs to visit them.
// The pair is read once per list, before its elements are queued.
struct shared_empties {
    const s_object *null_value = blt_in_NULL, *void_value = S_void;
    bool has(const s_object *obj) const { return obj == null_value || obj == void_value; }
};

// A plain element: a vector of fixed-size atoms (not character, no map)
// whose values are a live slab block; its arena, else null.  Such an
// element has no elements and no strings, so a move or a cleanup of it
// touches only its header and its block and can be done where it is met.
[[gnu::always_inline]] inline S_arena *plain_element_arena(const s_object *e) {
    constexpr unsigned modes = (1u << S_MODE_LGL) | (1u << S_MODE_INT) | (1u << S_MODE_REAL) | (1u << S_MODE_DOUBLE) |
                               (1u << S_MODE_COMPLEX) | (1u << S_MODE_RAW);
    const unsigned mode = static_cast<unsigned>(e->mode);
    if (mode > 9 || !((modes >> mode) & 1) || e->map || !e->value.Ptr) return nullptr;
    uintptr_t record = reinterpret_cast<uintptr_t>(e->value.Ptr) - sizeof(S_arena);
    return in_slab_space(record) ? slab_arena_at(record) : nullptr;
}

// An element whose count no binding changes: a constant, or a permanent
// block.
inline bool uncounted(const s_object *e) {
    if (!e || e->frame == cons_frame) return true;
    if (has_slot_value(e)) return slot_count(e) < 0;
    if (e->map || !has_counted_values(e)) return false;
    const S_arena *a = arena_for(e);
    return a && a->refCount < 0;
}

// An element still to be moved: its slot in the parent's block, which gets
// the header the move chooses.
struct move_item {
    s_object **slot;
    long target;
};

// The bucket holding header h when it is `b` (null or not): the quick test
// for a run of headers of one bucket.
inline bool in_bucket_slots(const s_object *h, const header_bucket *b) {
    return b && bucket_slot_number(reinterpret_cast<uintptr_t>(h) - reinterpret_cast<uintptr_t>(b->slots)) <
                    BUCKET_SLOTS;
}

// A list shorter than this moves its elements' headers by copying them.
constexpr int32_t ADOPT_MIN_LENGTH = 2 * BUCKET_SLOTS;

struct mover {
    mover(long from, long mark_offset, bool ends, evaluator_record *e)
        : leaving(from), offset(mark_offset), frame_ends(ends), ev(e) {}
    long leaving;
    long offset;
    bool frame_ends;  // the leaving frame is cleared after the move
    evaluator_record *ev;
    walk_list<move_item> todo;
    // The frame object of the allocation frame, found once for the plain
    // elements (the frame stays the same between them).
    long here = 0;
    s_object *here_object = nullptr;
    // The plain elements of the top list whose headers the move left in
    // their buckets of the leaving frame, a bit for each slot.  A bucket
    // whose every live header was left so (and no element of which took
    // another road) joins the allocation frame whole once the move has
    // succeeded; the headers left in any other bucket are copied then.
    struct kept_slots {
        uint64_t bits[2] = {0, 0};
        bool whole = true;  // no element of the bucket took another road
        bool has(unsigned slot) const { return (bits[slot / 64] >> (slot % 64)) & 1; }
        int count() const { return std::popcount(bits[0]) + std::popcount(bits[1]); }
    };
    std::unordered_map<header_bucket *, kept_slots> kept;
    std::vector<header_bucket *> adopted;  // the buckets that join the allocation frame (sorted)
    // The buckets holding the leaving frame's bindings (sorted): their
    // headers are never kept, since the frame's end still reads them.
    std::vector<header_bucket *> binding_buckets;
    // Elements of the top list that took the general road (pushed on the
    // work list) and have a count: none when every one was a plain block of
    // the leaving frame, a shared empty or uncounted.
    int32_t general_top_elements = 0;
    bool top_of_leaving = false;            // the top list's block was the leaving frame's
    bool keeping = false;                   // the top list's elements are being moved
    header_bucket *kept_bucket = nullptr;   // the bucket of the last element met
    kept_slots *kept_at = nullptr;          // its record, null when it cannot be kept
    s_object **kept_elements = nullptr;     // the top list's elements
    int32_t kept_length = 0;

    s_object *allocation_frame_object() {
        if (here != ev->alloc_frame || !here_object) {
            here = ev->alloc_frame;
            here_object = get_frame_pointer(here, ev);
        }
        return here_object;
    }

    // The elements come off the work list in order, each one's own elements
    // before its next sibling: the order of a recursive walk, which the
    // marks of shared blocks depend on.
    s_object *move_all(s_object *obj) {
        s_object *result = move(obj, ev->alloc_frame, true);
        move_item it;
        while (todo.pop(it)) *it.slot = move(*it.slot, it.target, false);
        settle_kept();
        return result;
    }

    // The move of a plain element of the top list whose header lies in a
    // bucket of the leaving frame (not its pool bucket) and whose block is
    // of the leaving frame, marked or not: the header stays where it is, as
    // the allocation frame's, and its block, when met first, is marked as
    // move_plain_element marks it.  False, with nothing done but the
    // bucket's record kept, for any other element.
    bool keep_in_place(s_object *e) {
        if (!in_bucket_slots(e, kept_bucket)) {
            kept_bucket = bucket_of(e);
            kept_at = nullptr;
            pool_registry *pools = pools_if_made();
            if (kept_bucket && kept_bucket->frame == leaving && !(pools && pools->is_pool_bucket(kept_bucket)) &&
                !std::binary_search(binding_buckets.begin(), binding_buckets.end(), kept_bucket))
                kept_at = &kept[kept_bucket];
        }
        if (!kept_at) return false;
        if (has_slot_value(e)) {
            // Its value stays in its header, which stays in the bucket.
            slot_mark(e) = static_cast<int32_t>(leaving - offset);
        } else {
            S_arena *a = plain_element_arena(e);
            if (!a || (a->frame != leaving && a->frame + offset != leaving)) {
                kept_at->whole = false;
                return false;
            }
            if (a->frame == leaving) a->frame -= offset;
        }
        e->Type = S_TYPE_OBJECT;
        if (e->frame) e->frame = allocation_frame_object();
        intern_name(e, ev);
        auto slot = static_cast<unsigned>(bucket_slot_number(reinterpret_cast<uintptr_t>(e) -
                                                             reinterpret_cast<uintptr_t>(kept_bucket->slots)));
        kept_at->bits[slot / 64] |= uint64_t{1} << (slot % 64);
        return true;
    }

    void find_binding_buckets() {
        s_object *fo = get_frame_pointer(leaving, ev);
        if (!fo || fo == blt_in_NULL || fo->mode != S_MODE_LIST || !fo->value.tree) return;
        for (int32_t i = 0; i < fo->length; i++)
            if (header_bucket *b = fo->value.tree[i] ? bucket_of(fo->value.tree[i]) : nullptr)
                if (b->frame == leaving) binding_buckets.push_back(b);
        std::sort(binding_buckets.begin(), binding_buckets.end());
    }

    // After the move: the buckets whose live headers are all kept elements
    // are adopted; the kept headers of the others are copied into the
    // allocation frame, as move_plain_element would have made them.
    void settle_kept() {
        if (kept.empty()) return;
        std::vector<header_bucket *> partial;
        for (auto &[b, k] : kept) {
            int n = k.count();
            if (!n) continue;
            if (k.whole && b->Type == BUCKET_TYPE && n == b->n_used - b->n_freed)
                adopted.push_back(b);
            else
                partial.push_back(b);
        }
        std::sort(adopted.begin(), adopted.end());
        if (!partial.empty()) {
            std::sort(partial.begin(), partial.end());
            header_bucket *b = nullptr;
            bool copy = false;
            for (int32_t i = 0; i < kept_length; i++) {
                s_object *e = kept_elements[i];
                if (!e) continue;
                if (!in_bucket_slots(e, b)) {
                    b = bucket_of(e);
                    copy = b && std::binary_search(partial.begin(), partial.end(), b);
                }
                if (!copy) continue;
                auto slot = static_cast<unsigned>(bucket_slot_number(reinterpret_cast<uintptr_t>(e) -
                                                                     reinterpret_cast<uintptr_t>(b->slots)));
                if (!kept[b].has(slot)) continue;
                s_object *h = header_to_overwrite(ev);
                copy_header(h, e);
                kept_elements[i] = h;
            }
        }
        adopt_buckets();
    }

    // The adopted buckets leave the chain of the leaving frame (and its list
    // of buckets with room) and join that of the allocation frame behind its
    // current bucket, on no list of buckets with room.
    void adopt_buckets() {
        if (adopted.empty()) return;
        header_bucket **leaving_head = frame_bucket_head(leaving, ev);
        header_bucket *head = *leaving_head;
        auto taken = [&](const header_bucket *b) { return std::binary_search(adopted.begin(), adopted.end(), b); };
        header_bucket *with_room = head ? head->with_room : nullptr;
        header_bucket *still_listed = nullptr, **tail = &still_listed;
        for (header_bucket *o = with_room; o;) {
            header_bucket *next = o->next_with_room;
            if (taken(o)) {
                o->next_with_room = nullptr;
                o->listed = false;
            } else {
                *tail = o;
                tail = &o->next_with_room;
            }
            o = next;
        }
        *tail = nullptr;
        header_bucket *here_head = ev->cur_bucket;
        for (header_bucket *b : adopted) {
            if (b->newer) b->newer->older = b->older;
            else *leaving_head = b->older;
            if (b->older) b->older->newer = b->newer;
            b->newer = here_head;
            b->older = here_head->older;
            if (here_head->older) here_head->older->newer = b;
            here_head->older = b;
            b->frame = ev->alloc_frame;
            b->with_room = b->next_with_room = nullptr;
            b->listed = false;
        }
        if (header_bucket *now = *leaving_head) {
            // The list stays with the head, which is on no list of its own.
            header_bucket **at = &still_listed;
            while (*at && *at != now) at = &(*at)->next_with_room;
            if (*at) {
                *at = now->next_with_room;
                now->next_with_room = nullptr;
                now->listed = false;
            }
            now->with_room = still_listed;
        }
    }

    // The move of an object holding its value in its own slot: as a block
    // of the header's frame is moved (the same choice of header), the value
    // going with the header chosen, which is marked as the block would be.
    s_object *move_slot(s_object *obj, long target) {
        int32_t mark = slot_mark(obj);
        if (frame_is_marked(mark)) {
            long real = mark + offset;
            if (real <= target) return obj;
            return header_in(obj, fix_on() ? target : (real < target ? real : target), ev);
        }
        long f = slot_value_frame(obj);
        if (f > leaving)
            s_error(ev, "internal error: block to be moved from frame %d has forward-pointing storage from frame %d",
                    static_cast<int>(leaving), static_cast<int>(f));
        s_object *result = choose_header(obj, f, target);
        if (s_check_level(ev) > 0 && in_bucket(result, leaving, ev))
            s_error(ev, "Failed to move header, in %s", find_bucket(result, ev));
        slot_mark(result) = static_cast<int32_t>(f - offset);
        return result;
    }

    s_object *move(s_object *obj, long target, bool top) {
        if (!obj) return obj;
        if (has_slot_value(obj)) {
            s_object *result = move_slot(obj, target);
            intern_name(result, ev);
            return result;
        }
        s_object *result = obj;
        if (int32_t *fw = movable(obj) ? frame_word(obj) : nullptr) {
            long f = *fw;
            if (!frame_is_marked(f)) {
                if (f > leaving)
                    s_error(ev, "internal error: block to be moved from frame %d has forward-pointing storage from frame %d",
                            static_cast<int>(leaving), static_cast<int>(f));
                result = choose_header(obj, f, target);
                if (s_check_level(ev) > 0 && in_bucket(result, leaving, ev))
                    s_error(ev, "Failed to move header, in %s", find_bucket(result, ev));
                if (obj->map) {
                    move_mapped_data(obj, ev);
                    obj->map->frame -= offset;
                } else {
                    *fw -= offset;
                }
                if (mode_is_recursive(obj->mode) && obj->value.tree) {
                    long element_target = f <= ev->alloc_frame ? f : ev->alloc_frame;
                    const shared_empties skip;
                    const bool quick = element_target == ev->alloc_frame && leaving > ev->alloc_frame && s_check_level(ev) == 0;
                    keeping = frame_ends && quick && top && f == leaving && obj->length >= ADOPT_MIN_LENGTH &&
                              ev->cur_bucket && !s_switches.storage_watch;
                    if (keeping) {
                        kept_elements = obj->value.tree;
                        kept_length = obj->length;
                        find_binding_buckets();
                    }
                    for (int32_t i = obj->length; i-- > 0;) {
                        s_object **slot = &obj->value.tree[i];
                        if (skip.has(*slot) || (keeping && keep_in_place(*slot)) || (quick && move_plain_element(slot)))
                            continue;
                        todo.push({slot, element_target});
                        if (top && !uncounted(*slot)) general_top_elements++;
                    }
                    if (top) top_of_leaving = quick && f == leaving;
                    keeping = false;
                }
                if (obj->mode == S_MODE_CHAR && f > target && result->length > 0) {
                    if (!S_is_env_removable_char())
                        copy_strings(result->value.String, result->value.String, result->length, ev);
                    else if (!move_packed_strings(result, f))
                        S_copy_strings(result, result, ev);
                }
            } else {
                long real = f + offset;
                if (!(real <= target && in_bucket(obj, real, ev))) {
                    long where = fix_on() ? target : (real < target ? real : target);
                    result = header_in(obj, where, ev);
                }
            }
        } else if (top) {
            result = header_in(obj, ev->alloc_frame, ev);
        } else if (obj->Type == S_TYPE_REFERENCE) {
            if (s_check_level(ev) > 0) s_error(ev, "apparent reference in an element of object being moved");
            result = header_in(obj, target, ev);
        } else if (header_newer_than(obj, target)) {
            // A header without a block in a frame that goes away must not stay.
            result = header_in(obj, target, ev);
        }
        intern_name(result, ev);
        return result;
    }

    // The texts of a character vector whose values block leaves frame f go
    // with it, their block relinked where a copy would be made, when the
    // vector's texts were packed into a block of f's own (the values block
    // says so) and every text still lies inside that block: a text put in
    // since then lies elsewhere and is copied with the others.
    bool move_packed_strings(s_object *x, long f) {
        if (S_get_arena_why(x, ev) != WHY_STRINGS) return false;
        char **t = x->value.String;
        S_arena *s = t[0] ? storage_arena_of(t[0]) : nullptr;
        if (!s || s->Type != ARENA_TYPE || s->self != s || (s->flags & ARENA_CARVED) || arena_data(s) != t[0] ||
            s->frame != f)
            return false;
        const uintptr_t low = reinterpret_cast<uintptr_t>(arena_data(s));
        bool inside = true;
        for (long i = 0; i < x->length; i++) inside &= reinterpret_cast<uintptr_t>(t[i]) - low < s->size;
        if (!inside) return false;
        move_arena(s, ev);
        return s->frame == ev->alloc_frame;
    }

    // The move of a plain element whose block is of the frame being left
    // and not yet visited, into the allocation frame (its target), done
    // where it is met: what move() does with it (a fresh header here, the
    // block marked), without the work list.  Blocks met again later are
    // marked, which every road sees.  False, with nothing done, for any
    // other element.
    bool move_plain_element(s_object **slot) {
        s_object *e = *slot;
        if (!e) return false;
        S_arena *a = nullptr;
        if (has_slot_value(e)) {
            if (frame_is_marked(slot_mark(e)) || slot_value_frame(e) != leaving) return false;
        } else {
            a = plain_element_arena(e);
            if (!a || a->frame != leaving) return false;
        }
        s_object *h = header_to_overwrite(ev);
        copy_header(h, e);
        h->Type = S_TYPE_OBJECT;
        if (e->frame) h->frame = allocation_frame_object();
        if (a)
            a->frame -= offset;
        else
            slot_mark(h) = static_cast<int32_t>(leaving - offset);
        intern_name(h, ev);
        *slot = h;
        return true;
    }

    s_object *choose_header(s_object *obj, long f, long target) {
        if (f > target || obj->Type == S_TYPE_REFERENCE)
            return header_in(obj, !fix_on() && f < target ? f : target, ev);
        if (obj->frame && obj->frame == get_frame_pointer(f, ev) && in_bucket(obj, f, ev)) return obj;
        if (f <= target && target < leaving) {
            if (fix_on()) return header_in(obj, target, ev);
            if (obj->frame) return header_in(obj, f, ev);
        }
        return obj;
    }
};

struct cleaner {
    long leaving;
    s_object *leaving_object;
    int release;
    long offset;
    evaluator_record *ev;

    // The cleanup of a plain element whose block the move marked in the
    // frame being left, done where it is met: what clean() does with it
    // (the block joins the allocation frame; on release it is a temporary).
    // False, with nothing done, for any other element.
    bool clean_plain_element(s_object *e) {
        if (!e) return false;
        if (has_slot_value(e)) {
            if (!frame_is_marked(slot_mark(e)) || slot_mark(e) + offset != leaving || leaving <= ev->alloc_frame)
                return false;
            clean_slot(e);
            return true;
        }
        S_arena *a = plain_element_arena(e);
        if (!a || a->frame + offset != leaving || leaving <= ev->alloc_frame || a->self != a) return false;
        int32_t n = a->refCount;
        a->frame = leaving;
        if (!move_live_arena(a, ev)) move_arena(a, ev);
        if (release) {
            a->refCount = 0;
            a->flags &= ~ARENA_HOLDS;
            e->frame = nullptr;
            return true;
        }
        if (n == 0) {
            e->frame = nullptr;
        } else if (e->frame) {
            e->frame = get_frame_pointer(ev->alloc_frame, ev);
        }
        return true;
    }

    void clean_all(s_object *top) {
        walk_list<s_object *> todo;
        todo.push(top);
        s_object *obj;
        while (todo.pop(obj)) clean(obj, todo);
    }

    // The cleanup of an object holding its value in its own slot, as of a
    // block of its own: the mark goes, and a value the leaving frame held
    // becomes a temporary on release, else is bound where it is now.
    void clean_slot(s_object *obj) {
        int32_t mark = slot_mark(obj);
        int32_t n = slot_count(obj);
        if (!frame_is_marked(mark)) {
            long f = slot_value_frame(obj);
            if (f > ev->alloc_frame)
                s_error(ev, "internal error: value contains an object (of class \"%s\") from frame %d when only frame %d or earlier is meaningful",
                        class_name(obj), static_cast<int>(f), static_cast<int>(ev->alloc_frame));
        } else {
            long real = mark + offset;
            slot_mark(obj) = 0;
            if (real > ev->alloc_frame) {
                if (real == leaving && release) {
                    slot_count(obj) = 0;
                    obj->frame = nullptr;
                } else if (obj->frame) {
                    obj->frame = get_frame_pointer(ev->alloc_frame, ev);
                }
            }
        }
        if (n == 0) {
            obj->frame = nullptr;
        } else if (obj->frame && obj->frame == leaving_object) {
            obj->frame = ev->cur_frame_obj ? ev->cur_frame_obj : get_frame_pointer(ev->alloc_frame, ev);
        }
    }

    // Cleans one object and queues its elements; what it does to obj itself
    // never depends on them.
    void clean(s_object *obj, walk_list<s_object *> &todo) {
        if (!obj) return;
        if (has_slot_value(obj)) {
            clean_slot(obj);
            return;
        }
        if (!obj->value.Ptr || !movable(obj)) {
            if (obj->frame && obj->frame == leaving_object) obj->frame = nullptr;
            return;
        }
        S_arena *a = obj->map ? nullptr : arena_for(obj);
        if (!obj->map && !a) return;
        int32_t *fw = obj->map ? &obj->map->frame : &a->frame;
        int32_t *count = obj->map ? &obj->map->refCount : &a->refCount;
        long f = *fw;
        int32_t n = *count;
        if (!frame_is_marked(f) && f > ev->alloc_frame)
            s_error(ev, "internal error: value contains an object (of class \"%s\") from frame %d when only frame %d or earlier is meaningful",
                    class_name(obj), static_cast<int>(f), static_cast<int>(ev->alloc_frame));
        if (frame_is_marked(f)) {
            long real = f + offset;
            if (real > ev->alloc_frame) {
                if (obj->map) {
                    obj->map->frame = real;
                } else {
                    a->frame = real;
                    // a is the arena of obj's data, found just now: only a
                    // record that is not its own self needs the checks again.
                    if (a->self != a || !move_live_arena(a, ev)) move_arena(a, ev);
                }
                if (real == leaving && release) {
                    *count = 0;
                    if (a) a->flags &= ~ARENA_HOLDS;  // a temporary holds no element
                    obj->frame = nullptr;
                } else if (obj->frame) {
                    if (s_check_level(ev) > 0) {
                        long bound = which_frame(obj->frame, 0, ev);
                        if (bound < ev->alloc_frame)
                            s_warning(ev, "moved an object to %ld whose frame object pointed back to frame %d",
                                      ev->alloc_frame, static_cast<int>(bound));
                    }
                    obj->frame = get_frame_pointer(ev->alloc_frame, ev);
                }
            } else {
                *fw = real;
            }
            if (mode_is_recursive(obj->mode) && obj->value.tree) {
                const shared_empties skip;
                const bool quick = s_check_level(ev) == 0;
                for (int32_t i = obj->length; i-- > 0;) {
                    s_object *e = obj->value.tree[i];
                    if (skip.has(e) || (quick && clean_plain_element(e))) continue;
                    todo.push(e);
                }
            }
        }
        if (n == 0) {
            obj->frame = nullptr;
        } else if (obj->frame && obj->frame == leaving_object) {
            obj->frame = ev->cur_frame_obj ? ev->cur_frame_obj : get_frame_pointer(ev->alloc_frame, ev);
        }
    }
};

// Puts back the frame words a refused move had marked already, so that the
// frames keep (and later release) their blocks.
void unmark(s_object *top, long offset) {
    walk_list<s_object *> todo;
    todo.push(top);
    s_object *obj;
    while (todo.pop(obj)) {
        if (!obj || !movable(obj)) continue;
        if (has_slot_value(obj)) {
            if (frame_is_marked(slot_mark(obj))) slot_mark(obj) = 0;
            continue;
        }
        int32_t *fw = frame_word(obj);
        if (!fw || !frame_is_marked(*fw)) continue;
        *fw += offset;
        if (mode_is_recursive(obj->mode) && obj->value.tree)
            for (int32_t i = obj->length; i-- > 0;) todo.push(obj->value.tree[i]);
    }
}

}  // namespace

long move_offset(evaluator_record *ev) {
    return 2 * (negative_frame_capacity() + ev->n_storage_frames) + 400004;
}

namespace {
// frame_ends: the leaving frame is cleared once the move is done, so the
// headers of its buckets may change hands.  plain_elements (or null): as
// move_value tells it.
s_object *move_out_of(s_object *obj, long leaving, bool frame_ends, bool *plain_elements, evaluator_record *ev) {
    mover m(leaving, move_offset(ev), frame_ends, ev);
    s_object *moved;
    try {
        moved = m.move_all(obj);
    } catch (...) {
        unmark(obj, m.offset);
        throw;
    }
    if (plain_elements) *plain_elements = m.top_of_leaving && m.general_top_elements == 0;
    return moved;
}
}  // namespace

s_object *move_value(s_object *obj, long leaving, evaluator_record *ev) {
    return move_out_of(obj, leaving, true, nullptr, ev);
}

s_object *move_value(s_object *obj, long leaving, bool *plain_elements, evaluator_record *ev) {
    return move_out_of(obj, leaving, true, plain_elements, ev);
}

s_object *cleanup_value(s_object *obj, long leaving, s_object *leaving_object, int release,
                        evaluator_record *ev) {
    cleaner c{leaving, leaving_object, release, move_offset(ev), ev};
    c.clean_all(obj);
    return obj;
}

s_object *move_data(s_object *obj, long frame, evaluator_record *ev) {
    s_object *moved = move_out_of(obj, frame, false, nullptr, ev);
    return cleanup_value(moved, frame, get_frame_pointer(frame, ev), 0, ev);
}

bool move_live_arena(S_arena *arena, evaluator_record *ev) {
    // The common case, a call's fresh result joining its caller: an arena
    // of a frame not marked, moved into an allocation frame that has
    // arenas, while nothing watches or checks.
    if (!ev->cur_arena || s_switches.storage_watch || s_check_level(ev) > 0 || frame_is_marked(arena->frame))
        return false;
    if (arena->next) {
        if (arena->frame == ev->alloc_frame && arena->next == ev->cur_arena) return true;
        unlink_inner(arena);
    } else {
        // The head of another evaluation frame's chain (often its only
        // arena): the older one becomes that frame's head.
        long frame = arena->frame;
        if (frame == ev->alloc_frame || arena == ev->cur_arena || !in_frame_arrays(frame, ev) || ev->storage[frame] != arena)
            return false;
        S_arena *older = arena->prev;
        if (older) older->next = nullptr;
        ev->storage[frame] = older;
        arena->prev = nullptr;
        // Nothing watches the heap here, so no memory-check log line is due.
    }
    arena->frame = ev->alloc_frame;
    link_behind(arena, ev->cur_arena);
    return true;
}

void move_arena(S_arena *arena, evaluator_record *ev) {
    bool checking = s_check_level(ev) > 0;
    if (arena && storage_arena_of(arena_data(arena)) == arena && arena->Type == ARENA_TYPE &&
        arena->self == arena && move_live_arena(arena, ev))
        return;
    if (checking) {
        check_this_arena("before move_arena", ev->alloc_frame, ev);
        if (ev->popping_frame) check_this_arena("before move_arena leaving", ev->popping_frame, ev);
    }
    // The record is trusted only when the allocator knows it: the owner
    // lookup of its data finds exactly this live arena.
    if (!arena || storage_arena_of(arena_data(arena)) != arena || arena->Type != ARENA_TYPE ||
        arena->self != arena) {
        if (!arena || !is_storage_address(arena))
            s_warning(ev, "Pointer to block to be moved (0x%lx) is not a valid address for S data",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(arena)));
        else
            s_warning(ev, "internal error: the storage arena to be moved is not an arena");
        return;
    }
    // A frame that has not allocated yet gets its first arena here.
    if (!ev->cur_arena && !s_ensure_current_arena(ev))
        s_error(ev, "internal error: moving block outside evaluator");
    if (checking && ev->cur_arena->Type != ARENA_TYPE)
        s_error(ev, "Current arena in frame %ld has bad Type (%ld)", ev->alloc_frame,
                static_cast<long>(ev->cur_arena->Type));
    if (arena == ev->cur_arena || (arena->frame == ev->alloc_frame && arena->next == ev->cur_arena))
        return;
    long old_frame = arena->frame;
    if (frame_is_marked(old_frame)) arena->frame = old_frame + move_offset(ev);
    // Unlinking keeps the old frame's chain head in step.
    unlink_arena(arena, ev);
    arena->frame = ev->alloc_frame;
    link_arena_behind_current(arena, ev);
    s_log_move_block(arena, ev);
    if (checking) {
        check_this_arena("after move_arena", ev->alloc_frame, ev);
        if (ev->popping_frame) check_this_arena("after move_arena leaving", ev->popping_frame, ev);
    }
}

void s_move_block(void *values, evaluator_record *ev) {
    S_arena *a = storage_arena_of(values);
    if (a && !frame_is_marked(a->frame) && a->frame > ev->alloc_frame) move_arena(a, ev);
}

// ---- moves into database storage ---------------------------------------------

namespace {

// Brings one object into the allocation frame (already the database's or
// frame 1) and queues the element slots of the returned object that still
// need moving.
s_object *db_move_one(s_object *obj, s_object *fo, walk_list<s_object **> &todo, evaluator_record *ev) {
    intern_name(obj, ev);
    if (obj->map) {
        move_mapped_data(obj, ev);
        return obj;
    }
    s_object *result = obj;
    if (has_slot_value(obj)) {
        // The value goes with its header: a header of this frame, made as
        // a block's object would be copied or moved here.
        long f = slot_value_frame(obj), here = ev->alloc_frame;
        if ((here < 1 && f != here) || (f < 0 && f != CONSTANT_FRAME)) {
            result = copy_lev(obj, 0, fo, ev);
        } else if (here >= 1 && f > here) {
            result = header_to_overwrite(ev);
            copy_header(result, obj);
            result->frame = obj->frame ? fo : nullptr;
            intern_name(result, ev);
        }
        return result;
    }
    bool elements = false, strings = false;
    S_arena *a = has_counted_values(obj) ? arena_for(obj) : nullptr;
    if (a) {
        long f = a->frame, here = ev->alloc_frame;
        if (here < 1 && f != here) {
            result = copy_lev(obj, 0, fo, ev);
            elements = obj->mode != S_MODE_CHAR;
        } else if (here >= 1 && f > here && a->refCount != 0 && mode_is_recursive(obj->mode)) {
            // Bindings still count this block down to its elements (a local
            // of the function, an argument); moved elements go into a copy
            // of the element pointers so that those bindings keep theirs.
            result = copy_lev(obj, 0, nullptr, ev);
            elements = true;
        } else if (here >= 1 && f > here) {
            result = header_to_overwrite(ev);
            copy_header(result, obj);
            result->frame = obj->frame ? fo : nullptr;
            intern_name(result, ev);
            move_arena(a, ev);
            elements = true;
            strings = obj->mode == S_MODE_CHAR;
        } else if (f < 0 && f != CONSTANT_FRAME) {
            result = copy_lev(obj, 0, fo, ev);
            elements = obj->mode != S_MODE_CHAR;
        }
    }
    if (elements && mode_is_recursive(result->mode) && result->length >= 1 && result->value.tree)
        for (int32_t i = result->length; i-- > 0;)
            if (result->value.tree[i]) todo.push(&result->value.tree[i]);
    if (strings && result->length > 0) {
        if (S_is_env_removable_char()) {
            S_arena *s = storage_arena_of(result->value.String[0]);
            bool packed_here = s && !frame_is_marked(s->frame) && s->frame <= ev->alloc_frame;
            if (!packed_here) S_copy_strings(result, result, ev);
        } else {
            copy_strings(result->value.String, result->value.String, result->length, ev);
        }
    }
    return result;
}

}  // namespace

s_object *db_move_value(s_object *obj, s_object *fo, evaluator_record *ev) {
    if (!obj) return obj;
    std::optional<scoped_alloc_frame> in_db;
    switch_alloc_frame(in_db, ev->alloc_frame > 1 ? 1 : ev->alloc_frame, ev);
    walk_list<s_object **> todo;
    s_object *result = db_move_one(obj, fo, todo, ev);
    long here = ev->alloc_frame;
    s_object **slot;
    while (todo.pop(slot)) {
        s_object *el = *slot;
        if (in_bucket(el, here, ev)) {
            *slot = db_move_one(el, fo, todo, ev);
        } else {
            // An element header of another frame is not changed in place:
            // a fresh one in this frame is moved, and kept only when chosen.
            s_object *fresh = header_to_overwrite(ev);
            copy_header(fresh, el);
            fresh->frame = fo;
            s_object *moved = db_move_one(fresh, fo, todo, ev);
            if (moved != fresh) free_header(fresh, ev);
            *slot = moved;
        }
    }
    return result;
}

// ---- frames made from lists ----------------------------------------------------

namespace {

// One object of a frame made from a list; queues the element slots of the
// result, each to be moved through a fresh copy of its header.
s_object *move_one2(s_object *obj, long from, long to, walk_list<s_object **> &todo, evaluator_record *ev) {
    intern_name(obj, ev);
    if (obj->map || !has_counted_values(obj)) return obj;
    if (has_slot_value(obj)) {
        // The value goes with its header: a copy here when the header is
        // of a frame between the two.
        long f = slot_value_frame(obj);
        if (f > from)
            s_error(ev, "internal error: block to be moved from frame %d has forward-pointing storage from frame %d",
                    static_cast<int>(from), static_cast<int>(f));
        if (f <= to) return obj;
        s_object *result = header_to_overwrite(ev);
        copy_header(result, obj);
        result->Type = S_TYPE_OBJECT;
        return result;
    }
    S_arena *a = arena_for(obj);
    if (!a) return obj;
    long offset = move_offset(ev);
    bool marked = frame_is_marked(a->frame);
    long f = marked ? a->frame + offset : a->frame;
    if (f > from)
        s_error(ev, "internal error: block to be moved from frame %d has forward-pointing storage from frame %d",
                static_cast<int>(from), static_cast<int>(f));
    if (f < to || marked) return obj;
    s_object *result = obj;
    if (in_bucket(obj, f, ev)) {
        result = header_to_overwrite(ev);
        copy_header(result, obj);
        result->Type = S_TYPE_OBJECT;
    }
    a->frame -= offset;
    if (mode_is_recursive(result->mode) && result->value.tree)
        for (int32_t i = result->length; i-- > 0;)
            if (result->value.tree[i]) todo.push(&result->value.tree[i]);
    if (result->mode == S_MODE_CHAR && f == from && result->length > 0)
        copy_strings(result->value.String, result->value.String, result->length, ev);
    return result;
}

}  // namespace

s_object *move_value2(s_object *obj, long from, long to, evaluator_record *ev) {
    if (!obj) return obj;
    walk_list<s_object **> todo;
    s_object *result = move_one2(obj, from, to, todo, ev);
    s_object **slot;
    while (todo.pop(slot)) {
        s_object *copy = header_to_overwrite(ev);
        copy_header(copy, *slot);
        *slot = move_one2(copy, from, to, todo, ev);
    }
    return result;
}

s_object *cleanup_value2(s_object *top, evaluator_record *ev) {
    walk_list<s_object *> todo;
    todo.push(top);
    s_object *obj;
    while (todo.pop(obj)) {
        if (!obj || obj->map || !has_counted_values(obj)) continue;
        S_arena *a = arena_for(obj);
        if (!a || !frame_is_marked(a->frame)) continue;
        long real = a->frame + move_offset(ev);
        a->frame = real;
        if (!(real == ev->alloc_frame || (real < ev->alloc_frame && a->refCount != 0))) move_arena(a, ev);
        if (mode_is_recursive(obj->mode) && obj->value.tree)
            for (int32_t i = obj->length; i-- > 0;) todo.push(obj->value.tree[i]);
    }
    return top;
}

// ---- the header-fix setting ------------------------------------------------------

extern "C" S_EXPORT void S_set_env_header_fix(int *value) {
    if (*value >= 0) header_fix = *value ? 1 : 0;
}

extern "C" S_EXPORT void S_c_is_env_header_fix(int *value) { *value = fix_on() ? 1 : 0; }

extern "C" S_EXPORT int S_is_env_header_fix(void) { return fix_on() ? 1 : 0; }
