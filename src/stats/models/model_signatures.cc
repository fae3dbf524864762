// The argument signatures of the model routines reached by .C: every
// array is checked against the counts that size it before the routine runs.
#include "ffi/ffi_types.h"

// Each row pairs a routine's name with one string of space-separated arguments, written
// name:type[extent]. An extent is arithmetic over other arguments in the same string, and may name
// one that comes later, as formula:list[n] does before n:int. So renaming a count means renaming
// it in every extent that uses it. For ems_coef with n = 3, coefficients is sized at (3+1)*(3+1) =
// 16 doubles, while terms and weights have 3 each. An entry with no brackets, such as formula:list
// in un_abbrev, states no length. Strings split over lines are joined by the compiler, so the
// space before the closing quote keeps two arguments apart.
KELB_ARG_SIGNATURES(model_signatures) = {
    {"terms_pass1", "formula:list[n] n:int nvar:int response:int"},
    {"terms_pass2",
     "terms:list[nt] nt:int nv:int factors:int[nv*nt] in.marks:int[nt] order:int[nt] variables:list[nv] "
     "labels:chr[nt] intercept:int specials:chr[nspecial] nspecial:int special:int[nv] response:int neg.out:int"},
    {"good_fit", "candidates:int[len*n] n:int pattern:int[len] scores:int[n] len:int"},
    {"un_abbrev", "formula:list abbreviations:chr[n] names:chr[n] n:int"},
    {"ems_coef", "coefficients:dbl[(n+1)*(n+1)] terms:int[n] weights:dbl[n] n:int"},
    {"bit_xpd", "terms:int[n] n:int positions:int[nbits*n] nbits:int"},
    {"bit_generate", "patterns:int[count] count:int nfactors:int order:int"},
    {"S_Zcol", "nrow:int ncol:int nnz:int counts:int[ncol] rows:int[nnz] values:dbl[nnz] columns:int[nnz] "
               "cells:dbl[nnz] offsets:int[ncol]"},
    {"S_Zrow", "nrow:int ncol:int nnz:int integers:int[nnz] values:dbl[nnz] cell.integers:int[nnz] cells:dbl[nnz] "
               "offsets:int[nrow]"},
};

