// Small compiled routines S functions reach by name: tabulation of codes,
// binning by sorted breaks, raw-vector equality, strings to raw bytes, case
// conversion, and the walk of a recursive object that applies an S
// expression to the nodes of given classes.
//
// The .C routines receive no count of bins, so they can check only the lower
// end of the codes; the object routine s_tabulate checks both ends.
#include "builtins/tabulate.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "builtins/na.h"
#include "builtins/structure.h"
#include "classes/classes.h"
#include "classes/elements.h"
#include "core/constants.h"
#include "core/tokens.h"
#include "db/frame_names.h"
#include "eval/errors.h"
#include "eval/eval_frames.h"
#include "language/quoting.h"
#include "storage/alloc.h"
#include "storage/coerce.h"
#include "storage/copy.h"
#include "storage/helpers.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"

namespace {

// NA in an integer vector is one reserved word, so plain equality finds it.
inline bool is_na_word(int32_t w) { return w == static_cast<int32_t>(S_NA_WORD); }

// Shared by the .C tabulators. It does not return, so their loops go straight on to the index
// after the test. They add in place, so counts made before the bad code stay in the caller's
// array.
[[noreturn]] void bad_code(int32_t code, long position, evaluator_record *ev) {
    s_error(ev, "value to be tabulated (%ld) at position %ld invalid: must be at least 1",
            static_cast<long>(code), position);
}

// The binning routines read the first or the last break without a further test, so they call this
// before any index is formed from a count below 1.
[[noreturn]] void no_breaks(evaluator_record *ev) {
    s_error(ev, "Need at least one break for binning");
}

// True for every NaN. The binning loops must ask this first, because each comparison with a NaN is
// false and would send the value into some bin.
inline bool missing_double(double x) { return std::isnan(x); }

}  // namespace

// ---- tabulation --------------------------------------------------------------------

