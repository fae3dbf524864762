/* Old-S command routines of the test library, reached through the
   parser's rewrite of old-S calls: testcmd (ztestc_) and the command it
   chains to, tchain (ztchai_). */
#include <stdint.h>
#include <stddef.h>
#include <string.h>

extern int32_t *old_s_items(void);
extern int32_t getvec_(const int32_t *mode, const int32_t *n);
extern int32_t alcdir_(const int32_t *n, const int32_t *name, const int32_t *code);
extern void putel_(const int32_t *directory, const int32_t *i, const int32_t *entry);
extern int32_t alcmasr_(const int32_t *mode, const int32_t *nrow, const int32_t *ncol, const float *x,
                        const int32_t *usedat);
extern int32_t alctssr_(const int32_t *mode, const float *start, const float *end, const float *frequency,
                        const float *x, const int32_t *usedat);
extern int32_t istrng_(const char *s, const int32_t *n, size_t s_len);
extern void serrpr_(const int32_t *name, const char *text, const int32_t *n, size_t text_len);
extern void ptline_(const int32_t *unit, const char *text, const int32_t *n, size_t text_len);
extern void zzabt_(void);
extern void coemas_(int32_t *x, int32_t *data, int32_t *dim, const int32_t *mode, const int32_t *naok);
extern void ssrclangcoeves_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok);
extern int32_t fndarg_(const int32_t *args, const int32_t *name, const int32_t *alternatives,
                       const int32_t *nalt, const int32_t *partial);
extern int32_t getds_(const int32_t *name, const int32_t *unused);
extern void putds_(const int32_t *name);
extern void swarnp_(const int32_t *name, const char *text, const int32_t *n, size_t text_len);
extern void cseedi_(void *unused);
extern void coetss_(int32_t *x, int32_t *data, int32_t *tsp, const int32_t *mode, const int32_t *naok);
extern void naout_(const int32_t *x);
extern void sortlv_(const int32_t *x, int32_t *order);
extern int32_t numode_(const int32_t *x);
extern void ssrclangcoevec_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok);

/* Item k of the shared index memory. */
static int32_t *W(int32_t k) { return old_s_items() + k; }

static void say(const char *text) {
    const int32_t unit = 1, n = (int32_t)strlen(text);
    ptline_(&unit, text, &n, strlen(text));
}

static int32_t result_of(int32_t count, const int32_t *entries) {
    const int32_t zero = 0;
    int32_t d = alcdir_(&count, &zero, &zero);
    for (int32_t i = 1; i <= count; i++) putel_(&d, &i, &entries[i - 1]);
    return d;
}

/* Argument 1 (integer) chooses what to do with the others:
   1 the second argument back, 2 the second and third, 3 a 2-row matrix of
   the second (real), 4 an error report, 5 an abort, 6 a time series from 1
   to 2 at frequency 12, 7 a chain to tchain, 8 the second made a matrix,
   9 the second made real, 10 a matrix of 0 rows, 11 the argument xlim
   (arguments xlim and xlab) found by abbreviation, 12 the S object named by
   the second, 13 a write of the S object named by the second, 14 a warning
   and the second back, 15 a call of a refused seed routine, 16 the second
   made a real time series, 17 the second (real) without its missing values,
   sorted, with its order, 18 the numeric mode of the second, 19 a chain to
   a command that has no routine.  Codes 1 and
   2 in place of a directory are the clean-up calls. */
