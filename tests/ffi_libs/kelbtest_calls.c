/* Routines of the test library that call back into the engine: S functions
   through call_S, and the print and warning bridges. */
#include <S.h>
#include <string.h>

/* x[0..n-1] becomes f(x), f the first element of the list fn. */
void ff_through_S(s_object **fn, double *x, int *n) {
    void *arguments[1] = {x};
    char *modes[1] = {"double"};
    int32_t lengths[1] = {*n};
    void *results[1];
    s_object *value = call_S(fn[0], 1, arguments, modes, lengths, NULL, 1, results);
    if (results[0]) memcpy(x, results[0], sizeof(double) * *n);
    cleanup_call_S(value);
}

/* call_S with the first element of the list, whatever it is. */
void ff_call_any(s_object **fn) {
    void *results[1];
    cleanup_call_S(call_S(fn[0], 0, NULL, NULL, NULL, NULL, 0, results));
}

/* A .Call routine: its argument back. */
s_object *ff_call_identity(s_object *x) { return x; }
