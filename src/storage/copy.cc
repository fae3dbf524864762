// Copying and sharing of objects: copy_lev and copy_data, the copy-before-
// write rules of replacement (s_copy_if_needed, s_protect_object,
// s_copy_check, s_copy_for_replace), the copying of character data with the
// packed removable-character storage, and c_s_cpy.
//
// Values blocks are shared by default; these routines give an object private
// values before it is changed in place.  Atomic values are copied as bytes,
// so the NA patterns survive bit for bit.
#include "core/evaluator.h"
#include "storage/class_hooks.h"
#include "storage/copy.h"

#include "core/core.h"
#include "storage/alloc.h"
#include "storage/frame_switch.h"
#include "storage/check.h"
#include "storage/data_part.h"
#include "storage/headers.h"
#include "storage/mmap.h"
#include "storage/move.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"
#include "storage/walk_list.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Removable-character mode: -1 until decided.
int removable_char = -1;
// Header-release switch of s_copy_if_needed.
int free_new_in_copy = 1;

char empty_text[1] = "";

size_t checked_bytes(long count, long size, evaluator_record *ev) {
    size_t bytes = 0;
    if (count < 0 || size < 0 ||
        __builtin_mul_overflow(static_cast<size_t>(count), static_cast<size_t>(size), &bytes))
        s_error(ev, "Cannot allocate %ld elements of %ld bytes", count, size);
    return bytes;
}

bool is_named_empty(const char *name) {
    return !name || !*name || (Empty_name && name == Empty_name->value.Char);
}

S_arena *pointer_arena(const s_object *object) {
    return object && object->value.Ptr ? storage_arena_of(object->value.Ptr) : nullptr;
}

}  // namespace

// ---- copies the depth option does not bound ---------------------------------------

unbounded_copies::unbounded_copies(evaluator_record *ev) : ev_(ev), saved_(0) {
    if (ev_ && ev_->options) {
        saved_ = ev_->options->object_depth;
        ev_->options->object_depth = 0;
    }
}

unbounded_copies::~unbounded_copies() {
    if (ev_ && ev_->options) ev_->options->object_depth = saved_;
}

// ---- removable-character mode ------------------------------------------------

namespace {

// The mode the environment asks for: 1 on, 0 off, -1 when both variables
// are set and nothing is decided.
int removable_char_from_env() {
    const char *yes = std::getenv("S_REMOVABLE_CHAR");
    const char *no = std::getenv("S_NO_REMOVABLE_CHAR");
    bool has_yes = yes && *yes, has_no = no && *no;
    if (has_yes && has_no) return -1;
    if (has_yes) return std::strcmp(yes, "yes") == 0;
    if (has_no) return std::strcmp(no, "yes") != 0;
    return 1;
}

}  // namespace

int S_is_env_removable_char() {
    if (removable_char >= 0) return removable_char;
    int mode = removable_char_from_env();
    // Undecided, the question stays open (asked again on the next use) and
    // the default mode serves meanwhile: storage never stops on it.  The
    // session reports the conflict (S_c_is_env_removable_char).
    if (mode < 0) return 1;
    removable_char = mode;
    return removable_char;
}

extern "C" S_EXPORT void S_c_is_env_removable_char(int *value) {
    if (removable_char < 0 && removable_char_from_env() < 0)
        s_error(S_evaluator, "Both S_REMOVABLE_CHAR and S_NO_REMOVABLE_CHAR defined");
    if (value) *value = S_is_env_removable_char();
}

int S_get_arena_why(s_object *object, evaluator_record *) {
    if (!object || object->mode != S_MODE_CHAR || object->map) return 0;
    S_arena *a = pointer_arena(object);
    return a ? a->why : 0;
}

void S_set_arena_why(s_object *object, int code, evaluator_record *ev) {
    if (!object || !S_is_env_removable_char()) return;
    if (object->mode == S_MODE_CHAR) {
        if (object->length >= 1 && !object->map)
            if (S_arena *a = pointer_arena(object)) a->why = code;
        return;
    }
    if (mode_is_recursive(object->mode) && object->value.Ptr)
        for (long i = 0; i < object->length; i++) S_set_arena_why(object->value.tree[i], code, ev);
}

