// String utilities: substrings by character positions, byte kinds,
// abbreviation, valid names, case lowering, field counting and splitting,
// tokens, lines and their extent, yes-words, partial matching and escapes.
// Multibyte characters of the locale count as one character and are never
// cut, abbreviated or renamed byte by byte.
#include "builtins/strings/string_utils.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/storage.h"
#include "core/core.h"
#include "io/io.h"
#include "language/language.h"

namespace {

// Strings come in as char pointers, and multibyte_char_length is asked where a character may span
// several bytes. The substring routines share char_starts, name making and lowering share
// map_single_bytes, and field counting and unpasting share fields_of, so that both agree on what a
// field is. New text is built in local strings or taken as a byte range and then copied by
// frame_text into frame storage, because the locals die on return. The .C routines put new
// pointers or numbers into the caller's arrays, while the .Call routines return a vector. Where
// missing strings are handled, they are recognised by the address na_string, not by their text.
constexpr int32_t NA_INT = static_cast<int32_t>(na_pattern);

// Byte offsets of the characters of s, with the end as the last entry.
std::vector<size_t> char_starts(const char *s) {
    // The closing entry makes the size one more than the character count, so character k (0-based)
    // is the byte range at[k] to at[k + 1], the last one included. In UTF-8 "aé" gives 0, 1, 3.
    std::vector<size_t> at;
    size_t i = 0;
    while (s[i]) {
        at.push_back(i);
        int m = multibyte_char_length(s + i);
        // A length below 2, whatever its reason, moves on by one byte, so the scan cannot stall.
        i += m >= 2 ? static_cast<size_t>(m) : 1;
    }
    at.push_back(i);
    return at;
}

char *frame_text(const char *bytes, size_t n, evaluator_record *ev) {
    // The extra byte holds the terminator; n counts text bytes alone and may be 0.
    char *t = static_cast<char *>(S_alloc(static_cast<long>(n) + 1, 1, ev));
    std::memcpy(t, bytes, n);
    t[n] = '\0';
    return t;
}

char *frame_text(const std::string &s, evaluator_record *ev) { return frame_text(s.data(), s.size(), ev); }

// The text with every single-byte character mapped by f; multibyte
// characters are copied whole.
template <typename F>
std::string map_single_bytes(const char *s, F f) {
    // f receives an unsigned char, as the <cctype> tests need for bytes above 127.
    std::string out;
    for (const char *p = s; *p;) {
        int m = multibyte_char_length(p);
        if (m >= 2) {
            out.append(p, static_cast<size_t>(m));
            p += m;
        } else {
            out += f(static_cast<unsigned char>(*p++));
        }
    }
    return out;
}

}  // namespace

extern "C" {

void s_substrs(char **strings, int32_t *n, int32_t *first, int32_t *last) {
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < *n; i++) {
        // The test compares addresses, so an ordinary string spelled like a missing one is still
        // cut.
        if (strings[i] == na_string) continue;  // a missing string has no substrings
        std::vector<size_t> at = char_starts(strings[i]);
        long length = static_cast<long>(at.size()) - 1;
        // Subtracting 1L makes the arithmetic long before the 1-based position becomes a 0-based
        // index; starts below 1 are then raised to 0.
        long f = first[i] - 1L, l = last[i];
        if (f < 0) f = 0;
        // From here length is the exclusive end of the piece and no longer the string's length.
        // For "abcdef" with first 2 and last 4, f is 1 and length becomes 4, so the copy runs from
        // at[1] for 3 bytes: "bcd".
        if (l < length) length = l < 0 ? 0 : l;
        // The second test catches a start past the end and an empty string, and keeps at[f] inside
        // the table.
        if (first[i] > last[i] || f >= length) {
            strings[i] = frame_text("", 0, ev);
        } else {
            strings[i] = frame_text(strings[i] + at[f], at[length] - at[f], ev);
        }
    }
}

}  // extern "C"

