// Consistency checks of the storage layer: header plausibility (Sanity), deep
// object checks, the objects bound in a frame, the built-in constants, the
// arena and bucket chains of every frame and the frame census of an object.
//
// Findings are texts kept in a small ring of buffers: a finding stays valid
// until several more have been made, long enough to be embedded in the next.
#include "core/core.h"
#include "core/evaluator.h"
#include "storage/check.h"

#include "storage/alloc.h"
#include "storage/copy.h"
#include "storage/headers.h"
#include "storage/mmap.h"
#include "storage/move.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"
#include "storage/storage_state.h"
#include "storage/tables.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// ---- finding texts ----

constexpr int N_FINDING_BUFFERS = 8;

// Formats twice: the first pass measures, the second fills a string of that size. The first pass
// uses up its argument list, hence the va_copy. Each thread has its own ring, and the ninth
// finding overwrites the first, so a text that must last longer has to be copied.
S_PRINTF(1, 2) const char *finding(const char *format, ...) {
    static thread_local std::string ring[N_FINDING_BUFFERS];
    static thread_local int next = 0;
    std::string &out = ring[next];
    // Moves on before formatting, so a recent finding passed as an argument lies in another buffer
    // than the one being written.
    next = (next + 1) % N_FINDING_BUFFERS;
    va_list ap, copy;
    va_start(ap, format);
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    out.assign(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, ap);
    va_end(ap);
    return out.c_str();
}

// Without an evaluator or its options the level is 0, which turns the optional checks off.
int check_level() {
    evaluator_record *ev = S_evaluator;
    return ev && ev->options ? ev->options->check : 0;
}

// Depth of the walks when options("object.depth") sets none: a pointer loop
// must end as a finding, not as a stack overflow.
constexpr long DEFAULT_DEPTH_LIMIT = 4096;

// An option of 0 or less counts as unset and gives 4096.
long depth_limit(evaluator_record *ev) {
    long d = ev && ev->options ? ev->options->object_depth : 0;
    return d > 0 ? d : DEFAULT_DEPTH_LIMIT;
}

long count_of(const s_object *obj, evaluator_record *ev) { return get_ref_count(obj, ev); }

// Mapped values count as values here whatever has_counted_values says of them.
bool has_values(const s_object *obj) { return obj->map || has_counted_values(obj); }

// Looks for the header in the buckets of every frame but `skip`; returns the
// frame or NO_FRAME_OBJECT.
long bucket_frame_of(const s_object *obj, long skip, evaluator_record *ev) {
    // Runs from the lowest database frame up through the evaluation frames, so the lowest frame
    // that holds the header is the one returned.
    for (long f = -negative_frame_capacity(); f < ev->n_storage_frames; ++f)
        if (f != skip && in_bucket(obj, f, ev)) return f;
    return NO_FRAME_OBJECT;
}

}  // namespace

// ---- Sanity and its parts ----

bool bad_header(s_object *obj, const char *label, evaluator_record *ev) {
    // True means that the pointer does not look like a header at all: no frame's buckets hold it
    // and its address is outside storage. A doubtful frame gives a warning and false, so Sanity
    // goes on to its other tests.
    const char *where = label ? label : "";
    long f = which_frame(obj->frame, 0, ev);
    long frames = current_frame_count(ev);
    if (f == UNKNOWN_FRAME_OBJECT) {
        s_warning(ev, "%s: frame pointer is not in an active frame", where);
        return false;
    }
    if (f != NO_FRAME_OBJECT) {
        if (f > frames) {
            s_warning(ev, "%s: Frame (%ld) > current no. of frames (%ld)", where, f, frames);
            return false;
        }
        // The quick way out: the header lies in the buckets of the object's own frame. Database
        // frames and frame 0 are not searched.
        if (f < 1 || in_bucket(obj, f, ev)) return false;
    } else {
        // For an object without a frame the search below skips the allocation frame; a header
        // there is judged by its address alone.
        f = ev->alloc_frame;
    }
    long found = bucket_frame_of(obj, f, ev);
    if (found != NO_FRAME_OBJECT) {
        // Frame 1 is excepted because it holds top-level storage even when the frame count is 0.
        if (found > frames && found != 1)
            s_error(ev, "using header from a cleared frame (%ld)", found);
        return false;
    }
    return !in_storage_address_range(obj);
}