namespace {

// The zero bytes of [p, end), a word at a time: each zero byte, and only
// a zero byte, leaves its top bit set in the mask.
size_t zero_bytes(const char *p, const char *end) {
    constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
    size_t zeros = 0;
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        // The top bits brought down and summed by one multiplication.
        zeros += static_cast<size_t>(((~(((w & low7) + low7) | w | low7) >> 7) * 0x0101010101010101ull) >> 56);
    }
    for (; p < end; p++) zeros += *p == 0;
    return zeros;
}

// Texts s[0, n), s[0] at the start of a block ending at `limit`, lie one
// after another: each starts after the one before it, right behind a
// terminator, and the stretch they cover holds no other terminator (n
// zero bytes in all).  Nothing outside the block is read.
bool packed_in_block(char *const *s, long n, const char *limit) {
    for (long i = 1; i < n; i++)
        if (!s[i] || s[i] == na_string || s[i] <= s[i - 1] || s[i] >= limit || s[i][-1] != '\0') return false;
    const char *last = s[n - 1];
    const void *stop = std::memchr(last, 0, static_cast<size_t>(limit - last));
    if (!stop) return false;
    const char *end = static_cast<const char *>(stop) + 1;
    return zero_bytes(s[0], end) == static_cast<size_t>(n);
}

}  // namespace

int S_is_removable_char(s_object *object, evaluator_record *ev) {
    if (!S_is_env_removable_char() || !object || object->mode != S_MODE_CHAR ||
        object->length < 1 || !object->value.Ptr)
        return 0;
    if (S_get_arena_why(object, ev) != WHY_STRINGS) return 0;
    char **s = object->value.String;
    const long n = object->length;
    if (!s[0] || s[0] == na_string) return 0;
    if (S_arena *a = storage_arena_of(s[0]); a && a->Type == ARENA_TYPE && arena_data(a) == s[0])
        return packed_in_block(s, n, s[0] + a->size) ? 1 : 0;
    for (long i = 0; i < n; i++) {
        if (!s[i] || s[i] == na_string) return 0;
        if (i > 0 && s[i] != s[i - 1] + std::strlen(s[i - 1]) + 1) return 0;
    }
    return 1;
}

void S_remove_strings(s_object *strings, evaluator_record *ev) {
    if (!S_is_removable_char(strings, ev)) return;
    // The packed block starts with the first string.
    free_block(strings->value.String[0], ev);
}

// ---- copying strings --------------------------------------------------------------

namespace {

// Copies count strings into one new piece of the allocation frame: a raw
// values block of their own when packed (removable-character mode), else
// frame storage.
void copy_strings_into(char **to_values, char *const *from_values, long count, bool packed,
                       evaluator_record *ev) {
    if (!from_values) {
        if (count > 0) s_error(ev, "NULL character array of length %d in copy_strings!", static_cast<int>(count));
        if (s_check_on(ev)) s_warning(ev, "NULL character array of length 0  in copy_strings!");
        return;
    }
    if (count <= 0) return;
    size_t total = 0;
    bool contiguous = true;
    for (long i = 0; i < count; i++) {
        const char *s = from_values[i];
        if (!s) {
            if (s_check_on(ev)) s_error(ev, "string pointer (%ld of %ld) is null", i + 1, count);
            contiguous = false;
            continue;
        }
        if (s == na_string) {
            contiguous = false;
            continue;
        }
        if (i > 0 && contiguous &&
            s != from_values[i - 1] + std::strlen(from_values[i - 1]) + 1)
            contiguous = false;
        if (__builtin_add_overflow(total, std::strlen(s) + 1, &total))
            s_error(ev, "Cannot allocate %ld strings", count);
    }
    char *storage;
    if (packed && total >= 1)
        storage = static_cast<char *>(S_alloc_values_u(S_MODE_RAW, static_cast<long>(total), ev));
    else
        storage = static_cast<char *>(S_alloc(static_cast<long>(total ? total : 1), 1, ev));

    if (contiguous) {
        // The source strings lie one after another: one copy, and every
        // pointer keeps its distance from the first.
        const char *base = from_values[0];
        std::memcpy(storage, base, total);
        for (long i = 0; i < count; i++) {
            uintptr_t offset = reinterpret_cast<uintptr_t>(from_values[i]) -
                               reinterpret_cast<uintptr_t>(base);
            to_values[i] = storage + offset;
        }
        return;
    }
    char *next = storage;
    for (long i = 0; i < count; i++) {
        char *s = from_values[i];
        if (s == na_string) {
            to_values[i] = na_string;
        } else if (!s) {
            to_values[i] = empty_text;
        } else {
            size_t n = std::strlen(s) + 1;
            std::memcpy(next, s, n);
            to_values[i] = next;
            next += n;
        }
    }
}

}  // namespace

