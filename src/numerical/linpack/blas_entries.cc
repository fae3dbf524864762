// The BLAS entry points: each asks the switch and forwards its arguments
// unchanged to the optimised or the reference library; option letters are
// passed on with the length 1, whatever length the caller gave.
#include "numerical/linpack/linpack.h"

extern "C" {

// F repeats the parameter list of the entry by hand, because blas_routine hands back a pointer
// that carries no signature. The cast accepts any function type, so a mismatch between F and the
// real routine compiles quietly and is undefined behaviour at the call. Change the entry, F and
// the argument list together. The order here is count, scalar, x, step of x, y, step of y.
S_EXPORT void caxpy_(const int *a0, blas_complex8 *a1, blas_complex8 *a2, const int *a3, blas_complex8 *a4, const int *a5) {
    using F = void (*)(const int *, blas_complex8 *, blas_complex8 *, const int *, blas_complex8 *, const int *);
    // The routine is looked up anew on each call and nothing is kept here, so whatever
    // blas_routine answers at that moment decides where the call goes. The id is a scoped name,
    // which keeps it apart from the extern "C" function of the same spelling.
    reinterpret_cast<F>(blas_routine(blas_id::caxpy_))(a0, a1, a2, a3, a4, a5);
}

// Counts and steps travel as pointers to int, the Fortran convention. The routine behind the
// pointer must therefore use integers of the same width; one built for 64-bit integers would read
// past a 32-bit count.
S_EXPORT void ccopy_(const int *a0, blas_complex8 *a1, const int *a2, blas_complex8 *a3, const int *a4) {
    using F = void (*)(const int *, blas_complex8 *, const int *, blas_complex8 *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::ccopy_))(a0, a1, a2, a3, a4);
}

// The complex result comes back by value. Some Fortran conventions return it through a hidden
// first argument instead, which would shift the other arguments by one, so the routine found must
// follow the by-value form that F declares. The first vector is conjugated: for x = (i) and y =
// (i) the result is 1.
S_EXPORT blas_complex8 cdotc_(const int *a0, blas_complex8 *a1, const int *a2, blas_complex8 *a3, const int *a4) {
    using F = blas_complex8 (*)(const int *, blas_complex8 *, const int *, blas_complex8 *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::cdotc_))(a0, a1, a2, a3, a4);
}

// This is the product without conjugation, so x = (i) and y = (i) give -1 where cdotc_ gives 1. F
// is the same type in both entries, so the compiler would not notice if their ids were exchanged.
S_EXPORT blas_complex8 cdotu_(const int *a0, blas_complex8 *a1, const int *a2, blas_complex8 *a3, const int *a4) {
    using F = blas_complex8 (*)(const int *, blas_complex8 *, const int *, blas_complex8 *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::cdotu_))(a0, a1, a2, a3, a4);
}

// The cosine a2 is real and the sine a3 is complex, hence the mixed pointer types. The arguments
// are single values, so there is no count or step; a0 is overwritten with the rotated value, and c
// and s are outputs.
S_EXPORT void crotg_(blas_complex8 *a0, blas_complex8 *a1, float *a2, blas_complex8 *a3) {
    using F = void (*)(blas_complex8 *, blas_complex8 *, float *, blas_complex8 *);
    reinterpret_cast<F>(blas_routine(blas_id::crotg_))(a0, a1, a2, a3);
}

// The return type in F matters as much as the parameters, since it tells the compiler where to
// fetch the result. With void or int there, the sum would be lost or misread.
S_EXPORT double dasum_(const int *a0, double *a1, const int *a2) {
    using F = double (*)(const int *, double *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::dasum_))(a0, a1, a2);
}

// Both a1, the scalar, and a2, the first vector, are double pointers, so exchanging them would
// still compile. The vector a4 is updated in place: with n = 2, a = 2, x = (1, 2) and y = (10, 20)
// it becomes (12, 24).
S_EXPORT void daxpy_(const int *a0, double *a1, double *a2, const int *a3, double *a4, const int *a5) {
    using F = void (*)(const int *, double *, double *, const int *, double *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::daxpy_))(a0, a1, a2, a3, a4, a5);
}

// The source a1 comes before the destination a3, the reverse of memcpy. Neither pointer is const,
// so the types do not show which one is written.
S_EXPORT void dcopy_(const int *a0, double *a1, const int *a2, double *a3, const int *a4) {
    using F = void (*)(const int *, double *, const int *, double *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::dcopy_))(a0, a1, a2, a3, a4);
}

// The steps count elements, not bytes: with n = 2 and a step of 2 the routine reads elements 0 and
// 2 of that vector. The overloads in blas_calls.h pass the address of the shared constant one for
// both steps.
S_EXPORT double ddot_(const int *a0, double *a1, const int *a2, double *a3, const int *a4) {
    using F = double (*)(const int *, double *, const int *, double *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::ddot_))(a0, a1, a2, a3, a4);
}

