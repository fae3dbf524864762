// Help-text utilities: modification times of files, labelled and wrapped
// sections written to a connection, filling of strings into lines, and
// the escaping of unbalanced SGML markup characters.
#include "builtins/files/help_text.h"


#include <cstring>
#include <string>

#include "core/core.h"
#include "io/io.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace {

// Writes labelled, wrapped text to a connection, and also fills strings into lines, escapes markup
// and reads file times. For the labelled text, write_sections checks the arguments, opens the
// output and hands a section_writer to a small body, which calls section for one text or sections
// for a nested list. section starts the line count and column afresh and passes each string to
// element, which does the wrapping and moves both on. The count of lines travels back up as the S
// result.
long label_width(const char *label) {
    long w = static_cast<long>(std::strlen(label));
    for (const char *p = label; *p; p++)
        if (*p == '\t') w += 8;
    return w;
}

// The writer of sections: the labels in turn, the column and the count of
// lines ended.
struct section_writer {
    S_newio_stream *out;
    s_object *labels;  // character, at least one
    long width;
    // Also chooses the next label, so it must be raised only after next_label has been called for
    // the line.
    long counter = 0;
    long column = 0;
    // The label of the present line, or null until one has been written in this section.
    const char *current = nullptr;

    // The labels are recycled over the lines. write_sections refuses an empty label vector, so the
    // remainder is always defined.
    const char *next_label() { return labels->value.String[counter % labels->length]; }

    long section(s_object *text, bool first_label) {
        counter = 0;
        column = 0;
        current = nullptr;
        if (first_label) {
            current = labels->value.String[0];
            S_newio_fprintf(out, "%s", current);
            column = label_width(current);
        }
        for (long i = 0; i < text->length; i++) {
            const char *s = text->value.String[i];
            // A blank joins two strings only when the line already holds more than its label and
            // the new string does not begin with a blank itself.
            if (i > 0 && s && *s && *s != ' ' && column != 0 && current &&
                column > static_cast<long>(std::strlen(current)))
                S_newio_fputc(' ', out);
            column++;
            element(s ? s : "");
        }
        // A line left open counts too: "ab\ncd" and "ab\ncd\n" both give 2, the first because its
        // column is still above 0 at the end.
        return counter + (column >= 1 ? 1 : 0);
    }

    void element(const char *p) {
        while (*p) {
            char c = *p;
            if (c == '\n') {
                // The label is written only when text follows on the new line, so empty lines and
                // the end of a string get none. The newline before the text in "a\n\nb" does get
                // one.
                if (p[1] && p[1] != '\n') {
                    const char *label = next_label();
                    p++;
                    // A label of one tab is written as eight blanks, and each backspace at the
                    // start of the line takes one away: after "\n\b\b" there are six. Further
                    // backspaces beyond eight are dropped.
                    if (std::strcmp(label, "\t") == 0) {
                        long blanks = 8;
                        while (*p == '\b') {
                            blanks--;
                            p++;
                        }
                        if (blanks < 0) blanks = 0;
                        S_newio_fputc('\n', out);
                        for (long k = 0; k < blanks; k++) S_newio_fputc(' ', out);
                        column = 1 + blanks;
                    } else {
                        S_newio_fprintf(out, "%c%s", '\n', label);
                        column = label_width(label);
                    }
                    current = label;
                    counter++;
                } else {
                    S_newio_fputc('\n', out);
                    column = 0;
                    counter++;
                    p++;
                }
                continue;
            }
            // A blank is measured together with the word behind it, so the break comes before the
            // word. With width 20, " abc" at column 15 fits, as 4 + 1 + 15 = 20, but at column 16
            // it goes to a new line. Words are never split, so one longer than the width runs
            // over.
            if (c == ' ' || c == '\t') {
                const char *end = p + 1;
                while (*end && *end != ' ' && *end != '\t' && *end != '\n') end++;
                long length = static_cast<long>(end - p);
                if (length + (c == ' ' ? 1 : 8) + column <= width) {
                    S_newio_fwrite(p, 1, static_cast<size_t>(length), out);
                    column += length;
                    p = end;
                } else {
                    const char *label = next_label();
                    S_newio_fprintf(out, "\n%s", label);
                    current = label;
                    counter++;
                    column = label_width(label);
                    p++;  // the blank goes; the word follows
                }
                continue;
            }
            S_newio_fputc(c, out);
            column++;
            p++;
        }
    }

