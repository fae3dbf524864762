// The 92 BLAS entry points of the engine (44 of level 1, 48 of levels 2
// and 3) under their standard names, with the gfortran calling convention:
// every argument by address, the hidden lengths of option letters at the
// end as size_t, complex function results returned by value.
#pragma once

#include <S.h>

#include <complex>
#include <cstddef>

using blas_complex8 = std::complex<float>;
using blas_complex16 = std::complex<double>;

// The entries in table order: X(name) for each.
#define KELB_BLAS_ENTRIES(X) \
    X(caxpy_) \
    X(ccopy_) \
    X(cdotc_) \
    X(cdotu_) \
    X(crotg_) \
    X(dasum_) \
    X(daxpy_) \
    X(dcopy_) \
    X(ddot_) \
    X(dnrm2_) \
    X(drot_) \
    X(drotg_) \
    X(drotm_) \
    X(drotmg_) \
    X(dscal_) \
    X(dswap_) \
    X(dzasum_) \
    X(dznrm2_) \
    X(icamax_) \
    X(idamax_) \
    X(isamax_) \
    X(izamax_) \
    X(sasum_) \
    X(saxpy_) \
    X(scasum_) \
    X(scnrm2_) \
    X(scopy_) \
    X(sdot_) \
    X(snrm2_) \
    X(srot_) \
    X(srotg_) \
    X(srotm_) \
    X(srotmg_) \
    X(sscal_) \
    X(sswap_) \
    X(zaxpy_) \
    X(zcopy_) \
    X(zdotc_) \
    X(zdotu_) \
    X(zdrot_) \
    X(zdscal_) \
    X(zrotg_) \
    X(zscal_) \
    X(zswap_) \
    X(dgbmv_) \
    X(dgemv_) \
    X(dger_) \
    X(dsbmv_) \
    X(dspmv_) \
    X(dspr_) \
    X(dspr2_) \
    X(dsymv_) \
    X(dsyr_) \
    X(dsyr2_) \
    X(dtbmv_) \
    X(dtbsv_) \
    X(dtpmv_) \
    X(dtpsv_) \
    X(dtrmv_) \
    X(dtrsv_) \
    X(zgbmv_) \
    X(zgemv_) \
    X(zgerc_) \
    X(zgeru_) \
    X(zhbmv_) \
    X(zhemv_) \
    X(zher_) \
    X(zher2_) \
    X(zhpmv_) \
    X(zhpr_) \
    X(zhpr2_) \
    X(ztbmv_) \
    X(ztbsv_) \
    X(ztpmv_) \
    X(ztpsv_) \
    X(ztrmv_) \
    X(ztrsv_) \
    X(dgemm_) \
    X(dsymm_) \
    X(dsyr2k_) \
    X(dsyrk_) \
    X(dtrmm_) \
    X(dtrsm_) \
    X(zgemm_) \
    X(zhemm_) \
    X(zher2k_) \
    X(zherk_) \
    X(zsymm_) \
    X(zsyr2k_) \
    X(zsyrk_) \
    X(ztrmm_) \
    X(ztrsm_)

enum class blas_id : int {
#define KELB_BLAS_ID(name) name,
    KELB_BLAS_ENTRIES(KELB_BLAS_ID)
#undef KELB_BLAS_ID
    count
};

