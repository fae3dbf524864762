// scan(): reading data values from a connection into the vectors of a
// template, its field readers and number conversion, counting the fields
// of each line, and the number and column services built on them.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

// ---- field readers (the scanner state of line_input.h) ----
int scan_number_field(char *text, void *target, const int *separator, const long *mode,
                      evaluator_record *ev);
int scan_integer_field(char *text, int32_t *target, const int *separator, evaluator_record *ev);
int scan_special_field(const char *text, void *target, long mode, evaluator_record *ev);
int scan_signed_field(const char *text, void *target, long mode, evaluator_record *ev);
int scan_decimal_field(const char *text, int32_t *target);
long scan_field_end(const char *text, int separator);
char *scan_string_field(evaluator_record *ev);
int scan_complex_na(const char *text, s_complex *target, evaluator_record *ev);
void scan_skip_field();
[[noreturn]] void scan_field_error(long mode, evaluator_record *ev);
// Converts one numeric literal into target (integer or numeric): nonzero.
int s_scan_number(const char *text, s_object *target, evaluator_record *ev);

extern "C" {
// .Internal: index 0 scan, 2 after skipping, 1 and 3 count fields.
S_EXPORT s_object *S_scan(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *scan_count_fields(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT void s_set_fix_integer_scan(int *value);
S_EXPORT void numeric_field(char **strings, int32_t *n, double *values, int32_t *ok);
S_EXPORT void S_numeric_field_na(char **strings, int32_t *n, double *values, int32_t *ok,
                                 char **na_strings, int32_t *n_na);
// .Call: rewrites fixed columns of in as separated fields on out.
S_EXPORT s_object *s_make_fields(s_object *starts, s_object *in, s_object *out,
                                 s_object *separator, s_object *strip);
// .Call: each line's fields (separator character, "" for white space;
// text in the quote characters kept whole), as a list of character vectors.
S_EXPORT s_object *s_table_fields(s_object *lines, s_object *separator, s_object *quotes);
S_EXPORT s_object *s_table_columns(s_object *lines, s_object *separator, s_object *quotes, s_object *header);
// .Call: the texts as numbers (NA for the NA strings), or NULL when one is
// not a number.
S_EXPORT s_object *s_numeric_column(s_object *texts, s_object *na_strings);
S_EXPORT s_object *s_read_table(s_object *file, s_object *separator, s_object *quotes, s_object *header,
                                s_object *skip, s_object *na_strings, s_object *factors);
}
