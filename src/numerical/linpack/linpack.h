// The LINPACK routines of the engine, by their exported names, with the
// by-reference convention of compiled numerical code: every argument by
// address, matrices by columns with a leading dimension, 32-bit integers.
// They check no argument, print nothing and allocate nothing.  The face of
// src/numerical/linpack/: the one header other folders include, with the
// BLAS entry points and their dispatch that the numerical code calls.
#pragma once

#include <S.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <type_traits>

struct engine_record;

// ---- The BLAS entry points (blas_entries.cc)
// The 92 BLAS entry points of the engine (44 of level 1, 48 of levels 2
// and 3) under their standard names, with the gfortran calling convention:
// every argument by address, the hidden lengths of option letters at the
// end as size_t, complex function results returned by value.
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

// ---- The switch of the BLAS dispatch (blas_switch.cc)
// The switch of the BLAS dispatch between the optimised and the reference
// BLAS, and the argument-error hook of the BLAS.  The switch word itself is
// private to blas_switch.cc.
extern "C" {
// -1 (true) while the optimised BLAS is on, else 0.
S_EXPORT int ismkl_();
// Stores -1 or 0 into *flag, as ismkl_ returns.
S_EXPORT void getmkl_(int *flag);
// Only the low bit of *flag counts (1 optimised, 0 reference).  The
// libraries are loaded by the first BLAS call, not here: the optimised
// library starts its worker threads when it is loaded.
S_EXPORT void setmkl_(int *flag);
// Called by both BLAS libraries on a bad argument: raises the S error
// " ** On entry to NAME   parameter number  N had an illegal value" and
// never returns, so a bad call never stops the process.
S_EXPORT void xerbla_(const char *name, const int *info, size_t name_length);
}

// ---- The two BLAS libraries behind the entry points (blas_libraries.cc)
// The two BLAS libraries behind the entry points: the reference BLAS and
// the optimised (vendor) BLAS, each loaded with dlopen by its real path, and
// the table of their routines in entry-point order.  A vendor library that
// cannot be loaded leaves both columns of the table on the reference BLAS.
// The libraries are the process's (opened once, shared by every engine), and
// so is their table.
struct blas_tables {
    void *routine[2][static_cast<int>(blas_id::count)];  // [0] reference, [1] optimised
    bool vendor_loaded;                                   // false: column 1 repeats column 0
    bool loaded;                                          // false until the first load
    void *reference_handle;                               // the libraries, null when not open
    void *vendor_handle;
    int (*get_threads)();                                 // the vendor library's thread count, or null
    void (*set_threads)(int);                             // and its setter
};
extern blas_tables s_blas;

// Loads the libraries once (the default paths) and returns the table.
blas_tables *blas_load();
// Loads the given libraries in place of the default ones (either may be
// null for none) and returns the table; for tests.
blas_tables *blas_load_from(const char *reference_path, const char *vendor_path);
// The default paths under the multiarch library directory.
const char *blas_reference_path();
const char *blas_vendor_path();

// The worker threads that a BLAS call may use now: the optimised library's
// while the switch is on, else 1.
int blas_threads();

// While one lives, the optimised library runs its calls on one thread: a
// small factorisation is done before the library's threads would have
// shared it out (and on a busy machine they may wait long for a processor).
class one_blas_thread {
  public:
    one_blas_thread();
    ~one_blas_thread();
    one_blas_thread(const one_blas_thread &) = delete;
    one_blas_thread &operator=(const one_blas_thread &) = delete;

  private:
    int saved_;  // the library's threads before, or 0 when not changed
};

// Raises an S error: the entry's routine is in neither library.
[[noreturn]] void blas_missing(blas_id id);

// The routine that an entry point calls now, as the switch says.
inline void *blas_routine(blas_id id) {
    blas_tables *t = &s_blas;
    if (!t->loaded) [[unlikely]] t = blas_load();
    void *f = t->routine[ismkl_() & 1][static_cast<int>(id)];
    if (!f) blas_missing(id);
    return f;
}

