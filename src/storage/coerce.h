// Coercion between modes: the conversion of an object's data to another mode
// (coevec/coedata/coeves), the combination of two modes, and the length
// limits of modes.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

// The converted object (worker of coevec; does not unwrap structures).
s_object *coedata(s_object *object, long mode, int strict, int copy, evaluator_record *ev);

// The mode two operands combine to.
long coerce_to(long mode1, long mode2, evaluator_record *ev);
// Least length of a language object of a mode.
long min_length(long mode);
// Fewest elements the evaluator reads from a language object of the mode:
// min_length (the shapes length<- and mode<- refuse), and the routine of a
// .Call or the wrapped call of a call with ...; 0 for names (they hold text).
// The dump and stored-object readers refuse shorter objects.
long runnable_length(long mode);
// No mode's runnable_length is above this.
inline constexpr long MOST_RUNNABLE_LENGTH = 3;
// Largest length a vector of the mode may have.
long max_length(long mode);
// 1 when *value (of mode) is an exact integer, which is then stored in place
// as a 32-bit integer; else 0.
int coe_exact_to_int(void *value, long mode);
// The same header turned into a one-component structure (in place).
s_object *coestr(s_object *object, evaluator_record *ev);

// Element conversions: a double to integer without undefined behaviour for
// the scalar reads (NA/NaN -> NA word, values saturate at the 32-bit ends;
// the coercions make NAs of values beyond the integers instead) and a
// double to single keeping NA as NA.
int32_t double_to_int32(double x);
float double_to_single(double x);
double single_to_double(float x);

extern "C" {
// The object's data in the target mode (for a structure: its data part).
// copy 63 means: copy only when the object is bound.
S_EXPORT s_object *coevec(s_object *object, long mode, int strict, int copy,
                          evaluator_record *ev);
// coevec, storing the coerced data through out and returning the structure
// with its data part replaced (or the coerced vector).
S_EXPORT s_object *coeves(s_object *object, long mode, int strict, int copy, s_object **out,
                          evaluator_record *ev);
// 1 when text is a logical word (T, TRUE, F, FALSE, NA in any case); *out is
// the value (NA word for NA and on failure).
S_EXPORT int S_char_to_lgl(const char *text, int32_t *out);
}
