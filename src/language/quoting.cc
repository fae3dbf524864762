// One-line summaries of objects (short_dp), the comment lines of a
// function, the debugging dump DP and the line reader sgets.
#include "core/core.h"
#include "language/quoting.h"

#include "storage/storage.h"
#include "core/evaluator.h"
#include "io/io.h"
#include "language/deparse.h"
#include "language/language_state.h"

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

// ---- summaries ------------------------------------------------------------------------

char *short_dp(s_object *object, long width, evaluator_record *ev) {
    // A width below 1 asks for the page width of stdout, and 80 is used when that gives nothing
    // usable.
    if (width < 1) {
        width = io_page_dim(0, "stdout");
        if (width < 1) width = 80;
    }
    // Sets the deparse element limit to the width for this call only. The previous limit is kept
    // in the language state's saved_dp_limit, whose own former value goes to outer so that nested
    // calls unwind properly. The destructor must use saved before it overwrites it.
    struct limit_scope {
        long &saved = language_st().saved_dp_limit;
        long outer;
        explicit limit_scope(long w) : outer(saved) { saved = set_dp_element_limit(w); }
        ~limit_scope() {
            set_dp_element_limit(saved);
            saved = outer;
        }
    } limit(width);
    s_object *lines = deparse(object, nullptr, ev);
    long n = lines->length;
    if (n == 0) return c_s_cpy("", ev);
    const size_t w = static_cast<size_t>(width);
    // A single line shorter than the width is returned as deparse made it. A line of exactly the
    // width goes through the loop and comes back whole, as a copy.
    if (n == 1 && std::strlen(lines->value.String[0]) < w) return lines->value.String[0];
    std::string buf;
    bool stopped = false;
    long i = 0;
    for (; i < n; i++) {
        std::string_view line = lines->value.String[i];
        if (i > 0) {
            // Continuation lines lose their indentation in the one-line form.
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
            std::string_view prev = lines->value.String[i - 1];
            // Joined lines are parted by two blanks except after { and before }. The lines "{", "
            // a", "  b", "}" give "{a  b}".
            bool tight = (!prev.empty() && prev.back() == '{') || (!line.empty() && line.front() == '}');
            std::string piece = tight ? std::string(line) : "  " + std::string(line);
            if (buf.size() + piece.size() <= w) {
                buf += piece;
                continue;
            }
            // buf never grows past w, so the subtraction cannot wrap; the piece fills exactly the
            // room that is left.
            buf += piece.substr(0, w - buf.size());
        } else {
            if (line.size() <= w) {
                buf += line;
                continue;
            }
            buf += line.substr(0, w);
        }
        // Needed besides i < n: when the line that was cut is the last one, i equals n after the
        // increment and the cut would go unmarked.
        stopped = true;
        i++;
        break;
    }
    // The dots replace the last four characters, so the result stays within the width:
    // "abcdefghijkl" at width 10 becomes "abcdef....". Below width 9 the text is cut without a
    // mark.
    if ((stopped || i < n) && width >= 9 && buf.size() >= 4) buf.replace(buf.size() - 4, 4, "....");
    return c_s_cpy(buf.c_str(), ev);
}

// ---- the debugging dump ------------------------------------------------------------------