// ---- Level-1 BLAS overloads on the element type
// The level-1 BLAS entries as overloads on the element type, so that one
// template gives a LINPACK routine in single and in double precision.  All
// calls go through the engine's entry points (the dispatch), increment 1.
namespace linpack {

inline const int one = 1;

inline double nrm2(int n, double *x) { return dnrm2_(&n, x, &one); }
inline float nrm2(int n, float *x) { return snrm2_(&n, x, &one); }
inline double dot(int n, double *x, double *y) { return ddot_(&n, x, &one, y, &one); }
inline float dot(int n, float *x, float *y) { return sdot_(&n, x, &one, y, &one); }
inline void scal(int n, double a, double *x) { dscal_(&n, &a, x, &one); }
inline void scal(int n, float a, float *x) { sscal_(&n, &a, x, &one); }
inline void axpy(int n, double a, double *x, double *y) { daxpy_(&n, &a, x, &one, y, &one); }
inline void axpy(int n, float a, float *x, float *y) { saxpy_(&n, &a, x, &one, y, &one); }
inline void swap(int n, double *x, double *y) { dswap_(&n, x, &one, y, &one); }
inline void swap(int n, float *x, float *y) { sswap_(&n, x, &one, y, &one); }
inline void copy(int n, double *x, double *y) { dcopy_(&n, x, &one, y, &one); }
inline void copy(int n, float *x, float *y) { scopy_(&n, x, &one, y, &one); }
inline double asum(int n, double *x) { return dasum_(&n, x, &one); }
inline float asum(int n, float *x) { return sasum_(&n, x, &one); }
inline int amax(int n, double *x) { return idamax_(&n, x, &one); }
inline int amax(int n, float *x) { return isamax_(&n, x, &one); }
inline void rotg(double *a, double *b, double *c, double *s) { drotg_(a, b, c, s); }
inline void rotg(float *a, float *b, float *c, float *s) { srotg_(a, b, c, s); }
inline void rot(int n, double *x, double *y, double c, double s) {
    drot_(&n, x, &one, y, &one, &c, &s);
}
inline void rot(int n, float *x, float *y, float c, float s) {
    srot_(&n, x, &one, y, &one, &c, &s);
}

// The double complex entries under the same names: dot conjugates its
// first vector (zdotc_), asum sums |Re| + |Im| (dzasum_), scal_real scales
// by a real factor (zdscal_).
using complex16 = blas_complex16;
inline int amax(int n, complex16 *x) { return izamax_(&n, x, &one); }
inline double asum(int n, complex16 *x) { return dzasum_(&n, x, &one); }
inline complex16 dot(int n, complex16 *x, complex16 *y) { return zdotc_(&n, x, &one, y, &one); }
// The unconjugated product (zdotu_); for real elements the dot product.
inline double dotu(int n, double *x, double *y) { return dot(n, x, y); }
inline float dotu(int n, float *x, float *y) { return dot(n, x, y); }
inline complex16 dotu(int n, complex16 *x, complex16 *y) { return zdotu_(&n, x, &one, y, &one); }
inline void rot(int n, complex16 *x, complex16 *y, double c, double s) {
    zdrot_(&n, x, &one, y, &one, &c, &s);
}
inline void scal(int n, complex16 a, complex16 *x) { zscal_(&n, &a, x, &one); }
inline void axpy(int n, complex16 a, complex16 *x, complex16 *y) {
    zaxpy_(&n, &a, x, &one, y, &one);
}
inline void swap(int n, complex16 *x, complex16 *y) { zswap_(&n, x, &one, y, &one); }
inline void copy(int n, complex16 *x, complex16 *y) { zcopy_(&n, x, &one, y, &one); }
inline double nrm2(int n, complex16 *x) { return dznrm2_(&n, x, &one); }
inline void rotg(complex16 *a, complex16 *b, double *c, complex16 *s) { zrotg_(a, b, c, s); }
inline void scal_real(int n, double a, double *x) { dscal_(&n, &a, x, &one); }
inline void scal_real(int n, float a, float *x) { sscal_(&n, &a, x, &one); }
inline void scal_real(int n, double a, complex16 *x) { zdscal_(&n, &a, x, &one); }

// The scalar operations that let one template serve real and double
// complex elements: the magnitude (|x|, or |Re x| + |Im x|), the conjugate,
// the real part, and the quotient.  A complex quotient p / q is
// (p conj(q)) (1 / |q|^2) in extended precision, so that no quotient of
// finite operands overflows or underflows on the way.
inline double mag(double x) { return std::fabs(x); }
inline float mag(float x) { return std::fabs(x); }
inline double mag(complex16 x) { return std::fabs(x.real()) + std::fabs(x.imag()); }
inline double conj(double x) { return x; }
inline float conj(float x) { return x; }
inline complex16 conj(complex16 x) { return std::conj(x); }
inline double re(double x) { return x; }
inline float re(float x) { return x; }
inline double re(complex16 x) { return x.real(); }
inline double modulus(double x) { return std::fabs(x); }
inline float modulus(float x) { return std::fabs(x); }
inline double modulus(complex16 x) { return std::abs(x); }
inline void clear_imag(double &) {}
inline void clear_imag(float &) {}
inline void clear_imag(complex16 &x) { x = x.real(); }
inline bool has_imag(double) { return false; }
inline bool has_imag(float) { return false; }
inline bool has_imag(complex16 x) { return x.imag() != 0; }
inline double quot(double p, double q) { return p / q; }
inline float quot(float p, float q) { return p / q; }
inline complex16 quot(complex16 p, complex16 q) {
    long double a = p.real(), b = p.imag(), c = q.real(), d = q.imag();
    long double r = 1.0L / (c * c + d * d);
    return {static_cast<double>((a * c + b * d) * r), static_cast<double>((b * c - a * d) * r)};
}
inline complex16 quot(complex16 p, double q) { return p / q; }

// The real type of an element type.
template <typename T>
struct real_of {
    using type = T;
};
template <>
struct real_of<complex16> {
    using type = double;
};

// Column-major element (i, j), both from 1, of an array with leading
// dimension ld.
template <typename T>
inline T &at(T *a, int ld, int i, int j) {
    return a[(i - 1) + static_cast<long>(j - 1) * ld];
}

}  // namespace linpack