int32_t ztestc_(int32_t *arg) {
    if (*arg == 1 || *arg == 2) {
        say(*arg == 1 ? "testcmd cleans up after an error" : "testcmd cleans up after an interrupt");
        return 0;
    }
    int32_t d = *arg;
    int32_t *dir = W(d);
    int32_t count = dir[2];
    int32_t *first = W(d + 8);
    int32_t op = first[1] == 2 && first[2] > 0 ? W(first[3])[0] : 0;
    first[0] = 1; /* taken */
    int32_t second = d + 12, third = d + 16;
    switch (op) {
    case 1: return count >= 2 ? result_of(1, &second) : 0;
    case 2: {
        int32_t both[2] = {second, third};
        return count >= 3 ? result_of(2, both) : 0;
    }
    case 3: {
        const int32_t *e = W(second);
        const int32_t real = 3, two = 2, yes = 1;
        int32_t ncol = e[2] / 2;
        int32_t m = alcmasr_(&real, &two, &ncol, (const float *)W(e[3]), &yes);
        return W(m)[3];
    }
    case 4: {
        const int32_t seven = 7;
        serrpr_(&dir[3], "No data", &seven, 7);
        return 3;
    }
    case 5: {
        const int32_t unit = 2, n = 21;
        ptline_(&unit, "Error: testcmd failed", &n, 21);
        zzabt_();
    }
    case 6: {
        const int32_t real = 3, no = 0;
        const float start = 1, end = 2, frequency = 12;
        int32_t ts = alctssr_(&real, &start, &end, &frequency, NULL, &no);
        return W(ts)[3];
    }
    case 7: case 19: {
        const int32_t six = 6, chain = 31;
        int32_t r = alcdir_(&count, &dir[3], &chain);
        W(r)[3] = istrng_(op == 7 ? "tchain" : "nochain", &six, 6);
        return r;
    }
    case 8: {
        const int32_t real = 3, yes = 1;
        int32_t x = second, data = 0, dim = 0;
        coemas_(&x, &data, &dim, &real, &yes);
        return W(x)[3];
    }
    case 9: {
        const int32_t real = 3, yes = 1;
        int32_t y = 0;
        ssrclangcoeves_(&second, &y, &real, &yes);
        return result_of(1, &y);
    }
    case 10: {
        const int32_t real = 3, zero = 0, two = 2, no = 0;
        alcmasr_(&real, &zero, &two, NULL, &no);
        return 0;
    }
    case 11: {
        const int32_t four = 4, two = 2, yes = 1;
        int32_t names[2] = {istrng_("xlim", &four, 4), istrng_("xlab", &four, 4)};
        int32_t found = fndarg_(&d, &names[0], names, &two, &yes);
        return found ? result_of(1, &found) : 0;
    }
    case 12: {
        int32_t found = getds_(&W(W(second)[3])[0], &d);
        return result_of(1, &found);
    }
    case 13: putds_(&W(W(second)[3])[0]); return 0;
    case 14: {
        const int32_t five = 5;
        swarnp_(&dir[3], "check", &five, 5);
        return result_of(1, &second);
    }
    case 15: cseedi_(NULL); return 0;
    case 16: {
        const int32_t real = 3, yes = 1;
        int32_t x = second, data = 0, tsp = 0;
        coetss_(&x, &data, &tsp, &real, &yes);
        return W(x)[3];
    }
    case 17: {
        const int32_t real = 3, yes = 1, integer = 2;
        int32_t y = 0;
        ssrclangcoevec_(&second, &y, &real, &yes);
        naout_(&y);
        int32_t n = W(y)[2];
        int32_t order = getvec_(&integer, &n);
        sortlv_(&y, W(W(order)[3]));
        int32_t both[2] = {y, order};
        return result_of(2, both);
    }
    case 18: {
        const int32_t integer = 2, one = 1;
        int32_t v = getvec_(&integer, &one);
        W(W(v)[3])[0] = numode_(&second);
        return result_of(1, &v);
    }
    default: return 0;
    }
}

/* The chained command: one integer, 99. */
int32_t ztchai_(int32_t *arg) {
    if (*arg == 1 || *arg == 2) return 0;
    const int32_t integer = 2, one = 1;
    int32_t v = getvec_(&integer, &one);
    W(W(v)[3])[0] = 99;
    return result_of(1, &v);
}
