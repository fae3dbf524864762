// Helpers of the vector built-in tests on either fixture's structure
// helpers (VecTestOn): calling a .Internal routine with an argument list and
// an index, reading results back as plain C++ values, and doubles with
// chosen bit patterns.  vecfuns_support.h gives them on the layer fixture.
#pragma once

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "builtins/arithmetic/na.h"
#include "core/core.h"
#include "io/io.h"
#include "language/language.h"
#include "structure_objects.h"

namespace vecfuns_test {

using structure_test::error_of;
using structure_test::warning_of;

typedef s_object *(*internal_fn)(s_object *call, s_object *args, evaluator_record *ev);

template <typename Base>
class VecTestOn : public Base {
  protected:
    using Base::chr;
    using Base::enter_frame;
    using Base::ev;
    using Base::ints;
    using Base::list;
    using Base::num;
    void SetUp() override {
        Base::SetUp();
        enter_frame(1);
    }

    // Frame 1 with a new, empty frame object and no name table: the frame
    // lists may come from the evaluator, whose frame storage the previous
    // test's clearing has freed.
    void fresh_frame1() {
        long previous = set_alloc(CONSTANT_FRAME, ev);
        s_object *fo = alcvec(S_MODE_LIST, 0, ev);
        set_alloc(previous, ev);
        if (ev->Frames && ev->Frames->length >= 1) ev->Frames->value.tree[0] = fo;
        if (ev->f_tables) ev->f_tables[1] = nullptr;
        enter_frame(1);
    }

    // The routine called with the arguments (named when a name is given) and
    // the .Internal index.
    s_object *run(internal_fn fn, long index, std::vector<s_object *> arguments,
                  std::vector<const char *> names = {}, s_object *call = nullptr) {
        s_object *args = list(std::move(arguments), std::move(names));
        ev->internal_index = index;
        return fn(call, args, ev);
    }
    template <typename F>
    std::string error(F fn) {
        return error_of(ev, fn);
    }
    template <typename F>
    std::string warning(F fn) {
        return warning_of(ev, fn);
    }

    s_object *lgl(std::initializer_list<int32_t> values) {
        s_object *v = ints(values);
        v->mode = S_MODE_LGL;
        v->Class = token_class(S_MODE_LGL, ev);
        return v;
    }
    s_object *T() { return lgl({1}); }
    s_object *F() { return lgl({0}); }
    s_object *str(const char *s) { return chr({s}); }
    s_object *num1(double d) { return num({d}); }
    s_object *int1(int32_t i) { return ints({i}); }

    static double na_double() {
        uint32_t w[2] = {0x7ff00001u, 0x7ff00001u};
        double d;
        std::memcpy(&d, w, sizeof d);
        return d;
    }
    static constexpr int32_t NA_INT = 0x7ff00001;

    // The data part of a structure (a named vector, a matrix), else x.
    static s_object *x_data(s_object *x) {
        return x && x->mode == S_MODE_STRUCTURE ? x->value.tree[0] : x;
    }
    static std::vector<int32_t> longs(s_object *v) {
        std::vector<int32_t> out;
        if (!v || (v->mode != S_MODE_INT && v->mode != S_MODE_LGL)) return out;
        for (long i = 0; i < v->length; i++) out.push_back(v->value.Long[i]);
        return out;
    }
    static std::vector<double> doubles(s_object *v) {
        std::vector<double> out;
        if (!v || v->mode != S_MODE_DOUBLE) return out;
        for (long i = 0; i < v->length; i++) out.push_back(v->value.Double[i]);
        return out;
    }
    static bool is_na(double d) {
        uint32_t w[2];
        std::memcpy(w, &d, sizeof w);
        return w[0] == 0x7ff00001u && w[1] == 0x7ff00001u;
    }
};

}  // namespace vecfuns_test

namespace vecfuns_test {

// Text written to an engine stream while a capture is alive: the stream's
// write hook is replaced and restored.
struct stream_capture {
    S_newio_stream *stream;
    S_newio_write_fn saved;
    std::string text;
    static stream_capture *&current() {
        static stream_capture *c = nullptr;
        return c;
    }
    static long hook(S_newio_stream *, const char *bytes, long n) {
        if (current() && bytes) current()->text.append(bytes, static_cast<size_t>(n));
        return n;
    }
    explicit stream_capture(S_newio_stream *s) : stream(s), saved(s->write_fn) {
        S_newio_fflush(s);
        s->write_fn = hook;
        current() = this;
    }
    ~stream_capture() {
        S_newio_fflush(stream);
        stream->write_fn = saved;
        current() = nullptr;
    }
    std::string take() {
        S_newio_fflush(stream);
        std::string t;
        t.swap(text);
        return t;
    }
};

// While alive: SIGINT pending and acted on at the safe points, which raise
// it towards the evaluator's recovery (the evaluator is not set up here, so
// the raised signal is taken as it comes); calls counts the safe points
// that raised it.
struct pending_interrupt {
    int saved = S_process.signals_acted_on;
    static int &calls() {
        static int n = 0;
        return n;
    }
    pending_interrupt() {
        calls() = 0;
        S_process.signals_acted_on = 1;
        S_process.pending_signal = SIGINT;
    }
    ~pending_interrupt() {
        S_process.pending_signal = 0;
        S_process.signals_acted_on = saved;
    }
    // Runs fn: "Interrupt" when a safe point raised the signal.
    template <typename F>
    static std::string outcome(F &&fn) {
        try {
            fn();
        } catch (const s_raised_error &e) {
            if (e.kind != s_raised_error::signal || e.code != SIGINT) throw;
            calls()++;
            return "Interrupt";
        }
        return "";
    }
};

}  // namespace vecfuns_test
