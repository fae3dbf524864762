// Argument directories of old-S commands: arguments found by exact name,
// by abbreviation or by position and marked as taken, structures followed,
// copied and extended, result directories grown, and the commands' own
// error and warning lines (after serrpr_ the command returns 3, which the
// interface turns into an S error).
#include <algorithm>
#include <cstring>
#include <string>

#include "ffi/encoders.h"
#include "ffi/ffi_state.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"
#include "ffi/string_utils_f.h"

namespace {

// "Error in " or "Warning in ", the command's name and, when n is above 0,
// ": " and the first n characters of text: one line on unit 2.
void command_report(const char *kind, int32_t name, const char *text, int32_t n, size_t text_len) {
    std::string line = kind;
    // Name indices 0 and 1 do not designate a string, so the line then goes without a command
    // name.
    if (name > 1) line += char_address(name);
    if (n > 0) {
        line += ": ";
        // The count comes from the command and may exceed the text passed, so it is capped at
        // text_len.
        line.append(text, std::min<size_t>(static_cast<size_t>(n), text_len));
    }
    rtl_line(2, line.data(), static_cast<long>(line.size()));
}

}  // namespace

extern "C" {

void serrpr_(const int32_t *name, const char *text, const int32_t *n, size_t text_len) {
    // Inside a command the line becomes the message of the S error that
    // its return of 3 raises, so the report and try() carry it.
    ffi_state &st = ffi_st();
    if (!st.in_command) {
        command_report("Error in ", *name, text, *n, text_len);
        return;
    }
    // No "Error in " is put in front here: call_S_Version2 either raises this text as the S error
    // or, when the command returns something other than 3, adds those words and prints it.
    std::string &held = st.command_error;
    // Several reports from one command are kept together, one per line.
    if (!held.empty()) held += "\n";
    if (*name > 1) held += char_address(*name);
    if (*n > 0) {
        held += ": ";
        held.append(text, std::min<size_t>(static_cast<size_t>(*n), text_len));
    }
    while (!held.empty() && held.back() == ' ') held.pop_back();
}

void swarnp_(const int32_t *name, const char *text, const int32_t *n, size_t text_len) {
    command_report("Warning in ", *name, text, *n, text_len);
}

int32_t i2str_(const int32_t *i) {
    // A width of 0 asks for free format. The digits go through the shared line buffer, from which
    // they are stored as a string.
    const int32_t free_width = 0;
    enci00_(i, &free_width);
    int32_t n = std::clamp(line_buffer().fill_count, 0, line_buffer_size);
    int32_t c = istrng_(line_buffer().line_text, &n, line_buffer_size);
    // The digits must not stay in the shared buffer, or they would run into the next line encoded
    // there.
    line_buffer_clear();
    return c;
}

}  // extern "C"

namespace {

int32_t *items(int32_t k) { return item_address(k); }

// The directory that args is or that the reference entry at args designates.
int32_t directory_of(int32_t args) {
    return items(args)[1] == OLD_S_REFERENCE ? items(args)[3] : args;
}

}  // namespace