extern "C" {

// Codes 2, 1, 2 with bins 3 give 1, 2, 0. The result has one element per bin whatever codes occur,
// so a bin that no code names keeps its zero. A code outside the range stops the whole call and no
// partial result is returned.
S_EXPORT s_object *s_tabulate(s_object *codes, s_object *bins) {
    evaluator_record *ev = S_evaluator;
    s_object *c = coevec(codes, S_MODE_INT, 0, 63, ev);
    long nbins = long_value(bins, nullptr, ev);
    // The loop only increments and nothing here clears the vector, so the tally relies on alcvec
    // handing back zeros.
    s_object *counts = alcvec(S_MODE_INT, nbins, ev);
    for (long i = 0; i < c->length; i++) {
        int32_t code = c->value.Long[i];
        // NA is refused by itself: as a number it may lie inside a huge range.
        if (is_na_word(code) || code < 1 || code > nbins)
            s_error(ev, "value to be tabulated (%ld) at position %ld invalid: must be between 1 "
                        "and %ld",
                    static_cast<long>(code), i, nbins);
        counts->value.Long[code - 1]++;
    }
    return counts;
}

// Unlike S_tabulate, the counts come first and the length last, and code 0 is valid. Counts are
// added to what the array already holds: codes 0, 2, 2 add 1 to counts[0] and 2 to counts[2]. The
// caller provides room for its largest code plus one.
S_EXPORT void tabulate(int32_t *counts, int32_t *codes, int32_t *n) {
    for (long i = 0; i < *n; i++) {
        int32_t code = codes[i];
        // The shared message speaks of codes counted from 1, so the code is shifted to match: -1
        // is reported as 0.
        if (is_na_word(code) || code < 0) bad_code(code + 1, i, S_evaluator);
        counts[code]++;
    }
}

// The array is not cleared, so a caller that wants fresh counts passes zeros, and one that passes
// earlier counts gets running totals.
S_EXPORT void S_tabulate(int32_t *n, int32_t *codes, int32_t *counts) {
    for (long i = 0; i < *n; i++) {
        int32_t code = codes[i];
        if (is_na_word(code) || code < 1) bad_code(code, i, S_evaluator);
        counts[code - 1]++;
    }
}

// Works as S_tabulate does, with weights[i] in place of 1. Codes 1, 2, 1 with weights 0.5, 2, 1
// add 1.5 to sums[0] and 2 to sums[1]. Weights are not tested, so an NaN weight makes the sum of
// its bin NaN.
S_EXPORT void S_tabulate_weights(int32_t *n, int32_t *codes, double *weights, double *sums) {
    for (long i = 0; i < *n; i++) {
        int32_t code = codes[i];
        if (is_na_word(code) || code < 1) bad_code(code, i, S_evaluator);
        sums[code - 1] += weights[i];
    }
}

// ---- binning --------------------------------------------------------------------------

S_EXPORT void binning(double *values, int32_t *n, double *breaks, int32_t *nb) {
    long m = *nb;
    if (m < 1) no_breaks(S_evaluator);
    for (long i = 0; i < *n; i++) {
        double x = values[i];
        if (missing_double(x)) continue;
        // j ends as the number of leading breaks not above x. With breaks 0, 10, 20, the value 5
        // stops at j = 1 and becomes 1 + 5/10 = 1.5, while 10 stops at j = 2 and becomes 2. At j
        // == m there is no next break to interpolate towards: 20 itself gives 3 and 25 gives 4.
        long j = 0;
        while (j < m && !(x < breaks[j])) j++;
        if (j == 0)
            values[i] = 0;
        else if (j == m)
            values[i] = x > breaks[m - 1] ? static_cast<double>(m + 1) : static_cast<double>(m);
        else
            values[i] = static_cast<double>(j) + (x - breaks[j - 1]) / (breaks[j] - breaks[j - 1]);
    }
}

// Intervals are closed on the right unless left is set, and include closes the one outer end that
// would otherwise stay open. With breaks 0, 10, 20, the value 10 falls in interval 1 by default
// and in interval 2 with left. Values outside the breaks become NA, not 0 or nb + 1 as in binning.
S_EXPORT void S_binning3(double *values, int32_t *n, double *breaks, int32_t *nb,
                         int32_t *include, int32_t *left) {
    long m = *nb;
    if (m < 1) no_breaks(S_evaluator);
    evaluator_record *ev = S_evaluator;
    for (long i = 0; i < *n; i++) {
        double x = values[i];
        if (missing_double(x)) continue;
        bool na = false;
        double r = 0;
        if (!*left) {
            // Here j counts the leading breaks strictly below x, so x lies above breaks[j - 1] and
            // at or below breaks[j], which is interval j. For 10 in 0, 10, 20 the scan stops at j
            // = 1.
            long j = 0;
            while (j < m && !(x <= breaks[j])) j++;
            if (j == 0) {
                // The lowest break lies in no right-closed interval, so include puts it in the
                // first one.
                if (*include && x == breaks[0]) r = 1;
                else na = true;
            } else if (j == m) {
                na = true;
            } else {
                r = static_cast<double>(j);
            }
        } else if (breaks[0] <= x && x < breaks[m - 1]) {
            // The range test above ensures that breaks[0] is passed, so j is at least 1, and that
            // the scan stops before the last break.
            long j = 0;
            while (j < m && !(x < breaks[j])) j++;
            r = static_cast<double>(j);
        } else if (*include && x == breaks[m - 1]) {
            // The highest break lies in no left-closed interval. With include it joins the last
            // one, number m - 1 because m breaks bound m - 1 intervals.
            r = static_cast<double>(m - 1);
        } else {
            na = true;
        }
        // NA has to be written by set_na3, since r holds just a placeholder 0 in that case.
        if (na) set_na3(values + i, S_MODE_DOUBLE, NA_CODE_NA, ev);
        else values[i] = r;
    }
}

// Breaks must be in ascending order. The ends are settled first, so the bisection starts with the
// value between breaks[0] and breaks[nb - 1].
S_EXPORT double binary_search(double value, const double *breaks, int32_t nb) {
    if (nb < 1) no_breaks(S_evaluator);
    if (value < breaks[0]) return 0;
    if (value > breaks[nb - 1]) return static_cast<double>(nb) + 1;
    // One break bounds no interval. The value equals it here, and returning now avoids reading
    // breaks[1] below.
    if (nb == 1) return 1;
    long lo = 0, hi = nb - 1;
    // The value stays between breaks[lo] and breaks[hi] until the two are neighbours. With breaks
    // 0, 10, 20, 30 and value 25, mid is 1 and then 2, lo ends at 2, k is 3, and the result is 3 +
    // 5/10 = 3.5.
    while (hi - lo > 1) {
        long mid = (lo + hi) / 2;
        if (value <= breaks[mid]) hi = mid;
        else lo = mid;
    }
    // A value equal to breaks[k] gives k + 1, as in binning.
    long k = lo + 1;
    return static_cast<double>(k) + (value - breaks[k - 1]) / (breaks[k] - breaks[k - 1]);
}

// ---- raw vectors -------------------------------------------------------------------------

S_EXPORT s_object *S_raw_ops(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    if (args->length != 2)
        s_error(ev, "internal operator code called with %ld arguments, expected 2",
                static_cast<long>(args->length));
    s_object *v[2];
    for (int k = 0; k < 2; k++) {
        s_object *a = args->value.tree[k];
        // An argument of another class is converted first, and the mode is tested afterwards
        // because the code below reads value.Raw directly.
        v[k] = a->Class == s_raw_class ? a : as_class(a, s_raw_class, 0, ev);
        if (!v[k] || v[k]->mode != S_MODE_RAW)
            s_error(ev, "internal error: invalid objects given to the method for \"raw\"");
    }
    long code = ev->internal_index;
    long na = v[0]->length, nb = v[1]->length;
    const unsigned char *a = v[0]->value.Raw, *b = v[1]->value.Raw;
    switch (code) {
    case 13:  // ==
    case 10:  // !=
    {
        // These two codes compare the vectors as wholes and give a single value: bytes 01 02
        // against 01 03 give FALSE for == and TRUE for !=. Different lengths count as unequal, and
        // two empty vectors give an empty logical vector.
        bool eq = code == 13;
        if (na != nb) return eq ? blt_in_FALSE : blt_in_TRUE;
        if (na == 0) return alcvec(S_MODE_LGL, 0, ev);
        bool same = std::memcmp(a, b, static_cast<size_t>(na)) == 0;
        return same == eq ? blt_in_TRUE : blt_in_FALSE;
    }
    case 19: {
        // The elementwise form stops at the shorter vector and does not recycle: lengths 3 and 5
        // give 3 results.
        long n = na < nb ? na : nb;
        s_object *r = alcvec(S_MODE_LGL, n, ev);
        for (long i = 0; i < n; i++) r->value.Long[i] = a[i] == b[i];
        return r;
    }
    default:
        s_error(ev, "Invalid internal code (%d) given to S_raw_ops: only equality ops meaningful",
                static_cast<int>(code));
    }
}

}  // extern "C"