// ---- The unpivoted Cholesky kernel (cholesky.cc)
// The Cholesky factor A = R'R (R^H R for a Hermitian A) by columns: the one
// kernel of the engine's unpivoted Cholesky routines, on full storage
// (dpofa_ and its twins, dpofa1_), on packed storage (dppfa_ and its twins)
// and on the optimisers' packed lower triangle L = R' (dl7srt_).  The
// pivoted dchdc_ family works by outer products instead, in another order
// of arithmetic, and stays apart in cholesky.cc.
namespace linpack {

// The upper triangle of a column-major array: element (i, j), i <= j, from 1.
template <typename T>
struct full_triangle {
    T *a;
    int ld;
    T &operator()(int i, int j) const { return at(a, ld, i, j); }
    T *column(int j) const { return &at(a, ld, 1, j); }
};

// An upper triangle packed by columns, (i, j) at ap(i + j(j - 1)/2): also a
// lower triangle packed by rows, with i and j exchanged.
template <typename T>
struct packed_triangle {
    T *ap;
    T &operator()(int i, int j) const { return ap[i - 1 + static_cast<long>(j) * (j - 1) / 2]; }
    T *column(int j) const { return &(*this)(1, j); }
};

// The inner product through the BLAS entry points (zdotc_ conjugates the
// first vector), as the LINPACK routines take it.
struct blas_dot {
    template <typename T>
    T operator()(int n, T *x, T *y) const {
        return dot(n, x, y);
    }
};

// Columns first..n of R from those of A, columns 1..first-1 of R being
// given:
//   R(k, j) = (A(k, j) - R(1..k-1, k)^H R(1..k-1, j)) / R(k, k),  k < j,
// then diagonal(j, s) with the reduced diagonal s = Re A(j, j) - sum
// |R(k, j)|^2 stores R(j, j) and returns false to stop at column j.  a is
// read and r written; they may be the same array.  Returns the column at
// which the factor stopped, or 0.
template <typename In, typename Out, typename Dot, typename Diagonal>
int cholesky_columns(int first, int n, const In &a, const Out &r, Dot inner, Diagonal diagonal) {
    using T = std::remove_reference_t<decltype(r(1, 1))>;
    using R = typename real_of<T>::type;
    for (int j = first; j <= n; j++) {
        R s = 0;
        for (int k = 1; k <= j - 1; k++) {
            T t = a(k, j) - inner(k - 1, r.column(k), r.column(j));
            t = quot(t, r(k, k));
            r(k, j) = t;
            s += re(conj(t) * t);
        }
        if (!diagonal(j, re(a(j, j)) - s)) return j;
    }
    return 0;
}

// The LINPACK diagonal step: R(j, j) = sqrt(s), or a stop, R(j, j) left as
// it was, when s is not positive or a complex diagonal element is not real.
template <typename Out>
auto linpack_diagonal(const Out &r) {
    return [r](int j, auto s) {
        if (s <= 0 || has_imag(r(j, j))) return false;
        r(j, j) = std::sqrt(s);
        return true;
    };
}

}  // namespace linpack

