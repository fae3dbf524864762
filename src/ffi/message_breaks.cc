// Message line breaking and the value fields of the error-message package.
#include "ffi/message_breaks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/evaluator.h"
#include "ffi/line_output.h"
#include "ffi/string_utils_f.h"
#include "io/io.h"

namespace {

bool is_white(char c) { return char_class(static_cast<unsigned char>(c)) == 4; }

// Appends label and value after position pos of a work line of buflen
// characters (its text ends with a NUL); format writes the value in a field
// of the width, left-justified or not.
template <typename F>
void append_field(char *buf, int32_t *pos, int32_t buflen, const char *label, int32_t *labellen,
                  int32_t *width, F format) {
    // Out-of-range input is pulled in rather than refused: a negative buflen counts as 0 and pos
    // lands between 0 and size - 1. With size 0 nothing is written, since p < size fails and every
    // length below clamps to 0.
    long size = std::max(buflen, 0), p = std::clamp<long>(*pos, 0, std::max(size - 1, 0L));
    if (p < size) buf[p] = '\0';
    *labellen = static_cast<int32_t>(std::clamp<long>(*labellen, 0, std::max(size - p - 1, 0L)));
    std::memcpy(buf + p, label, static_cast<size_t>(*labellen));
    p += *labellen;
    bool left = *width < 0;
    // The sign of width only chooses the justification. It is removed in the caller's variable
    // before format runs, because the format lambdas read *width themselves and get the side from
    // left.
    if (left) *width = -*width;
    // One place is kept for the NUL. With size 20, p 15 and width 10, the field shrinks to 4, and
    // the caller sees that 4.
    if (p + *width + 1 > size) *width = static_cast<int32_t>(std::max(size - 1 - p, 0L));
    char text[128];
    int made = std::max(format(text, sizeof text, left), 0);
    // snprintf returns the length it wanted, not what it stored, so the copy is held to what text
    // contains and to the room left. A value wider than its field is shown in full if there is
    // room, and pos then moves by its length instead of the width.
    long shown = std::min<long>(std::min<long>(made, sizeof text - 1), std::max(size - 1 - p, 0L));
    std::memcpy(buf + p, text, static_cast<size_t>(shown));
    if (p + shown < size) buf[p + shown] = '\0';
    *pos = static_cast<int32_t>(shown > *width ? p + shown : p + *width);
}

}  // namespace

int32_t message_width() {
    return static_cast<int32_t>(message_page_width("stdout", S_evaluator));
}

void write_broken(int32_t unit, const char *text, long n, long width) {
    int32_t count = static_cast<int32_t>(n), w = static_cast<int32_t>(width);
    ptlinl_(&unit, text, &count, &w, static_cast<size_t>(std::max(n, 0L)));
}

