// The uniform generator (Marsaglia's Super-Duper: a congruential word and a
// shift-register word combined by exclusive or), .Random.seed reading and
// writing, and the setters that place the words at chosen points.
#include "stats/distributions/distributions_state.h"
#include "eval/eval.h"
#include "stats/distributions/random.h"

#include "core/core.h"
#include "db/db.h"
#include "storage/storage.h"

namespace {

constexpr uint32_t congr_multiplier = 69069u;
// Odd, like the multiplier, so every power of the multiplier times this base is odd too, as
// load_seed_values demands of a stored seed.
constexpr uint32_t congr_base = 1803752341u;
constexpr uint32_t taus_base = 0xdc5e45a0u;

// Built from shifts and exclusive or alone, so a word of 0 stays 0.
inline void taus_step(uint32_t &t) {
    t ^= t >> 15;
    t ^= t << 17;
}

// An S assignment of .Random.seed loads the assigned values at once.
void seed_assigned(const int32_t *words, long n, evaluator_record *ev) {
    load_seed_values(words, n, nullptr, ev);
}
// The initialiser exists for its side effect of setting the hook; the bool itself is never read.
[[maybe_unused]] const bool hook_installed = (s_random_seed_hook = seed_assigned, true);

// base^exponent modulo 2^32.
uint32_t pow32(uint32_t base, uint32_t exponent) {
    // Repeated squaring, with overflow wrapping modulo 2^32 as intended. Exponent 5 (binary 101)
    // multiplies in base and base^4; exponent 0 gives 1.
    uint32_t result = 1;
    for (; exponent; exponent >>= 1) {
        if (exponent & 1u) result *= base;
        base *= base;
    }
    return result;
}

}  // namespace

void seed_words_for(int32_t i, uint32_t *congr, uint32_t *taus) {
    // The product wraps for large or negative i. Powers of 69069 repeat every 2^30 steps modulo
    // 2^32, so i and i + 1024 give the same words.
    uint32_t steps = pow32(2, 20) * static_cast<uint32_t>(i);
    *congr = pow32(congr_multiplier, steps) * congr_base;
    *taus = taus_base;
}

void seed_digits(uint32_t congr, uint32_t taus, int32_t *digits) {
    // Six digits of six bits span 36 bits, so the last digit of each word holds only the top two
    // bits and is at most 3. The word 69069 becomes 13, 55, 16, 0, 0, 0.
    for (int k = 0; k < 6; k++) {
        digits[k] = static_cast<int32_t>((congr >> (6 * k)) & 63u);
        digits[k + 6] = static_cast<int32_t>((taus >> (6 * k)) & 63u);
    }
}

void load_seed_values(const int32_t *values, long n, s_object *culprit, evaluator_record *ev) {
    distributions_state &st = distributions_st();
    // Everything is checked before a word changes: a refused seed leaves
    // the generator as it was.
    if (n < seed_length) {
        if (culprit) s_error_call(culprit, ev, "Bad \".Random.seed\": should have 12 values");
        s_error(ev, "Bad \".Random.seed\": should have 12 values");
    }
    for (long k = 0; k < seed_length; k++)
        if (values[k] < 0 || values[k] > 63)
            s_error(ev, "Invalid random number seed: numbers must be between 0 and 63");
    // Horner's rule from the most significant digit down, undoing seed_digits: (16 * 64 + 55) * 64
    // + 13 = 69069.
    uint32_t taus = 0, congr = 0;
    for (long k = 11; k >= 6; k--) taus = taus * 64u + static_cast<uint32_t>(values[k]);
    for (long k = 5; k >= 0; k--) congr = congr * 64u + static_cast<uint32_t>(values[k]);
    // Multiplying by the odd multiplier keeps an odd word odd, so it never reaches 0 and S_runif
    // can leave its loop even when the other word is 0.
    if ((congr & 1u) == 0) s_error(ev, "Invalid random number seed: congruential part must be odd");
    st.seed_congr = congr;
    st.seed_taus = taus;
    st.seed_read = 1;
}