// Returns null when nothing is wrong. Modes that are neither atomic nor recursive have no value
// block to judge and pass at once.
const char *bad_value(s_object *obj, evaluator_record *ev) {
    (void)ev;
    long mode = obj->mode;
    bool recursive = mode_is_recursive(mode);
    if (mode == S_MODE_NULL || mode == S_MODE_MISSING || (!mode_is_atomic(mode) && !recursive))
        return nullptr;
    if (obj->map) {
        const char *v = obj->value.Char;
        const char *start = obj->map->address;
        // The end is included: a map at 1000 of length 100 accepts 1000 to 1100, so an empty value
        // placed at the very end passes.
        if (v >= start && v <= start + obj->map->length) return nullptr;
        return finding("Value pointer outside mapped range for \"%.40s\"",
                       obj->map->path ? obj->map->path : "");
    }
    // An empty list may carry any value pointer, since no element will be read through it.
    if (recursive && obj->length == 0) return nullptr;
    if (!in_storage_address_range(obj->value.Ptr))
        return finding("bad pointer (%ld) for value", reinterpret_cast<long>(obj->value.Ptr));
    // Numbers hold no pointers, so just strings and lists are walked element by element.
    if (mode != S_MODE_CHAR && !recursive) return nullptr;
    // A length outside the block is the length tests' finding: the walk
    // never reads past what was allocated.
    if (obj->length < 0 || obj->length > obj->nalloc) return nullptr;
    for (long i = 0; i < obj->length; ++i) {
        if (mode == S_MODE_CHAR) {
            if (!obj->value.String[i]) return finding("zero value pointer (freed?) in element %ld", i + 1);
            continue;
        }
        s_object *el = obj->value.tree[i];
        if (!el) return finding("zero value pointer (freed?) in element %ld", i + 1);
        // Interned name objects live in name chunks, outside the arenas.
        if (!in_storage_address_range(el) && !(el->mode == S_MODE_NAME && as_s_name(el->value.Char, ev) == el))
            return finding("element %ld doesn't look like a valid pointer", i + 1);
    }
    return nullptr;
}

// An object without a frame should have no references. With a label this is a mere warning and
// null is returned, so that Sanity does not raise it as an error; without one the text goes back
// to the caller.
const char *bad_ref_count(s_object *obj, const char *label, evaluator_record *ev) {
    if (obj->frame) return nullptr;
    long count = count_of(obj, ev);
    if (count == 0) return nullptr;
    if (!label) return finding("object with ref. count of %d, zero frame", static_cast<int>(count));
    s_warning(ev, "object (%s) with ref. count of %d, zero frame", label, static_cast<int>(count));
    return nullptr;
}

// The tests run from the outside in: the address, the Type, the value pointer, the lengths, the
// class and last the ref. count. The first that fails decides the text. With a label a finding is
// raised as an error; with a null label it is returned, and null means that nothing was found.
const char *Sanity(s_object *obj, const char *label, evaluator_record *ev) {
    const char *found = nullptr;
    if (!obj) {
        found = "Null pointer not expected";
    } else if (bad_header(obj, label, ev)) {
        found = finding("The value %ld is not likely to be a pointer", reinterpret_cast<long>(obj));
    } else if (obj->Type == S_TYPE_FREED) {
        // A freed header's value word links the free list: never follow it.
        found = finding("tried to use freed vector of mode \"%s\"", token_name(obj->mode, ev));
    } else if (obj->Type != S_TYPE_OBJECT && obj->Type != S_TYPE_REFERENCE) {
        found = finding("overwritten object header? ( %ld, %ld..)\n", static_cast<long>(obj->Type),
                        static_cast<long>(obj->mode));
    } else if ((found = bad_value(obj, ev))) {
    } else if (mode_has_block(obj->mode) && obj->length > obj->nalloc) {
        found = finding("length, %d, > allocated, %d\n", obj->length, obj->nalloc);
    } else if (obj->length < 0) {
        found = finding("length== %ld", static_cast<long>(obj->length));
    } else if (!obj->Class) {
        found = "class pointer in object unset";
    } else {
        found = bad_ref_count(obj, label, ev);
    }
    if (found && label) s_error(ev, "Invalid internal object %s: %s", label, found);
    return found;
}

