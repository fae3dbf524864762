// Printing of atomic vectors and matrices: the number formats of a set of
// values (numsize, numstat), element widths and formatting, vectors with
// index labels and matrices in column blocks and pages that fit the page.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

struct evaluator_record;

// The format of a set of numbers, accumulated value by value.  Clearing sets
// the five ints to 0 and keeps fmt and width.
struct numsize {
    int neg;             // 1 when any value counted is negative
    int sig;             // largest count of significant digits
    int left;            // largest count of digits before the point
    int right;           // largest count of digits after the point (fixed)
    int expdig;          // exponent digits in scientific notation (3)
    char fmt;            // 'f' fixed or 'e' scientific
    signed char width;   // field width of the chosen notation
};

void zero_numsize(numsize *records, int count);
// Counts one finite double (digits significant digits); returns the width.
int numstat(double x, int digits, numsize *rec);
// Writes x into buf (size bytes) with width w; returns the length.
int prnum(double x, int w, const numsize *rec, char *buf, size_t size);

// Width of element i, counting numbers into rec (two records for complex).
int element_width(s_object *x, long i, numsize *rec, evaluator_record *ev);
// Formats element i to width w into out (at least w + 1 bytes, or the
// formatted length + 1), or prints it on the current output when out is null.
void format_element(s_object *x, long i, int w, numsize *rec, char *out, evaluator_record *ev);
// Quotes, escapes and pads one character value; out null prints it.
char *format_string(int w, const char *text, char *out, evaluator_record *ev);

// The page size: width from SGUI_PageDim, length too when interactive.
void window_size(long *width, long *length, evaluator_record *ev);

// A header copy whose values start at element k.
s_object *offset_view(s_object *x, long k, evaluator_record *ev);
// Prints the columns that fit, then the rest.
void prmatrix_block(s_object *view, long rows, long columns, long stride, char **row_labels,
                    char **col_labels, long page_width, evaluator_record *ev);

// Quote and right-justification flags of the printer.
void set_print_flags(int quote, int right);

// Shutdown: frees the element text buffers.
void print_buffersCleanup();

extern "C" {
// .Call: prints x (print TRUE) or returns its elements formatted.
S_EXPORT s_object *s_pratom(s_object *x, s_object *print, s_object *quote);
// .Call: the elements of x formatted as the printer shows them, in one
// common notation and width; trim drops the padding, nsmall is the least
// count of decimals in fixed notation, width the least width.
S_EXPORT s_object *s_format(s_object *x, s_object *trim, s_object *nsmall, s_object *width);
// .C: prints *x when *result has length 0, else formats into *result.
S_EXPORT void pratom(s_object **x, s_object **result, int32_t *quote);
// .C: prints a matrix with row and column labels (null: none).
S_EXPORT void prmatrix(s_object **x, char **row_labels, char **col_labels, int32_t *quote,
                       int32_t *right);
// .Call: prmatrix with the labels as character vectors, used only when
// they have one string per row (column); otherwise the labels are blank.
S_EXPORT s_object *s_prmatrix(s_object *x, s_object *row_labels, s_object *col_labels, s_object *quote,
                              s_object *right);
}