// The Euclidean norm is taken by the routine found, which may scale on the way, so two libraries
// can differ in the last digits for the same vector.
S_EXPORT double dnrm2_(const int *a0, double *a1, const int *a2) {
    using F = double (*)(const int *, double *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::dnrm2_))(a0, a1, a2);
}

// The cosine a5 and the sine a6 come last and by address. Both vectors are overwritten, x with c x
// + s y and y with c y - s x: for c = 0, s = 1, x = 1 and y = 2 the result is x = 2 and y = -1.
S_EXPORT void drot_(const int *a0, double *a1, const int *a2, double *a3, const int *a4, double *a5, double *a6) {
    using F = void (*)(const int *, double *, const int *, double *, const int *, double *, double *);
    reinterpret_cast<F>(blas_routine(blas_id::drot_))(a0, a1, a2, a3, a4, a5, a6);
}

// Inputs and outputs share the pointers: a0 and a1 enter as the pair to rotate, and a2 and a3
// receive c and s. For a = 3 and b = 4 the cosine is 0.6, the sine 0.8, and a0 is left holding 5.
// A caller that still needs the pair must keep a copy, since a1 is overwritten too.
S_EXPORT void drotg_(double *a0, double *a1, double *a2, double *a3) {
    using F = void (*)(double *, double *, double *, double *);
    reinterpret_cast<F>(blas_routine(blas_id::drotg_))(a0, a1, a2, a3);
}

// The last argument is not a scalar but an array of five elements, a flag followed by the entries
// of a 2 by 2 matrix. The flag decides which of those entries are read, and drotmg_ fills the
// array in the same layout.
S_EXPORT void drotm_(const int *a0, double *a1, const int *a2, double *a3, const int *a4, double *a5) {
    using F = void (*)(const int *, double *, const int *, double *, const int *, double *);
    reinterpret_cast<F>(blas_routine(blas_id::drotm_))(a0, a1, a2, a3, a4, a5);
}

// The first three values are updated in place, a3 is input, and a4 must point to room for the five
// elements that drotm_ later takes. A pointer to a single double there would be written past its
// end.
S_EXPORT void drotmg_(double *a0, double *a1, double *a2, double *a3, double *a4) {
    using F = void (*)(double *, double *, double *, double *, double *);
    reinterpret_cast<F>(blas_routine(blas_id::drotmg_))(a0, a1, a2, a3, a4);
}

S_EXPORT void dscal_(const int *a0, double *a1, double *a2, const int *a3) {
    using F = void (*)(const int *, double *, double *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::dscal_))(a0, a1, a2, a3);
}

// Both vectors are read and written, so the count and steps must stay within the bounds of each;
// no length is checked at this level.
S_EXPORT void dswap_(const int *a0, double *a1, const int *a2, double *a3, const int *a4) {
    using F = void (*)(const int *, double *, const int *, double *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::dswap_))(a0, a1, a2, a3, a4);
}

// The sum adds |Re| + |Im|, not the modulus, so the element 3 - 4i contributes 7. The input is
// complex but the result is real, and F has to say so.
S_EXPORT double dzasum_(const int *a0, blas_complex16 *a1, const int *a2) {
    using F = double (*)(const int *, blas_complex16 *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::dzasum_))(a0, a1, a2);
}

// Here 3 - 4i counts with its true modulus, so a vector holding that one element gives 5, where
// dzasum_ gives 7.
S_EXPORT double dznrm2_(const int *a0, blas_complex16 *a1, const int *a2) {
    using F = double (*)(const int *, blas_complex16 *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::dznrm2_))(a0, a1, a2);
}

// The result is a position counted from 1, and 0 when the count is below 1. Size is measured by
// |Re| + |Im|: 3 + 3i, with 6, is preferred to 5, although its modulus is about 4.24.
S_EXPORT int icamax_(const int *a0, blas_complex8 *a1, const int *a2) {
    using F = int (*)(const int *, blas_complex8 *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::icamax_))(a0, a1, a2);
}

// For x = (1, -7, 3) the result is 2, the position counted from 1 of the largest magnitude. Code
// that indexes a C array with it must subtract 1, or use the at helper of blas_calls.h, which also
// counts from 1.
S_EXPORT int idamax_(const int *a0, double *a1, const int *a2) {
    using F = int (*)(const int *, double *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::idamax_))(a0, a1, a2);
}

// The vector is float but the result is still an int, so F differs from that of idamax_ in the
// element pointer alone.
S_EXPORT int isamax_(const int *a0, float *a1, const int *a2) {
    using F = int (*)(const int *, float *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::isamax_))(a0, a1, a2);
}

// The magnitude compared is |Re| + |Im|, the same measure as mag for complex elements in
// blas_calls.h. A pivot search through amax therefore agrees with tests made with mag rather than
// with modulus.
S_EXPORT int izamax_(const int *a0, blas_complex16 *a1, const int *a2) {
    using F = int (*)(const int *, blas_complex16 *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::izamax_))(a0, a1, a2);
}