// ---- deep checks ----

namespace {

const char *check_elements(s_object *obj, long level, long parent_frame, long parent_count,
                           evaluator_record *ev);

// i is the one-based position, F the frame of the parent's data and c the least ref. count that
// the parent demands of its elements. A negative count is exempt from the count tests.
const char *check_element(s_object *el, long i, long level, long F, long c,
                          evaluator_record *ev) {
    if (const char *f = Sanity(el, nullptr, ev))
        return finding("invalid element %d at level %d: %s", static_cast<int>(i),
                       static_cast<int>(level), f);
    long count = count_of(el, ev);
    // The reference Type belongs to objects bound in a frame, where check_frame demands it; a
    // counted element inside a list must not have it.
    if (el->Type == S_TYPE_REFERENCE && count >= 0)
        return finding("element %d at level %d seems to be a reference in frame %ld",
                       static_cast<int>(i), static_cast<int>(level), get_storage_frame(el, ev));
    // An element without values of its own passes its parent's frame on to its children.
    long G = F;
    if (has_values(el)) {
        G = get_storage_frame(el, ev);
        // Data may come from the same or an older frame. With the parent in frame 3, data from
        // frame 5 is a finding, as frame 5 ends first, while frame 2 or a database frame passes.
        if (G >= 1 && G > F)
            return finding("element %ld at level %d has data from frame %d, forward of parent's frame (%d)",
                           i, static_cast<int>(level), static_cast<int>(G), static_cast<int>(F));
        // With c at 2, a count of 1 is a finding: the element could be released while its parent
        // is still referred to.
        if (count >= 0 && count < c)
            return finding("element %ld at level %d has ref. count %d < parent's ref. count (%d)", i,
                           static_cast<int>(level), static_cast<int>(count), static_cast<int>(c));
    } else {
        count = 0;
    }
    // The header is held to the same rule as the data, but looked up just when the parent's frame
    // lies below the allocation frame. For a parent in a database frame the search starts at frame
    // 1, so a header in any evaluation frame in use is a finding.
    if (F < ev->alloc_frame && !in_bucket(el, F, ev)) {
        long frames = current_frame_count(ev);
        for (long f = F > 1 ? F : 1; f <= frames; ++f)
            if (in_bucket(el, f, ev))
                return finding("Error: header for element %ld at level %d of object allocated in frame %d, but the parent object is in frame %d",
                               i, static_cast<int>(level), static_cast<int>(f), static_cast<int>(F));
    }
    if (mode_is_recursive(el->mode) && el->length > 0) {
        // Tested before going down, so a list that contains itself ends as a finding. With a limit
        // of 4096, a non-empty list at level 4096 is already too deep.
        long limit = depth_limit(ev);
        if (limit < level + 1)
            return finding("more than %ld (options(\"object.depth\")) levels to the object or recursive pointer loop",
                           limit);
        return check_elements(el, level + 1, G, elements_least_count(el), ev);
    }
    return nullptr;
}

// Stops at the first finding, so at most one is reported for a whole object.
const char *check_elements(s_object *obj, long level, long F, long c, evaluator_record *ev) {
    for (long i = 0; i < obj->length; ++i)
        if (const char *f = check_element(obj->value.tree[i], i + 1, level, F, c, ev)) return f;
    return nullptr;
}

}  // namespace

const char *check_obj(s_object *obj, evaluator_record *ev) {
    if (const char *f = Sanity(obj, nullptr, ev)) return f;
    return check_obj_elements(obj, ev);
}

// Reads the mode, the length and the elements of obj without testing them, so obj itself must have
// passed Sanity, as in check_obj. Its elements are level 1.
const char *check_obj_elements(s_object *obj, evaluator_record *ev) {
    if (mode_is_recursive(obj->mode) && obj->length > 0)
        return check_elements(obj, 1, get_storage_frame(obj, ev), elements_least_count(obj), ev);
    return nullptr;
}

void do_check_obj(s_object *obj, const char *label, evaluator_record *ev) {
    if (const char *f = check_obj(obj, ev)) s_error(ev, "Invalid object (%s): %s", label, f);
}