// ---- The LINPACK routines
extern "C" {
// QR by Householder transformations, optional column pivoting (job != 0).
S_EXPORT void dqrdc_(double *x, const int *ldx, const int *n, const int *p, double *qraux,
                     int *jpvt, double *work, const int *job);
S_EXPORT void sqrdc_(float *x, const int *ldx, const int *n, const int *p, float *qraux,
                     int *jpvt, float *work, const int *job);
// Applies a QR factorisation to y: Q y, Q' y, coefficients, residuals,
// fitted values as the five digits of job ask.
S_EXPORT void dqrsl_(double *x, const int *ldx, const int *n, const int *k, double *qraux,
                     double *y, double *qy, double *qty, double *b, double *rsd, double *xb,
                     const int *job, int *info);
S_EXPORT void sqrsl_(float *x, const int *ldx, const int *n, const int *k, float *qraux,
                     float *y, float *qy, float *qty, float *b, float *rsd, float *xb,
                     const int *job, int *info);
// Double complex: Q^H in place of Q'; qraux holds complex first components.
S_EXPORT void zqrdc_(std::complex<double> *x, const int *ldx, const int *n, const int *p,
                     std::complex<double> *qraux, int *jpvt, std::complex<double> *work,
                     const int *job);
S_EXPORT void zqrsl_(std::complex<double> *x, const int *ldx, const int *n, const int *k,
                     std::complex<double> *qraux, std::complex<double> *y,
                     std::complex<double> *qy, std::complex<double> *qty, std::complex<double> *b,
                     std::complex<double> *rsd, std::complex<double> *xb, const int *job,
                     int *info);
}

extern "C" {
// Triangular matrices.  dtrsl_: job 00 T x = b lower, 01 upper, 10 and 11
// the transposed systems; info the first zero diagonal element.
S_EXPORT void dtrsl_(double *t, const int *ldt, const int *n, double *b, const int *job,
                     int *info);
S_EXPORT void strsl_(float *t, const int *ldt, const int *n, float *b, const int *job,
                     int *info);
// Condition estimate; job 0 lower, otherwise upper.
S_EXPORT void dtrco_(double *t, const int *ldt, const int *n, double *rcond, double *z,
                     const int *job);
S_EXPORT void strco_(float *t, const int *ldt, const int *n, float *rcond, float *z,
                     const int *job);
// Determinant (hundreds digit) and inverse (tens digit; units: 0 lower).
S_EXPORT void dtrdi_(double *t, const int *ldt, const int *n, double *det, const int *job,
                     int *info);
S_EXPORT void strdi_(float *t, const int *ldt, const int *n, float *det, const int *job,
                     int *info);
// Double complex: the tens digit of ztrsl_'s job solves with T^H; ztrdi_
// gives det(1) and det(2) as complex values, the power in det(2)'s real part.
S_EXPORT void ztrsl_(std::complex<double> *t, const int *ldt, const int *n,
                     std::complex<double> *b, const int *job, int *info);
S_EXPORT void ztrco_(std::complex<double> *t, const int *ldt, const int *n, double *rcond,
                     std::complex<double> *z, const int *job);
S_EXPORT void ztrdi_(std::complex<double> *t, const int *ldt, const int *n,
                     std::complex<double> *det, const int *job, int *info);
}