// The subset searches: np positions, the triangle of at least ntri values.
// The routines check ntri against np and their ranges against np; these
// hold every array to the counts those checks trust.
KELB_ARG_SIGNATURES(subset_signatures) = {
    {"swclear", "np:int ntri:int d:dbl[np] tri:dbl[ntri] proj:dbl[np] sse:dbl[1] ier:int[1]"},
    {"swinclud", "np:int ntri:int weight:dbl[1] xrow:dbl[np] y:dbl[1] d:dbl[np] tri:dbl[ntri] proj:dbl[np] "
                 "sse:dbl[1] ier:int[1]"},
    {"swtolset", "np:int ntri:int d:dbl[np] tri:dbl[ntri] eps:dbl[1] tol:dbl[np] work:dbl[np] ier:int[1]"},
    {"swss", "np:int d:dbl[np] proj:dbl[np] sse:dbl[1] rss:dbl[np] ier:int[1]"},
    {"swvmove", "np:int ntri:int posvar:int[np] d:dbl[np] tri:dbl[ntri] proj:dbl[np] rss:dbl[np] from:int[1] "
                "to:int[1] tol:dbl[np] ier:int[1]"},
    {"swadd1", "np:int ntri:int d:dbl[np] tri:dbl[ntri] proj:dbl[np] first:int[1] last:int[1] tol:dbl[np] "
               "ss:dbl[np] sxx:dbl[np] sxy:dbl[np] smax:dbl[1] jmax:int[1] ier:int[1]"},
    {"swdrop1", "np:int ntri:int d:dbl[np] tri:dbl[ntri] proj:dbl[np] first:int[1] last:int[1] tol:dbl[np] "
                "ss:dbl[np] wk:dbl[np] smin:dbl[1] jmin:int[1] ier:int[1]"},
    {"swinitr", "np:int maxsize:int nkeep:int bound:dbl[maxsize] bestrss:dbl[ir*nkeep] ir:int "
                "bestset:int[il*nkeep] il:int posvar:int[maxsize] rss:dbl[maxsize] ier:int[1] unused:any"},
    {"swreport", "k:int ssq:dbl[1] bound:dbl[maxsize] maxsize:int bestrss:dbl[ir*nkeep] ir:int nkeep:int "
                 "bestset:int[il*nkeep] il:int posvar:int[k]"},
    {"swexadd1", "k:int rss:dbl[last] bound:dbl[maxsize] maxsize:int bestrss:dbl[ir*nkeep] ir:int nkeep:int "
                 "bestset:int[il*nkeep] il:int posvar:int[last] smax:dbl[1] jmax:int[1] ss:dbl[last] "
                 "wk:dbl[last] last:int"},
    {"swlsort", "bestset:int[il*nkeep] il:int nkeep:int maxsize:int"},
    {"swshell", "list:int[n] n:int"},
    {"swxhaust", "np:int ntri:int d:dbl[np] tri:dbl[ntri] proj:dbl[np] first:int[1] last:int[1] "
                 "posvar:int[np] tol:dbl[np] rss:dbl[np] bound:dbl[maxsize] maxsize:int bestrss:dbl[ir*nkeep] "
                 "ir:int nkeep:int bestset:int[il*nkeep] il:int wk:dbl[lwk] lwk:int iwk:int[liwk] liwk:int "
                 "ier:int[1]"},
    {"swforwrd", "np:int ntri:int d:dbl[np] tri:dbl[ntri] proj:dbl[np] first:int[1] last:int[1] size:int[1] "
                 "nobs:int[1] posvar:int[np] eps:dbl[1] tol:dbl[np] rss:dbl[np] bound:dbl[maxsize] maxsize:int "
                 "bestrss:dbl[ir*nkeep] ir:int nkeep:int bestset:int[il*nkeep] il:int wk:dbl[3*np] "
                 "step:dbl[lstep] lstep:int ier:int[1]"},
    {"swbakwrd", "np:int ntri:int d:dbl[np] tri:dbl[ntri] proj:dbl[np] first:int[1] last:int[1] size:int[1] "
                 "nobs:int[1] posvar:int[np] eps:dbl[1] tol:dbl[np] rss:dbl[np] bound:dbl[maxsize] maxsize:int "
                 "bestrss:dbl[ir*nkeep] ir:int nkeep:int bestset:int[il*nkeep] il:int wk:dbl[3*np] "
                 "step:dbl[lstep] lstep:int ier:int[1]"},
    {"swefroym", "np:int ntri:int d:dbl[np] tri:dbl[ntri] proj:dbl[np] first:int[1] last:int[1] fin:dbl[1] "
                 "fout:dbl[1] size:int[1] nobs:int[1] posvar:int[np] tol:dbl[np] eps:dbl[1] rss:dbl[np] "
                 "bound:dbl[maxsize] maxsize:int bestrss:dbl[ir*nkeep] ir:int nkeep:int bestset:int[il*nkeep] "
                 "il:int wk:dbl[3*np] step:dbl[lstep] lstep:int ier:int[1]"},
    // The entry's layout: T = (m+1)(m+2)/2; real work 3T + 9(m+2) +
    // nbest(m+2) + 3(m+1), integer work T*nbest + 4(m+1); nbest(m+1) + 2m
    // result rows, the exhaustive method's slots and the path methods' steps.
    {"swallocate",
     "data:dbl[(m+1)*n] weights:dbl[n] n:int m:int size.max:int nbest:int intercept:int[1] eps:dbl[1] "
     "fin:dbl[1] fout:dbl[1] method:int[1] forced:int "
     "rwork:dbl[3*((m+1)*(m+2)/2)+9*(m+2)+nbest*(m+2)+3*(m+1)] iwork:int[(m+1)*(m+2)/2*nbest+4*(m+1)] "
     "rss:dbl[nbest*(m+1)+2*m] which:int[m*(nbest*(m+1)+2*m)] size:int[nbest*(m+1)+2*m] "
     "fstat:dbl[nbest*(m+1)+2*m] ier:int[1]"},
};