// A sound object gives an empty character vector, another one a vector with the finding as its
// single string. The text is copied because its buffer in the ring will be used again.
extern "C" S_EXPORT s_object *s_check_obj(s_object *obj) {
    evaluator_record *ev = S_evaluator;
    const char *f = check_obj(obj, ev);
    s_object *result = alcvec(S_MODE_CHAR, f ? 1 : 0, ev);
    if (f) result->value.String[0] = c_s_cpy(f, ev);
    return result;
}

// ---- frames ----

void check_frame(long frame, const char *label, evaluator_record *ev) {
    s_object *frame_obj = get_frame_pointer(frame, ev);
    if (!frame_obj || !mode_is_recursive(frame_obj->mode)) return;
    long n = frame_obj->length;
    // Names by position, for the messages. The table's values are one-based, so value 3 fills
    // names[2]; a value outside 1 to n is passed over, and a position without a name is reported
    // by its number.
    std::vector<const char *> names(static_cast<size_t>(n), nullptr);
    name_table *table = frame_table(frame, ev);
    if (table && table->entries && table->count > 0) {
        int32_t pos = 0;
        s_object *name = nullptr;
        long value = 0;
        while (name_table_walk(table, &pos, &name, &value, ev) && pos >= 0)
            if (name && value >= 1 && value <= n) names[static_cast<size_t>(value - 1)] = name->value.Char;
    }
    for (long i = 0; i < n; ++i) {
        s_object *obj = frame_obj->value.tree[i];
        // Copied into a string because check_obj below may make enough findings to overwrite the
        // buffer of this one.
        std::string name = names[static_cast<size_t>(i)] ? names[static_cast<size_t>(i)]
                                                          : finding("object %ld", i + 1);
        if (const char *f = check_obj(obj, ev))
            s_error(ev, "Errors in object \"%s\", frame %ld, %s: %s", name.c_str(), frame, label, f);
        // A bound object must have a frame, a nonzero ref. count if it has values, and the Type of
        // a reference. obj can be read here because check_obj has already reported a null element.
        if (!obj->frame)
            s_error(ev, "Object \"%s\" in frame %ld is not precious; %s", name.c_str(), frame, label);
        if (has_values(obj) && count_of(obj, ev) == 0)
            s_error(ev, "Object \"%s\" in frame %ld has ref. count zero; %s", name.c_str(), frame, label);
        if (obj->Type != S_TYPE_REFERENCE)
            s_error(ev, "Object \"%s\" in frame %ld does not have the Type of a reference; %s",
                    name.c_str(), frame, label);
    }
}

// ---- the built-in constants ----

namespace {

// Holds the address of the global variable, not its value, so every check reads the pointer that
// is in force at that moment.
struct checked_constant {
    s_object **object;
    const char *message;
};

const checked_constant checked_constants[] = {
    {&blt_in_MISSING, "MISSING constant overwritten:\n"},
    {&blt_in_TRUE, "TRUE constant overwritten:\n"},
    {&blt_in_FALSE, "FALSE constant overwritten:\n"},
    {&blt_in_NA, "NA constant overwritten:\n"},
    {&blt_in_NULL, "NULL constant overwritten:\n"},
    {&blt_in_Inf, "Inf constant overwritten:\n"},
};
// check_globals runs through this table and the saved copies with the same index and bound, so the
// two must stay equally long.
static_assert(std::size(checked_constants) == CHECKED_CONSTANTS);

// Compares the value pointers, not what they point to; check_globals tests the contents of TRUE,
// FALSE, NA and Inf itself.
bool same_header(const s_object &a, const s_object &b) {
    return a.value.Ptr == b.value.Ptr && a.nalloc == b.nalloc && a.Class == b.Class &&
           a.length == b.length && a.map == b.map && a.frame == b.frame && a.Type == b.Type &&
           a.name == b.name && a.mode == b.mode && a.spare == b.spare;
}

// The overwritten object as it is now, as the debugging dump shows one:
// its header words, then its deparsed lines when it is still sound.
void show_overwritten(s_object *obj, object_lines deparse_lines, evaluator_record *ev) {
    // Deparsing follows the value pointer and the class, so an object that fails Sanity is
    // described by its finding alone.
    if (const char *bad = Sanity(obj, nullptr, ev)) {
        s_diagnostic(ev, "Bad object: %s\n", bad);
        return;
    }
    s_diagnostic(ev, "%s, class: \"%s\" Length: %d, Nalloc: %d, Mode: %s\n",
                 obj->Type == S_TYPE_REFERENCE ? "Ref. object" : "Non-ref. object",
                 obj->Class && obj->Class->name ? obj->Class->name : "<0>", static_cast<int>(obj->length),
                 static_cast<int>(obj->nalloc), token_name(obj->mode, ev));
    // Without a deparser, or with an answer not of mode character, the header line is all that is
    // shown.
    s_object *lines = deparse_lines ? deparse_lines(obj, ev) : nullptr;
    if (lines && lines->mode == S_MODE_CHAR)
        for (long i = 0; i < lines->length; i++)
            s_diagnostic(ev, "%s\n", lines->value.String[i] ? lines->value.String[i] : "");
}

// Does not return. The constants are shared by whatever runs next, so the program ends here
// instead of raising an S error that evaluation could go on from.
[[noreturn]] void constant_overwritten(const checked_constant &c, object_lines deparse_lines,
                                       evaluator_record *ev) {
    set_error_buf(c.message, ev);
    // The message and a new line as the message printer lays them out on
    // the error stream: every line break is followed by the tab of its
    // indented continuation.
    if (ev->stderr_stream) s_diagnostic(ev, "%s\t\n\t", c.message);
    // A constant whose variable is null has nothing to show beyond the message.
    if (ev->stderr_stream && *c.object) show_overwritten(*c.object, deparse_lines, ev);
    s_terminate("overwritten internal object");
}

}  // namespace