extern "C" {
// General matrices: LU with partial pivoting (info: the last zero pivot),
// with the condition estimate, solves (job 0: A x = b, else A' x = b), and
// the determinant (tens digit) and inverse (units digit).
S_EXPORT void dgefa_(double *a, const int *lda, const int *n, int *ipvt, int *info);
S_EXPORT void sgefa_(float *a, const int *lda, const int *n, int *ipvt, int *info);
S_EXPORT void dgeco_(double *a, const int *lda, const int *n, int *ipvt, double *rcond,
                     double *z);
S_EXPORT void sgeco_(float *a, const int *lda, const int *n, int *ipvt, float *rcond, float *z);
S_EXPORT void dgesl_(double *a, const int *lda, const int *n, const int *ipvt, double *b,
                     const int *job);
S_EXPORT void sgesl_(float *a, const int *lda, const int *n, const int *ipvt, float *b,
                     const int *job);
S_EXPORT void dgedi_(double *a, const int *lda, const int *n, const int *ipvt, double *det,
                     double *work, const int *job);
S_EXPORT void sgedi_(float *a, const int *lda, const int *n, const int *ipvt, float *det,
                     float *work, const int *job);
// Double complex (no determinant and inverse member): job nonzero in
// zgesl_ solves the conjugate-transposed system.
S_EXPORT void zgefa_(std::complex<double> *a, const int *lda, const int *n, int *ipvt,
                     int *info);
S_EXPORT void zgeco_(std::complex<double> *a, const int *lda, const int *n, int *ipvt,
                     double *rcond, std::complex<double> *z);
S_EXPORT void zgesl_(std::complex<double> *a, const int *lda, const int *n, const int *ipvt,
                     std::complex<double> *b, const int *job);
}

extern "C" {
// Symmetric positive definite matrices (upper triangle): A = R'R with info
// the first failing minor, the condition estimate, the solve, and the
// determinant (tens digit) and inverse (units digit).
S_EXPORT void dpofa_(double *a, const int *lda, const int *n, int *info);
S_EXPORT void spofa_(float *a, const int *lda, const int *n, int *info);
S_EXPORT void dpoco_(double *a, const int *lda, const int *n, double *rcond, double *z,
                     int *info);
S_EXPORT void spoco_(float *a, const int *lda, const int *n, float *rcond, float *z, int *info);
S_EXPORT void dposl_(double *a, const int *lda, const int *n, double *b);
S_EXPORT void sposl_(float *a, const int *lda, const int *n, float *b);
S_EXPORT void dpodi_(double *a, const int *lda, const int *n, double *det, const int *job);
S_EXPORT void spodi_(float *a, const int *lda, const int *n, float *det, const int *job);
// Hermitian positive definite, A = R^H R; a diagonal element with a nonzero
// imaginary part fails like a non-positive one.
S_EXPORT void zpofa_(std::complex<double> *a, const int *lda, const int *n, int *info);
S_EXPORT void zpoco_(std::complex<double> *a, const int *lda, const int *n, double *rcond,
                     std::complex<double> *z, int *info);
S_EXPORT void zposl_(std::complex<double> *a, const int *lda, const int *n,
                     std::complex<double> *b);
S_EXPORT void zpodi_(std::complex<double> *a, const int *lda, const int *n, double *det,
                     const int *job);
}

extern "C" {
// Singular value decomposition of the n by p matrix x (destroyed): the
// singular values in s, descending; job tens digit 1 the n left vectors in
// u, 2 the first min(n, p); units digit nonzero the right vectors in v;
// info 0 or the order still unreduced after 30 steps on one value.
// ssvdcs_ also zeroes columns of norm below eps * (1 + |s(1)|).
S_EXPORT void dsvdc_(double *x, const int *ldx, const int *n, const int *p, double *s,
                     double *e, double *u, const int *ldu, double *v, const int *ldv,
                     double *work, const int *job, int *info);
S_EXPORT void ssvdc_(float *x, const int *ldx, const int *n, const int *p, float *s, float *e,
                     float *u, const int *ldu, float *v, const int *ldv, float *work,
                     const int *job, int *info);
S_EXPORT void ssvdcs_(float *x, const int *ldx, const int *n, const int *p, float *s, float *e,
                      float *u, const int *ldu, float *v, const int *ldv, float *work,
                      const int *job, int *info);
// Double complex: s(i) = (sigma_i, 0); zsvdcs_ judges an element negligible
// when its modulus is at most 2^-52 times its neighbours'.
S_EXPORT void zsvdc_(std::complex<double> *x, const int *ldx, const int *n, const int *p,
                     std::complex<double> *s, std::complex<double> *e, std::complex<double> *u,
                     const int *ldu, std::complex<double> *v, const int *ldv,
                     std::complex<double> *work, const int *job, int *info);
S_EXPORT void zsvdcs_(std::complex<double> *x, const int *ldx, const int *n, const int *p,
                      std::complex<double> *s, std::complex<double> *e, std::complex<double> *u,
                      const int *ldu, std::complex<double> *v, const int *ldv,
                      std::complex<double> *work, const int *job, int *info);
}