namespace {

// Value of a hexadecimal digit, -1 for any other byte; filled on first use.
signed char hex_value[256];
// The table is built once and kept for later calls.
bool hex_ready = false;

// The fill with -1 comes first, so that bytes which are no digit stay negative and s_to_raw can
// reject them with one comparison.
void fill_hex_table() {
    std::memset(hex_value, -1, sizeof hex_value);
    for (int c = '0'; c <= '9'; c++) hex_value[c] = static_cast<signed char>(c - '0');
    for (int c = 'a'; c <= 'f'; c++) hex_value[c] = static_cast<signed char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; c++) hex_value[c] = static_cast<signed char>(c - 'A' + 10);
    hex_ready = true;
}

// Skips one leading 0x in lower case. A string of just 0x adds no digits, and 0X is not skipped,
// so its X is refused as a non-hex character.
inline const char *hex_digits_of(const char *s) {
    return s[0] == '0' && s[1] == 'x' ? s + 2 : s;
}

// The byte count of all strings; sizes beyond a vector's length are refused.
long checked_total(size_t total, evaluator_record *ev) {
    // The test is made in size_t, before the cast to long, so that a huge total cannot turn
    // negative and pass.
    if (total > static_cast<size_t>(max_length(S_MODE_RAW)))
        s_error(ev, "Trying to allocate a vector with too many elements (%ld)",
                static_cast<long>(total > static_cast<size_t>(LONG_MAX) ? LONG_MAX : total));
    return static_cast<long>(total);
}

}  // namespace

