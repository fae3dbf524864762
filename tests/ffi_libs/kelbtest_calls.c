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

/* f(b = 1L, s[0]) through call_S, f the first element of the list fn:
   same[0] is 1 when the value's first string is the caller's own. */
void ff_named_through_S(s_object **fn, char **s, int *same) {
    int32_t one = 1;
    void *arguments[2] = {&one, s};
    char *modes[2] = {"integer", "character"};
    int32_t lengths[2] = {1, 1};
    char *names[2] = {"b", NULL};
    void *results[1];
    s_object *value = call_S(fn[0], 2, arguments, modes, lengths, names, 1, results);
    same[0] = results[0] && ((char **)results[0])[0] == s[0];
    cleanup_call_S(value);
}

/* call_S with the first element of the list, whatever it is. */
void ff_call_any(s_object **fn) {
    void *results[1];
    cleanup_call_S(call_S(fn[0], 0, NULL, NULL, NULL, NULL, 0, results));
}

/* A .Call routine: its argument back. */
s_object *ff_call_identity(s_object *x) { return x; }

/* The sum of x's data read in single precision, converted where they lie
   (copy 0), as a routine that only reads its argument may. */
s_object *ff_single_sum(s_object *x) {
    s_object *data = NULL;
    coeves(x, S_MODE_REAL, 0, 0, &data, S_evaluator);
    double sum = 0;
    for (long i = 0; i < data->length; i++) sum += data->value.Float[i];
    return NUMERIC_VECTOR(sum, S_evaluator);
}
