// The iteration summary of the second minimiser: column headers, one line
// per listed iteration, the stop message, final statistics and the tables
// of the initial and final points, one line at a time through the shared
// output line to the engine's standard output.
#include <cmath>
#include <cstring>

#include "ffi/ffi.h"
#include "numerical/optimisation/second/second.h"

#define IV(k) iv[(k) - 1]
#define V(k) v[(k) - 1]

namespace {

// The length is passed twice: by address as an ordinary argument, and by value at the end, where
// Fortran calling conventions commonly expect the hidden length of a character argument.
void text(const char *s) {
    const int32_t n = static_cast<int32_t>(std::strlen(s)), unquoted = 0;
    encs00_(s, &n, &unquoted, std::strlen(s));
}

void integer(int32_t i, int32_t w) { enci00_(&i, &w); }

// The value is narrowed to single precision before encoding, so only about seven significant
// digits carry information, whatever width and digit count are asked for. Both counts are taken by
// value so that their addresses can be handed on.
void real(double x, int32_t w, int32_t d) {
    const float f = static_cast<float>(x);
    const int32_t e = 0;
    encr00_(&f, &w, &d, &e);
}

// The helpers above only add to the pending line, so each row needs one call here after its last
// field.
void end_line() {
    const int32_t unit = 1;
    prtfil_(&unit);
}

void line(const char *s) {
    text(s);
    end_line();
}

// The relative reductions: actual, predicted and Newton-predicted.
struct ratios {
    double reldf, preldf, npreldf;
};

ratios reductions(const double *v) {
    const double fs = std::fmax(std::fabs(V(13)), std::fabs(V(10)));
    // The negated comparison catches NaN as well as a scale of zero, so no division by either
    // takes place. With V(10) = 8, V(13) = 10 and V(11) = 2 the scale is 10 and reldf is 0.2.
    if (!(fs > 0.0)) return {0.0, 1.0, 1.0};
    return {V(11) / fs, V(7) / fs, V(6) / fs};
}

const char *short_header = "   it    nf      f        reldf      preldf     reldx";
const char *long_tail = "      stppar     d*step     npreldf";

// The size of IV(19) sets how often a line appears and its sign the layout: positive adds the
// three long columns. With IV(19) = -3, two calls at code 2 only raise IV(34) to 1 and 2, and the
// third prints. Any other code prints at once, whatever the count.
void iteration_line(int32_t *iv, const double *v) {
    const int32_t k = IV(19);
    if (IV(1) == 2) {
        IV(34) = IV(34) + 1;
        if (IV(34) < std::abs(k)) return;
    }
    IV(34) = 0;
    const ratios r = reductions(v);
    // The headers are printed once and the flag cleared; the final table and statistics set it
    // again, so iteration lines that follow them get fresh headers.
    if (IV(29) == 1) {
        text(short_header);
        if (k > 0) text(long_tail);
        end_line();
        IV(29) = 0;
    }
    text(" ");
    integer(IV(31), 5);
    integer(IV(6), k < 0 ? 6 : 5);
    real(V(10), 11, 3);
    real(r.reldf, 11, 3);
    real(r.preldf, 11, 3);
    real(V(17), 11, 3);
    if (k > 0) {
        real(V(5), 11, 3);
        real(V(2), 11, 3);
        real(r.npreldf, 11, 3);
    }
    end_line();
}

void final_table(int32_t *iv, const int32_t n, const double *d, const double *g,
                 const double *x) {
    // Set here as well as in summary, because the code 15 exit reaches this table directly.
    IV(29) = 1;
    line("     i     final x(i)        d(i)          g(i)");
    for (int32_t i = 0; i < n; ++i) {
        text(" ");
        integer(i + 1, 5);
        real(x[i], 17, 6);
        real(d[i], 14, 3);
        real(g[i], 14, 3);
        end_line();
    }
}

void summary(const double *d, const double *g, int32_t *iv, const int32_t n, const double *v,
             const double *x) {
    IV(29) = 1;
    // IV(22) switches the statistics and IV(23) the table, independently of each other.
    if (IV(22) != 0) {
        const ratios r = reductions(v);
        text(" function");
        real(V(10), 17, 6);
        text("  reldx");
        real(V(17), 18, 4);
        end_line();
        text(" function evaluations:");
        integer(IV(6), 4);
        text("   gradient evaluations:");
        integer(IV(30), 4);
        end_line();
        text(" preldf");
        real(r.preldf, 17, 4);
        text("  npreldf");
        real(r.npreldf, 16, 4);
        end_line();
    }
    if (IV(23) != 0) final_table(iv, n, d, g, x);
}

// The table of the initial point; true when it was printed or not asked.
void initial_table(const int32_t *iv, const int32_t n, const double *d, const double *x) {
    if (IV(24) == 0) return;
    line("     i    initial x(i)       d(i)");
    for (int32_t i = 0; i < n; ++i) {
        text(" ");
        integer(i + 1, 5);
        real(x[i], 17, 6);
        real(d[i], 14, 3);
        end_line();
    }
}

}  // namespace

extern "C" void itsumu_(const double *d, const double *g, int32_t *iv, const int32_t *n,
                        const double *v, const double *x) {
    // A zero in IV(21) silences everything below, and the header flag and line count then stay
    // untouched.
    if (IV(21) == 0) return;
    const int32_t code = IV(1);
    if (code < 2 || code > 15) {
        text("***** iv(1) =");
        integer(code, not_given_marker);
        text(" *****");
        end_line();
        return;
    }
    const int32_t k = IV(19);
    // This runs before the switch, so the last iteration line stands above its stop message. Codes
    // 12 and up skip it.
    if (k != 0 && code < 12) iteration_line(iv, v);
    static const char *const stop_messages[] = {
        "***** x-convergence *****",
        " ***** relative function convergence ***** ",
        " ***** x- and relative function convergence *****",
        "***** absolute function convergence *****",
        "***** singular convergence *****",
        "***** false convergence *****",
        "***** function evaluation limit *****",
        "***** iteration limit *****",
        "***** stopx *****",
    };
    switch (code) {
        case 2: return;
        case 12: {
            initial_table(iv, *n, d, x);
            // The headers for the run are printed just below, so the flag is cleared to keep the
            // first iteration line from repeating them, and the count of skipped lines starts
            // afresh.
            IV(29) = 0;
            IV(34) = 0;
            if (k == 0) return;
            text("    it    nf      f       reldf      preldf     reldx");
            if (k > 0) text(long_tail);
            end_line();
            text("     0     1");
            real(V(10), 11, 3);
            end_line();
            return;
        }
        case 13:
            line("***** bad starting point *****");
            initial_table(iv, *n, d, x);
            return;
        case 14: line("***** bad parameters to assess *****"); return;
        case 15:
            line("***** g could not be computed *****");
            // The gradient is tabulated only once an iteration has been counted; before that the
            // table without g is used.
            if (IV(31) > 0)
                final_table(iv, *n, d, g, x);
            else
                initial_table(iv, *n, d, x);
            return;
        default:
            // Only codes 3 to 11 get here, matching the nine messages: code 3 takes entry 0 and
            // code 11 entry 8.
            line(stop_messages[code - 3]);
            summary(d, g, iv, *n, v, x);
    }
}
