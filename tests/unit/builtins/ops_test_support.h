// Helpers of the operator, mathematics, summary and NA-test suites: calls
// of the .Internal routines on constructed argument lists, the queued
// warnings, bound objects and element readers that keep NA apart from NaN.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "builtins/arithmetic/na.h"
#include "language/language.h"
#include "storage/storage.h"
#include "structure_support.h"

namespace ops_test {

// Tests build arguments with the object helpers, run a routine through call_internal or error, and
// compare the result as text through shown. The readers exist because NA and NaN cannot be told
// apart by comparing numbers.
class OpsTest : public structure_test::StructureTest {
  protected:
    void SetUp() override {
        StructureTest::SetUp();
        // bind counts its references against frame 1, so the frame has to be entered before a test
        // body runs.
        enter_frame(1);
        // Warnings are emptied before and after each test, so one test's warnings cannot satisfy
        // another's check.
        kelb_test::clear_queued_warnings();
    }
    void TearDown() override {
        kelb_test::clear_queued_warnings();
        StructureTest::TearDown();
    }

    // ---- calls ----
    s_object *args(std::vector<s_object *> values) {
        s_object *l = alcvec(S_MODE_LIST, static_cast<long>(values.size()), ev);
        for (size_t i = 0; i < values.size(); i++) l->value.tree[i] = values[i];
        return l;
    }
    s_object *call_internal(s_object *(*routine)(s_object *, s_object *, evaluator_record *),
                            long index, std::vector<s_object *> values) {
        // The index travels in the evaluator record and not as an argument, so it must be set
        // before the routine runs.
        ev->internal_index = index;
        return routine(nullptr, args(std::move(values)), ev);
    }
    // The error message of fn, or "(no error)".
    template <typename F>
    std::string error(F fn) {
        return structure_test::error_of(ev, fn);
    }
    // The queued warnings, emptied.
    std::vector<std::string> warnings() { return kelb_test::queued_warnings(); }
    // Reading the warnings empties the queue, so a second call finds nothing from before. To look
    // for several texts, call warnings once and search its result.
    bool warned(const std::string &text) {
        for (const std::string &w : warnings())
            if (w.find(text) != std::string::npos) return true;
        return false;
    }

    // ---- objects ----
    s_object *lgl(std::initializer_list<int32_t> values) {
        s_object *v = ints(values);
        v->mode = S_MODE_LGL;
        v->Class = token_class(S_MODE_LGL, ev);
        return v;
    }
    s_object *cplx(std::initializer_list<s_complex> values) {
        s_object *v = alcvec(S_MODE_COMPLEX, static_cast<long>(values.size()), ev);
        long i = 0;
        for (const s_complex &z : values) v->value.Complex[i++] = z;
        return v;
    }
    s_object *sgl(std::initializer_list<float> values) {
        s_object *v = alcvec(S_MODE_REAL, static_cast<long>(values.size()), ev);
        long i = 0;
        for (float f : values) v->value.Float[i++] = f;
        return v;
    }
    // Binds x in frame 1 (counted), as an assignment would.
    s_object *bind(s_object *x) {
        incr_ref_count(x, 1, get_frame_pointer(1, ev), ev);
        return x;
    }
    // set_na writes the NA pattern into the variable, which therefore needs no earlier value.
    static double na_double() {
        double d;
        set_na(&d, S_MODE_DOUBLE, nullptr);
        return d;
    }
    static s_complex na_complex() {
        s_complex z;
        set_na(&z, S_MODE_COMPLEX, nullptr);
        return z;
    }
    static constexpr int32_t kNA = static_cast<int32_t>(S_NA_WORD);

    // ---- readers ----
    // Element i of a double (or single) vector as text: "NA", "NaN", "Inf",
    // "-Inf" or the number.
    static std::string show(double v, int code) {
        // The code comes from test_na and is checked before the value. NA is tested first, since
        // any other nonzero code is shown as NaN.
        if (code == NA_CODE_NA) return "NA";
        if (code) return "NaN";
        if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
        char buf[40];
        // Fifteen digits show 0.1 as "0.1"; seventeen would bring out the rounding of the binary
        // value.
        std::snprintf(buf, sizeof buf, "%.15g", v);
        return buf;
    }
    static std::vector<std::string> shown(s_object *v) {
        std::vector<std::string> out;
        for (long i = 0; i < v->length; i++) {
            switch (v->mode) {
            case S_MODE_DOUBLE:
                out.push_back(show(v->value.Double[i], test_na(v->value.Double + i, S_MODE_DOUBLE, nullptr)));
                break;
            case S_MODE_REAL:
                // The float is widened to double first, so 0.1f appears as 0.100000001490116 and
                // not as 0.1.
                out.push_back(show(v->value.Float[i], test_na(v->value.Float + i, S_MODE_REAL, nullptr)));
                break;
            case S_MODE_LGL:
                // NA is tested first, or it would be shown as an ordinary T or F.
                out.push_back(v->value.Long[i] == kNA ? "NA" : (v->value.Long[i] ? "T" : "F"));
                break;
            case S_MODE_INT:
                out.push_back(v->value.Long[i] == kNA ? "NA" : std::to_string(v->value.Long[i]));
                break;
            case S_MODE_COMPLEX: {
                const s_complex &z = v->value.Complex[i];
                // The code is a set of bits, with separate NaN bits for the two parts, while the
                // NA bit makes the whole element NA.
                int c = test_na(&z, S_MODE_COMPLEX, nullptr);
                if (c & NA_CODE_NA) {
                    out.push_back("NA");
                } else {
                    // A negative imaginary part prints its own minus, so a plus is added only when
                    // the sign bit is clear or the part is NaN: 1-2i and 1+NaNi. Testing the sign
                    // bit and not z.im < 0 keeps a negative zero as 1-0i.
                    out.push_back(show(z.re, c & NA_CODE_NAN) + ((c & NA_CODE_NAN_IM) || !std::signbit(z.im) ? "+" : "") +
                                  show(z.im, c & NA_CODE_NAN_IM) + "i");
                }
                break;
            }
            // Other modes still give one text per element, so the length of the result matches the
            // vector.
            default: out.push_back("?");
            }
        }
        return out;
    }
    // The data part of a result (a structure's first component).
    static s_object *data(s_object *x) {
        return x->mode == S_MODE_STRUCTURE ? x->value.tree[0] : x;
    }
};

using texts = std::vector<std::string>;

}  // namespace ops_test