    // Descends through nested lists: an element that is not character is coerced to a list and
    // walked in turn. Each character vector is a section of its own, and the counts are added up.
    long sections(s_object *list, bool first_label, evaluator_record *ev) {
        long total = 0;
        for (long i = 0; i < list->length; i++) {
            s_object *el = list->value.tree[i];
            if (el->mode == S_MODE_CHAR) total += section(el, first_label);
            else total += sections(coevec(el, S_MODE_LIST, 0, 63, ev), first_label, ev);
        }
        return total;
    }
};

// The output connection of the file argument, closed again when it was
// opened here.
struct output_connection {
    s_connection *live = nullptr;
    int opened = 0;
    evaluator_record *ev;
    output_connection(s_object *file, evaluator_record *e) : ev(e) {
        live = open_connection(nullptr, file, connection_mode("w", 1, ev), &opened, ev->stdout_connection, ev);
        if (!is_open_con(live, CON_WRITE, 0, ev)) con_err(live, "can't open for writing help text");
    }
    ~output_connection() {
        if (opened && live) close_connection(live, ev);
    }
};

template <typename F>
s_object *write_sections(s_object *labels_arg, s_object *first_label, s_object *width, s_object *file, F body) {
    evaluator_record *ev = S_evaluator;
    bool first = logical_value(first_label, nullptr, ev) == 1;
    long w = long_value(width, nullptr, ev);
    s_object *labels = coevec(labels_arg, S_MODE_CHAR, 0, 63, ev);
    // Checked before the output is opened, so a call without labels leaves the file untouched.
    if (labels->length < 1) s_error(ev, "At least one label must be supplied. Use cat instead.");
    output_connection con(file, ev);
    section_writer writer{con.live->write_stream, labels, w};
    s_object *result = alcvec(S_MODE_INT, 1, ev);
    result->value.Long[0] = static_cast<int32_t>(body(writer, first, ev));
    // A connection that was already open stays open after this, so the text is pushed out here.
    S_newio_fflush(con.live->write_stream);
    return result;
}

long sgml_extra_length(const char *s) {
    // State 0 is outside a tag, 1 is after an open '<', and -1 is unbalanced for good. An '&'
    // leads to -1 at once.
    int state = 0;
    long extra = 0;
    for (const char *p = s; *p; p++) {
        switch (*p) {
        case '&': state = -1; extra += 4; break;
        case '<': state = state == 0 ? 1 : -1; extra += 3; break;
        case '>': state = state == 1 ? 0 : -1; extra += 3; break;
        default: break;
        }
    }
    // Balanced text needs no escaping and gives 0: "<B>x</B>" ends in state 0. "a<b" ends in state
    // 1 and gives 3, the growth from "<" to "&lt;". Once anything is unbalanced, the tags that do
    // match are counted and escaped as well.
    return state != 0 ? extra : 0;
}

// extra must come from sgml_extra_length for the same text, so that the result fills the room
// exactly: "a<b" has 3 + 3 = 6 characters as "a&lt;b".
char *sgml_escape_one(const char *s, long extra, evaluator_record *ev) {
    long room = static_cast<long>(std::strlen(s)) + extra;
    char *out = static_cast<char *>(S_alloc(room + 1, 1, ev));
    long k = 0;
    for (const char *p = s; *p; p++) {
        const char *with = *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : nullptr;
        long n = with ? static_cast<long>(std::strlen(with)) : 1;
        if (k + n > room)
            s_error(ev, "internal botch in escaping SGML symbols after %d characters in \"%s\"",
                    static_cast<int>(k + 1), s);
        if (with) std::memcpy(out + k, with, static_cast<size_t>(n));
        else out[k] = *p;
        k += n;
    }
    out[k] = '\0';
    return out;
}