extern "C" {
// Pivoted Cholesky E'AE = R'R of a semidefinite matrix: job nonzero pivots
// on the largest free diagonal (jpvt > 0 pins an element to the front, < 0
// to the back); info the number of positive pivots.
S_EXPORT void dchdc_(double *a, const int *lda, const int *p, double *work, int *jpvt,
                     const int *job, int *info);
S_EXPORT void schdc_(float *a, const int *lda, const int *p, float *work, int *jpvt,
                     const int *job, int *info);
S_EXPORT void zchdc_(std::complex<double> *a, const int *lda, const int *p,
                     std::complex<double> *work, int *jpvt, const int *job, int *info);
// A row x added to (dchud_) or removed from (dchdd_; info -1 impossible, 1
// a residual norm failed) the matrix whose factor is r, with nz companion
// vectors z, their scalars y and residual norms rho.
S_EXPORT void dchud_(double *r, const int *ldr, const int *p, const double *x, double *z,
                     const int *ldz, const int *nz, const double *y, double *rho, double *c,
                     double *s);
S_EXPORT void schud_(float *r, const int *ldr, const int *p, const float *x, float *z,
                     const int *ldz, const int *nz, const float *y, float *rho, float *c,
                     float *s);
S_EXPORT void dchdd_(double *r, const int *ldr, const int *p, const double *x, double *z,
                     const int *ldz, const int *nz, const double *y, double *rho, double *c,
                     double *s, int *info);
S_EXPORT void schdd_(float *r, const int *ldr, const int *p, const float *x, float *z,
                     const int *ldz, const int *nz, const float *y, float *rho, float *c,
                     float *s, int *info);
// Columns k..l shifted circularly: job 2 to the left, otherwise right.
S_EXPORT void dchex_(double *r, const int *ldr, const int *p, const int *k, const int *l,
                     double *z, const int *ldz, const int *nz, double *c, double *s,
                     const int *job);
S_EXPORT void schex_(float *r, const int *ldr, const int *p, const int *k, const int *l,
                     float *z, const int *ldz, const int *nz, float *c, float *s,
                     const int *job);
S_EXPORT void zchud_(std::complex<double> *r, const int *ldr, const int *p,
                     const std::complex<double> *x, std::complex<double> *z, const int *ldz,
                     const int *nz, const std::complex<double> *y, double *rho, double *c,
                     std::complex<double> *s);
S_EXPORT void zchdd_(std::complex<double> *r, const int *ldr, const int *p,
                     const std::complex<double> *x, std::complex<double> *z, const int *ldz,
                     const int *nz, const std::complex<double> *y, double *rho, double *c,
                     std::complex<double> *s, int *info);
S_EXPORT void zchex_(std::complex<double> *r, const int *ldr, const int *p, const int *k,
                     const int *l, std::complex<double> *z, const int *ldz, const int *nz,
                     double *c, std::complex<double> *s, const int *job);
}

extern "C" {
// General band matrices in band storage (lda >= 2 ml + mu + 1).
S_EXPORT void dgbfa_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, int *info);
S_EXPORT void sgbfa_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, int *info);
S_EXPORT void dgbco_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, double *rcond, double *z);
S_EXPORT void sgbco_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, float *rcond, float *z);
S_EXPORT void dgbsl_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, double *b, const int *job);
S_EXPORT void sgbsl_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, float *b, const int *job);
S_EXPORT void dgbdi_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, double *det);
S_EXPORT void sgbdi_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, float *det);
// Positive definite band matrices, m superdiagonals (diagonal in row m + 1).
S_EXPORT void dpbfa_(double *abd, const int *lda, const int *n, const int *m, int *info);
S_EXPORT void spbfa_(float *abd, const int *lda, const int *n, const int *m, int *info);
S_EXPORT void dpbco_(double *abd, const int *lda, const int *n, const int *m, double *rcond,
                     double *z, int *info);
S_EXPORT void spbco_(float *abd, const int *lda, const int *n, const int *m, float *rcond,
                     float *z, int *info);