// The first call after start-up saves the headers and the values of TRUE and FALSE, and later
// calls compare with them. Before s_init_state is set nothing is done, as the constants may not
// exist yet and the saving reads through TRUE and FALSE.
void check_globals(object_lines deparse_lines, evaluator_record *ev) {
    if (!s_init_state) return;
    auto &st = storage_st();
    if (!st.constants_saved) {
        for (int i = 0; i < CHECKED_CONSTANTS; i++)
            if (*checked_constants[i].object) st.constant_copies[i] = **checked_constants[i].object;
        st.saved_true = blt_in_TRUE->value.Long[0];
        st.saved_false = blt_in_FALSE->value.Long[0];
        st.constants_saved = true;
    }
    for (int i = 0; i < CHECKED_CONSTANTS; i++) {
        const checked_constant &c = checked_constants[i];
        const s_object *obj = *c.object;
        // The header goes first: once it matches, the value pointer is the saved one and can be
        // read for the tests below.
        if (!obj || !same_header(*obj, st.constant_copies[i])) constant_overwritten(c, deparse_lines, ev);
        bool ok = true;
        // TRUE and FALSE are compared with the saved words, while NA and Inf are asked whether
        // they still test as such. For MISSING and NULL the header is the whole check.
        if (c.object == &blt_in_TRUE) ok = obj->value.Long[0] == st.saved_true;
        else if (c.object == &blt_in_FALSE) ok = obj->value.Long[0] == st.saved_false;
        else if (c.object == &blt_in_NA) ok = test_na(obj->value.Long, S_MODE_LGL, ev) == NA_CODE_NA;
        else if (c.object == &blt_in_Inf) ok = test_inf(obj->value.Double, S_MODE_DOUBLE) != 0;
        if (!ok) constant_overwritten(c, deparse_lines, ev);
    }
}

// ---- the checking hook ----

namespace {

// The environment is read at the first call and the answer kept, so setting the variable later has
// no effect.
bool database_cache_off() {
    static const bool off = std::getenv("S_DISABLE_CACHE") != nullptr;
    return off;
}

// Every component reached must have a frame and, when F is an evaluation frame, none from a later
// one: under F 2 a component of frame 3 is an error. Position and level are one-based and serve
// the messages.
void precious_walk(s_object *obj, long position, long level, long F, evaluator_record *ev) {
    if (!obj->frame)
        s_error(ev, "component %ld, class \"%s\", at level %ld that is not precious", position,
                class_name_of(obj), level);
    if (F > 0) {
        long f = which_frame(obj->frame, 0, ev);
        if (f > F)
            s_error(ev, "component %ld, class \"%s\", at level %ld from frame %ld > parent's frame %d",
                    position, class_name_of(obj), level, f, static_cast<int>(F));
    }
    if (!mode_is_recursive(obj->mode) || !obj->value.Ptr) return;
    // Raised before going down, so a pointer loop ends here and not as a stack overflow.
    if (level >= depth_limit(ev))
        s_error(ev, "more than %ld (options(\"object.depth\")) levels to the object or recursive pointer loop",
                depth_limit(ev));
    for (long i = 0; i < obj->length; ++i)
        if (s_object *el = obj->value.tree[i]) precious_walk(el, i + 1, level + 1, F, ev);
}

}  // namespace