void copy_strings(char **to_values, char **from_values, long count, evaluator_record *ev) {
    copy_strings_into(to_values, from_values, count, S_is_env_removable_char() != 0, ev);
}

void store_strings(char **to_values, char *const *from_values, long count, evaluator_record *ev) {
    copy_strings_into(to_values, from_values, count, false, ev);
}

void S_copy_strings(s_object *to, s_object *from, evaluator_record *ev) {
    if (!to || to->mode != S_MODE_CHAR)
        s_error(ev, "internal error in S_copy_strings: ps_obj_to is not a character");
    if (!from || from->mode != S_MODE_CHAR)
        s_error(ev, "internal error in S_copy_strings: ps_obj_from is not a character");
    if (to->length != from->length)
        s_error(ev,
                "internal error in S_copy_strings: length of ps_obj_to = %d != length of "
                "ps_obj_from = %d",
                static_cast<int>(to->length), static_cast<int>(from->length));
    if (to->length > to->nalloc)
        s_error(ev, "internal error in S_copy_strings: length of ps_obj_to is longer than nalloc");
    if (from->length > from->nalloc)
        s_error(ev,
                "internal error in S_copy_strings: length of ps_obj_from is longer than nalloc");
    if (from->length < 0)
        s_error(ev, "internal error in S_copy_strings: length of ps_obj_from is less than zero");

    long n = from->length;
    bool null_single = n == 1 && (!from->value.String || !from->value.String[0]);
    if (n == 0 || null_single) {
        if (to->nalloc > 0 && to->value.Ptr)
            to->value.String[0] = Empty_name->value.Char;
        else if (n == 0)
            to->value.Ptr = nullptr;
        if (S_arena *a = pointer_arena(to)) a->why = WHY_ATOMIC;
        return;
    }
    copy_strings(to->value.String, from->value.String, n, ev);
    if (S_is_env_removable_char())
        if (S_arena *a = pointer_arena(to)) a->why = WHY_STRINGS;
}

extern "C" S_EXPORT char *c_s_cpy(const char *text, evaluator_record *ev) {
    if (!text) text = "";
    size_t n = std::strlen(text) + 1;
    char *out = static_cast<char *>(S_alloc(static_cast<long>(n), 1, ev));
    std::memcpy(out, text, n);
    return out;
}

// ---- copies ------------------------------------------------------------------------

