// The small routines compiled code reaches the engine by: labelled vector
// printing (dblepr_, realpr_, intpr_), S warnings, the option warn and the
// page width, missing values, and four coercions of S objects.  The names
// ending in an underscore take every argument by reference, as Fortran
// passes them; a character argument's hidden length comes after the others
// (gfortran): the explicit counts say how much is used, and the printing
// routines read the hidden length only to stop a count of -1 at its end.
#include <S.h>

#include <cstring>

#include "core/core.h"
#include "core/evaluator.h"
#include "io/io.h"
#include "storage/storage.h"

namespace {

constexpr int32_t INTEGER_NA = S_NA_WORD;

// Writes the label line, then the n values as an S vector of the mode.
int print_labelled(const char *label, size_t label_length, int nchar, const void *x, int n, long mode,
                   size_t size) {
    evaluator_record *ev = S_evaluator;
    S_newio_stream *out = ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
    if (!label) label = "";
    // A negative count writes up to the zero byte; a Fortran text has none,
    // so never past its hidden length.
    if (nchar < 0) nchar = static_cast<int>(strnlen(label, label_length));
    S_newio_fprintf(out, "%.*s\n", nchar, label);
    ok_flush(out, ev);
    s_object *v = alcvec(mode, n, ev);
    if (n > 0) std::memcpy(v->value.Ptr, x, size * static_cast<size_t>(n));
    s_pratom(v, blt_in_TRUE, blt_in_TRUE);
    return 0;
}

s_object *coerced(s_object *x, long mode) {
    return coedata(x, mode, 0, x->frame != nullptr, S_evaluator);
}

}  // namespace

extern "C" {

// ---- printing -------------------------------------------------------------

S_EXPORT int dblepr_(const char *label, const int *nchar, const double *x, const int *n, size_t length) {
    return print_labelled(label, length, *nchar, x, *n, S_MODE_DOUBLE, sizeof(double));
}
S_EXPORT int DBLEPR(const char *label, const int *nchar, const double *x, const int *n, size_t length) {
    return print_labelled(label, length, *nchar, x, *n, S_MODE_DOUBLE, sizeof(double));
}
S_EXPORT int realpr_(const char *label, const int *nchar, const float *x, const int *n, size_t length) {
    return print_labelled(label, length, *nchar, x, *n, S_MODE_REAL, sizeof(float));
}
S_EXPORT int INTPR(const char *label, const int *nchar, const int32_t *x, const int *n, size_t length) {
    return print_labelled(label, length, *nchar, x, *n, S_MODE_INT, sizeof(int32_t));
}
S_EXPORT int intpr_(const char *label, const int *nchar, const int32_t *x, const int *n, size_t length) {
    return print_labelled(label, length, *nchar, x, *n, S_MODE_INT, sizeof(int32_t));
}

// ---- missing values -------------------------------------------------------

S_EXPORT int isna_(const void *x, const int *mode) {
    return test_na(x, *mode, S_evaluator) != 0 ? 1 : 0;
}
S_EXPORT int navalu_(const void *) { return INTEGER_NA; }

// An empty main program for compiled code that refers to one.
S_EXPORT int MAIN__(void) { return 0; }

// ---- the option warn, the page width, warnings ------------------------------

S_EXPORT void r_getwarn(int *w) { *w = S_evaluator->options->warn; }
S_EXPORT void getwarn_(int *w) { r_getwarn(w); }
S_EXPORT void r_setwarn(const int *w) { S_evaluator->options->warn = *w; }
S_EXPORT void setwarn_(const int *w) { r_setwarn(w); }
S_EXPORT int r_getpagew(int *w) {
    *w = static_cast<int>(io_page_dim(0, "stdout"));
    return *w;
}
S_EXPORT int getpagew_(int *w) { return r_getpagew(w); }

S_EXPORT void r_warning(const char *text, const int *n) {
    evaluator_record *ev = S_evaluator;
    size_t count = *n > 0 ? static_cast<size_t>(*n) : 0;
    // A copy ending in a zero byte: the text is the caller's, counted not ended.
    struct heap_text {
        char *text;
        evaluator_record *ev;
        ~heap_text() { S_ok_free(text, ev); }
    } copy{static_cast<char *>(S_ok_calloc(count + 1, 1, ev)), ev};
    if (count > 0) std::memcpy(copy.text, text, count);
    s_warning(ev, "%s", copy.text);
}
S_EXPORT void warning_(const char *text, const int *n, size_t) { r_warning(text, n); }

// ---- coercions ---------------------------------------------------------------

S_EXPORT s_object *as_numeric_integer(s_object *x) { return coerced(x, S_MODE_DOUBLE); }
S_EXPORT s_object *as_numeric_single(s_object *x) { return coerced(x, S_MODE_DOUBLE); }
S_EXPORT s_object *as_numeric_logical(s_object *x) { return coerced(x, S_MODE_DOUBLE); }
S_EXPORT s_object *as_complex_numeric(s_object *x) { return coerced(x, S_MODE_COMPLEX); }

}  // extern "C"
