// Term patterns: good_fit picks the earlier term an interaction reuses,
// un_abbrev expands abbreviated names, ems_coef, bit_xpd and bit_generate
// work on terms coded as bit sets (bit k for factor k + 1).
#include "stats/models/term_patterns.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "core/core.h"

namespace {

// With 26 factors the highest bit is bit 25, so a term code stays positive in an int32_t.
constexpr int32_t MAX_FACTORS = 26;

// Rewrites the tree in place and returns the node that belongs in this position. A name is
// replaced by a new node instead of being edited, so the caller must store the result; names
// missing from the table come back unchanged.
s_object *replace_abbreviations(s_object *x, const std::unordered_map<std::string, long> &table,
                                char **full_names, evaluator_record *ev) {
    if (!x) return x;
    if (x->mode == S_MODE_NAME) {
        auto at = table.find(x->value.Char ? x->value.Char : "");
        return at == table.end() ? x : make_name(full_names[at->second], ev);
    }
    if (x->mode < S_MODE_FIRST_LANGUAGE || x->length < 1 || !x->value.tree) return x;
    // In a call the function name stays; other language objects have all
    // their elements walked.
    for (long i = x->mode == TOK_CALL ? 1 : 0; i < x->length; i++)
        x->value.tree[i] = replace_abbreviations(x->value.tree[i], table, full_names, ev);
    return x;
}

}  // namespace

extern "C" {

// On entry n is the number of candidate columns, each len long; on return it is the answer. A
// positive value is the 1-based column chosen, a negative one the first positive pattern position,
// and 0 means neither exists.
void good_fit(int32_t *candidates, int32_t *n, int32_t *pattern, int32_t *scores, int32_t *len) {
    const long rows = *len, cols = *n;
    long best = -1;
    for (long c = 0; c < cols; c++) {
        const int32_t *col = candidates + c * rows;
        bool fits = true;
        // An entry of zero or less matches anything, so column (2, 0) fits pattern (2, 3) but
        // column (1, 0) does not.
        for (long p = 0; p < rows && fits; p++) fits = col[p] <= 0 || col[p] == pattern[p];
        // The strict comparison keeps the earliest column when scores tie.
        if (fits && scores[c] > 0 && (best < 0 || scores[c] > scores[best])) best = c;
    }
    if (best >= 0) {
        *n = static_cast<int32_t>(best + 1);
        return;
    }
    *n = 0;
    for (long p = 0; p < rows; p++)
        if (pattern[p] > 0) {
            *n = static_cast<int32_t>(-(p + 1));
            return;
        }
}

void un_abbrev(s_object **expression, char **abbreviations, char **full_names, int32_t *n) {
    evaluator_record *ev = S_evaluator;
    std::unordered_map<std::string, long> table;
    for (long i = 0; i < *n; i++) {
        const char *a = abbreviations[i] ? abbreviations[i] : "";
        if (!table.emplace(a, i).second) s_error(ev, "Abbreviation \"%s\" appears more than once", a);
    }
    // The root may itself be an abbreviated name, so the result is stored back.
    expression[0] = replace_abbreviations(expression[0], table, full_names, ev);
}

// The matrix is n + 1 square, stored by column. Cells whose row term lacks some factor of the
// column term are not written, nor is the last column above its corner, so the caller must fill
// them beforehand.
void ems_coef(double *coefficients, int32_t *terms, double *weights, int32_t *n) {
    const long k = *n, m = k + 1;
    if (k < 0) return;
    coefficients[k * m + k] = 1;
    for (long c = 0; c < k; c++) {
        coefficients[c * m + k] = 1;
        for (long r = 0; r < k; r++)
            if ((terms[r] & terms[c]) == terms[c]) coefficients[c * m + r] = weights[r];
    }
}

void bit_xpd(int32_t *terms, int32_t *n, int32_t *positions, int32_t *nbits) {
    // Shifting a 32-bit value by 32 or more is undefined; the column stride still uses the full
    // nbits.
    const long bits = *nbits < 32 ? *nbits : 32;
    for (long i = 0; i < *n; i++) {
        int32_t *col = positions + i * static_cast<long>(*nbits);
        long at = 0;
        // Code 5 gives 1, 3; later entries of the column keep their old values.
        for (long b = 0; b < bits; b++)
            if (static_cast<uint32_t>(terms[i]) >> b & 1u) col[at++] = static_cast<int32_t>(b + 1);
    }
}

// Builds terms order by order, stopping when the array is full, and returns the count in capacity.
// Three factors up to order 2 give 1, 2, 4, 3, 5, 6.
void bit_generate(int32_t *patterns, int32_t *capacity, int32_t *nfactors, int32_t *max_order) {
    long f = *nfactors;
    if (f > MAX_FACTORS) {
        s_warning(S_evaluator, "Warning: only 26 factors allowed");
        f = MAX_FACTORS;
    }
    const long room = *capacity;
    long count = 0;
    if (f < 1 || room < 1) {
        *capacity = 0;
        return;
    }
    for (long k = 0; k < f && count < room; k++) patterns[count++] = static_cast<int32_t>(1L << k);
    long from = 0, to = count;
    for (long order = 2; order <= *max_order && count < room && from < to; order++) {
        for (long i = from; i < to && count < room; i++) {
            // Adding only factors above the highest bit produces each set once: 3 comes from 1,
            // never from 2.
            long high = 31 - __builtin_clz(static_cast<uint32_t>(patterns[i]));
            for (long k = high + 1; k < f && count < room; k++)
                patterns[count++] = static_cast<int32_t>(patterns[i] | (1L << k));
        }
        from = to;
        to = count;
    }
    *capacity = static_cast<int32_t>(count);
}

}  // extern "C"