// The result is declared float. Some older Fortran conventions return a single precision function
// value as double, and a routine built that way would have its result misread through this F.
S_EXPORT float sasum_(const int *a0, float *a1, const int *a2) {
    using F = float (*)(const int *, float *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::sasum_))(a0, a1, a2);
}

// Scalar, vectors and result are single precision throughout; the pointers must not be aimed at
// double data, because the routine cannot detect the wrong element size.
S_EXPORT void saxpy_(const int *a0, float *a1, float *a2, const int *a3, float *a4, const int *a5) {
    using F = void (*)(const int *, float *, float *, const int *, float *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::saxpy_))(a0, a1, a2, a3, a4, a5);
}

// A complex single vector gives a real single sum, with |Re| + |Im| per element, so 1 - 2i adds 3.
S_EXPORT float scasum_(const int *a0, blas_complex8 *a1, const int *a2) {
    using F = float (*)(const int *, blas_complex8 *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::scasum_))(a0, a1, a2);
}

// The real norm of a complex vector: the one element 3 + 4i gives 5, and a count of zero gives 0.
S_EXPORT float scnrm2_(const int *a0, blas_complex8 *a1, const int *a2) {
    using F = float (*)(const int *, blas_complex8 *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::scnrm2_))(a0, a1, a2);
}

// F has the same shape as for sswap_, so the id alone separates a copy from an exchange.
S_EXPORT void scopy_(const int *a0, float *a1, const int *a2, float *a3, const int *a4) {
    using F = void (*)(const int *, float *, const int *, float *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::scopy_))(a0, a1, a2, a3, a4);
}

// The result is returned in single precision. Code that needs a longer accumulator must ask for it
// elsewhere, since float is what F and the entry both promise.
S_EXPORT float sdot_(const int *a0, float *a1, const int *a2, float *a3, const int *a4) {
    using F = float (*)(const int *, float *, const int *, float *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::sdot_))(a0, a1, a2, a3, a4);
}

// The count and the step are read by the routine through their addresses, so those variables must
// stay alive until the call returns; the overloads meet this with their by-value parameters.
S_EXPORT float snrm2_(const int *a0, float *a1, const int *a2) {
    using F = float (*)(const int *, float *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::snrm2_))(a0, a1, a2);
}

// The parameter order follows drot_, with float in place of double. The rotation is normally the
// pair that srotg_ produced, passed on without change.
S_EXPORT void srot_(const int *a0, float *a1, const int *a2, float *a3, const int *a4, float *a5, float *a6) {
    using F = void (*)(const int *, float *, const int *, float *, const int *, float *, float *);
    reinterpret_cast<F>(blas_routine(blas_id::srot_))(a0, a1, a2, a3, a4, a5, a6);
}

// Four float pointers in a row leave the order to the caller: the two values first, then the
// places for c and s. The first two are overwritten as in drotg_.
S_EXPORT void srotg_(float *a0, float *a1, float *a2, float *a3) {
    using F = void (*)(float *, float *, float *, float *);
    reinterpret_cast<F>(blas_routine(blas_id::srotg_))(a0, a1, a2, a3);
}

// As in drotm_, a5 is the five-element array; its flag must have been set, by srotmg_ or by hand,
// before the call.
S_EXPORT void srotm_(const int *a0, float *a1, const int *a2, float *a3, const int *a4, float *a5) {
    using F = void (*)(const int *, float *, const int *, float *, const int *, float *);
    reinterpret_cast<F>(blas_routine(blas_id::srotm_))(a0, a1, a2, a3, a4, a5);
}

// The output a4 needs space for five floats. The fourth argument is an input, while the three
// before it are replaced by their updated values.
S_EXPORT void srotmg_(float *a0, float *a1, float *a2, float *a3, float *a4) {
    using F = void (*)(float *, float *, float *, float *, float *);
    reinterpret_cast<F>(blas_routine(blas_id::srotmg_))(a0, a1, a2, a3, a4);
}

// With two float pointers side by side, the factor comes before the vector. The factor is read
// through a1 and the vector a2 is overwritten.
S_EXPORT void sscal_(const int *a0, float *a1, float *a2, const int *a3) {
    using F = void (*)(const int *, float *, float *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::sscal_))(a0, a1, a2, a3);
}

S_EXPORT void sswap_(const int *a0, float *a1, const int *a2, float *a3, const int *a4) {
    using F = void (*)(const int *, float *, const int *, float *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::sswap_))(a0, a1, a2, a3, a4);
}

// The factor is complex and passed by address, so real and imaginary parts travel together. A real
// factor must be widened to a complex value first, as its address alone would point to half of
// what is read.
S_EXPORT void zaxpy_(const int *a0, blas_complex16 *a1, blas_complex16 *a2, const int *a3, blas_complex16 *a4, const int *a5) {
    using F = void (*)(const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::zaxpy_))(a0, a1, a2, a3, a4, a5);
}