extern "C" {

double S_runif(void) {
    distributions_state &st = distributions_st();
    uint32_t u;
    // The shift leaves 31 bits. Redrawing 0 keeps the result above 0, which callers taking its
    // logarithm rely on, and the largest value is (2^31 - 1) / 2^31. Each retry advances both
    // words.
    do {
        st.seed_congr *= congr_multiplier;
        taus_step(st.seed_taus);
        u = (st.seed_taus ^ st.seed_congr) >> 1;
    } while (u == 0);
    return u / 2147483648.0;
}

double unif_rand(evaluator_record *ev) {
    if (!distributions_st().seed_read) s_error(ev, "Attempt to use S_runif() before reading seed");
    return S_runif();
}

void seed_in(s_object *vector, evaluator_record *ev) {
    if (vector) {
        s_object *seed = coevec(vector, S_MODE_INT, 1, 63, ev);
        load_seed_values(seed->value.Long, seed->length, seed, ev);
        return;
    }
    s_object *found = Random_seed_name ? get_data(Random_seed_name, ev) : nullptr;
    // The main library holds a seed, so a project draws before it has one
    // of its own; the first seed_out puts one in the working database.
    if (!found) s_error(ev, "Can't find \".Random.seed\"");
    s_object *seed = coevec(found, S_MODE_INT, 1, 63, ev);
    // Stricter than load_seed_values, which accepts longer vectors and ignores what follows the
    // twelfth value.
    if (seed->length != seed_length)
        s_error_call(seed, ev, "Bad \".Random.seed\": should have 12 values");
    load_seed_values(seed->value.Long, seed->length, seed, ev);
}

void seedin(s_object *vector, evaluator_record *ev) { seed_in(vector, ev); }

void seed_out(s_object *vector, evaluator_record *ev) {
    distributions_state &st = distributions_st();
    s_object *seed;
    {
        // The inner block limits the changed allocation frame to this one allocation.
        scoped_alloc_frame in_top(1, ev);
        seed = alcvec(S_MODE_INT, seed_length, ev);
    }
    seed_digits(st.seed_congr, st.seed_taus, seed->value.Long);
    if (vector)
        for (long k = 0; k < seed_length && k < vector->length; k++)
            vector->value.Long[k] = seed->value.Long[k];
    if (Random_seed_name) assign_obj(Random_seed_name, seed, nullptr, 1, ev);
    // Ends the series: unif_rand, norm_rand and gamma_rand refuse to draw until a seed is loaded
    // again.
    st.seed_read = 0;
}

void seedout(s_object *vector, evaluator_record *ev) { seed_out(vector, ev); }

void setseed(int32_t *i) {
    distributions_state &st = distributions_st();
    seed_words_for(*i, &st.seed_congr, &st.seed_taus);
    seed_out(nullptr, S_evaluator);
    // seed_out has just cleared the flag, but the words are still the ones stored, so draws may
    // follow without a seed_in.
    st.seed_read = 1;
}

void setseed_congrval(int32_t *k) {
    evaluator_record *ev = S_evaluator;
    // Loads the stored seed first so that the shift-register word is written back unchanged. A
    // negative k wraps and steps backwards from the base.
    seed_in(nullptr, ev);
    distributions_st().seed_congr = pow32(congr_multiplier, static_cast<uint32_t>(*k)) * congr_base;
    seed_out(nullptr, ev);
}

void setseed_tausval(int32_t *k) {
    evaluator_record *ev = S_evaluator;
    distributions_state &st = distributions_st();
    seed_in(nullptr, ev);
    st.seed_taus = taus_base;
    // Taken one step at a time, so the cost grows with k, which is read as unsigned.
    for (uint32_t n = static_cast<uint32_t>(*k); n; n--) taus_step(st.seed_taus);
    seed_out(nullptr, ev);
}

void S_pow32(double *a, double *b, double *result) {
    // Going through a 64-bit integer lets negative values wrap, -1 becoming 4294967295; converting
    // a negative double straight to unsigned is undefined.
    auto word = [](double v) { return static_cast<uint32_t>(static_cast<int64_t>(v)); };
    *result = pow32(word(*a), word(*b));
}

s_object *S_setseed(s_object *call, s_object *args, evaluator_record *ev) {
    if (!args || args->length < 1) s_error_call(call, ev, "Argument seed not numeric");
    // The seed given may be a bound double: read through a copy.
    s_object *v = coevec(args->value.tree[0], S_MODE_INT, 0, 63, ev);
    if (!v || v->length < 1) s_error_call(call, ev, "Argument seed not numeric");
    int32_t i = v->value.Long[0];
    // Must come before setseed, which would take the NA word for an ordinary integer.
    if (test_na(&i, S_MODE_INT, ev)) s_error_call(call, ev, "Cannot use NA for seed");
    setseed(&i);
    return blt_in_NULL;
}

}  // extern "C"
