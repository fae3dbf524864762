// Storage tracing: object-tree dumps and the trace arena (the deparsed traces
// are the deparser's, language/deparse.h).
// The trace arena is kept with the values block it was found from and is
// looked up again before every read, so a freed arena is never read.
#include "core/evaluator.h"
#include "storage/tracing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/core.h"
#include "platform/platform.h"
#include "storage/alloc.h"
#include "storage/headers.h"
#include "storage/mmap.h"
#include "storage/refcount.h"
#include "storage/scalars.h"
#include "storage/storage_state.h"

namespace {

// The watched arena while it is still the live arena of its values block.
const S_arena *watched() {
    auto &st = storage_st();
    if (!st.trace_arena) return nullptr;
    // A values block that no longer leads to the remembered arena ends the watch: both fields are
    // cleared, and later calls stop at the first test until S_SetTraceArena sets them again.
    if (storage_arena_of(st.trace_values) != st.trace_arena) {
        st.trace_arena = nullptr;
        st.trace_values = nullptr;
    }
    return st.trace_arena;
}

unsigned long addr(const void *p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

void append(std::string &line, const char *format, ...) S_PRINTF(2, 3);
void append(std::string &line, const char *format, ...) {
    // Each call adds at most 511 characters; a longer path or string is cut there, together with
    // whatever the format has after it.
    char buffer[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    line += buffer;
}

s_object *integer_one(long value, evaluator_record *ev) {
    s_object *r = alcvec(S_MODE_INT, 1, ev);
    // Integer vectors hold 32-bit elements, so the long is narrowed before it is stored.
    r->value.Long[0] = static_cast<int32_t>(value);
    return r;
}

// True only when the values are a non-null array of object pointers. IsQvParentOfChar relies on
// this before it reads value.tree; for other modes those words would be numbers or text pointers.
bool searchable(const s_object *x) {
    return x && x->value.Ptr && (x->mode == S_MODE_LIST || x->mode == S_MODE_STRUCTURE ||
                                 (is_language_mode(x->mode) && !is_leaf_language_mode(x->mode)));
}

}  // namespace

void CQvArena::Trace() const {
    char text[128];
    // Without an evaluator the current frame is shown as 0.
    long frame = S_evaluator ? S_evaluator->cur_frame : 0;
    std::snprintf(text, sizeof text, "refCount=%3ld,  storageFrame=%3ld, Nframe=%3ld\n",
                  GetRefCount(), GetStorageFrame(), frame);
    QvTrace0(text);
}

int CQvObject::IsParentOf(const char *text) const { return IsQvParentOfChar(text, header_); }
char *CQvObject::GetCharacterValue() const { return string_value(header_, S_evaluator); }
long CQvObject::GetRefCount() const { return get_ref_count(header_, S_evaluator); }
long CQvObject::GetStorageFrame() const { return get_storage_frame(header_, S_evaluator); }

extern "C" {

// Builds the object's dump line piece by piece, writes it, then calls itself for the elements at
// depth + 1. It reads x at once, so x must not be null; both callers test for that. Every path
// returns 1, including those that stop at a bad bucket or arena.
int QvTraceQvObjectTree(s_object *x, int depth) {
    evaluator_record *ev = S_evaluator;
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    append(line, "0x%08lx,", addr(x));
    append(line, " %6d,", x->length);
    append(line, " %8s,", class_name_of(x));
    if (!x->frame) line += "  NULL,";
    else append(line, "%6ld,", which_frame(x->frame, 0, ev));
    header_bucket *bucket = bucket_of(x);
    // Without a valid bucket the line ends here, and neither the values nor the elements are
    // followed.
    if (!bucket || bucket->Type != BUCKET_TYPE) {
        line += " Invalid-bucket\n";
        QvTrace0(line.c_str());
        return 1;
    }
    append(line, "%7ld,", bucket->frame);
    append(line, " 0x%08lx,", addr(x->value.Ptr));
    if (!x->value.Ptr) {
        line += "\n";
        QvTrace0(line.c_str());
        return 1;
    }
    const S_arena *arena = nullptr;
    bool counted = true;
    // Mapped values are described by their map record and leave arena null; only unmapped ones are
    // looked up as an arena.
    if (x->map) {
        append(line, " 0x%08lx", addr(x->map->address));
        append(line, " 0x%08lx,", addr(&x->map->refCount));
    } else if (mode_has_block(x->mode)) {
        arena = storage_arena_of(x->value.Ptr);
        append(line, " 0x%08lx,", addr(arena));
        if (!arena || arena->Type != ARENA_TYPE) {
            line += " pArena->Type != ARENA_TYPE\n";
            QvTrace0(line.c_str());
            return 1;
        }
        append(line, " 0x%08lx,", addr(&arena->refCount));
    } else {
        line += " No count, not an arena\n";
        counted = false;
    }
    // Here either x->map is set or arena has passed its type check, which is why the size can be
    // read from whichever applies. Modes without a block skip these columns, their line being
    // already ended.
    if (counted) {
        append(line, "%6ld,", get_ref_count(x, ev));
        append(line, "%7ld,", get_storage_frame(x, ev));
        if (x->map) append(line, "%7lu, %s\n", static_cast<unsigned long>(x->map->length), x->map->path ? x->map->path : "");
        else append(line, "%7lu\n", static_cast<unsigned long>(arena->size));
    }
    if (x->mode == S_MODE_CHAR && x->length > 0 && x->value.String[0]) {
        // For mapped values arena is null, so they get the ATOMIC_WHY label and no check of a
        // character arena.
        bool packed = arena && arena->why == WHY_STRINGS;
        line += packed ? "           CHAR_WHY: " : "         ATOMIC_WHY: ";
        if (packed) {
            const S_arena *ca = storage_arena_of(x->value.String[0]);
            if (!ca || ca->Type != ARENA_TYPE) line += " pCharArena->Type != ARENA_TYPE:";
        }
        append(line, "Char[0]=0x%08lx=\"%s\"\n", addr(x->value.String[0]), x->value.String[0]);
    }
    // The line goes out before the recursion, so a parent precedes its elements. An element of a
    // top-level list has depth 1 and is indented by two spaces, its own elements by four.
    QvTrace0(line.c_str());
    if (mode_is_recursive(x->mode) || x->mode > S_MODE_LAST_LANGUAGE)
        for (long i = 0; i < x->length; i++)
            if (x->value.tree[i]) QvTraceQvObjectTree(x->value.tree[i], depth + 1);
    return 1;
}

s_object *S_TraceTree(s_object *x) {
    if (!x) return blt_in_NULL;
    char text[96];
    std::snprintf(text, sizeof text, "--Begin of QvTraceObj((s_object*)0x%08lx)\n", addr(x));
    QvTrace0(text);
    QvTrace0("s_object *, length,    class, frame, Bframe, s_pointer*,   S_arena*,  &refCount, "
             "count, Sframe,   size, map->path\n");
    int ok = QvTraceQvObjectTree(x, 0);
    std::snprintf(text, sizeof text, "--End of S_TraceTree( s_object* = 0x%08lx)\n", addr(x));
    QvTrace0(text);
    // The walk returns 1 on all its paths, so a non-null object comes back as itself even when its
    // dump was cut short.
    return ok ? x : blt_in_NULL;
}

s_object *QvTraceTree(s_object *x) { return S_TraceTree(x); }

s_object *S_DebugTrace(s_object *x) {
    // string_value may give null, which is traced as an empty text; the argument is returned
    // unchanged either way.
    char *text = string_value(x, S_evaluator);
    QvTrace0(text ? text : "");
    return x;
}

s_object *S_DebugBreak(void) {
    QvDebugBreak();
    return blt_in_NULL;
}

s_object *S_GetRefCount(s_object *x) {
    evaluator_record *ev = S_evaluator;
    return integer_one(get_ref_count(x, ev), ev);
}

s_object *S_GetStorageFrame(s_object *x) {
    evaluator_record *ev = S_evaluator;
    return integer_one(get_storage_frame(x, ev), ev);
}

s_object *S_SetTraceArena(s_object *x) {
    auto &st = storage_st();
    // Only unmapped values of a mode with a block can be watched. Any other object, or null,
    // stores null in both fields and so ends an earlier watch. The values pointer is kept beside
    // the arena because watched() needs it to repeat the lookup.
    st.trace_values = x && !x->map && mode_has_block(x->mode) ? x->value.Ptr : nullptr;
    st.trace_arena = st.trace_values ? storage_arena_of(st.trace_values) : nullptr;
    QvTrace0("S_SetTraceArena on object\n");
    return S_TraceTree(x);
}

s_object *S_UnsetTraceArena(void) {
    auto &st = storage_st();
    st.trace_arena = nullptr;
    st.trace_values = nullptr;
    return blt_in_NULL;
}

// Gives NULL whether or not an arena is watched; QvIsTracingRefCount tells the two cases apart.
s_object *S_GetTraceArena(void) { return blt_in_NULL; }

s_object *S_GetTraceArenaRefCount(void) {
    const S_arena *a = watched();
    if (!a) return blt_in_NULL;
    return integer_one(a->refCount, S_evaluator);
}

s_object *S_TraceArena(void) {
    const S_arena *a = watched();
    // The view lives just for this call, and its arena was confirmed by watched() immediately
    // before. The count returned below comes from a second lookup.
    if (a) CQvArena(a).Trace();
    return S_GetTraceArenaRefCount();
}

// Asking can itself change the state, since watched() drops a stale watch.
int QvIsTracingRefCount(void) { return watched() ? 1 : 0; }

int IsValidAddress(const void *, long) { return 1; }

int IsQvParentOf(s_object *, s_object *) { return 1; }

int IsQvParentOfChar(const char *address, s_object *x) {
    if (!x) return 0;
    // Compares addresses, not text: a match means that address is the start of the values block of
    // x or, through the recursion below, of an object inside it. The address of a single string in
    // a character vector is not found this way.
    if (static_cast<const void *>(address) == x->value.Ptr) return 1;
    if (!searchable(x)) return 0;
    // The search goes depth first and stops at the first match; null elements are answered by the
    // test at the top.
    for (long i = 0; i < x->length; i++)
        if (IsQvParentOfChar(address, x->value.tree[i])) return 1;
    return 0;
}

}  // extern "C"