S_EXPORT void zcopy_(const int *a0, blas_complex16 *a1, const int *a2, blas_complex16 *a3, const int *a4) {
    using F = void (*)(const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::zcopy_))(a0, a1, a2, a3, a4);
}

// This entry serves the complex dot overload. The product is not symmetric: exchanging the two
// vectors gives the conjugate of the result, so for x = (1) and y = (i) it is i, and the other way
// round -i.
S_EXPORT blas_complex16 zdotc_(const int *a0, blas_complex16 *a1, const int *a2, blas_complex16 *a3, const int *a4) {
    using F = blas_complex16 (*)(const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::zdotc_))(a0, a1, a2, a3, a4);
}

// F equals that of zdotc_, so a mistaken id would compile and differ only for data with imaginary
// parts; real test vectors would not reveal it.
S_EXPORT blas_complex16 zdotu_(const int *a0, blas_complex16 *a1, const int *a2, blas_complex16 *a3, const int *a4) {
    using F = blas_complex16 (*)(const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
    return reinterpret_cast<F>(blas_routine(blas_id::zdotu_))(a0, a1, a2, a3, a4);
}

// Both c and s are real here although the vectors are complex, so a5 and a6 are double pointers.
// The complex sine from zrotg_ cannot be passed in their place.
S_EXPORT void zdrot_(const int *a0, blas_complex16 *a1, const int *a2, blas_complex16 *a3, const int *a4, double *a5, double *a6) {
    using F = void (*)(const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, double *, double *);
    reinterpret_cast<F>(blas_routine(blas_id::zdrot_))(a0, a1, a2, a3, a4, a5, a6);
}

// The factor is a double, unlike in zscal_, so both parts of an element are scaled alike. This is
// what scal_real calls for complex elements.
S_EXPORT void zdscal_(const int *a0, double *a1, blas_complex16 *a2, const int *a3) {
    using F = void (*)(const int *, double *, blas_complex16 *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::zdscal_))(a0, a1, a2, a3);
}

// The cosine is real and the sine complex, so a2 and a3 have different types. The value in a0 is
// replaced, while a1 is an input.
S_EXPORT void zrotg_(blas_complex16 *a0, blas_complex16 *a1, double *a2, blas_complex16 *a3) {
    using F = void (*)(blas_complex16 *, blas_complex16 *, double *, blas_complex16 *);
    reinterpret_cast<F>(blas_routine(blas_id::zrotg_))(a0, a1, a2, a3);
}

// The factor is a full complex number: scaling 1 by i gives i, which zdscal_ cannot do. The
// pointer type of a1 is what separates the two signatures.
S_EXPORT void zscal_(const int *a0, blas_complex16 *a1, blas_complex16 *a2, const int *a3) {
    using F = void (*)(const int *, blas_complex16 *, blas_complex16 *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::zscal_))(a0, a1, a2, a3);
}

S_EXPORT void zswap_(const int *a0, blas_complex16 *a1, const int *a2, blas_complex16 *a3, const int *a4) {
    using F = void (*)(const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::zswap_))(a0, a1, a2, a3, a4);
}