namespace {

// An element still to be copied: the source and the slot of the copy.
struct copy_item {
    s_object *source;
    s_object **slot;
    int level;
};

// Copies one object; the elements of a deep copy are queued, their slots
// null until the walk reaches them, so no level costs a native call.
s_object *copy_one(s_object *object, int level, s_object *frame_object, walk_list<copy_item> &todo,
                   evaluator_record *ev) {
    if (s_check_on(ev)) Sanity(object, "object given to copy_data", ev);
    int depth = ev->options ? ev->options->object_depth : 0;
    if (depth > 0 && level > depth)
        s_error(ev, "Object to copy has depth %d, only %d allowed (option \"object.depth\")",
                level, depth);

    long mode = object->mode;
    s_object *copy = New_vector(ev);
    if (mode == TOK_SYSTEM_FUNCTION) {
        // A word-for-word copy: it shares the block, so its count stays.
        *copy = *object;
        return copy;
    }
    copy->frame = frame_object;
    copy->Class = object->Class;
    copy->mode = object->mode;
    copy->length = object->length;
    // Never fewer slots than elements, whatever the source header says.
    int32_t nalloc = object->nalloc > object->length ? object->nalloc : object->length;
    if (nalloc == 0 && mode_has_block(mode)) nalloc = 1;
    copy->nalloc = nalloc;
    if (!is_named_empty(object->name)) copy->name = interned_text(object->name, ev);

    switch (mode) {
    case TOK_SYSTEM:
        copy->value.Char = interned_text(object->value.Char ? object->value.Char : "", ev);
        break;
    case S_MODE_NAME:
    case S_MODE_MISSING:
    case S_MODE_NULL: copy->value = object->value; break;
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_REAL:
    case S_MODE_DOUBLE:
    case S_MODE_COMPLEX:
    case S_MODE_RAW: {
        if (has_slot_value(object)) {
            // A value in the source's slot is copied into the copy's.
            copy_slot_words(copy, object);
            slot_count(copy) = 0;
            slot_mark(copy) = 0;
            copy->nalloc = 1;
            break;
        }
        int size = mode_size(mode);
        if (object->map && !object->frame) {
            void *new_value = nullptr;
            if (s_mmap *m = copy_mmap(object->map, object->value.Ptr, &new_value, object->length,
                                      size, ev)) {
                copy->map = m;
                copy->value.Ptr = new_value;
                break;
            }
        }
        copy->value.Ptr = S_alloc_values_u(mode, nalloc, ev);
        if (object->value.Ptr && object->length > 0)
            std::memcpy(copy->value.Ptr, object->value.Ptr, checked_bytes(object->length, size, ev));
        break;
    }
    case S_MODE_CHAR:
        copy->value.Ptr = S_alloc_values(mode, nalloc, ev);
        if (S_is_env_removable_char())
            S_copy_strings(copy, object, ev);
        else
            copy_strings(copy->value.String, object->value.String, object->length, ev);
        break;
    default:
        if (!mode_is_recursive(mode)) {
            // Leaf language modes and unknown codes hold no element vector.
            copy->value = object->value;
            break;
        }
        if (nalloc == 0) break;
        copy->value.Ptr = S_alloc_values(mode, nalloc, ev);
        for (int32_t i = object->length; i-- > 0;) {
            s_object *e = object->value.tree ? object->value.tree[i] : nullptr;
            copy->value.tree[i] = level == 0 || !e ? e : nullptr;
            if (level != 0 && e) todo.push({e, &copy->value.tree[i], level + 1});
        }
        break;
    }
    if (frame_object && mode_has_block(mode) && copy->value.Ptr) {
        set_ref_count(copy, ev->alloc_frame < 1 ? -1 : 1, ev);
        // Each element copy's count is this list's hold of it.
        if (level >= 1 && mode_is_recursive(mode) && ev->alloc_frame >= 1) mark_elements_held(copy);
    }
    return copy;
}

}  // namespace

s_object *copy_lev(s_object *object, int level, s_object *frame_object, evaluator_record *ev) {
    walk_list<copy_item> todo;
    s_object *copy = copy_one(object, level, frame_object, todo, ev);
    copy_item it;
    while (todo.pop(it)) *it.slot = copy_one(it.source, it.level, frame_object, todo, ev);
    return copy;
}

extern "C" S_EXPORT s_object *copy_data(s_object *object, s_object *frame_object,
                                        evaluator_record *ev) {
    bool check = s_check_on(ev);
    if (check) rec_check(object, "object to be copied", ev);
    s_object *copy = copy_lev(object, 1, frame_object, ev);
    if (check) Sanity(copy, "copied object", ev);
    return copy;
}

s_object *copy_with_slots(s_object *object, long count, evaluator_record *ev) {
    s_object *copy = copy_lev(object, 0, nullptr, ev);
    if (!mode_is_recursive(copy->mode) || !copy->value.Ptr) return copy;
    if (count > copy->length) count = copy->length;
    for (long i = 0; i < count; i++)
        if (copy->value.tree[i])
            copy->value.tree[i] = s_header_for_object(copy->value.tree[i], nullptr, ev);
    return copy;
}

// ---- copy before write ----------------------------------------------------------------