extern "C" {

// All strings run together into one raw vector, with no separator or terminating zero, so the
// result does not show where one string ended.
S_EXPORT s_object *s_to_raw(s_object *strings, s_object *code_arg) {
    evaluator_record *ev = S_evaluator;
    s_object *s = coevec(strings, S_MODE_CHAR, 0, 63, ev);
    long code = long_value(code_arg, nullptr, ev);
    long n = s->length;
    char **text = s->value.String;
    if (code == 1) {
        size_t total = 0;
        for (long i = 0; i < n; i++) total += std::strlen(text[i]);
        s_object *r = alcvec(S_MODE_RAW, checked_total(total, ev), ev);
        unsigned char *out = r->value.Raw;
        for (long i = 0; i < n; i++) {
            size_t k = std::strlen(text[i]);
            std::memcpy(out, text[i], k);
            out += k;
        }
        return r;
    }
    if (code == 2) {
        if (!hex_ready) fill_hex_table();
        size_t digits = 0;
        for (long i = 0; i < n; i++) {
            // This pass checks every digit before the vector is made, so the second pass can look
            // digits up without testing them again.
            for (const char *p = hex_digits_of(text[i]); *p; p++)
                if (hex_value[static_cast<unsigned char>(*p)] < 0)
                    s_error(ev, "non-hex character in string %ld", i + 1);
            digits += std::strlen(hex_digits_of(text[i]));
        }
        // An odd number of digits is rounded up to a whole byte: 5 digits need 3 bytes.
        s_object *r = alcvec(S_MODE_RAW, checked_total(digits / 2 + digits % 2, ev), ev);
        unsigned char *out = r->value.Raw;
        // The count runs on across strings, so a byte may take its digits from two of them.
        // Strings a and bc give the bytes ab and c0, the missing last digit being left as 0.
        size_t k = 0;  // digits placed so far; even k starts a byte
        for (long i = 0; i < n; i++)
            for (const char *p = hex_digits_of(text[i]); *p; p++, k++) {
                unsigned char d = static_cast<unsigned char>(hex_value[static_cast<unsigned char>(*p)]);
                // The first digit of a byte assigns and the second is or-ed in, so the byte needs
                // no clearing beforehand.
                if (k % 2 == 0) out[k / 2] = static_cast<unsigned char>(d << 4);
                else out[k / 2] |= d;
            }
        return r;
    }
    if (code == 3) s_error(ev, "Sorry,haven't implemented octal coding yet");
    s_error(ev, "got code %ld, only 1 (bytes), 2(hex), and 3(octal) valid", code);
}

S_EXPORT s_object *s_case_convert(s_object *strings, s_object *code_arg) {
    evaluator_record *ev = S_evaluator;
    s_object *s = coevec(strings, S_MODE_CHAR, 0, 63, ev);
    long code = long_value(code_arg, nullptr, ev);
    if (code != 0 && code != 1)
        s_error(ev, "code %d not understood (0=> to lower, 1=> to upper)", static_cast<int>(code));
    long n = s->length;
    // A private copy whatever the source: its strings may be shared.
    s_object *r = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        const char *from = s->value.String[i];
        // NA is known by its address and must be kept as that pointer. A converted copy of its
        // text would be an ordinary string.
        if (from == na_string) {
            r->value.String[i] = na_string;
            continue;
        }
        char *to = c_s_cpy(from, ev);
        for (char *p = to; *p;) {
            int m = multibyte_char_length(p);
            // In some encodings a trail byte has the value of an ASCII letter, and changing its
            // case would make another character. The test on *p stops a character cut short by the
            // end of the string.
            if (m >= 2) {  // lead and trail bytes stay as they are
                for (int k = 0; k < m && *p; k++) p++;
                continue;
            }
            // toupper and tolower are undefined for negative arguments, which a plain char above
            // 127 can be.
            unsigned char c = static_cast<unsigned char>(*p);
            *p++ = static_cast<char>(code ? std::toupper(c) : std::tolower(c));
        }
        r->value.String[i] = to;
    }
    S_copy_strings(r, r, ev);
    return r;
}

}  // extern "C"

// ---- tree apply --------------------------------------------------------------------------

namespace {

// The walk binds nodes and partial results in the frame and rebinds the same
// names as it goes; rebinding drops a count, which would free an object
// nothing else counts.  So the walk holds a count on the tree and on what it
// makes while it runs, and gives them back at the end without freeing.
struct tree_walk {
    s_object *expression;
    s_object *variable;        // interned name the node is assigned to
    class_record **classes;
    long n_classes;
    s_object *default_value;
    long frame;                // evaluation frame of the walk
    evaluator_record *ev;
    std::vector<std::pair<s_object *, int>> held;

    ~tree_walk() {
        for (auto &h : held) decr_ref_count(h.first, h.second, nullptr, ev);
    }
    // The release in the destructor must use the same level as the count taken here, so each pair
    // stores both.
    s_object *hold(s_object *x, int level) {
        incr_ref_count(x, level, get_frame_pointer(frame, ev), ev);
        held.emplace_back(x, level);
        return x;
    }