// Sets nothing: it checks an object about to be kept in frame_object. It acts just when the check
// level is nonzero and S_DISABLE_CACHE is in the environment.
void set_precious(s_object *obj, s_object *frame_object, evaluator_record *ev) {
    if (!check_level() || !database_cache_off() || !obj) return;
    if (obj->frame) precious_walk(obj, 1, 1, which_frame(frame_object, 0, ev), ev);
    if (frame_object == cons_frame && has_values(obj))
        s_warning(ev, "called set_precious on cons_frame: will not set ref count");
}

// ---- frame census ----

namespace {

// Occurrences of the object (same header or same values) inside a container.
// A list block counts its elements once however many bindings reach it, so
// a block already searched (`seen`) is not searched again.
long occurrences(const s_object *container, const s_object *obj, long depth, std::vector<const void *> &seen,
                 evaluator_record *ev) {
    long n = 0;
    // Past the depth limit a branch counts as empty, so the census may come out too low but the
    // walk ends.
    if (depth > depth_limit(ev)) return 0;
    for (long i = 0; i < container->length; ++i) {
        const s_object *el = container->value.tree[i];
        if (!el) continue;
        // Two headers are the same object when they share a value block. The null test keeps empty
        // objects from matching one another, and a match is counted without being searched inside.
        if (el == obj || (obj->value.Ptr && el->value.Ptr == obj->value.Ptr && has_values(el))) {
            ++n;
        } else if (mode_is_recursive(el->mode) && el->value.Ptr) {
            bool searched = false;
            for (const void *b : seen) searched = searched || b == el->value.Ptr;
            if (searched) continue;
            // Noted before going down, so a list that leads back to itself is not entered again.
            seen.push_back(el->value.Ptr);
            n += occurrences(el, obj, depth + 1, seen, ev);
        }
    }
    return n;
}

}  // namespace

// Compares the occurrences of obj in the evaluation frames with its ref. count and warns when
// there are more. Bound twice in frame 2 and once in frame 3, it has a total of 3 and the list "2
// (*2), 3"; a count of 2 then gives the warning.
void frame_census(s_object *obj, evaluator_record *ev) {
    if (!obj || !has_values(obj)) return;
    long frames = current_frame_count(ev), total = 0;
    std::string list;
    // Shared by all the frames, so a list block bound in two of them is searched once.
    std::vector<const void *> seen;
    for (long f = 1; f <= frames; ++f) {
        s_object *frame_obj = get_frame_pointer(f, ev);
        if (!frame_obj || frame_obj == blt_in_NULL || !mode_is_recursive(frame_obj->mode)) continue;
        long n = occurrences(frame_obj, obj, 1, seen, ev);
        if (!n) continue;
        total += n;
        list += n >= 2 ? finding("%d (*%d), ", static_cast<int>(f), static_cast<int>(n))
                       : finding("%d, ", static_cast<int>(f));
    }
    long count = count_of(obj, ev);
    // Fewer occurrences than the count are no finding, since references may be held outside the
    // frames. A negative count is not compared.
    if (total > count && count >= 0) {
        if (list.size() >= 2) list.resize(list.size() - 2);
        s_warning(ev, "Object of class \"%s\" appears %d times in frames (%s), but ref. count is only %d",
                  class_name_of(obj), static_cast<int>(total), list.c_str(), static_cast<int>(count));
    }
}

// ---- arena and bucket chains ----