extern "C" {

// Returns 1 for equal strings, 0 when a is a non-empty abbreviation of b, and -1 otherwise. "le"
// against "length" gives 0, but "length" against "le" gives -1, as does an empty a against
// "length".
int32_t matchn_(const char *a, const char *b) {
    size_t i = 0;
    while (a[i] && a[i] == b[i]) i++;
    if (a[i] == b[i]) return 1;
    return a[i] == '\0' && i > 0 ? 0 : -1;
}

// Returns the item index of the first slot with exactly this name, or 0. A reference entry is not
// followed, so d must be the directory itself.
int32_t dirfnd_(const int32_t *d, const char *name) {
    if (*d == 0 || items(*d)[DIR_MODE] != OLD_S_DIRECTORY) return 0;
    int32_t count = items(*d)[DIR_COUNT];
    for (int32_t i = 1; i <= count; i++) {
        int32_t e = gtenty_(d, &i);
        int32_t n = items(e)[0];
        // Name 0 is an unnamed component and 1 one already taken by fndarg_; neither is a string
        // index, so both are passed over before the comparison.
        if (n > 1 && std::strcmp(char_address(n), name) == 0) return e;
    }
    return 0;
}

// Returns a position counted from 1, or -1. An exact match wins at once; an abbreviation counts if
// it fits a single name. Against "nrow" and "ncol", "nr" gives 1 while "n" fits both and gives -1.
int32_t match2_(const char *name, const int32_t *table, const int32_t *stride, const int32_t *n) {
    int32_t only = -1, abbreviated = 0;
    for (int32_t p = 1; p <= *n; p++) {
        int32_t c = table[static_cast<long>(p - 1) * *stride];
        // A table word of 1 ends the table early; n is the upper bound when there is none.
        if (c == 1) break;
        int32_t m = matchn_(name, c > 1 ? char_address(c) : "");
        if (m == 1) return p;
        if (m == 0 && ++abbreviated == 1) only = p;
    }
    return abbreviated == 1 ? only : -1;
}

int32_t match_(const int32_t *name, const int32_t *table) {
    const int32_t stride = 1, most = 500;
    return match2_(*name > 1 ? char_address(*name) : "", table, &stride, &most);
}

int32_t xtfrom_(const int32_t *x, const int32_t *name) {
    if (items(*x)[1] != OLD_S_REFERENCE) return 0;
    return dirfnd_(&items(*x)[3], *name > 1 ? char_address(*name) : "");
}

// Picks the argument for one formal name: an exact match first, then an abbreviation, then the
// first unnamed argument not yet taken. Returns 0 if there is none and aborts when abbreviations
// are ambiguous.
int32_t argext_(const int32_t *args, const int32_t *name, const int32_t *alternatives, const int32_t *nalt) {
    int32_t d = directory_of(*args);
    const char *sought = char_address(*name);
    int32_t found = 0, unnamed = 0, abbreviations = 0;
    int32_t count = items(d)[DIR_COUNT];
    for (int32_t i = 1; i <= count; i++) {
        int32_t e = gtenty_(&d, &i);
        int32_t n = items(e)[0];
        if (n == 1) continue;
        if (n == 0) {
            // The first one is remembered as the positional candidate. As fndarg_ marks what it
            // takes, successive calls use up the unnamed arguments in order.
            if (!unnamed) unnamed = e;
            continue;
        }
        const char *given = char_address(n);
        int32_t m = matchn_(given, sought);
        if (m == 1) {
            found = e;
            break;
        }
        if (m == -1) continue;
        // k counts the alternatives this name abbreviates. The list must include the sought name
        // itself: with "nrow" and "ncol" in it, "nr" counts 1 and is accepted, while "n" counts 2
        // and leads to the abort below.
        int32_t k = 0;
        for (int32_t j = 0; j < *nalt; j++) {
            int32_t r = matchn_(given, char_address(alternatives[j]));
            // A name that is exactly one of the other formals belongs to that one, even if it also
            // abbreviates the sought name.
            if (r == 1) {
                k = 0;
                break;
            }
            if (r == 0) k++;
        }
        if (k > 0 && abbreviations == 0) found = e;
        abbreviations += k;
    }
    if (abbreviations > 1) {
        std::string line = "Supplied argument names ambiguous when looking for \"";
        for (const char *p = sought; *p; p++) {
            if (*p == '"' || *p == '\\') line += '\\';
            line += *p;
        }
        line += '"';
        rtl_abort(line.c_str());
    }
    return found || !unnamed ? found : unnamed;
}

int32_t fndarg_(const int32_t *args, const int32_t *name, const int32_t *alternatives, const int32_t *nalt,
                const int32_t *partial) {
    int32_t e = (*partial & 1) ? argext_(args, name, alternatives, nalt) : dirfnd_(args, char_address(*name));
    if (e == 0) return 0;
    // Marked before the test for an omitted argument, so that an omitted one also uses up its
    // place and later searches pass it by.
    items(e)[0] = 1;
    return items(e)[1] == OLD_S_OMITTED ? 0 : e;
}

}  // extern "C"