extern "C" {

// Positions count from 1. Only *n bounds the reading, the hidden length being ignored, and an *n
// below 1 writes nothing. Each pass of the outer loop scans one line, chooses its end e and the
// start of the next, and writes it.
void ptlinl_(const int32_t *unit, const char *text, const int32_t *n, const int32_t *width, size_t) {
    const long last = *n;
    const long w = std::max(*width, 1);  // a width below 1 breaks after every column
    auto at = [&](long k) { return text[k - 1]; };
    long first = 1;
    while (first <= last) {
        // A wordend of first - 1 means that no word has ended on this line yet; the choice of e
        // below tests for it.
        long col = 0, wordend = first - 1, wordstart = first, s = first;
        bool blanks = true;
        for (long pos = first;; pos++) {
            char c = at(pos);
            int cls = char_class(static_cast<unsigned char>(c));
            s = pos;
            // Classes 1, 2 and 5 form words. A character that is in none of these and not in class
            // 4 takes no column and leaves the word state alone.
            if (cls == 1 || cls == 2 || cls == 5) {
                if (blanks) {
                    wordstart = pos;
                    blanks = false;
                }
                col++;
            } else if (cls == 4) {
                if (!blanks) {
                    wordend = pos - 1;
                    blanks = true;
                }
                // A tab moves to the next multiple of 8: column 3 becomes 8, and column 8 becomes
                // 16.
                if (c == '\t')
                    col = col + 8 - col % 8;
                else if (c == '\n')
                    break;
                else
                    col++;
            }
            if (!(col < w && pos != last)) break;
        }
        long e, next;
        // The scan ended at a newline or at the end of the text. Blanks after the last word are
        // dropped, and the newline is consumed without being written.
        if (at(s) == '\n' || s == last) {
            e = (s == last && !blanks) ? last : wordend;
            // The line is full and a newline follows. Skipping both keeps "abc\ndef" at width 3
            // from giving an empty line between "abc" and "def".
            next = s + 1;
        } else if (s + 1 <= last && at(s + 1) == '\n') {
            next = s + 2;
            e = blanks ? wordend : s;
        } else if (blanks) {
            e = wordend;
            // One word fills the whole line, so it is cut at the width and goes on in the next
            // line.
            next = s + 1;
        } else if (wordend == first - 1) {
            e = s;
            next = s + 1;
        } else {
            // The line filled inside a later word, which moves whole to the next line. For "ab
            // cdef" at width 5 the scan stops at d with wordend 2 and wordstart 4, giving "ab" and
            // then "cdef".
            e = wordend;
            next = wordstart;
        }
        // A line without a word has e below first and is written with length 0, as an empty line.
        rtl_line(*unit, text + first - 1, e >= first ? e - first + 1 : 0);
        first = next;
    }
}

// Finds where to break the text near pos: first receives the break position and last the end of
// the word before it, or 0 when there is none. Positions count from 1.
void lastword_(const char *buf, const int32_t *pos, int32_t *first, const int32_t *flag,
               int32_t *last, size_t buf_len) {
    long limit = static_cast<long>(buf_len);
    // Positions outside the buffer count as white, so a word that ends with the buffer is a
    // complete word.
    auto white = [&](long k) { return k < 1 || k > limit || is_white(buf[k - 1]); };
    // The last non-white position at or before k, 0 when none.
    auto last_word_char = [&](long k) {
        while (k >= 1 && white(k)) k--;
        return static_cast<int32_t>(std::max(k, 0L));
    };
    long p = *pos;
    // Only the lowest bit of flag counts. When it is clear the break stays at pos, even inside a
    // word.
    if (!(*flag & 1)) {
        *first = static_cast<int32_t>(p);
        *last = white(p) ? last_word_char(p - 1) : static_cast<int32_t>(p);
        return;
    }
    if (white(p + 1)) {
        *first = static_cast<int32_t>(p + 1);
        *last = last_word_char(p);
        return;
    }
    // pos is inside a word, so the break moves back to the white before it. In "the quick" with
    // pos 6, first becomes 4 and last 3. With no white before it, both become pos.
    for (long q = p; q >= 1; q--) {
        if (white(q)) {
            *first = static_cast<int32_t>(q);
            *last = last_word_char(q - 1);
            return;
        }
    }
    *first = *last = static_cast<int32_t>(p);
}

void r_xerfmti(char *buf, int32_t *pos, const int32_t *buflen, const char *label, int32_t *labellen,
               int32_t *width, const int32_t *value) {
    append_field(buf, pos, *buflen, label, labellen, width, [&](char *text, size_t size, bool left) {
        return std::snprintf(text, size, left ? "%-*ld" : "%*ld", *width, long{*value});
    });
}

void r_xerfmtr(char *buf, int32_t *pos, const int32_t *buflen, const char *label, int32_t *labellen,
               int32_t *width, const int32_t *digits, const float *value) {
    // The clamp bounds the length of the formatted text. %g takes a precision of 0 as 1.
    int g = std::clamp(*digits, 0, 40);
    append_field(buf, pos, *buflen, label, labellen, width, [&](char *text, size_t size, bool left) {
        return std::snprintf(text, size, left ? "%-*.*g" : "%*.*g", *width, g, static_cast<double>(*value));
    });
}

void xerfmti_(char *buf, int32_t *pos, const int32_t *buflen, const char *label, int32_t *labellen,
              int32_t *width, const int32_t *value, size_t buf_len, size_t label_len) {
    // The hidden lengths cap both counts here because r_xerfmti has no such lengths to check
    // against. The cap on buflen stays in a local, while the one on labellen is written back.
    int32_t length = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(*buflen, 0)), buf_len));
    *labellen = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(*labellen, 0)), label_len));
    r_xerfmti(buf, pos, &length, label, labellen, width, value);
}

void xerfmtr_(char *buf, int32_t *pos, const int32_t *buflen, const char *label, int32_t *labellen,
              int32_t *width, const int32_t *digits, const float *value, size_t buf_len, size_t label_len) {
    int32_t length = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(*buflen, 0)), buf_len));
    *labellen = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(*labellen, 0)), label_len));
    r_xerfmtr(buf, pos, &length, label, labellen, width, digits, value);
}

void xertbl_(const int32_t *unit, const char *text, int32_t *len, const int32_t *tab,
             const int32_t *nvals, const int32_t *width, const int32_t *ival1, const int32_t *ival2,
             const int32_t *ival3, size_t text_len) {
    constexpr long line_size = 100;
    char line[line_size + 1];
    int w = std::abs(*width);
    bool left = *width < 0;
    // The label takes the first tab columns, cut or padded with blanks, so values line up from row
    // to row. With tab 10, width 8 and two short values the row is 26 long, which is returned in
    // len.
    long tabs = std::clamp<long>(*tab, 0, line_size);
    *len = static_cast<int32_t>(std::min<long>(*len, tabs));
    long p = 0;
    while (p < *len && static_cast<size_t>(p) < text_len && text[p] != '\0') {
        line[p] = text[p];
        p++;
    }
    while (p < tabs) line[p++] = ' ';
    const int32_t *values[3] = {ival1, ival2, ival3};
    // Value pointers past nvals are not read.
    for (int k = 0; k < std::min(*nvals, 3); k++) {
        char field[32];
        // The cap of 30 lets a padded field and its NUL fit in field.
        int made = std::snprintf(field, sizeof field, left ? "%-*ld" : "%*ld", std::min(w, 30),
                                 long{*values[k]});
        for (int j = 0; j < made && p < line_size; j++) line[p++] = field[j];
    }
    line[p] = '\0';
    *len = static_cast<int32_t>(p);
    write_broken(*unit, line, p, message_width());
}

}  // extern "C"
