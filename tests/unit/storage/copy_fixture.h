// Shared fixture of the copy, coercion, encoder, helper and API tests: the
// layer fixture with warnings queued, the raised message of a failing call,
// the queued warnings, and builders of small vectors.  StorageTest stands on
// the layer fixture; the tests of a layer above storage take
// StorageTestOn<...> on that layer's fixture (its header included first).
#pragma once

#include "layer_fixture.h"
#include "single_bits.h"

#include "core/evaluator.h"
#include "core/core.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace copy_test {

// The double NA: the NA word in both halves (a signalling NaN).
inline constexpr uint64_t NA_DOUBLE_BITS = 0x7ff000017ff00001ull;
inline constexpr int32_t NA_WORD = 0x7ff00001;

inline double na_double() {
    double d;
    std::memcpy(&d, &NA_DOUBLE_BITS, sizeof d);
    return d;
}
inline uint64_t bits_of(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
inline uint32_t bits_of(float f) { return kelb_test::bits(f); }
inline float na_single() { return kelb_test::from_bits(kelb_test::single_na); }

template <typename Base>
class StorageTestOn : public Base {
  protected:
    using Base::ev;
    void SetUp() override {
        Base::SetUp();
        saved_options = *ev->options;
        ev->options->warn = 0;
        kelb_test::queued_warnings();
    }
    void TearDown() override {
        if (ev && ev->options) *ev->options = saved_options;
        Base::TearDown();
    }

    // The message a call raises (without the report around it), or "(no error)".
    template <typename F>
    std::string error_of(F fn) {
        return kelb_test::error_of(ev, fn);
    }

    // The warnings queued since the last call, oldest first.
    std::vector<std::string> warnings() { return kelb_test::queued_warnings(); }

    s_object *dbl(std::initializer_list<double> v) {
        s_object *x = alcvec(S_MODE_DOUBLE, static_cast<long>(v.size()), ev);
        long i = 0;
        for (double d : v) std::memcpy(x->value.Double + i++, &d, sizeof d);
        return x;
    }
    s_object *ints(std::initializer_list<int32_t> v, long mode = S_MODE_INT) {
        s_object *x = alcvec(mode, static_cast<long>(v.size()), ev);
        long i = 0;
        for (int32_t w : v) x->value.Long[i++] = w;
        return x;
    }
    s_object *lgl(std::initializer_list<int32_t> v) { return ints(v, S_MODE_LGL); }
    s_object *strs(std::initializer_list<const char *> v) {
        s_object *x = alcvec(S_MODE_CHAR, static_cast<long>(v.size()), ev);
        long i = 0;
        for (const char *s : v) x->value.String[i++] = const_cast<char *>(s);
        return x;
    }
    // The texts of a character vector; the missing string (by identity)
    // shows as "<missing>".
    std::vector<std::string> texts(const s_object *x) {
        std::vector<std::string> out;
        for (long i = 0; i < x->length; i++)
            out.emplace_back(x->value.String[i] == na_string ? "<missing>" : x->value.String[i]);
        return out;
    }
    double dbl_at(const s_object *x, long i) {
        double d;
        std::memcpy(&d, x->value.Double + i, sizeof d);
        return d;
    }

    options_record saved_options{};
};

using StorageTest = StorageTestOn<kelb_test::LayerTest>;

}  // namespace copy_test