int s_free_new_in_copy_if_needed() { return free_new_in_copy; }

extern "C" S_EXPORT void S_free_new_in_copy_if_needed(int *value) {
    if (!value) return;
    int old = free_new_in_copy;
    if (*value >= 0) free_new_in_copy = *value;
    *value = old;
}

s_object *s_copy_if_needed(s_object *object, int counted, evaluator_record *ev) {
    S_arena *arena;
    return s_copy_if_needed(object, counted, &arena, ev);
}

s_object *s_copy_if_needed(s_object *object, int counted, S_arena **arena, evaluator_record *ev) {
    *arena = nullptr;
    if (s_check_on(ev)) rec_check(object, "object to be copied for replacement", ev);
    if (!object->frame || !object->value.Ptr || !mode_has_block(object->mode)) return object;
    // The common case first: allocating in the current frame, which is no
    // replacement's, no frame is switched to, so an unshared plain block
    // needs no owner looked up, and one look-up of its arena serves the
    // count and the move (what multiple_ref_count and s_move_block read).
    s_object *here = ev->cur_frame_obj;
    if (ev->alloc_frame == ev->cur_frame && !object->map && !(here && here->Class == s_replace_class())) {
        S_arena *a = storage_arena_of(object->value.Ptr);
        if (a && a->Type == ARENA_TYPE && a->refCount >= 0 && a->refCount <= 1) {
            // A moved arena is looked up again by the caller.
            if (!frame_is_marked(a->frame) && a->frame > ev->alloc_frame)
                move_arena(a, ev);
            else
                *arena = a;
            return object;
        }
    }

    long owner = get_storage_frame(object, ev);
    bool switch_frame = ev->alloc_frame != ev->cur_frame && owner != CONSTANT_FRAME &&
                        !frame_is_marked(owner);
    std::optional<scoped_alloc_frame> guard;
    switch_alloc_frame(guard, switch_frame ? owner : ev->alloc_frame, ev);

    int shared = multiple_ref_count(object, ev);
    if (!shared && object->map && object->map->kind == S_MAP_KIND_PRIVATE) shared = 1;

    if (!shared) {
        if (object->map)
            move_mapped_data(object, ev);
        else
            s_move_block(object->value.Ptr, ev);
        return object;
    }

    s_object *frame_obj = ev->cur_frame_obj;
    if (shared == 2) {
        incr_ref_count(object, 1, object->frame, ev);
        if (frame_obj) frame_obj->Class = s_list_class();
    }
    if (s_check_on(ev) && !in_bucket(object, ev->alloc_frame, ev) &&
        !in_bucket(object, get_storage_frame(object, ev), ev))
        s_error(ev, "trying to overwrite a non-local object reference");

    s_object *copy = copy_lev(object, 0, nullptr, ev);
    if (frame_obj && frame_obj->Class == s_replace_class() && frame_obj->length >= 1 &&
        frame_obj->value.tree && frame_obj->value.tree[0] == object) {
        frame_obj->Class = s_list_class();
        incr_ref_count(copy, 1, frame_obj, ev);
    } else if (counted) {
        set_ref_count(copy, 1, ev);
        decr_ref_count(object, 0, nullptr, ev);
    }
    // The private block holds the elements it shares with the old one, so
    // that each shows as shared to a change made through it.
    hold_elements(copy, ev);
    int32_t type = object->Type;
    copy_header(object, copy);
    object->Type = type;
    if (free_new_in_copy) free_header(copy, ev);
    return object;
}

s_object *s_protect_object(s_object *object, evaluator_record *ev) {
    if (!object->frame) return object;
    if (object->Type == S_TYPE_REFERENCE) return s_copy_if_needed(object, 1, ev);
    return copy_lev(object, 0, nullptr, ev);
}