    // The node converted to the first listed class it is, or null.
    s_object *matching(s_object *node) {
        // The order of the list decides: a node that belongs to two listed classes is converted to
        // the earlier one. Records without a positive number are passed over, and a failed
        // conversion leaves the node itself as the match.
        for (long k = 0; k < n_classes; k++)
            if (classes[k]->number > 0 && isObjectIndex(node, classes[k]->number, node->Class, ev)) {
                s_object *as = as_class(node, classes[k], 0, ev);
                return as ? as : node;
            }
        return nullptr;
    }
    s_object *value_at(s_object *node) {
        // The node is bound before the evaluation because the expression reaches it by that name,
        // in the same frame.
        set_in_frame(frame, node, variable, ev);
        s_object *v = Eval_in_frame(expression, frame, ev);
        // A value bound in the frame (the variable itself, say) goes when the
        // walk binds the next node: keep a copy of its own.
        if (v->frame) v = copy_data(v, nullptr, ev);
        return hold(v, 1);
    }
    // The names carry the depth, so a parent stays bound while its children are walked, and a
    // sibling at the same depth takes over the name.
    void keep(const char *format, long depth, s_object *value) {
        char label[32];
        std::snprintf(label, sizeof label, format, depth);
        set_in_frame(frame, value, make_name(label, ev), ev);
    }
    // The elements walked: those of the node, or of a structure's data part.
    static s_object *elements_of(s_object *node, evaluator_record *ev) {
        return node->mode == S_MODE_STRUCTURE ? x_data_slot(node, nullptr, ev) : node;
    }

    // A node with elements gives a list one longer than they are, its own value coming last. A
    // matching node with two leaves gives three elements; a leaf gives just its value or the
    // default.
    s_object *collect(s_object *node, long depth) {
        s_object *as = matching(node);
        if (!s_check_data(node, 1, ev)) return as ? value_at(as) : default_value;
        s_object *items = elements_of(node, ev);
        long n = items->length;
        s_object *list = hold(alcvec(S_MODE_LIST, n + 1, ev), 0);
        keep(".t%ld", depth, node);
        keep(".v%ld", depth, list);
        for (long i = 0; i < n; i++) s_set_element(list, i, collect(items->value.tree[i], depth + 1), ev);
        s_set_element(list, n, as ? value_at(as) : default_value, ev);
        return list;
    }

    // Works from the leaves up: the elements are replaced first, and the class test and the
    // expression then see the node with its new elements. Nodes that match no class are kept, so
    // default_value plays no part.
    s_object *replace(s_object *node, long depth) {
        if (s_check_data(node, 1, ev)) {
            // Each level is copied before an element is stored, which keeps the caller's tree
            // unchanged.
            s_object *copy = hold(copy_lev(node, 0, nullptr, ev), 0);
            s_object *items = copy;
            if (copy->mode == S_MODE_STRUCTURE) {
                int32_t position = 0;
                x_data_slot(copy, &position, ev);
                long p = position > 0 ? position - 1 : 0;
                // The elements of a structure sit one level deeper, so its data part needs a copy
                // too, put back in the same component. Otherwise the stores below would reach the
                // original's data.
                items = hold(copy_lev(copy->value.tree[p], 0, nullptr, ev), 0);
                copy->value.tree[p] = items;
            }
            keep(".t%ld", depth, copy);
            for (long i = 0; i < items->length; i++)
                s_set_element(items, i, replace(items->value.tree[i], depth + 1), ev);
            node = copy;
        }
        s_object *as = matching(node);
        return as ? value_at(as) : node;
    }
};

}  // namespace

extern "C" S_EXPORT s_object *s_tree_apply(s_object *tree, s_object *expression,
                                           s_object *classes, s_object *name, s_object *replace,
                                           s_object *default_value) {
    evaluator_record *ev = S_evaluator;
    const char *variable = string_value(name, ev);
    int replacing = logical_value(replace, nullptr, ev);
    s_object *names = coevec(classes, S_MODE_CHAR, 0, 63, ev);
    if (names->length < 1) s_error(ev, "Needed some classes");
    tree_walk walk{};
    walk.ev = ev;
    walk.n_classes = names->length;
    walk.classes = static_cast<class_record **>(S_alloc(names->length, sizeof(class_record *), ev));
    for (long k = 0; k < names->length; k++)
        walk.classes[k] = make_class_and_rep(names->value.String[k], ev);
    walk.expression = s_protect_object(expression, ev);
    walk.variable = make_name(variable, ev);
    walk.default_value = default_value;
    // The walk binds its names in the frame current at the call, so the expression can also use
    // the variables there.
    walk.frame = ev->cur_frame;
    walk.hold(tree, 1);
    // The result is computed before walk is destroyed, so the counts are given back after the last
    // node has been visited.
    return replacing ? walk.replace(tree, 1) : walk.collect(tree, 1);
}