extern "C" {
S_EXPORT void caxpy_(const int *, blas_complex8 *, blas_complex8 *, const int *, blas_complex8 *, const int *);
S_EXPORT void ccopy_(const int *, blas_complex8 *, const int *, blas_complex8 *, const int *);
S_EXPORT blas_complex8 cdotc_(const int *, blas_complex8 *, const int *, blas_complex8 *, const int *);
S_EXPORT blas_complex8 cdotu_(const int *, blas_complex8 *, const int *, blas_complex8 *, const int *);
S_EXPORT void crotg_(blas_complex8 *, blas_complex8 *, float *, blas_complex8 *);
S_EXPORT double dasum_(const int *, double *, const int *);
S_EXPORT void daxpy_(const int *, double *, double *, const int *, double *, const int *);
S_EXPORT void dcopy_(const int *, double *, const int *, double *, const int *);
S_EXPORT double ddot_(const int *, double *, const int *, double *, const int *);
S_EXPORT double dnrm2_(const int *, double *, const int *);
S_EXPORT void drot_(const int *, double *, const int *, double *, const int *, double *, double *);
S_EXPORT void drotg_(double *, double *, double *, double *);
S_EXPORT void drotm_(const int *, double *, const int *, double *, const int *, double *);
S_EXPORT void drotmg_(double *, double *, double *, double *, double *);
S_EXPORT void dscal_(const int *, double *, double *, const int *);
S_EXPORT void dswap_(const int *, double *, const int *, double *, const int *);
S_EXPORT double dzasum_(const int *, blas_complex16 *, const int *);
S_EXPORT double dznrm2_(const int *, blas_complex16 *, const int *);
S_EXPORT int icamax_(const int *, blas_complex8 *, const int *);
S_EXPORT int idamax_(const int *, double *, const int *);
S_EXPORT int isamax_(const int *, float *, const int *);
S_EXPORT int izamax_(const int *, blas_complex16 *, const int *);
S_EXPORT float sasum_(const int *, float *, const int *);
S_EXPORT void saxpy_(const int *, float *, float *, const int *, float *, const int *);
S_EXPORT float scasum_(const int *, blas_complex8 *, const int *);
S_EXPORT float scnrm2_(const int *, blas_complex8 *, const int *);
S_EXPORT void scopy_(const int *, float *, const int *, float *, const int *);
S_EXPORT float sdot_(const int *, float *, const int *, float *, const int *);
S_EXPORT float snrm2_(const int *, float *, const int *);
S_EXPORT void srot_(const int *, float *, const int *, float *, const int *, float *, float *);
S_EXPORT void srotg_(float *, float *, float *, float *);
S_EXPORT void srotm_(const int *, float *, const int *, float *, const int *, float *);
S_EXPORT void srotmg_(float *, float *, float *, float *, float *);
S_EXPORT void sscal_(const int *, float *, float *, const int *);
S_EXPORT void sswap_(const int *, float *, const int *, float *, const int *);
S_EXPORT void zaxpy_(const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *);
S_EXPORT void zcopy_(const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
S_EXPORT blas_complex16 zdotc_(const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
S_EXPORT blas_complex16 zdotu_(const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
S_EXPORT void zdrot_(const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, double *, double *);
S_EXPORT void zdscal_(const int *, double *, blas_complex16 *, const int *);
S_EXPORT void zrotg_(blas_complex16 *, blas_complex16 *, double *, blas_complex16 *);
S_EXPORT void zscal_(const int *, blas_complex16 *, blas_complex16 *, const int *);
S_EXPORT void zswap_(const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
S_EXPORT void dgbmv_(const char *, const int *, const int *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t);
S_EXPORT void dgemv_(const char *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t);
S_EXPORT void dger_(const int *, const int *, double *, double *, const int *, double *, const int *, double *, const int *);
S_EXPORT void dsbmv_(const char *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t);
S_EXPORT void dspmv_(const char *, const int *, double *, double *, double *, const int *, double *, double *, const int *, size_t);
S_EXPORT void dspr_(const char *, const int *, double *, double *, const int *, double *, size_t);
S_EXPORT void dspr2_(const char *, const int *, double *, double *, const int *, double *, const int *, double *, size_t);
S_EXPORT void dsymv_(const char *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t);
S_EXPORT void dsyr_(const char *, const int *, double *, double *, const int *, double *, const int *, size_t);
S_EXPORT void dsyr2_(const char *, const int *, double *, double *, const int *, double *, const int *, double *, const int *, size_t);
S_EXPORT void dtbmv_(const char *, const char *, const char *, const int *, const int *, double *, const int *, double *, const int *, size_t, size_t, size_t);
S_EXPORT void dtbsv_(const char *, const char *, const char *, const int *, const int *, double *, const int *, double *, const int *, size_t, size_t, size_t);
S_EXPORT void dtpmv_(const char *, const char *, const char *, const int *, double *, double *, const int *, size_t, size_t, size_t);
S_EXPORT void dtpsv_(const char *, const char *, const char *, const int *, double *, double *, const int *, size_t, size_t, size_t);
S_EXPORT void dtrmv_(const char *, const char *, const char *, const int *, double *, const int *, double *, const int *, size_t, size_t, size_t);
S_EXPORT void dtrsv_(const char *, const char *, const char *, const int *, double *, const int *, double *, const int *, size_t, size_t, size_t);
S_EXPORT void zgbmv_(const char *, const int *, const int *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t);
S_EXPORT void zgemv_(const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t);
S_EXPORT void zgerc_(const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
S_EXPORT void zgeru_(const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
S_EXPORT void zhbmv_(const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t);
S_EXPORT void zhemv_(const char *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t);
S_EXPORT void zher_(const char *, const int *, double *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t);
S_EXPORT void zher2_(const char *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t);
S_EXPORT void zhpmv_(const char *, const int *, blas_complex16 *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t);
S_EXPORT void zhpr_(const char *, const int *, double *, blas_complex16 *, const int *, blas_complex16 *, size_t);
S_EXPORT void zhpr2_(const char *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, size_t);
S_EXPORT void ztbmv_(const char *, const char *, const char *, const int *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t);
S_EXPORT void ztbsv_(const char *, const char *, const char *, const int *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t);
S_EXPORT void ztpmv_(const char *, const char *, const char *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t, size_t);
S_EXPORT void ztpsv_(const char *, const char *, const char *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t, size_t);
S_EXPORT void ztrmv_(const char *, const char *, const char *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t);
S_EXPORT void ztrsv_(const char *, const char *, const char *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t);
S_EXPORT void dgemm_(const char *, const char *, const int *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t, size_t);
S_EXPORT void dsymm_(const char *, const char *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t, size_t);
S_EXPORT void dsyr2k_(const char *, const char *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t, size_t);
S_EXPORT void dsyrk_(const char *, const char *, const int *, const int *, double *, double *, const int *, double *, double *, const int *, size_t, size_t);
S_EXPORT void dtrmm_(const char *, const char *, const char *, const char *, const int *, const int *, double *, double *, const int *, double *, const int *, size_t, size_t, size_t, size_t);
S_EXPORT void dtrsm_(const char *, const char *, const char *, const char *, const int *, const int *, double *, double *, const int *, double *, const int *, size_t, size_t, size_t, size_t);
S_EXPORT void zgemm_(const char *, const char *, const int *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t);
S_EXPORT void zhemm_(const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t);
S_EXPORT void zher2k_(const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, double *, blas_complex16 *, const int *, size_t, size_t);
S_EXPORT void zherk_(const char *, const char *, const int *, const int *, double *, blas_complex16 *, const int *, double *, blas_complex16 *, const int *, size_t, size_t);
S_EXPORT void zsymm_(const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t);
S_EXPORT void zsyr2k_(const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t);
S_EXPORT void zsyrk_(const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t);
S_EXPORT void ztrmm_(const char *, const char *, const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t, size_t);
S_EXPORT void ztrsm_(const char *, const char *, const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t, size_t);
}