namespace {

s_object *substring_worker(s_object *x_arg, s_object *first_arg, s_object *last_arg, s_object *value_arg,
                           evaluator_record *ev) {
    // A null value_arg selects extraction; otherwise the same bounds mark the characters to
    // replace.
    bool replace = value_arg != nullptr;
    s_object *x = coevec(x_arg, S_MODE_CHAR, 0, 63, ev);
    // Returning here keeps i % x->length below from dividing by zero.
    if (x->length == 0) return x;
    s_object *last = coevec(last_arg, S_MODE_INT, 0, 63, ev);
    const int32_t *firsts, *lasts;
    long nfirst, nlast;
    s_object *dim = get_dim(first_arg);
    // The matrix form is taken when last is empty and first has exactly two columns. Storage is by
    // column, so a 3 by 2 matrix has its starts in elements 0 to 2 and its ends in 3 to 5.
    if (last->length == 0 && dim != blt_in_NULL && dim->length == 2 &&
        coevec(dim, S_MODE_INT, 0, 63, ev)->value.Long[1] == 2) {
        s_object *m = coevec(first_arg, S_MODE_INT, 0, 63, ev);
        nfirst = nlast = m->length / 2;
        firsts = m->value.Long;
        lasts = m->value.Long + nfirst;
    } else {
        s_object *f = coevec(first_arg, S_MODE_INT, 0, 63, ev);
        firsts = f->value.Long;
        nfirst = f->length;
        lasts = last->value.Long;
        nlast = last->length;
    }
    s_object *values = replace ? coevec(value_arg, S_MODE_CHAR, 0, 63, ev) : nullptr;
    if (replace && values->length == 0) s_error(ev, "no replacement values for substring");
    // The result is as long as the longest of x, the starts and the ends; the shorter ones are
    // recycled by the modulo below.
    long N = x->length;
    if (nfirst > N) N = nfirst;
    if (nlast > N) N = nlast;
    s_object *result = alcvec(S_MODE_CHAR, N, ev);
    long vi = 0;
    for (long i = 0; i < N; i++, vi++) {
        const char *s = x->value.String[i % x->length];
        char *&out = result->value.String[i];
        // The default answer is set before the tests, so each continue that follows leaves a valid
        // element: the original string when replacing, a missing string when x's is missing,
        // otherwise "".
        out = replace || s == na_string ? const_cast<char *>(s) : frame_text("", 0, ev);
        if (s == na_string || !*s) continue;
        std::vector<size_t> at = char_starts(s);
        long L = static_cast<long>(at.size()) - 1;
        // With no starts the piece begins at character 1; with no ends l is L + 1, which the clamp
        // below turns into the end of the string.
        long f = nfirst > 0 ? firsts[i % nfirst] : 1;
        long l = nlast > 0 ? lasts[i % nlast] : L + 1;
        // Missing bounds must be tested before the clamps, which would treat the pattern as an
        // ordinary number.
        if (f == NA_INT || l == NA_INT) continue;
        if (f < 1) f = 1;
        if (l > L) l = L;
        if (l < f) continue;
        if (!replace) {
            out = frame_text(s + at[f - 1], at[l] - at[f - 1], ev);
            continue;
        }
        // vi also advances for elements skipped above, and goes back to 0 when a value is fetched
        // past the end. With two values and an empty third string, the fourth string arrives with
        // vi 3 and takes the first value.
        if (vi >= values->length) vi = 0;
        const char *v = values->value.String[vi];
        if (v == na_string) {
            out = na_string;
            continue;
        }
        // The value goes in whole, whatever its length, so the string can grow or shrink: "abcdef"
        // with 2 to 3 replaced by "XYZ" becomes "aXYZdef".
        std::string joined(s, at[f - 1]);
        joined += v;
        joined += s + at[l];
        out = frame_text(joined, ev);
    }
    // Up to this call the elements point at x's own texts, the replacement's na_string or frame
    // scratch text.
    S_copy_strings(result, result, ev);
    return result;
}

// The classes of abbreviation: 0 dropped at once, 1 vowels (go first), 2
// other lower-case letters and a few marks (go next), 3 kept.
int abbreviation_class(unsigned char c) {
    // This test must come first: it takes out the zero byte, which strchr would otherwise find as
    // the terminator of its set and report as a match. Capital vowels and digits fall through to
    // class 3.
    if (c < 32 || c == ' ' || c == 127) return 0;
    if (c >= 128) return 3;
    if (std::strchr("aeiou", c)) return 1;
    if ((c >= 'a' && c <= 'z') || std::strchr("\"'.{}", c)) return 2;
    return 3;
}

}  // namespace