S_EXPORT void dpbsl_(double *abd, const int *lda, const int *n, const int *m, double *b);
S_EXPORT void spbsl_(float *abd, const int *lda, const int *n, const int *m, float *b);
S_EXPORT void dpbdi_(double *abd, const int *lda, const int *n, const int *m, double *det);
S_EXPORT void spbdi_(float *abd, const int *lda, const int *n, const int *m, float *det);
// The double complex band members: zgbdi_ gives det(1) and det(2) as
// complex values; zpb* are for Hermitian matrices.
S_EXPORT void zgbfa_(std::complex<double> *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, int *ipvt, int *info);
S_EXPORT void zgbco_(std::complex<double> *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, int *ipvt, double *rcond, std::complex<double> *z);
S_EXPORT void zgbsl_(std::complex<double> *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, const int *ipvt, std::complex<double> *b, const int *job);
S_EXPORT void zgbdi_(std::complex<double> *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, const int *ipvt, std::complex<double> *det);
S_EXPORT void zpbfa_(std::complex<double> *abd, const int *lda, const int *n, const int *m,
                     int *info);
S_EXPORT void zpbco_(std::complex<double> *abd, const int *lda, const int *n, const int *m,
                     double *rcond, std::complex<double> *z, int *info);
S_EXPORT void zpbsl_(std::complex<double> *abd, const int *lda, const int *n, const int *m,
                     std::complex<double> *b);
S_EXPORT void zpbdi_(std::complex<double> *abd, const int *lda, const int *n, const int *m,
                     double *det);
// Tridiagonal solves: general (c sub-, d main, e superdiagonal, all
// destroyed; info a zero pivot) and positive definite (d the pivots).
S_EXPORT void dgtsl_(const int *n, double *c, double *d, double *e, double *b, int *info);
S_EXPORT void sgtsl_(const int *n, float *c, float *d, float *e, float *b, int *info);
S_EXPORT void zgtsl_(const int *n, std::complex<double> *c, std::complex<double> *d,
                     std::complex<double> *e, std::complex<double> *b, int *info);
S_EXPORT void dptsl_(const int *n, double *d, const double *e, double *b);
S_EXPORT void sptsl_(const int *n, float *d, const float *e, float *b);
// Hermitian positive definite: e the superdiagonal, its conjugate below.
S_EXPORT void zptsl_(const int *n, std::complex<double> *d, const std::complex<double> *e,
                     std::complex<double> *b);
}

extern "C" {
// Positive definite matrices, upper triangle packed by columns.
S_EXPORT void dppfa_(double *ap, const int *n, int *info);
S_EXPORT void sppfa_(float *ap, const int *n, int *info);
S_EXPORT void dppco_(double *ap, const int *n, double *rcond, double *z, int *info);
S_EXPORT void sppco_(float *ap, const int *n, float *rcond, float *z, int *info);
S_EXPORT void dppsl_(double *ap, const int *n, double *b);
S_EXPORT void sppsl_(float *ap, const int *n, float *b);
S_EXPORT void dppdi_(double *ap, const int *n, double *det, const int *job);
S_EXPORT void sppdi_(float *ap, const int *n, float *det, const int *job);
// Double complex Hermitian: A = R^H R, the diagonal of R real.
S_EXPORT void zppfa_(std::complex<double> *ap, const int *n, int *info);
S_EXPORT void zppco_(std::complex<double> *ap, const int *n, double *rcond,
                     std::complex<double> *z, int *info);
S_EXPORT void zppsl_(std::complex<double> *ap, const int *n, std::complex<double> *b);
S_EXPORT void zppdi_(std::complex<double> *ap, const int *n, double *det, const int *job);
}