extern "C" {

int32_t ientry_(const int32_t *name, const int32_t *mode, const int32_t *length, const int32_t *value) {
    const int32_t four = 4, integer = 2;
    int32_t e = jstkgt_(&four, &integer);
    int32_t *w = items(e);
    w[0] = *name; w[1] = *mode; w[2] = *length; w[3] = *value;
    return e;
}

// Follows one-component structures down to the entry they stand for. The result is a slot of the
// structure itself, not a copy, so changes through it reach the argument.
int32_t deref_(const int32_t *x) {
    int32_t e = *x;
    const int32_t one = 1;
    if (items(e)[1] == OLD_S_DIRECTORY) {
        // A directory with no or several components cannot be reduced to one entry, so a new
        // unnamed reference entry is made to stand for it.
        if (items(e)[DIR_COUNT] != 1) {
            const int32_t zero = 0, reference = OLD_S_REFERENCE;
            return ientry_(&zero, &reference, &zero, x);
        }
        e = gtenty_(&e, &one);
    }
    while (items(e)[1] == OLD_S_REFERENCE) {
        int32_t d = items(e)[3];
        if (items(d)[DIR_MODE] != OLD_S_DIRECTORY || items(d)[DIR_COUNT] != 1) break;
        e = gtenty_(&d, &one);
    }
    return e;
}

// The copy is shallow: entries are duplicated but still designate the same values. Spare slots are
// dropped, so count 3 with capacity 5 copies 8 + 12 = 20 words and capacity becomes 3.
int32_t cpdir_(const int32_t *d) {
    const int32_t *w = items(*d);
    if (w[DIR_MODE] != OLD_S_DIRECTORY) rtl_abort("Error: cpdir: bad mode");
    if (w[DIR_COUNT] < 0) rtl_abort("Error: cpdir: bad count");
    int32_t size = 8 + 4 * w[DIR_COUNT];
    const int32_t integer = 2;
    int32_t copy = jstkgt_(&size, &integer);
    std::memcpy(items(copy), items(*d), 4 * static_cast<size_t>(size));
    items(copy)[DIR_CAPACITY] = items(copy)[DIR_COUNT];
    return copy;
}

namespace {

constexpr int OLD_S_MOST_LEVELS = 20;

// Gives the reference entry at e a copy of its directory, then each
// component not yet taken a copy of its values or of its structure.
void copy_structure(int32_t e, int depth) {
    int32_t d = cpdir_(&items(e)[3]);
    items(e)[3] = d;
    // This also ends the recursion for a structure that contains itself.
    if (++depth > OLD_S_MOST_LEVELS) rtl_abort("Error: structure with more than 20 levels");
    int32_t count = items(d)[DIR_COUNT];
    for (int32_t i = 1; i <= count; i++) {
        int32_t c = gtenty_(&d, &i);
        int32_t *w = items(c);
        // Components marked as taken keep sharing their values with the original, and null ones
        // have none to copy.
        if (w[0] == 1 || w[1] == OLD_S_NULL) continue;
        if (w[1] == OLD_S_REFERENCE) {
            copy_structure(c, depth);
            continue;
        }
        int32_t v = alcvep_(&w[1], &w[2], &w[3]);
        items(c)[3] = items(v)[3];
    }
}

}  // namespace

// A vector gets a new entry and new values; a structure gets a new unnamed reference entry, whose
// directories and values are then duplicated level by level.
int32_t copys_(const int32_t *x) {
    const int32_t *w = items(*x);
    if (w[1] != OLD_S_REFERENCE) return alcvep_(&w[1], &w[2], &w[3]);
    const int32_t zero = 0, reference = OLD_S_REFERENCE;
    int32_t c = ientry_(&zero, &reference, &zero, &w[3]);
    copy_structure(c, 0);
    return c;
}

// Inserts a copy of entry at a position counted from 1, or at the end when none is given; x must
// be a reference entry.
int32_t yenter_(const int32_t *x, const int32_t *position, const int32_t *entry) {
    int32_t d = items(*x)[3];
    int32_t n = items(d)[DIR_COUNT];
    int32_t p = *position == not_given_marker ? n + 1 : *position;
    if (p < 1) rtl_abort("Error: yenter: bad position");
    int32_t count = std::max(p, n + 1);
    if (count > items(d)[DIR_CAPACITY]) {
        // Doubling leaves room for further insertions. The reference at x is pointed to the new
        // directory, so an index of the old one held elsewhere no longer sees the changes.
        int32_t capacity = 2 * count;
        int32_t bigger = alcdir_(&capacity, &items(d)[DIR_NAME], &items(d)[DIR_CODE]);
        std::memcpy(items(bigger + 8), items(d + 8), 16 * static_cast<size_t>(n));
        items(*x)[3] = d = bigger;
    }
    // Slot p starts at word 4p + 4 of the directory. Moving from the last entry down keeps each
    // from being overwritten: with 3 entries and p = 2, the third goes to slot 4, then the second
    // to slot 3.
    for (int32_t k = n; k >= p; k--) std::memcpy(items(d + 4 * k + 8), items(d + 4 * k + 4), 16);
    std::memcpy(items(d + 4 * p + 4), items(*entry), 16);
    items(d)[DIR_COUNT] = count;
    return *x;
}

void zzrtrn_(int32_t *d, int32_t *count, const int32_t *entry, const int32_t *name) {
    ++*count;
    int32_t capacity = items(*d)[DIR_CAPACITY];
    if (*count > capacity) {
        // The added 2 lets a directory of capacity 0 grow; 5 becomes 12. The caller's d may change
        // here, so it must go on with the updated index.
        int32_t size = 2 + 2 * capacity;
        int32_t bigger = alcdir_(&size, &items(*d)[DIR_NAME], &items(*d)[DIR_CODE]);
        std::memcpy(items(bigger + 8), items(*d + 8), 16 * static_cast<size_t>(capacity));
        *d = bigger;
    }
    items(*d)[DIR_COUNT] = *count;
    int32_t slot = gtenty_(d, count);
    std::memcpy(items(slot), items(*entry), 16);
    // Set after the copy, since the copied entry brings its own name along.
    items(slot)[0] = *name;
}

}  // extern "C"

namespace {

// The keyed table of search_: up to 31 words (ended by the first 0) and
// their keys.  Nothing in the engine fills it.
constexpr int SEARCH_TABLE_SIZE = 31;
static_assert(sizeof ffi_state::search_table == SEARCH_TABLE_SIZE * sizeof(int32_t));

}  // namespace

// Calls fn for each table word whose key matches, with the running number of matches, until one
// call returns non-zero. Without a match, result is not written.
extern "C" void search_(uintptr_t a, const int32_t *key, uintptr_t *result, uintptr_t b, old_s_search_fn fn) {
    int32_t matches = 0;
    int32_t *search_table = ffi_st().search_table;
    const int32_t *search_keys = ffi_st().search_keys;
    char *search_work = ffi_st().search_work;
    for (int i = 0; i < SEARCH_TABLE_SIZE && search_table[i] != 0; i++) {
        if (search_keys[i] != *key) continue;
        ++matches;
        uintptr_t r = fn(search_work, 600, &search_table[i], a, b, &matches);
        *result = r;
        if (r != 0) return;
    }
}