// The band is described by a3 diagonals below and a4 above the main one, and the leading dimension
// a7 must be at least a3 + a4 + 1. With 1 below and 2 above, that is 4. The nameless size_t is the
// hidden text length that Fortran compilers append; having no name, it cannot be read in the body.
S_EXPORT void dgbmv_(const char *a0, const int *a1, const int *a2, const int *a3, const int *a4, double *a5, double *a6, const int *a7, double *a8, const int *a9, double *a10, double *a11, const int *a12, size_t) {
    using F = void (*)(const char *, const int *, const int *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t);
    // The literal 1 converts to size_t because F declares that parameter. Without the prototype in
    // F it would be passed as an int, which need not fill the argument the routine expects.
    reinterpret_cast<F>(blas_routine(blas_id::dgbmv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, 1);
}

// A caller may pass a longer word for the option, say "Transpose" with length 9; the routine still
// receives length 1 and looks at the T. The option also decides the vector lengths: for a 3 by 2
// matrix, N needs x of 2 and y of 3 elements, and T the reverse.
S_EXPORT void dgemv_(const char *a0, const int *a1, const int *a2, double *a3, double *a4, const int *a5, double *a6, const int *a7, double *a8, double *a9, const int *a10, size_t) {
    using F = void (*)(const char *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dgemv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, 1);
}

// There is no option letter, so neither the entry nor F has a hidden length. The matrix a7 is
// updated in place by the scaled product of the column x and the row y.
S_EXPORT void dger_(const int *a0, const int *a1, double *a2, double *a3, const int *a4, double *a5, const int *a6, double *a7, const int *a8) {
    using F = void (*)(const int *, const int *, double *, double *, const int *, double *, const int *, double *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::dger_))(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

// The second integer is the number of diagonals beside the main one, not a dimension. One triangle
// of the band is stored, so the leading dimension a5 must be at least a2 + 1.
S_EXPORT void dsbmv_(const char *a0, const int *a1, const int *a2, double *a3, double *a4, const int *a5, double *a6, const int *a7, double *a8, double *a9, const int *a10, size_t) {
    using F = void (*)(const char *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dsbmv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, 1);
}

// Packed storage has no leading dimension, so no integer follows the matrix a3. It holds one
// triangle column by column, n (n + 1) / 2 elements: 10 for n = 4.
S_EXPORT void dspmv_(const char *a0, const int *a1, double *a2, double *a3, double *a4, const int *a5, double *a6, double *a7, const int *a8, size_t) {
    using F = void (*)(const char *, const int *, double *, double *, double *, const int *, double *, double *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dspmv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, 1);
}

// The packed triangle a5 is the output and comes last among the visible arguments. Its length
// follows from the order, so an array that is too short is not noticed here.
S_EXPORT void dspr_(const char *a0, const int *a1, double *a2, double *a3, const int *a4, double *a5, size_t) {
    using F = void (*)(const char *, const int *, double *, double *, const int *, double *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dspr_))(a0, a1, a2, a3, a4, a5, 1);
}

// Two vectors with their own steps enter, and the packed matrix a7 receives both x y' and y x',
// which keeps the result symmetric.
S_EXPORT void dspr2_(const char *a0, const int *a1, double *a2, double *a3, const int *a4, double *a5, const int *a6, double *a7, size_t) {
    using F = void (*)(const char *, const int *, double *, double *, const int *, double *, const int *, double *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dspr2_))(a0, a1, a2, a3, a4, a5, a6, a7, 1);
}

// The letter names the triangle that is read. The other one may hold anything, for instance the
// factors of another matrix, and it is not touched.
S_EXPORT void dsymv_(const char *a0, const int *a1, double *a2, double *a3, const int *a4, double *a5, const int *a6, double *a7, double *a8, const int *a9, size_t) {
    using F = void (*)(const char *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dsymv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, 1);
}

// One triangle of a5 is updated and the opposite one keeps its old contents, so code that wants
// the full matrix must mirror it afterwards.
S_EXPORT void dsyr_(const char *a0, const int *a1, double *a2, double *a3, const int *a4, double *a5, const int *a6, size_t) {
    using F = void (*)(const char *, const int *, double *, double *, const int *, double *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dsyr_))(a0, a1, a2, a3, a4, a5, a6, 1);
}

// F has the shape of a rank-two update with a full leading dimension a8, which is the one argument
// that its packed counterpart dspr2_ lacks.
S_EXPORT void dsyr2_(const char *a0, const int *a1, double *a2, double *a3, const int *a4, double *a5, const int *a6, double *a7, const int *a8, size_t) {
    using F = void (*)(const char *, const int *, double *, double *, const int *, double *, const int *, double *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dsyr2_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, 1);
}

// Three letters bring three hidden lengths, which stand together after the last visible argument
// and not beside their letters. The letters choose the triangle, the transposition and whether the
// diagonal is taken as ones.
S_EXPORT void dtbmv_(const char *a0, const char *a1, const char *a2, const int *a3, const int *a4, double *a5, const int *a6, double *a7, const int *a8, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, const int *, double *, const int *, double *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dtbmv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, 1, 1, 1);
}

// The right-hand side a7 is replaced by the solution. A zero on the diagonal is not tested for in
// this family of solvers, so the caller has to rule out a singular matrix first.
S_EXPORT void dtbsv_(const char *a0, const char *a1, const char *a2, const int *a3, const int *a4, double *a5, const int *a6, double *a7, const int *a8, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, const int *, double *, const int *, double *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dtbsv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, 1, 1, 1);
}

// The product overwrites a5, so the vector is both input and output. F is the same as for dtpsv_;
// multiply and solve are told apart by the id.
S_EXPORT void dtpmv_(const char *a0, const char *a1, const char *a2, const int *a3, double *a4, double *a5, const int *a6, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, double *, double *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dtpmv_))(a0, a1, a2, a3, a4, a5, a6, 1, 1, 1);
}

// This undoes dtpmv_ for the same letters and matrix: with the 1 by 1 matrix (4), a vector (8)
// becomes (2), and dtpmv_ would bring it back to 8.
S_EXPORT void dtpsv_(const char *a0, const char *a1, const char *a2, const int *a3, double *a4, double *a5, const int *a6, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, double *, double *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dtpsv_))(a0, a1, a2, a3, a4, a5, a6, 1, 1, 1);
}

