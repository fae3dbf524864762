// The declared argument signatures of the clustering routines that S code
// calls through .Fortran: modes, counts and the lengths the routines rely on.
#include "ffi/arg_signatures.h"

// Pairs a routine's name with one string listing its arguments in calling order as name:mode, with
// a bracketed length for arrays of known size. Lengths are expressions over arguments of the same
// string, so renaming n, p or k there means changing the expressions too. Packed dissimilarities
// come in two sizes: n*(n-1)/2+1 for the meet layout, which keeps a slot for an object with
// itself, and n*(n-1)/2 for the column-wise one; n = 4 gives 7 and 6. A change to a routine's
// parameters must be made here as well. Adjacent literals join, so the blank ending a continued
// piece separates two arguments.
KELB_ARG_SIGNATURES(cluster_signatures) = {
    {"daisy", "n:int p:int x:dbl[n*p] misval:dbl[p] misflag:int[p] datakind:chr vartype:chr metric:int "
               "diss:dbl[n*(n-1)/2+1]"},
    {"ddistca", "x:dbl[n*p] n:int p:int diss:dbl[n*(n-1)/2] method:int"},
    {"meetcols", "n:int meet:dbl[n*(n-1)/2+1] cols:dbl[n*(n-1)/2] to:int"},
    {"pam", "n:int p:int k:int x:dbl[n*p] diss:dbl[n*(n-1)/2+1] dissin:int misval:dbl[p] misflag:int[p] "
             "metric:int nearmed:int[n] medflag:int[n] members:int[n] work1:dbl[n] work2:dbl[n] avsil:dbl[n] "
             "sep:dbl[k] avsilall:dbl medoid:int[k] obj:dbl[2] clu:int[n] clusinfo:dbl[k*5] silinfo:dbl[n*4] "
             "isol:int[k]"},
    {"clara", "n:int p:int k:int x:dbl[n*p] nsamples:int m:int diss:dbl[m*(m-1)/2+1] hasmis:int misval:dbl[p] "
               "misflag:int[p] metric:int medflag:int[m] sample:int[m] bestsample:int[m] medsamp:int[k] "
               "bestmed:int[k] radus:dbl[k] avgd:dbl[k] ratio:dbl[k] bestavg:dbl[k] bestmax:dbl[k] "
               "bestratio:dbl[k] size:int[k] obj:dbl avsil:dbl[k] avsilall:dbl silinfo:dbl[m*4] stop:int "
               "work1:dbl[m] work2:dbl[m] work3:dbl[m] iwork1:int[m] iwork2:int[m] iwork3:int[m] "
               "iwork4:int[m] iwork5:int[k] iwork6:int[k]"},
    {"fanny", "n:int p:int k:int x:dbl[n*p] diss:dbl[n*(n-1)/2] dissin:int misval:dbl[p] misflag:int[p] "
               "metric:int iwork1:int[n] iwork2:int[n] iwork3:int[n] work1:dbl[n] u:dbl[n*k] dp:dbl[n*k] "
               "avsil:dbl[k] label:int[k] esp:dbl[k] ef:dbl[k] work2:dbl[n] avsilall:dbl pcoef:dbl "
               "pcoefnorm:dbl obj:dbl[2] clu:int[n] silinfo:dbl[n*4] tol:dbl"},
    {"twins", "n:int p:int x:dbl[n*p] diss:dbl[n*(n-1)/2+1] diss2:dbl[n*(n-1)/2+1] dissin:int misval:dbl[p] "
               "misflag:int[p] metric:int alg:int method:int csize:int[n] order:int[n] height:dbl[n] coef:dbl "
               "merge:int[(n-1)*2]"},
    {"mona", "n:int p:int x:chr err:int step:int[n] order:int[n] size:int[n] var:int[n] missing:int[p]"},
    {"kmns", "a:dbl[m*d] m:int d:int c:dbl[k*d] k:int own:int[m] alt:int[m] size:int[k] rem:dbl[k] add:dbl[k] "
              "upd:int[k] gain:dbl[m] qt:int[k] live:int[k] stages:int wss:dbl[k] fault:int"},
    {"vexalclusterspannel", "n:int p:int x:dbl[n*(p+1)] eps:dbl dist:dbl[n] cov:dbl[(p+1)*(p+1)] sums:dbl[p] "
                             "squares:dbl[p] w:dbl[n] row:dbl[p+1] ierr:int maxit:int"},
    {"mclust", "x:real[ldx*p] ldx:int n:int p:int digits:int[p] scale:real[p] shape:real[p] model:int noise:int "
                "w:real[lw] lw:int ierr:int nksize:int[n-1] merge:int[2*(n-1)] crit:real[n-1] omega:real eps:real "
                "big:real divisor:int"},
    {"mreloc", "x:real[ldx*p] ldx:int n:int p:int digits:int[p] scale:real[p] shape:real[p] model:int noise:int "
                "class:int[n] maxit:int w:real[lw] lw:int ierr:int omega:real eps:real big:real divisor:int "
                "crit:real[3]"},
    {"mtree", "n:int merge:int[2*(n-1)] order:int[n] work:int[n]"},
    {"mclass", "n:int ncl:int nclcur:int merge:int[2*(n-1)] stage:int[n-1] label:int[n]"},
};
