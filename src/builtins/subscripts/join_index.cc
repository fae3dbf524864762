// S_join_index: the two codings are walked in step, code by code; a code
// held by one side only pairs with a missing position when the other side
// is augmented.
#include "builtins/subscripts/join_index.h"

#include "core/core.h"

namespace {

constexpr int32_t NA_INT = static_cast<int32_t>(na_pattern);

// The last code that is not missing, 0 when there is none.
long last_code(const s_object *v) {
    for (long i = v->length; i-- > 0;)
        if (v->value.Long[i] != NA_INT) return v->value.Long[i];
    return 0;
}

// The run of elements equal to code from *at.
long run_of(const s_object *v, long at, long code) {
    long n = 0;
    while (at + n < v->length && v->value.Long[at + n] == code) n++;
    return n;
}

}  // namespace

extern "C" s_object *S_join_index(s_object *X, s_object *Y, s_object *augmentX, s_object *augmentY) {
    evaluator_record *ev = S_evaluator;
    if (X->Class != s_integer_class() || Y->Class != s_integer_class())
        s_error(ev, "S_join_index: X or Y not of class integer");
    if (augmentX->Class != s_logical_class() || augmentY->Class != s_logical_class())
        s_error(ev, "S_join_index: augmentX or augmentY not of class logical");
    if (augmentX->length != 1 || augmentY->length != 1)
        s_error(ev, "S_join_index: augmentX or augmentY not scalar");
    bool augX = augmentX->value.Long[0] == 1, augY = augmentY->value.Long[0] == 1;
    long maxX = last_code(X), maxY = last_code(Y), max = maxX > maxY ? maxX : maxY;
    s_object *xs = nullptr, *ys = nullptr;
    for (int pass = 0; pass < 2; pass++) {
        long ix = 0, iy = 0, total = 0;
        for (long k = 1; k <= max; k++) {
            long cx = run_of(X, ix, k), cy = run_of(Y, iy, k);
            bool nax = false, nay = false;
            if (augX && cx == 0) cx = 1, nax = true;
            if (augY && cy == 0) cy = 1, nay = true;
            if (pass == 1)
                for (long b = 0; b < cy; b++)
                    for (long a = 0; a < cx; a++, total++) {
                        xs->value.Long[total] = nax ? NA_INT : static_cast<int32_t>(ix + a + 1);
                        ys->value.Long[total] = nay ? NA_INT : static_cast<int32_t>(iy + b + 1);
                    }
            else
                total += cx * cy;
            if (!nax) ix += cx;
            if (!nay) iy += cy;
        }
        if (pass == 0) {
            xs = alcvec(S_MODE_INT, total, ev);
            ys = alcvec(S_MODE_INT, total, ev);
        }
    }
    s_object *result = alcvec(S_MODE_LIST, 2, ev);
    result->value.tree[0] = xs;
    result->value.tree[1] = ys;
    return result;
}