extern "C" {
// Symmetric indefinite matrices, full (dsi*) and packed (dsp*) upper
// triangle: kpvt the pivot blocks; dsidi_ job digits: hundreds the
// inertia, tens the determinant, units the inverse.
S_EXPORT void dsifa_(double *a, const int *lda, const int *n, int *kpvt, int *info);
S_EXPORT void ssifa_(float *a, const int *lda, const int *n, int *kpvt, int *info);
S_EXPORT void dsico_(double *a, const int *lda, const int *n, int *kpvt, double *rcond,
                     double *z);
S_EXPORT void ssico_(float *a, const int *lda, const int *n, int *kpvt, float *rcond, float *z);
S_EXPORT void dsisl_(double *a, const int *lda, const int *n, const int *kpvt, double *b);
S_EXPORT void ssisl_(float *a, const int *lda, const int *n, const int *kpvt, float *b);
S_EXPORT void dsidi_(double *a, const int *lda, const int *n, const int *kpvt, double *det,
                     int *inert, double *work, const int *job);
S_EXPORT void ssidi_(float *a, const int *lda, const int *n, const int *kpvt, float *det,
                     int *inert, float *work, const int *job);
S_EXPORT void dspfa_(double *ap, const int *n, int *kpvt, int *info);
S_EXPORT void sspfa_(float *ap, const int *n, int *kpvt, int *info);
S_EXPORT void dspco_(double *ap, const int *n, int *kpvt, double *rcond, double *z);
S_EXPORT void sspco_(float *ap, const int *n, int *kpvt, float *rcond, float *z);
S_EXPORT void dspsl_(double *ap, const int *n, const int *kpvt, double *b);
S_EXPORT void sspsl_(float *ap, const int *n, const int *kpvt, float *b);
S_EXPORT void dspdi_(double *ap, const int *n, const int *kpvt, double *det, int *inert,
                     double *work, const int *job);
S_EXPORT void sspdi_(float *ap, const int *n, const int *kpvt, float *det, int *inert,
                     float *work, const int *job);
// Hermitian indefinite, full (zhi*) and packed (zhp*): the determinant and
// the inertia are real.
S_EXPORT void zhifa_(std::complex<double> *a, const int *lda, const int *n, int *kpvt, int *info);
S_EXPORT void zhico_(std::complex<double> *a, const int *lda, const int *n, int *kpvt,
                     double *rcond, std::complex<double> *z);
S_EXPORT void zhisl_(std::complex<double> *a, const int *lda, const int *n, const int *kpvt,
                     std::complex<double> *b);
S_EXPORT void zhidi_(std::complex<double> *a, const int *lda, const int *n, const int *kpvt,
                     double *det, int *inert, std::complex<double> *work, const int *job);
S_EXPORT void zhpfa_(std::complex<double> *ap, const int *n, int *kpvt, int *info);
S_EXPORT void zhpco_(std::complex<double> *ap, const int *n, int *kpvt, double *rcond,
                     std::complex<double> *z);
S_EXPORT void zhpsl_(std::complex<double> *ap, const int *n, const int *kpvt,
                     std::complex<double> *b);
S_EXPORT void zhpdi_(std::complex<double> *ap, const int *n, const int *kpvt, double *det,
                     int *inert, std::complex<double> *work, const int *job);
// Complex symmetric indefinite (A = A' unconjugated), full (zsi*) and
// packed (zsp*): the determinant is complex, det(2) its power of ten.
S_EXPORT void zsifa_(std::complex<double> *a, const int *lda, const int *n, int *kpvt, int *info);
S_EXPORT void zsico_(std::complex<double> *a, const int *lda, const int *n, int *kpvt,
                     double *rcond, std::complex<double> *z);
S_EXPORT void zsisl_(std::complex<double> *a, const int *lda, const int *n, const int *kpvt,
                     std::complex<double> *b);
S_EXPORT void zsidi_(std::complex<double> *a, const int *lda, const int *n, const int *kpvt,
                     std::complex<double> *det, std::complex<double> *work, const int *job);
S_EXPORT void zspfa_(std::complex<double> *ap, const int *n, int *kpvt, int *info);
S_EXPORT void zspco_(std::complex<double> *ap, const int *n, int *kpvt, double *rcond,
                     std::complex<double> *z);
S_EXPORT void zspsl_(std::complex<double> *ap, const int *n, const int *kpvt,
                     std::complex<double> *b);
S_EXPORT void zspdi_(std::complex<double> *ap, const int *n, const int *kpvt,
                     std::complex<double> *det, std::complex<double> *work, const int *job);
}

namespace linpack {
// dsvdc_ with a relative negligibility test: an element of the bidiagonal
// matrix is negligible when it is 0 or below eps times the size of its
// neighbours (instead of vanishing against them in working precision).
void dsvdc_relative(double *x, int ldx, int n, int p, double *s, double *e, double *u, int ldu,
                    double *v, int ldv, double *work, int job, int *info, double eps);
}  // namespace linpack

// ---- State: the folder's record of one engine (linpack_state.h)
// Frees the engine's record of this folder (null leaves it alone).
void drop_linpack_state(engine_record &engine);
