// cat() and paste(): the strings of objects written to a connection with
// cycling separators, optional filling to a line width and line labels; and
// the element-by-element joining of vectors into strings.
//
// cat() closes a connection it opened itself, also when an error unwinds
// it: the current cat connection is one process-wide pointer that the
// clean-up registered in the frame (and a catch on the way out) close.
#include "builtins/strings/catpaste.h"
#include "builtins/builtins_state.h"

#include <cstring>
#include <string>
#include <vector>

#include "builtins/structure/structure.h"
#include "classes/classes.h"
#include "core/core.h"
#include "io/io.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// ---- cat --------------------------------------------------------------------------

void cat_cleanup(evaluator_record *ev) {
    // The pointer is cleared before the connection is closed, so a second clean-up, or the catch
    // in S_cat, finds nothing left to close.
    s_connection *c = builtin_st().cat_connection;
    builtin_st().cat_connection = nullptr;
    if (c && c->error_action == CON_ERR_CLOSE) close_connection(c, ev);
}

// Accepts the character class itself by pointer, the common case, and otherwise a class that
// extends it. The extension test goes by class number, so it is tried only when the character
// class has a positive one.
bool is_character_class(s_object *x, evaluator_record *ev) {
    if (x->Class == s_character_class()) return true;
    return x->Class && s_character_class() && s_character_class()->number > 0 &&
           isObjectIndex(x, s_character_class()->number, x->Class, ev);
}

// An absent object becomes a vector of length zero, so callers can loop over the result or test
// its length without a case of their own.
s_object *as_strings(s_object *x, evaluator_record *ev) {
    if (is_absent(x)) return alcvec(S_MODE_CHAR, 0, ev);
    return coevec(x, S_MODE_CHAR, 0, 63, ev);
}

struct cat_output {
    S_newio_stream *stream;
    evaluator_record *ev;

    void puts(const char *text) { ok_puts(text, stream, ev); }
    // A clip stream has a formatted-output routine of its own. Both routines report failure by a
    // negative count, which is turned into an error here.
    void label(const char *text) {
        int r = is_clip_stream(stream) ? ok_clip_printf(ev, "%s ", text)
                                       : S_newio_fprintf(stream, "%s ", text);
        if (r < 0) io_err("formatted output", stream, ev);
    }
};

// Writes the strings of all k objects as one sequence; the separator and label positions carry
// over from one object to the next. Lines are broken only between strings, so one longer than the
// width is written whole. The closing newline is left to the caller.
void write_strings(cat_output &out, s_object **objects, long k, s_object *seps, bool fill,
                   long width, s_object *labels) {
    evaluator_record *ev = out.ev;
    long nsep = seps->length, nlab = labels ? labels->length : 0;
    long si = 0, li = 0;
    long column = width;  // the first string always begins a line
    bool first_line = true;
    for (long o = 0; o < k; o++) {
        s_object *v = as_strings(objects[o], ev);
        for (long j = 0; j < v->length; j++) {
            const char *s = written_text(v->value.String[j]);
            const char *sep = nsep > 0 ? seps->value.String[si] : "";
            if (fill) {
                // The separator counts towards the width because it is written right after its
                // string, before any line break. With width 10 and a one-space separator, "abcd"
                // and "efgh" take 5 each and fill the line exactly; "ij" would make 13, so it
                // starts a new line with column 3.
                long w = static_cast<long>(std::strlen(s) + std::strlen(sep));
                if (column + w > width) {
                    // The newline is written ahead of each line but the first, so the output
                    // neither begins with an empty line nor gets two newlines at its end.
                    if (!first_line) ok_putc('\n', out.stream, ev);
                    first_line = false;
                    if (nlab > 0) {
                        const char *lab = labels->value.String[li];
                        out.label(lab);
                        column = static_cast<long>(std::strlen(lab)) + 2 + w;
                    } else {
                        column = w;
                    }
                } else {
                    column += w;
                }
                if (nlab > 0) li = (li + 1) % nlab;
            }
            out.puts(s);
            // Only the last string of the last object goes without a separator. When the last
            // object is empty, the string before it is still followed by one.
            if (!(o == k - 1 && j == v->length - 1)) {
                out.puts(sep);
                // Separators are used in turn and start over: with "," and ";" the strings a b c d
                // come out as a,b;c,d.
                if (nsep > 0) si = (si + 1) % nsep;
            }
        }
    }
}