void DP(s_object *object) {
    evaluator_record *ev = S_evaluator;
    S_newio_stream *out = ev && ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
    // Switches the check option off while the dump runs and restores it on every way out, early
    // returns included. Without options it does nothing.
    struct check_off {
        options_record *op;
        int32_t saved;
        explicit check_off(options_record *o) : op(o), saved(o ? o->check : 0) {
            if (op) op->check = 0;
        }
        ~check_off() {
            if (op) op->check = saved;
        }
    } quiet(ev ? ev->options : nullptr);
    // A message from Sanity ends the dump before any field is read. One from check_obj below is
    // only printed, and the dump goes on.
    const char *bad = Sanity(object, nullptr, ev);
    if (bad) {
        S_newio_fprintf(out, "Bad object: %s\n", bad);
        return;
    }
    if ((bad = check_obj(object, ev))) S_newio_fprintf(out, "Bad object: %s\n", bad);
    S_newio_fprintf(out, "%s, class: \"%s\"",
                    object->Type == S_TYPE_REFERENCE ? "Ref. object" : "Non-ref. object",
                    object->Class && object->Class->name ? object->Class->name : "<0>");
    // Stays null when the frame has a number but no name; the header line then prints the number
    // instead.
    const char *frame_name = nullptr;
    long frame = 0;
    if (!object->frame) {
        frame_name = "not ref'd";
    } else {
        frame = which_frame(object->frame, 0, ev);
        if (frame == UNKNOWN_FRAME_OBJECT || frame == NO_FRAME_OBJECT)
            frame_name = "<UNKNOWN>";
        else if (frame == CONSTANT_FRAME)
            frame_name = "permanent";
        else
            frame_name = s_db_frame_name(frame, ev);
    }
    const char *mode = token_name(object->mode, ev);
    if (frame_name)
        S_newio_fprintf(out, " Length: %d, Nalloc: %d, Mode: %s, Frame: \"%s\"",
                        static_cast<int>(object->length), static_cast<int>(object->nalloc), mode,
                        frame_name);
    else
        S_newio_fprintf(out, " Length: %d, Nalloc: %d, Mode: %s, Frame: %d",
                        static_cast<int>(object->length), static_cast<int>(object->nalloc), mode,
                        static_cast<int>(frame));
    if (object->map)
        S_newio_fprintf(out, ", Map: %lx",
                        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(object->map)));
    // Storage details apply only to counted values that are not mapped, and are left out when no
    // arena is found for the block.
    if (has_counted_values(object) && !object->map) {
        if (S_arena *a = storage_arena_of(object->value.Ptr))
            S_newio_fprintf(out, ", Storage: %d, Ref.: %d", static_cast<int>(a->frame),
                            static_cast<int>(a->refCount));
    }
    S_newio_fprintf(out, "\n");
    if ((bad = Sanity(object, nullptr, ev))) {
        S_newio_fprintf(out, "Bad arg: %s\n", bad);
        return;
    }
    // Caps the printed value with an element limit of 50, and puts the caller's limit back when DP
    // returns.
    struct limit_scope {
        long saved;
        limit_scope() : saved(set_dp_element_limit(50)) {}
        ~limit_scope() { set_dp_element_limit(saved); }
    } limit;
    deparse(object, out, ev);
}

// ---- S-callable services ----------------------------------------------------------------

extern "C" {

S_EXPORT s_object *s_deparse_text(s_object *object, s_object *max) {
    evaluator_record *ev = S_evaluator;
    s_object *m = max ? coevec(max, S_MODE_INT, 0, 0, ev) : nullptr;
    // A null, empty or NA maximum is an error. Zero and negative values pass, and short_dp then
    // uses the page width.
    if (!m || m->length < 1 || static_cast<uint32_t>(m->value.Long[0]) == na_pattern)
        s_error(ev, "invalid expression for max. no. of characters");
    return STRING_VECTOR(short_dp(object, m->value.Long[0], ev), ev);
}

S_EXPORT s_object *function_comments(s_object *f) {
    evaluator_record *ev = S_evaluator;
    // Each test that fails gives the NULL object, not an error, so callers may pass any object.
    if (!f || f->length < 1 || !mode_is_recursive(f->mode) ||
        !object_is_class(f, s_function_class(), ev))
        return blt_in_NULL;
    // The body is the last element of a function. Its comment is either the body itself, when that
    // is a comment expression, or the first element of a braced body.
    s_object *body = f->value.tree[f->length - 1];
    s_object *comment = nullptr;
    if (body && body->mode == TOK_COMMENT_EXPR)
        comment = body;
    else if (body && body->mode == TOK_LBRACE && body->length > 0 && body->value.tree[0] &&
             body->value.tree[0]->mode == TOK_COMMENT_EXPR)
        comment = body->value.tree[0];
    if (!comment || comment->length < 1) return blt_in_NULL;
    // The text sits in the first element of the comment node, as a character vector with one
    // string per line.
    s_object *lines = comment->value.tree[0];
    if (!lines || lines->mode != S_MODE_CHAR) return blt_in_NULL;
    s_object *result = alcvec(S_MODE_CHAR, lines->length, ev);
    for (long i = 0; i < lines->length; i++) {
        // Leading newlines go first, then the # marks, then blanks, so "\n## note" becomes "note".
        // Null strings count as empty, and the result holds copies, so the function's stored
        // comment is untouched.
        const char *p = lines->value.String[i] ? lines->value.String[i] : "";
        while (*p == '\n') p++;
        while (*p == '#') p++;
        while (*p == ' ' || *p == '\t') p++;
        result->value.String[i] = c_s_cpy(p, ev);
    }
    return result;
}

}  // extern "C"

extern "C" S_EXPORT s_object *s_debug_print(s_object *object) {
    // The dump goes to the output stream, so the S caller gets only S_void back.
    DP(object);
    return S_void;
}
