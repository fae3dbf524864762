// The argument signatures of the model routines reached by .C: every
// array is checked against the counts that size it before the routine runs.
#include "ffi/arg_signatures.h"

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