// With the third letter set to unit, the stored diagonal is not read and ones are used, so that
// space can hold other data, as in a packed LU factor.
S_EXPORT void dtrmv_(const char *a0, const char *a1, const char *a2, const int *a3, double *a4, const int *a5, double *a6, const int *a7, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, double *, const int *, double *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dtrmv_))(a0, a1, a2, a3, a4, a5, a6, a7, 1, 1, 1);
}

// The solution replaces the right-hand side in a6. Order a3 and leading dimension a5 are separate,
// so a leading block of a larger array can be solved in place.
S_EXPORT void dtrsv_(const char *a0, const char *a1, const char *a2, const int *a3, double *a4, const int *a5, double *a6, const int *a7, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, double *, const int *, double *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dtrsv_))(a0, a1, a2, a3, a4, a5, a6, a7, 1, 1, 1);
}

// The scalars a5 and a10 are complex and passed by address. The option letter has a third useful
// value here, C, which applies the conjugate transpose; for real data it would equal T.
S_EXPORT void zgbmv_(const char *a0, const int *a1, const int *a2, const int *a3, const int *a4, blas_complex16 *a5, blas_complex16 *a6, const int *a7, blas_complex16 *a8, const int *a9, blas_complex16 *a10, blas_complex16 *a11, const int *a12, size_t) {
    using F = void (*)(const char *, const int *, const int *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zgbmv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, 1);
}

// For the 1 by 1 matrix (i) and x = (1), N and T both give i, while C gives -i, so the letter must
// reach the routine as given.
S_EXPORT void zgemv_(const char *a0, const int *a1, const int *a2, blas_complex16 *a3, blas_complex16 *a4, const int *a5, blas_complex16 *a6, const int *a7, blas_complex16 *a8, blas_complex16 *a9, const int *a10, size_t) {
    using F = void (*)(const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zgemv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, 1);
}

// The second vector is conjugated before the product is added: x = (1) and y = (i) add -i to the
// matrix element when the factor is 1.
S_EXPORT void zgerc_(const int *a0, const int *a1, blas_complex16 *a2, blas_complex16 *a3, const int *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, const int *a8) {
    using F = void (*)(const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::zgerc_))(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

// With the same x = (1) and y = (i) the element grows by i instead of -i. The two entries share
// one signature, so nothing but the id keeps them apart.
S_EXPORT void zgeru_(const int *a0, const int *a1, blas_complex16 *a2, blas_complex16 *a3, const int *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, const int *a8) {
    using F = void (*)(const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *);
    reinterpret_cast<F>(blas_routine(blas_id::zgeru_))(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

// The argument layout is that of dsbmv_, with a2 again counting diagonals. The triangle not stored
// is taken as the conjugate of the stored one, not as a plain mirror.
S_EXPORT void zhbmv_(const char *a0, const int *a1, const int *a2, blas_complex16 *a3, blas_complex16 *a4, const int *a5, blas_complex16 *a6, const int *a7, blas_complex16 *a8, blas_complex16 *a9, const int *a10, size_t) {
    using F = void (*)(const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zhbmv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, 1);
}

// The imaginary parts of the diagonal are taken as zero whatever the array holds, because a
// Hermitian matrix has a real diagonal.
S_EXPORT void zhemv_(const char *a0, const int *a1, blas_complex16 *a2, blas_complex16 *a3, const int *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, blas_complex16 *a8, const int *a9, size_t) {
    using F = void (*)(const char *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zhemv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, 1);
}

// The factor a2 is a double, not a complex value: a complex factor times x x^H would not stay
// Hermitian. Declaring it complex in F would compile after a matching change, but would misstate
// what the routine reads.
S_EXPORT void zher_(const char *a0, const int *a1, double *a2, blas_complex16 *a3, const int *a4, blas_complex16 *a5, const int *a6, size_t) {
    using F = void (*)(const char *, const int *, double *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zher_))(a0, a1, a2, a3, a4, a5, a6, 1);
}

// Here the factor is complex, unlike in zher_, because the second term of the update uses its
// conjugate and the sum stays Hermitian.
S_EXPORT void zher2_(const char *a0, const int *a1, blas_complex16 *a2, blas_complex16 *a3, const int *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, const int *a8, size_t) {
    using F = void (*)(const char *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zher2_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, 1);
}

// Packed Hermitian storage: a3 holds one triangle, 6 elements for order 3, and no leading
// dimension is passed.
S_EXPORT void zhpmv_(const char *a0, const int *a1, blas_complex16 *a2, blas_complex16 *a3, blas_complex16 *a4, const int *a5, blas_complex16 *a6, blas_complex16 *a7, const int *a8, size_t) {
    using F = void (*)(const char *, const int *, blas_complex16 *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zhpmv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, 1);
}

// As in zher_, the factor is real, so a2 is a double pointer while the vector and the packed
// matrix are complex.
S_EXPORT void zhpr_(const char *a0, const int *a1, double *a2, blas_complex16 *a3, const int *a4, blas_complex16 *a5, size_t) {
    using F = void (*)(const char *, const int *, double *, blas_complex16 *, const int *, blas_complex16 *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zhpr_))(a0, a1, a2, a3, a4, a5, 1);
}

// The factor a2 is complex again, which makes this signature differ from zhpr_ in more than the
// second vector.
S_EXPORT void zhpr2_(const char *a0, const int *a1, blas_complex16 *a2, blas_complex16 *a3, const int *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, size_t) {
    using F = void (*)(const char *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zhpr2_))(a0, a1, a2, a3, a4, a5, a6, a7, 1);
}