// Copies one piece of source: minus its length when it ends the string,
// the length with the newline when it ends a line (a blank past room
// becomes that newline).
long fill_line(const char *source, char *target, long room) {
    long copied = 0;
    for (;;) {
        char c = source[copied];
        // The terminator is not copied, and an empty rest gives 0, so the caller must take 0 as
        // the end of the string too.
        if (c == '\0') return -copied;
        target[copied++] = c;
        if (c == '\n') return copied;
        if (c == ' ' || c == '\t') {
            while (source[copied] == ' ') {
                target[copied] = ' ';
                copied++;
            }
            // The break comes at the first blank past room, not before the word. With room 5, "ab
            // cdef gh" yields "ab cdef\n": 3 characters are not past 5, but 8 are, and the last
            // blank copied is overwritten. Nothing is added, so the target never needs more space
            // than the source.
            if (copied > room) {
                target[copied - 1] = '\n';
                return copied;
            }
        }
    }
}

}  // namespace

extern "C" {

// Times are seconds since the epoch; NA names and files without a readable status give -1.
s_object *S_fileModTimes(s_object *files) {
    evaluator_record *ev = S_evaluator;
    s_object *names = coevec(files, S_MODE_CHAR, 0, 63, ev);
    s_object *result = alcvec(S_MODE_DOUBLE, names->length, ev);
    for (long i = 0; i < names->length; i++) {
        const char *name = names->value.String[i];
        struct stat status;
        bool ok = name != na_string && QvStat(name, &status) == 0;
        result->value.Double[i] = ok ? static_cast<double>(status.st_mtime) : -1.0;
    }
    return result;
}

s_object *S_indentSection(s_object *text, s_object *labels, s_object *first_label, s_object *width,
                          s_object *file) {
    return write_sections(labels, first_label, width, file, [text](section_writer &w, bool first, evaluator_record *ev) {
        return w.section(coevec(text, S_MODE_CHAR, 0, 63, ev), first);
    });
}

s_object *S_indentSections(s_object *sections, s_object *labels, s_object *first_label, s_object *width,
                           s_object *file) {
    return write_sections(labels, first_label, width, file, [sections](section_writer &w, bool first, evaluator_record *ev) {
        return w.sections(coevec(sections, S_MODE_LIST, 0, 63, ev), first, ev);
    });
}

s_object *s_fill_strings(s_object *x, s_object *width_arg) {
    evaluator_record *ev = S_evaluator;
    long width = long_value(width_arg, nullptr, ev);
    if (width < 1) s_error(ev, "need a positive width for breaking strings; got %ld", width);
    s_object *s = coevec(x, S_MODE_CHAR, 0, 63, ev);
    // The sum of the lengths is enough for the output, since fill_line only replaces blanks by
    // newlines. NA strings are left out here and in the copying loop alike.
    long total = 0;
    for (long i = 0; i < s->length; i++)
        if (s->value.String[i] != na_string) total += static_cast<long>(std::strlen(s->value.String[i]));
    char *out = static_cast<char *>(S_alloc(total + 1, 1, ev));
    char *to = out;
    long room = width;
    for (long i = 0; i < s->length; i++) {
        const char *from = s->value.String[i];
        if (from == na_string) continue;
        for (;;) {
            long r = fill_line(from, to, room);
            if (r > 0) {
                from += r;
                to += r;
                room = width;
                continue;
            }
            // The end of a string does not end the line: the next string goes on behind it with
            // the room that is left. With width 10, "abc " leaves 6. r is 0 or negative here,
            // hence the sign changes.
            from += -r;
            to += -r;
            room -= -r;
            break;
        }
    }
    *to = '\0';
    s_object *result = alcvec(S_MODE_CHAR, 1, ev);
    result->value.String[0] = out;
    S_copy_strings(result, result, ev);
    return result;
}

s_object *s_protect_sgml_symbols(s_object *x) {
    evaluator_record *ev = S_evaluator;
    s_object *s = coevec(x, S_MODE_CHAR, 0, 63, ev);
    s_object *result = nullptr;
    for (long i = 0; i < s->length; i++) {
        const char *text = s->value.String[i];
        long extra = text == na_string ? 0 : sgml_extra_length(text);
        // The result is made only at the first string that needs escaping, and the strings before
        // it are then carried over. When none needs it, the coerced input itself is returned.
        if (extra > 0 && !result) {
            result = alcvec(S_MODE_CHAR, s->length, ev);
            for (long j = 0; j < i; j++) result->value.String[j] = s->value.String[j];
        }
        if (result) result->value.String[i] = extra > 0 ? sgml_escape_one(text, extra, ev) : s->value.String[i];
    }
    if (!result) return s;
    S_copy_strings(result, result, ev);
    return result;
}

}  // extern "C"