// ---- paste ------------------------------------------------------------------------

// a + b in size_t, refusing an overflow.
inline size_t add_size(size_t a, size_t b, evaluator_record *ev) {
    // The sizes here decide how much S_paste allocates before it copies without further checks, so
    // a sum that wrapped around would give a block too small for the text.
    size_t r;
    if (__builtin_add_overflow(a, b, &r)) s_error(ev, "Result too long");
    return r;
}
inline size_t mul_size(size_t a, size_t b, evaluator_record *ev) {
    size_t r;
    if (__builtin_mul_overflow(a, b, &r)) s_error(ev, "Result too long");
    return r;
}

// A block for the strings of a character vector: packed storage of its own
// when removable-character storage is on.
char *string_block(size_t bytes, evaluator_record *ev) {
    // The limit is tested while the size is still unsigned, before it is narrowed to long.
    if (bytes > static_cast<size_t>(max_length(S_MODE_RAW))) s_error(ev, "Result too long");
    long n = static_cast<long>(bytes);
    if (S_is_env_removable_char() && n >= 1)
        return static_cast<char *>(S_alloc_values_u(S_MODE_RAW, n, ev));
    return static_cast<char *>(S_alloc(n ? n : 1, 1, ev));
}

}  // namespace

extern "C" {

S_EXPORT s_object *S_cat(s_object *call, s_object *args, evaluator_record *ev) {
    long n = args->length;
    if (n < 5) s_error(ev, "Not enough arguments to .Internal");
    // The five trailing arguments are the destination, the separators, the fill, the labels and
    // the append flag; the k before them are the objects to write, and k may be 0.
    long k = n - 5;
    s_object **a = args->value.tree;
    s_object *dest = a[k], *sep = a[k + 1], *fill_arg = a[k + 2], *label_arg = a[k + 3];
    int append = logical_value(a[k + 4], call, ev);

    S_newio_stream *stream = nullptr;
    bool to_stderr = false;
    if (Data_mode(dest, ev) == S_MODE_CHAR) {
        s_object *d = coevec(dest, S_MODE_CHAR, 0, 63, ev);
        // Only a single string can name a special destination; a longer vector leaves text null
        // and falls through to open_connection.
        const char *text = d->length == 1 ? d->value.String[0] : nullptr;
        if (text && text[0] == '|') {
            if (std::strcmp(text, "|stderr") == 0) {
                to_stderr = true;
                // Falls back in steps: the write stream of the evaluator's error connection, then
                // its plain error stream, then the process-wide one.
                stream = ev->stderr_connection && ev->stderr_connection->write_stream
                             ? ev->stderr_connection->write_stream
                             : (ev->stderr_stream ? ev->stderr_stream : S_newio_stderr);
            } else if (std::strcmp(text, "|audit") == 0) {
                // Without an audit stream the call ends quietly here, and the remaining arguments
                // are not even checked.
                if (!audit_stream) return S_void;
                stream = audit_stream;
            } else {
                s_error(ev, "special file name \"%s\" not understood", text);
            }
        } else if (text && !*text && !ev->stdout_connection) {
            // No connection table: the evaluator's own output stream.
            stream = ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
        }
    }

    if (!is_character_class(sep, ev))
        s_error(ev, "sep must be character strings: got class \"%s\"", class_name_of(sep));
    s_object *seps = coevec(sep, S_MODE_CHAR, 0, 63, ev);
    bool sep_newline = false;
    // A newline in any one separator, even one that is never reached in the cycle, makes the
    // output end with a newline.
    for (long i = 0; i < seps->length; i++)
        if (std::strchr(seps->value.String[i], '\n')) sep_newline = true;
    s_object *labels = as_strings(label_arg, ev);
    // From here on a null pointer stands for no labels, which is also what the test for the
    // single-string route relies on.
    if (labels->length < 1) labels = nullptr;

    s_connection *live = nullptr;
    int opened = 0;
    // A special stream chosen above skips the opening altogether: live stays null and opened 0, so
    // none of the closing steps below apply to it.
    if (!stream) {
        int32_t flags = connection_mode(append ? "a" : "w", 1, ev);
        live = open_connection(nullptr, dest, flags, &opened, ev->stdout_connection, ev);
        if (!is_open_con(live, CON_WRITE, 0, ev)) con_err(live, "can't open for cat()");
        if (append && !opened) con_seek(live, 0, 2, 2, ev);
        stream = live->write_stream;
        to_stderr = live == ev->stderr_connection;
    }
    bool registered = false;
    if (opened) {
        // cat_cleanup closes only connections marked this way, so the mark and the pointer must
        // both be set before the clean-up is registered.
        live->error_action = CON_ERR_CLOSE;
        builtin_st().cat_connection = live;
        // The clean-up needs a valid current frame to hang on. Without one, the catch below is
        // what closes the connection on an error.
        if (ev->cur_frame >= 1 && ev->cur_frame <= frames_in_use(ev)) {
            add_error(cat_cleanup, ev);
            registered = true;
        }
    }

    try {
        bool fill;
        long width;
        // A logical fill takes its width from the page of the stream written to, or 80 when that
        // is unknown. Anything else is the width itself: 40 fills to 40 columns, while 0 or a
        // negative number turns filling off.
        if (Data_mode(fill_arg, ev) == S_MODE_LGL) {
            fill = logical_value(fill_arg, call, ev) != 0;
            width = io_page_dim(0, to_stderr ? "stderr" : "stdout");
            if (width < 1) width = 80;
        } else {
            width = long_value(fill_arg, call, ev);
            if (width < 0) width = 0;
            fill = width > 0;
        }
        cat_output out{stream, ev};
        // One lone string to be filled goes to print_message2 together with the width, since
        // write_strings would not break inside it. With labels, several strings or a clip stream,
        // single stays null and the general route is taken.
        s_object *single = nullptr;
        if (fill && !labels && k == 1 && !is_clip_stream(stream)) {
            single = as_strings(a[0], ev);
            if (single->length != 1) single = nullptr;
        }
        if (single) {
            print_message2(written_text(single->value.String[0]), 1, stream, width, 8, ev);
            ok_putc('\n', stream, ev);
        } else {
            write_strings(out, a, k, seps, fill, width, labels);
            if (fill || sep_newline) ok_putc('\n', stream, ev);
        }
        // Flushing inside the try means that a failure to write still passes through the catch and
        // closes the connection.
        ok_flush(stream, ev);
    } catch (...) {
        // The pointer still names the connection only if cat_cleanup has not run during the
        // unwinding; without this test the connection could be closed twice.
        if (opened && builtin_st().cat_connection == live) {
            builtin_st().cat_connection = nullptr;
            close_connection(live, ev);
        }
        throw;
    }
    if (opened) {
        // The clean-up is withdrawn and the pointer cleared before the close, so an error raised
        // by the close itself does not lead to a second one.
        if (registered) del_error(cat_cleanup, ev);
        builtin_st().cat_connection = nullptr;
        close_connection(live, ev);
    }
    return S_void;
}

S_EXPORT s_object *S_paste(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    long n = args->length;
    if (n < 2) s_error(ev, "Not enough arguments to .Internal");
    long k = n - 2;
    s_object **a = args->value.tree;
    // The last two arguments are the separator and the collapse string, and the k before them are
    // the vectors. A null collapse means one result string per element; an empty collapse string
    // still joins everything into one.
    const char *sep = string_value(a[k], ev);
    const char *collapse = nullptr;
    if (!is_absent(a[k + 1]) && Data_length(a[k + 1], ev) >= 1) collapse = string_value(a[k + 1], ev);

    // Holds the converted vectors and the length of each of their strings, measured once and used
    // both for the total and for the copying. A null entry is a vector with nothing to add.
    std::vector<s_object *> vectors(static_cast<size_t>(k));
    std::vector<std::vector<size_t>> lengths(static_cast<size_t>(k));
    long count = 0;
    for (long v = 0; v < k; v++) {
        s_object *x = a[v];
        s_object *c = nullptr;
        if (!is_absent(x) && x->mode != S_MODE_NULL) {
            c = factor_labels(x, ev);  // a factor pastes its labels
            if (!c) c = coevec(x, S_MODE_CHAR, 0, 63, ev);
        }
        // Empty vectors are treated like absent ones, which also keeps the r % c->length below
        // from dividing by zero.
        if (c && c->length == 0) c = nullptr;
        vectors[static_cast<size_t>(v)] = c;
        if (c) {
            auto &len = lengths[static_cast<size_t>(v)];
            len.resize(static_cast<size_t>(c->length));
            for (long i = 0; i < c->length; i++) len[static_cast<size_t>(i)] = std::strlen(written_text(c->value.String[i]));
            if (c->length > count) count = c->length;
        }
    }
    // Collapsing gives one string even when there are no elements, and count - 1 below then stays
    // at 0 instead of wrapping around in size_t.
    if (collapse && count < 1) count = 1;

    size_t sep_len = std::strlen(sep), collapse_len = collapse ? std::strlen(collapse) : 0;
    // The separators are counted for all k positions, including those of empty vectors, which add
    // no text but keep their place: "a", NULL and "b" with "-" give "a--b".
    size_t per_element = k > 1 ? mul_size(sep_len, static_cast<size_t>(k - 1), ev) : 0;
    size_t total = 0;
    // Adds up the exact bytes of every row. For c("a", "bb") and "x" with "-", the rows take 3 and
    // 4 bytes; two terminators make 9, while collapsing with ", " makes 7 + 2 + 1 = 10.
    for (long r = 0; r < count; r++) {
        size_t bytes = per_element;
        for (long v = 0; v < k; v++)
            if (s_object *c = vectors[static_cast<size_t>(v)])
                bytes = add_size(bytes, lengths[static_cast<size_t>(v)][static_cast<size_t>(r % c->length)], ev);
        total = add_size(total, bytes, ev);
    }
    // Terminators, or the collapse strings and the one terminator.
    if (collapse)
        total = add_size(total, add_size(mul_size(collapse_len, static_cast<size_t>(count - 1), ev), 1, ev), ev);
    else
        total = add_size(total, static_cast<size_t>(count), ev);

    s_object *result = alcvec(S_MODE_CHAR, collapse ? 1 : count, ev);
    if (count == 0) return result;
    char *block = string_block(total, ev);
    char *p = block;
    // This loop must write just what the loop above counted, in every branch, because nothing
    // checks p against the end of the block.
    for (long r = 0; r < count; r++) {
        if (collapse && r > 0) {
            std::memcpy(p, collapse, collapse_len);
            p += collapse_len;
        }
        char *start = p;
        for (long v = 0; v < k; v++) {
            if (s_object *c = vectors[static_cast<size_t>(v)]) {
                // Shorter vectors are recycled: in row 3 a vector of length 2 gives its element 1.
                long i = r % c->length;
                size_t len = lengths[static_cast<size_t>(v)][static_cast<size_t>(i)];
                std::memcpy(p, written_text(c->value.String[i]), len);
                p += len;
            }
            if (v < k - 1) {
                std::memcpy(p, sep, sep_len);
                p += sep_len;
            }
        }
        if (!collapse) {
            *p++ = 0;
            // The result's strings point into the one block, each ended by its own terminator, so
            // they are not separate allocations.
            result->value.String[r] = start;
        }
    }
    if (collapse) {
        *p++ = 0;
        result->value.String[0] = block;
    }
    S_set_arena_why(result, WHY_STRINGS, ev);
    // The texts converted from a plain vector are this call's own (those of
    // a structure may be its data part).
    for (long v = 0; v < k; v++) {
        // The conversions can be released only now: their bytes have been copied into the block,
        // and the result holds no pointer into them. An argument that needed no conversion is the
        // caller's own object and is left alone.
        s_object *c = vectors[static_cast<size_t>(v)];
        if (c && c != a[v] && !c->frame && a[v]->mode != S_MODE_STRUCTURE)
            try_to_free(c, 0, ev->alloc_frame, ev);
    }
    return result;
}

}  // extern "C"
