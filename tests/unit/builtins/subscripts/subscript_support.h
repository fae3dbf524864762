// Helpers of the subscript tests: x[...] and x[...] <- value through the
// drivers, matrices with dimnames, binding an object in a frame, and the
// values of results with NA shown as a marker.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "builtins/subscripts/arraysub.h"
#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/subscripts/subassign.h"
#include "builtins/subscripts/subindex.h"
#include "builtins/subscripts/subscript.h"
#include "../structure_support.h"

namespace subscript_test {

using structure_test::error_of;
using structure_test::warning_of;

// Shown for NA in value lists.
inline constexpr double NA = -999999;

class SubscriptTest : public structure_test::StructureTest {
  protected:
    // x[subscripts, drop = drop]
    s_object *subset(s_object *x, std::vector<s_object *> subs, s_object *drop = nullptr) {
        subs.push_back(drop ? drop : blt_in_TRUE);
        return do_subset(x, subs.data(), static_cast<long>(subs.size()), nullptr, ev);
    }
    // x[subscripts] <- value
    s_object *assign(s_object *x, std::vector<s_object *> subs, s_object *value) {
        return do_subset(x, subs.data(), static_cast<long>(subs.size()), value, ev);
    }
    s_object *lgl(std::initializer_list<int> values) {
        s_object *v = alcvec(S_MODE_LGL, static_cast<long>(values.size()), ev);
        long i = 0;
        for (int d : values) v->value.Long[i++] = d < 0 ? static_cast<int32_t>(S_NA_WORD) : d;
        return v;
    }
    // Doubles with NA for the NA marker.
    s_object *dbl(std::vector<double> values) {
        s_object *v = alcvec(S_MODE_DOUBLE, static_cast<long>(values.size()), ev);
        for (size_t i = 0; i < values.size(); i++) {
            if (values[i] == NA) set_na(v->value.Double + i, S_MODE_DOUBLE, ev);
            else v->value.Double[i] = values[i];
        }
        return v;
    }
    s_object *na_int() {
        s_object *v = alcvec(S_MODE_INT, 1, ev);
        v->value.Long[0] = static_cast<int32_t>(S_NA_WORD);
        return v;
    }
    // 1, 2, ..., n as doubles.
    s_object *seq(long n) {
        s_object *v = alcvec(S_MODE_DOUBLE, n, ev);
        for (long i = 0; i < n; i++) v->value.Double[i] = static_cast<double>(i + 1);
        return v;
    }
    // 1..rows*cols as a matrix, with dimnames r1.. and c1.. when asked.
    s_object *matrix(long rows, long cols, bool row_names = true, bool col_names = true) {
        s_object *m = seq(rows * cols);
        set_dim(m, ints({static_cast<int32_t>(rows), static_cast<int32_t>(cols)}));
        if (row_names || col_names) {
            s_object *dn = alcvec(S_MODE_LIST, 2, ev);
            dn->value.tree[0] = row_names ? labels("r", rows) : blt_in_NULL;
            dn->value.tree[1] = col_names ? labels("c", cols) : blt_in_NULL;
            set_dimnames(m, dn);
        }
        return m;
    }
    s_object *labels(const char *prefix, long n) {
        s_object *v = alcvec(S_MODE_CHAR, n, ev);
        for (long i = 0; i < n; i++)
            v->value.String[i] = make_name((prefix + std::to_string(i + 1)).c_str(), ev)->value.Char;
        return v;
    }
    // Binds x in frame 1 as a top-level assignment would (one count).
    s_object *bind(s_object *x) {
        incr_ref_count(x, 1, get_frame_pointer(1, ev), ev);
        return x;
    }

    // The values of a numeric (or integer, logical) result, NA shown as NA.
    static std::vector<double> values(s_object *v) {
        std::vector<double> out;
        if (v->mode == S_MODE_STRUCTURE) v = v->value.tree[0];
        for (long i = 0; i < v->length; i++) {
            if (v->mode == S_MODE_DOUBLE) {
                double d = v->value.Double[i];
                out.push_back(kernel_na_code_double(&d) ? NA : d);
            } else {
                int32_t w = v->value.Long[i];
                out.push_back(w == static_cast<int32_t>(S_NA_WORD) ? NA : w);
            }
        }
        return out;
    }
    static std::vector<double> dims(s_object *x) {
        s_object *d = get_dim(x);
        return d->mode == S_MODE_NULL ? std::vector<double>{} : values(d);
    }
    static std::vector<std::string> names_of(s_object *x) { return strings(get_names(x)); }
    // The positions a record selects (0 for NA).
    static std::vector<long> positions(ix *r) {
        std::vector<long> out;
        walk_ix_codes(
            r, [&](long p) { out.push_back(p); }, [&] { out.push_back(0); },
            [&](long k, long s) {
                for (long j = 0; j < k; j++) out.push_back(s + j);
            });
        return out;
    }
};

}  // namespace subscript_test
