// Message encoders (one or two strings or numbers formatted into a text of
// the current storage frame), the number formats, and enc_data, the values
// of an atomic vector as text.
#pragma once

#include <S.h>

struct evaluator_record;

// Current formats ("%ld", and the short or full-precision floating forms,
// as set_full_precision chose) and the widths kept beside them.
inline constexpr const char *Integer_format = "%ld";
const char *Single_format();
const char *Double_format();
const char *Complex_format();
inline constexpr int Integer_width = 10, Single_width = 9, Double_width = 17, Complex_width = 36;

// Shared texts of enc_data results (never copied).
extern const char *const enc_NA_text;    // "NA"
extern const char *const enc_NaN_text;   // "NaN"
extern const char *const enc_Inf_text;   // "Inf"
extern const char *const enc_mInf_text;  // "-Inf"
extern const char *const enc_TRUE_text;  // "TRUE"
extern const char *const enc_FALSE_text; // "FALSE"

// Character vector of the object's values as text.
s_object *enc_data(s_object *object, evaluator_record *ev);

extern "C" {
// Each result is a new text in the current storage frame.  The format holds
// one printf conversion per argument ("%s", "%d", "%ld", "%g", "%lg", "%f" ...).
S_EXPORT char *encs1(const char *format, const char *string, evaluator_record *ev);
S_EXPORT char *encs2(const char *format, const char *string1, const char *string2,
                     evaluator_record *ev);
S_EXPORT char *enci1(const char *format, long value, evaluator_record *ev);
S_EXPORT char *enci2(const char *format, long value1, long value2, evaluator_record *ev);
S_EXPORT char *encr1(const char *format, double value, evaluator_record *ev);
S_EXPORT char *encd1(const char *format, double value, evaluator_record *ev);

// Builds the formats (once, at session start-up) and selects the short ones.
S_EXPORT void make_formats(void);
// Nonzero *flag selects the full-precision formats, 0 the short ones; *flag
// receives the previous state (1 full, 0 short).
S_EXPORT void set_full_precision(int *flag);
}