void check_this_arena(const char *label, long frame, evaluator_record *ev) {
    // Walks the frame's arenas from the head through prev, then its buckets through older. The
    // number in the messages is the place in the chain, the head being 1.
    const char *kind = frame >= 0 ? "evaluation frame" : "database frame";
    S_arena **head = frame_arena_head(frame, ev);
    long number = 1;
    for (S_arena *a = head ? *head : nullptr; a; a = a->prev, ++number) {
        if (a->Type != ARENA_TYPE)
            s_error(ev, "%s: Arena %ld for %s %ld has bad Type (%ld) (cur_frame %ld)", label, number,
                    kind, frame, static_cast<long>(a->Type), ev->alloc_frame);
        // A marked arena holds its frame number shifted by the move offset; adding the offset
        // gives the frame to compare.
        long owner = frame_is_marked(a->frame) ? a->frame + move_offset(ev) : a->frame;
        if (owner != frame)
            s_error(ev, "%s: Arena %ld (size %ld) in frame %ld comes from %ld", label, number,
                    static_cast<long>(a->size), frame, owner);
        if (a->prev && a->prev->next != a)
            s_error(ev, "%s: Badly formed chain in frame %ld:\n\tat arena %ld: a->prev->next (%lx) != a (%lx)",
                    label, frame, number, reinterpret_cast<unsigned long>(a->prev->next),
                    reinterpret_cast<unsigned long>(a));
        // Just the head may have a null next: any later arena was reached from a newer one, which
        // its next has to name.
        if (number > 1 && !a->next)
            s_error(ev, "%s: Badly formed chain in frame %ld:\n\tat arena %ld: a->next NULL, a =%lx",
                    label, frame, number, reinterpret_cast<unsigned long>(a));
        if (a->next && a->next->prev != a)
            s_error(ev, "%s: Badly formed chain in frame %ld:\n\tat arena %ld: a->next->prev (%lx) != a (%lx)",
                    label, frame, number, reinterpret_cast<unsigned long>(a->next->prev),
                    reinterpret_cast<unsigned long>(a));
    }
    header_bucket **buckets = frame_bucket_head(frame, ev);
    number = 1;
    for (header_bucket *b = buckets ? *buckets : nullptr; b; b = b->older, ++number) {
        // A bad bucket ends the program, where a bad arena raises an error: new headers come out
        // of these chains. The text is copied out of the ring first.
        if (b->Type != BUCKET_TYPE) {
            std::string text = finding("%s: Header bucket %ld for %s %ld has bad Type (%ld) (current frame %ld)",
                                       label, number, kind, frame, static_cast<long>(b->Type),
                                       ev->alloc_frame);
            s_terminate(text.c_str());
        }
    }
}

namespace {

// A slot beyond those in use must have neither arena nor buckets. An arena pointer with a wrong
// Type gets its own message, as it is no arena at all.
void check_leftover_slot(long frame, long in_use, evaluator_record *ev) {
    S_arena **head = frame_arena_head(frame, ev);
    header_bucket **buckets = frame_bucket_head(frame, ev);
    S_arena *a = head ? *head : nullptr;
    if (a && a->Type != ARENA_TYPE)
        s_error(ev, "Invalid object as storage arena in frame %ld (>cur max %ld)", frame, in_use);
    if (a || (buckets && *buckets))
        s_error(ev, "Non-null arena pointer left for frame %ld (> cur max %ld)", frame, in_use);
}

}  // namespace

// Covers every slot of both tables: those in use have their chains walked, the rest must be empty.
void check_all_arenas(const char *label, evaluator_record *ev) {
    // Frame 1 holds top-level storage even while no frame is in use.
    long frames = current_frame_count(ev);
    // With a count of 0 or 1, frames 0 and 1 are walked and the slots from 2 up must be empty.
    long last_eval = frames > 1 ? frames : 1;
    for (long f = 0; f <= last_eval && f < ev->n_storage_frames; ++f) check_this_arena(label, f, ev);
    for (long f = last_eval + 1; f < ev->n_storage_frames; ++f) check_leftover_slot(f, last_eval, ev);
    // Slots 0 .. slots-1 are frames -1 .. -slots; -1 and -2 always hold storage.
    long slots = highest_db_slot() + 1;
    if (slots < 2) slots = 2;
    long capacity = negative_frame_capacity();
    // Slot s is frame -(s + 1). With a highest slot of 4, slots is 5, so frames -1 to -5 are
    // walked and those from -6 down must be empty.
    for (long s = 0; s < slots && s < capacity; ++s) check_this_arena(label, -(s + 1), ev);
    for (long s = slots; s < capacity; ++s) check_leftover_slot(-(s + 1), slots, ev);
}