// The order a3 is followed by the number of off-diagonals a4; both are int pointers, so exchanging
// them compiles and would describe a different band.
S_EXPORT void ztbmv_(const char *a0, const char *a1, const char *a2, const int *a3, const int *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, const int *a8, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::ztbmv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, 1, 1, 1);
}

// The vector a7 goes in as the right-hand side and comes back as the solution, also for the
// conjugate transposed system that the letter C selects.
S_EXPORT void ztbsv_(const char *a0, const char *a1, const char *a2, const int *a3, const int *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, const int *a8, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::ztbsv_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, 1, 1, 1);
}

// The three letters are equal in type, so their order is up to the caller: triangle,
// transposition, diagonal.
S_EXPORT void ztpmv_(const char *a0, const char *a1, const char *a2, const int *a3, blas_complex16 *a4, blas_complex16 *a5, const int *a6, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::ztpmv_))(a0, a1, a2, a3, a4, a5, a6, 1, 1, 1);
}

// No status is returned, as F is void. A zero diagonal element shows up as infinities or NaNs in
// a5, not as an error code.
S_EXPORT void ztpsv_(const char *a0, const char *a1, const char *a2, const int *a3, blas_complex16 *a4, blas_complex16 *a5, const int *a6, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::ztpsv_))(a0, a1, a2, a3, a4, a5, a6, 1, 1, 1);
}

// The triangle opposite to the one named is not read, so a matrix that holds two factors in one
// array can be used without unpacking.
S_EXPORT void ztrmv_(const char *a0, const char *a1, const char *a2, const int *a3, blas_complex16 *a4, const int *a5, blas_complex16 *a6, const int *a7, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::ztrmv_))(a0, a1, a2, a3, a4, a5, a6, a7, 1, 1, 1);
}

// With F identical to that of ztrmv_, the id is all that makes this a solve rather than a product.
S_EXPORT void ztrsv_(const char *a0, const char *a1, const char *a2, const int *a3, blas_complex16 *a4, const int *a5, blas_complex16 *a6, const int *a7, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const int *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::ztrsv_))(a0, a1, a2, a3, a4, a5, a6, a7, 1, 1, 1);
}

// Two letters set the form of the two factors, so two hidden lengths follow a12. The three sizes
// are the rows and columns of the result and the inner dimension: 2, 3 and 4 multiply a 2 by 4 by
// a 4 by 3 matrix. The result a11 must not overlap either input.
S_EXPORT void dgemm_(const char *a0, const char *a1, const int *a2, const int *a3, const int *a4, double *a5, double *a6, const int *a7, double *a8, const int *a9, double *a10, double *a11, const int *a12, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dgemm_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, 1, 1);
}

// The first letter tells on which side the symmetric matrix stands and so fixes its order: for a 2
// by 3 result it is 2 on the left and 3 on the right.
S_EXPORT void dsymm_(const char *a0, const char *a1, const int *a2, const int *a3, double *a4, double *a5, const int *a6, double *a7, const int *a8, double *a9, double *a10, const int *a11, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dsymm_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, 1, 1);
}

// Unlike in dgemm_, the two integers are the order of the result and the inner dimension, and the
// first letter names the triangle of a10 to update.
S_EXPORT void dsyr2k_(const char *a0, const char *a1, const int *a2, const int *a3, double *a4, double *a5, const int *a6, double *a7, const int *a8, double *a9, double *a10, const int *a11, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, double *, double *, const int *, double *, const int *, double *, double *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dsyr2k_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, 1, 1);
}

// There is one input matrix, so the second factor a7 follows directly after the leading dimension
// a6. It scales the old contents of a8; with 0 there, those contents need not be set beforehand.
S_EXPORT void dsyrk_(const char *a0, const char *a1, const int *a2, const int *a3, double *a4, double *a5, const int *a6, double *a7, double *a8, const int *a9, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, double *, double *, const int *, double *, double *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dsyrk_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, 1, 1);
}

// Four letters, for side, triangle, transposition and diagonal, bring four trailing lengths, and
// their number in F must match. The product replaces a9, so no separate result matrix appears.
S_EXPORT void dtrmm_(const char *a0, const char *a1, const char *a2, const char *a3, const int *a4, const int *a5, double *a6, double *a7, const int *a8, double *a9, const int *a10, size_t, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const char *, const int *, const int *, double *, double *, const int *, double *, const int *, size_t, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dtrmm_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, 1, 1, 1, 1);
}