// Deletion lowers entries of cls to 0 and the text is gathered once at the end. A pass takes at
// most one character from a word, starting with the last word, so the loss is spread over the
// words. "green apple" with minlength 6 and classes loses the final e, then both e's of green,
// then the l, and gives "grnapp".
std::string abbreviate_one(const char *s, long minlength, bool use_classes) {
    size_t n = std::strlen(s);
    if (n == 0) return std::string();
    std::vector<int> cls(n);
    for (size_t i = 0; i < n;) {
        int m = multibyte_char_length(s + i);
        if (m >= 2) {  // kept whole
            // All bytes of the character get class 3, which no level deletes, and each of them
            // counts towards the length compared with minlength.
            for (int k = 0; k < m && i < n; k++) cls[i++] = 3;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Without classes everything but white space is class 1, so level 1 does all the deleting,
        // from the right end of the words.
        cls[i++] = use_classes ? abbreviation_class(c) : (std::isspace(c) ? 0 : 1);
    }
    struct word {
        size_t first, last;
    };
    // Word bounds are fixed before any deletion, so characters set to 0 later do not split a word
    // in two.
    std::vector<word> words;
    for (size_t i = 0; i < n; i++) {
        if (cls[i] == 0) continue;
        size_t j = i;
        while (j + 1 < n && cls[j + 1] != 0) j++;
        words.push_back({i, j});
        i = j;
    }
    long count = 0;
    for (int c : cls) count += c > 0;
    for (int level = 1; level <= 2; level++) {
        while (count > minlength) {
            bool deleted = false;
            // Counting down with w-- > 0 suits the unsigned index, and count is tested again
            // before each word so that deletion stops at minlength exactly.
            for (size_t w = words.size(); w-- > 0 && count > minlength;) {
                // The loop stops above first, so a word keeps its first character whatever its
                // class. The result can therefore stay longer than minlength.
                for (size_t i = words[w].last; i > words[w].first; i--)
                    if (cls[i] == level) {
                        cls[i] = 0;
                        count--;
                        deleted = true;
                        break;
                    }
            }
            // A pass without a deletion ends this level; without the break, words that cannot
            // shrink further would keep the loop running.
            if (!deleted) break;
        }
    }
    std::string out;
    for (size_t i = 0; i < n && static_cast<long>(out.size()) < count; i++)
        if (cls[i] != 0) out += s[i];
    return out;
}

extern "C" {

s_object *s_substring_get(s_object *x, s_object *first, s_object *last) {
    return substring_worker(x, first, last, nullptr, S_evaluator);
}

s_object *s_substring_repl(s_object *x, s_object *first, s_object *last, s_object *value) {
    return substring_worker(x, first, last, value, S_evaluator);
}

void getCharKind(char **string, int32_t *positions, int32_t *n) {
    const char *s = string[0];
    size_t len = std::strlen(s);
    // Kinds are worked out for the whole string from its start, because whether a byte begins a
    // character depends on the characters before it. In UTF-8 "aé" gives 1, -1, 2.
    std::vector<int32_t> kind(len, 1);
    for (size_t i = 0; i < len;) {
        int m = multibyte_char_length(s + i);
        if (m >= 2) {
            kind[i] = -1;
            for (int k = 1; k < m && i + k < len; k++) kind[i + k] = 2;
            i += static_cast<size_t>(m);
        } else {
            i++;
        }
    }
    for (int32_t j = 0; j < *n; j++) {
        long p = positions[j];
        // The position is read into p before its slot is overwritten by the answer, and the lower
        // bound is tested before the cast to size_t, which would turn a negative into a huge
        // number.
        positions[j] = p >= 1 && static_cast<size_t>(p) <= len ? kind[p - 1] : 0;
    }
}

s_object *s_abb_names(s_object *names, s_object *minlength, s_object *use_classes) {
    evaluator_record *ev = S_evaluator;
    s_object *x = coevec(names, S_MODE_CHAR, 0, 63, ev);
    // A single name has nothing to be told apart from: it stays whole.
    if (x->length < 2) return x;
    long min = long_value(minlength, nullptr, ev);
    bool classes = logical_value(use_classes, nullptr, ev) == 1;
    s_object *result = alcvec(S_MODE_CHAR, x->length, ev);
    for (long i = 0; i < x->length; i++) {
        const char *s = x->value.String[i];
        result->value.String[i] = s == na_string ? na_string : frame_text(abbreviate_one(s, min, classes), ev);
    }
    S_copy_strings(result, result, ev);
    return result;
}

void make_names(char **strings, int32_t *n) {
    evaluator_record *ev = S_evaluator;
    if (*n < 0) s_error(ev, "invalid number of strings (%ld)", static_cast<long>(*n));
    for (int32_t i = 0; i < *n; i++) {
        const char *s = strings[i];
        if (!s) s_error(ev, "zero pointer to string number %ld", static_cast<long>(i) + 1);
        while (*s == ' ') s++;
        // The prefix is decided after the leading spaces are skipped: " 2nd try" becomes
        // "X2nd.try", and an empty or blank string becomes "X".
        bool prefix = !*s || std::isdigit(static_cast<unsigned char>(*s));
        // Underscores are replaced too, since letters, digits and the dot are all that pass among
        // single bytes.
        std::string out =
            map_single_bytes(s, [](unsigned char c) { return std::isalnum(c) || c == '.' ? static_cast<char>(c) : '.'; });
        if (prefix) out.insert(out.begin(), 'X');
        strings[i] = frame_text(out, ev);
    }
}

void S_to_lower(char **strings, int32_t *n) {
    evaluator_record *ev = S_evaluator;
    // Only single-byte letters are lowered; a capital that takes several bytes in the locale
    // passes through unchanged.
    for (int32_t i = 0; i < *n; i++) {
        // A copy: the text may be shared with other objects.
        strings[i] = frame_text(map_single_bytes(strings[i], [](unsigned char c) {
                                    return static_cast<char>(std::isupper(c) ? std::tolower(c) : c);
                                }),
                                ev);
    }
}

}  // extern "C"

namespace {

bool white(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The fields of one string, as S_cnt_flds_str counts them.
std::vector<std::string> fields_of(const char *s, char sep, bool by_white) {
    // White-space mode skips leading and trailing runs and never yields an empty field. Separator
    // mode keeps empty fields: with ':' the text "a::b" gives "a", "", "b", and "a:" gives "a",
    // "". An empty string has no fields in either mode.
    std::vector<std::string> out;
    if (by_white) {
        const char *p = s;
        while (*p && white(*p)) p++;
        if (!*p) return out;
        while (*p) {
            const char *q = p;
            while (*q && !white(*q)) q++;
            out.emplace_back(p, static_cast<size_t>(q - p));
            while (*q && white(*q)) q++;
            p = q;
        }
        return out;
    }
    if (!*s) return out;
    const char *p = s;
    for (;;) {
        const char *q = std::strchr(p, sep);
        if (!q) {
            out.emplace_back(p);
            return out;
        }
        out.emplace_back(p, static_cast<size_t>(q - p));
        p = q + 1;
    }
}

}  // namespace

extern "C" {

void S_cnt_flds_str(char **strings, int32_t *n, char **sep, int32_t *white_arg, int32_t *counts) {
    // Only the first byte of the separator string counts; a blank stands in when none is given.
    char separator = sep && sep[0] ? sep[0][0] : ' ';
    for (int32_t i = 0; i < *n; i++) {
        std::vector<std::string> f = fields_of(strings[i], separator, *white_arg != 0);
        // A string without fields leaves its count as the caller set it.
        if (!f.empty()) counts[i] = static_cast<int32_t>(f.size());
    }
}

void S_unpaste(char **strings, int32_t *n, char **sep, int32_t *white_arg, int32_t *nfields,
               s_object **fields) {
    evaluator_record *ev = S_evaluator;
    char separator = sep && sep[0] ? sep[0][0] : ' ';
    // Filling with "" first means that a string with fewer fields than vectors needs no later
    // step: "a:b" over three vectors leaves "" in the third.
    for (int32_t k = 0; k < *nfields; k++) {
        fields[k] = alcvec(S_MODE_CHAR, *n, ev);
        for (int32_t i = 0; i < *n; i++) fields[k]->value.String[i] = frame_text("", 0, ev);
    }
    for (int32_t i = 0; i < *n; i++) {
        std::vector<std::string> f = fields_of(strings[i], separator, *white_arg != 0);
        if (f.empty() && *white_arg) f.emplace_back();
        // More fields than vectors: the extra ones have nowhere to go.
        for (size_t k = 0; k < f.size() && static_cast<int32_t>(k) < *nfields; k++)
            fields[k]->value.String[i] = frame_text(f[k], ev);
    }
}

void S_strtok(char **string, char **delimiters, s_object **out) {
    // On a null argument *out is left untouched.
    if (!string || !string[0] || !delimiters || !delimiters[0]) return;
    evaluator_record *ev = S_evaluator;
    std::vector<std::string> tokens;
    // strtok_r writes terminators into its text, so it works on a copy. It treats a run of
    // delimiters as one, so "a,,b" split at "," gives two tokens, unlike the fields of S_unpaste.
    std::string copy(string[0]);
    char *save = nullptr;
    for (char *t = strtok_r(copy.data(), delimiters[0], &save); t; t = strtok_r(nullptr, delimiters[0], &save))
        tokens.emplace_back(t);
    *out = alcvec(S_MODE_CHAR, static_cast<long>(tokens.size()), ev);
    for (size_t k = 0; k < tokens.size(); k++) (*out)->value.String[k] = frame_text(tokens[k], ev);
}

void S_string_break(char **strings, int32_t *n, char ***pieces_out, int32_t *count_out,
                    int32_t **owners_out) {
    evaluator_record *ev = S_evaluator;
    // The first pass sizes the storage: a string has one line plus one for each newline. For
    // "a\nb" and "" that is 3 lines in 5 bytes, with owners 1, 1, 2.
    long count = *n, bytes = 0;
    for (int32_t i = 0; i < *n; i++) {
        for (const char *p = strings[i]; *p; p++) count += *p == '\n';
        bytes += static_cast<long>(std::strlen(strings[i])) + 1;
    }
    char *block = static_cast<char *>(S_alloc(bytes > 0 ? bytes : 1, 1, ev));
    char **pieces = static_cast<char **>(S_alloc(count > 0 ? count : 1, sizeof(char *), ev));
    int32_t *owners = static_cast<int32_t *>(S_alloc(count > 0 ? count : 1, sizeof(int32_t), ev));
    long k = 0;
    for (int32_t i = 0; i < *n; i++) {
        size_t len = std::strlen(strings[i]);
        std::memcpy(block, strings[i], len + 1);
        pieces[k] = block;
        owners[k++] = i + 1;
        // Newlines become terminators in the copy, so the pieces point into one shared block and
        // the caller's strings keep their text. The counts here must match those of the first
        // pass, or pieces and owners would overflow.
        for (size_t j = 0; j < len; j++)
            if (block[j] == '\n') {
                block[j] = '\0';
                pieces[k] = block + j + 1;
                owners[k++] = i + 1;
            }
        block += len + 1;
    }
    *pieces_out = pieces;
    *count_out = static_cast<int32_t>(count);
    *owners_out = owners;
}

void S_string_bbox(char **strings, int32_t *n, int32_t *widths, int32_t *lines) {
    for (int32_t i = 0; i < *n; i++) {
        // Counting starts at 1, so "" has one line of width 0, and a trailing newline adds an
        // empty line, in agreement with S_string_break.
        int32_t widest = 0, current = 0, count = 1;
        for (const char *p = strings[i]; *p; p++) {
            if (*p == '\n') {
                count++;
                current = 0;
            } else if (++current > widest) {
                widest = current;
            }
        }
        widths[i] = widest;
        lines[i] = count;
    }
}

void Schar_isyes(char **strings, int32_t *n, int32_t *out) {
    for (int32_t i = 0; i < *n; i++) out[i] = S_isyes(strings[i]) ? 1 : 0;
}

void charmatch(char **x, int32_t *nx, char **table, int32_t *ntable, int32_t *result) {
    for (int32_t i = 0; i < *nx; i++) {
        // Comparing over the length of x[i] finds the entries that begin with it; an empty x[i]
        // therefore matches the whole table.
        size_t L = std::strlen(x[i]);
        int32_t exact = 0, partial = 0;
        int exact_count = 0, partial_count = 0;
        for (int32_t j = 0; j < *ntable; j++) {
            if (std::strncmp(table[j], x[i], L) != 0) continue;
            // The first L bytes are equal and hold no terminator, so index L is still within the
            // entry, at its end or at a further character.
            if (table[j][L] == '\0') {
                exact = j + 1;
                exact_count++;
            } else {
                partial = j + 1;
                partial_count++;
            }
        }
        // An exact match beats partial ones, and two of the same kind give 0. In the table "mean",
        // "median" the string "me" gives 0, "med" gives 2 and "mean" gives 1.
        if (exact_count > 0) result[i] = exact_count == 1 ? exact : 0;
        else if (partial_count > 0) result[i] = partial_count == 1 ? partial : 0;
        else result[i] = -1;
    }
}

s_object *S_escape_string(s_object *ignored, s_object *args) {
    (void)ignored;
    evaluator_record *ev = S_evaluator;
    if (!args || args->mode != S_MODE_LIST || args->length < 2) s_error(ev, "input is not a list");
    s_object *text = args->value.tree[0], *keep = args->value.tree[1];
    if (!text || text->mode != S_MODE_CHAR) s_error(ev, "argument must be a character");
    if (!keep || keep->mode != S_MODE_LGL) s_error(ev, "argument must be a logical");
    // Anything but a first element of 1, an empty logical included, means that the strings are
    // escaped.
    bool unchanged = keep->length > 0 && keep->value.Long[0] == 1;
    s_object *result = alcvec(S_MODE_CHAR, 0, ev);
    auto any_byte = [](unsigned char) { return true; };
    for (long i = 0; i < text->length; i++) {
        const char *s = text->value.String[i];
        if (!s) s_error(ev, "NULL string pointer");
        char *escaped = unchanged ? c_s_cpy(s, ev) : frame_text(escape_text(s, true, any_byte), ev);
        // append_data's return value replaces result, so the vector must be reached through result
        // and not through an older pointer.
        result = append_data(result, result->length, 1, &escaped, ev);
    }
    return result;
}

}  // extern "C"