namespace {
// A component of a bound object whose block is its own (count at most 1)
// that has a header of the allocation frame already: no other counted
// holder reaches its values, so it is changed through the header it has
// rather than a new one each time (a loop of replacements would pile them
// up in its frame).
bool own_component(const s_object *object, const s_object *e, evaluator_record *ev) {
    if (!object->frame || object->map || e->Type != S_TYPE_OBJECT || s_check_on(ev)) return false;
    S_arena *a = pointer_arena(object);
    if (!a || a->Type != ARENA_TYPE || a->refCount < 0 || a->refCount > 1) return false;
    header_bucket *b = bucket_of(e);
    return b && b->Type == BUCKET_TYPE && b->frame == ev->alloc_frame;
}

s_object *copy_check(s_object *object, bool data_only, evaluator_record *ev) {
    bool reference = object->Type == S_TYPE_REFERENCE;
    if (!reference && multiple_ref_count(object, ev))
        s_warning(ev,
                  "replacing in a non-reference object of class \"%s\"; may cause aliased "
                  "objects to change",
                  class_name_of(object));
    s_copy_if_needed(object, reference, ev);
    if (!mode_is_recursive(object->mode) || !object->value.Ptr) return object;

    long count = object->length;
    if (object->mode == S_MODE_STRUCTURE) {
        class_record *cl = object->Class;
        if (object_is_class(object, s_named_class(), ev)) {
            // The names are written in place only by changes of the names
            // or of recursive data.
            s_object *data = object->length > 0 ? object->value.tree[0] : nullptr;
            count = data_only && data && !mode_is_recursive(data->mode) ? 1 : 2;
        } else if (cl && cl != s_structure_class()) {
            complete_class_record(cl, ev);
            if (!(cl->is_virtual && !cl->prototype)) count = 1;
        }
    }
    if (count > object->length) count = object->length;

    for (long i = 0; i < count; i++) {
        s_object *e = object->value.tree[i];
        if (!e) continue;
        if (has_counted_values(e) && multiple_ref_count(e, ev)) {
            s_object *c = duplicate_header(e, ev);
            s_copy_if_needed(c, 1, ev);
            if (s_check_on(ev) && get_storage_frame(c, ev) != ev->alloc_frame)
                s_error(ev,
                        "copy of slot %ld of object of class \"%s\" in frame %d, not the "
                        "current frame (%ld)",
                        i + 1, class_name_of(object), static_cast<int>(get_storage_frame(c, ev)),
                        ev->alloc_frame);
            object->value.tree[i] = c;
        } else if (!own_component(object, e, ev)) {
            object->value.tree[i] = s_header_for_object(e, nullptr, ev);
        }
    }
    return object;
}

}  // namespace

s_object *s_copy_check(s_object *object, evaluator_record *ev) { return copy_check(object, false, ev); }

s_object *s_copy_check_data(s_object *object, evaluator_record *ev) { return copy_check(object, true, ev); }

s_object *s_copy_for_replace(s_object *target, s_object *value, evaluator_record *ev) {
    if (!target->value.Ptr || !mode_has_block(target->mode)) return value;
    if (target->Type != S_TYPE_REFERENCE) {
        if (multiple_ref_count(target, ev))
            s_warning(ev, "replacing into a non-reference type (class \"%s\"); could overwrite",
                      class_name_of(target));
        if (target->frame) {
            long f = get_storage_frame(target, ev);
            if (f < 1) s_error(ev, "internal error: replacing into an element of a permanent object");
            std::optional<scoped_alloc_frame> guard;
            switch_alloc_frame(guard, f, ev);
            s_object *copy = copy_lev(target, 0, get_frame_pointer(f, ev), ev);
            int32_t type = target->Type;
            copy_header(target, copy);
            target->Type = type;
        }
    } else {
        s_protect_object(target, ev);
    }

    long vf = has_counted_values(value) ? get_storage_frame(value, ev) : ev->alloc_frame;
    long tf = get_storage_frame(target, ev);
    if (vf <= tf) {
        if (value->Type != S_TYPE_REFERENCE && vf >= ev->alloc_frame) return value;
        long where = S_is_env_header_fix() ? tf : vf;
        return s_header_for_object(value, &where, ev);
    }
    std::optional<scoped_alloc_frame> guard;
    switch_alloc_frame(guard, tf > 1 ? tf : 1, ev);
    return move_data(value, vf, ev);
}

void copy_stateCleanup() {
    removable_char = -1;
    free_new_in_copy = 1;
}