// The right-hand sides in a9 are scaled by a6 and then overwritten with the solution. For the 1 by
// 1 matrix (2), factor 3 and right-hand side 4, the result is 12 / 2 = 6.
S_EXPORT void dtrsm_(const char *a0, const char *a1, const char *a2, const char *a3, const int *a4, const int *a5, double *a6, double *a7, const int *a8, double *a9, const int *a10, size_t, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const char *, const int *, const int *, double *, double *, const int *, double *, const int *, size_t, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::dtrsm_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, 1, 1, 1, 1);
}

// The letters take N, T and C independently for the two factors, so a conjugated product needs no
// copy of the data.
S_EXPORT void zgemm_(const char *a0, const char *a1, const int *a2, const int *a3, const int *a4, blas_complex16 *a5, blas_complex16 *a6, const int *a7, blas_complex16 *a8, const int *a9, blas_complex16 *a10, blas_complex16 *a11, const int *a12, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zgemm_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, 1, 1);
}

// The matrix a5 is Hermitian, so the triangle not stored is filled in by conjugates. F matches
// zsymm_, which mirrors without conjugating; the two agree for real data and part for complex
// data.
S_EXPORT void zhemm_(const char *a0, const char *a1, const int *a2, const int *a3, blas_complex16 *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, const int *a8, blas_complex16 *a9, blas_complex16 *a10, const int *a11, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zhemm_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, 1, 1);
}

// The two scalars differ in type: a4 is complex, but a9, which scales the old result, is a double.
// A complex value there would destroy the real diagonal.
S_EXPORT void zher2k_(const char *a0, const char *a1, const int *a2, const int *a3, blas_complex16 *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, const int *a8, double *a9, blas_complex16 *a10, const int *a11, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, double *, blas_complex16 *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zher2k_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, 1, 1);
}

// Both scalars, a4 and a7, are real, because the single product A A^H and the old result must each
// stay Hermitian after scaling. This sets the signature apart from zsyrk_, where both are complex.
S_EXPORT void zherk_(const char *a0, const char *a1, const int *a2, const int *a3, double *a4, blas_complex16 *a5, const int *a6, double *a7, blas_complex16 *a8, const int *a9, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, double *, blas_complex16 *, const int *, double *, blas_complex16 *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zherk_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, 1, 1);
}

// The stored triangle is mirrored as it is: the element i at (1, 2) also stands for (2, 1), where
// zhemm_ would use -i.
S_EXPORT void zsymm_(const char *a0, const char *a1, const int *a2, const int *a3, blas_complex16 *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, const int *a8, blas_complex16 *a9, blas_complex16 *a10, const int *a11, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zsymm_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, 1, 1);
}

// Both scalars are complex, since a symmetric result sets no condition on its diagonal. Compare a9
// with the double in zher2k_ before copying one signature to the other.
S_EXPORT void zsyr2k_(const char *a0, const char *a1, const int *a2, const int *a3, blas_complex16 *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, const int *a8, blas_complex16 *a9, blas_complex16 *a10, const int *a11, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zsyr2k_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, 1, 1);
}

// The update uses the plain transpose: for the 1 by 1 matrix (i) it adds -1, where zherk_ adds 1.
S_EXPORT void zsyrk_(const char *a0, const char *a1, const int *a2, const int *a3, blas_complex16 *a4, blas_complex16 *a5, const int *a6, blas_complex16 *a7, blas_complex16 *a8, const int *a9, size_t, size_t) {
    using F = void (*)(const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, blas_complex16 *, const int *, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::zsyrk_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, 1, 1);
}

// The matrix a9 is multiplied in place from the side given by the first letter; its size is a4 by
// a5, and the triangular matrix has order a4 on the left or a5 on the right.
S_EXPORT void ztrmm_(const char *a0, const char *a1, const char *a2, const char *a3, const int *a4, const int *a5, blas_complex16 *a6, blas_complex16 *a7, const int *a8, blas_complex16 *a9, const int *a10, size_t, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::ztrmm_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, 1, 1, 1, 1);
}

// The last entry has the same F as ztrmm_. With several right-hand sides the columns of a9 are
// solved together when the matrix is on the left, and its rows when it is on the right.
S_EXPORT void ztrsm_(const char *a0, const char *a1, const char *a2, const char *a3, const int *a4, const int *a5, blas_complex16 *a6, blas_complex16 *a7, const int *a8, blas_complex16 *a9, const int *a10, size_t, size_t, size_t, size_t) {
    using F = void (*)(const char *, const char *, const char *, const char *, const int *, const int *, blas_complex16 *, blas_complex16 *, const int *, blas_complex16 *, const int *, size_t, size_t, size_t, size_t);
    reinterpret_cast<F>(blas_routine(blas_id::ztrsm_))(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, 1, 1, 1, 1);
}
}
