// rs_ with the leading dimension and the order as one integer pair, and
// matz before w.
#include "numerical/linear_algebra/eigen.h"
#include "numerical/linear_algebra/linear_algebra.h"

extern "C" void crs_(double *a, const int *dims, const int *matz, double *w, double *z,
                     double *fv1, double *fv2, int *ierr) {
    rs_(&dims[0], &dims[1], a, w, matz, z, fv1, fv2, ierr);
}
