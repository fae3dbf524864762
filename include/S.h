/* S.h: the programming interface of the Kelb engine for compiled code.
 *
 * Declares the S object header, the modes, the evaluator pointer and the
 * construction, storage, error and call-back routines that users' compiled
 * libraries may call.  Everything here has C linkage and is exported from
 * libKelb.so; the engine's own internals live in its private headers.
 */
#ifndef KELB_S_H
#define KELB_S_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define S_EXPORT __attribute__((visibility("default")))
#define S_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#define S_NORETURN __attribute__((noreturn))
#else
#define S_EXPORT
#define S_PRINTF(fmt, args)
#define S_NORETURN
#endif

/* ---- Modes ------------------------------------------------------------ */

enum {
    S_MODE_NULL = 0,
    S_MODE_LGL = 1,
    S_MODE_INT = 2,
    S_MODE_REAL = 3, /* single precision */
    S_MODE_DOUBLE = 4,
    S_MODE_CHAR = 5,
    S_MODE_LIST = 6,
    S_MODE_COMPLEX = 7,
    S_MODE_RAW = 9,
    S_MODE_ANY = 11,
    S_MODE_STRUCTURE = 21,
    S_MODE_FIRST_LANGUAGE = 257, /* language modes are the parser's token codes */
    S_MODE_NAME = 257,
    S_MODE_MISSING = 299,
    S_MODE_FUN_CALL = 300,
    S_MODE_FUNCTION = 301,
    S_MODE_LAST_LANGUAGE = 322
};

/* Header types. */
enum {
    S_TYPE_OBJECT = 310,    /* ordinary object */
    S_TYPE_REFERENCE = 279, /* object bound by reference (markers) */
    S_TYPE_FREED = 305      /* header on a bucket's free list */
};

/* NA word for logical, integer and single; a double NA holds it in both halves. */
#define S_NA_WORD 0x7ff00001

/* ---- Objects ---------------------------------------------------------- */

struct s_object;
struct class_record;
struct s_mmap;
struct evaluator_record;

typedef struct s_complex {
    double re, im;
} s_complex;

/* The value field viewed by mode. */
typedef union s_pointer {
    void *Ptr;               /* any block, for storage code */
    int32_t *Long;           /* logical and integer */
    float *Float;            /* single */
    double *Double;          /* numeric */
    s_complex *Complex;      /* complex pairs */
    char **String;           /* character: one text pointer per element */
    unsigned char *Raw;      /* raw bytes */
    struct s_object **tree;  /* element headers of recursive and language objects */
    char *Char;              /* text of an interned name (mode name) */
} s_pointer;

/* The S object header.  The words that hold addresses are pointer-sized;
 * lengths, counts and modes are 32-bit as in S.  The spare word is 0 in every
 * new header and is copied with the header. */
typedef struct s_object {
    s_pointer value;             /* first element of the values block, or null */
    int32_t nalloc;              /* element slots allocated; the hash of an interned name */
    struct class_record *Class;  /* class record of the object */
    int32_t length;              /* elements in use, 0 <= length <= nalloc */
    struct s_mmap *map;          /* mapped or direct values, else null */
    struct s_object *frame;      /* frame object the object is bound in; null = temporary */
    int32_t Type;                /* S_TYPE_OBJECT, S_TYPE_REFERENCE or S_TYPE_FREED */
    char *name;                  /* element or argument name (interned text) */
    int32_t mode;                /* mode code */
    uint32_t spare;              /* copied, never read by storage */
} s_object;

typedef s_object *vector; /* the traditional name compiled code uses */

/* ---- The data compiled code reads by name ------------------------------
 * One exported record; each name below stands for its field, so code reads
 * and writes S_evaluator, blt_in_NULL ... as plain variables.  The built-in
 * constants are made once at start-up, permanent, and shared by every engine
 * of the process. */
typedef struct s_api_data {
    struct evaluator_record *S_evaluator; /* the calling thread's; passed last to nearly every routine */
    s_object *blt_in_NULL, *blt_in_TRUE, *blt_in_FALSE, *blt_in_NA, *blt_in_NaN, *blt_in_Inf,
        *blt_in_MISSING, *S_void, *blt_in_1;
    s_object *Empty_name; /* the interned empty name */
} s_api_data;
extern S_EXPORT s_api_data S_api;

#define S_evaluator (S_api.S_evaluator)
#define blt_in_NULL (S_api.blt_in_NULL)
#define blt_in_TRUE (S_api.blt_in_TRUE)
#define blt_in_FALSE (S_api.blt_in_FALSE)
#define blt_in_NA (S_api.blt_in_NA)
#define blt_in_NaN (S_api.blt_in_NaN)
#define blt_in_Inf (S_api.blt_in_Inf)
#define blt_in_MISSING (S_api.blt_in_MISSING)
#define S_void (S_api.S_void)
#define blt_in_1 (S_api.blt_in_1)
#define Empty_name (S_api.Empty_name)

/* ==== Compiled-code API ==================================================
 * The routines users' compiled code may call to build S objects, read their
 * data, convert between modes, format messages and raise errors.  Functions
 * that take an evaluator are passed S_evaluator by compiled code. */

/* Storage: scratch and object storage of the current storage frame (released
 * with the frame), and the long-lived heap (never null; exhaustion raises
 * "Unable to obtain requested dynamic memory"). */
S_EXPORT void *S_alloc(long count, long size, struct evaluator_record *ev);
S_EXPORT void *S_malloc(size_t bytes, struct evaluator_record *ev);
S_EXPORT void *S_realloc(void *old, long new_count, long old_count, long element_size,
                         struct evaluator_record *ev);
S_EXPORT void *S_ok_malloc(size_t bytes, struct evaluator_record *ev);
S_EXPORT void *S_ok_calloc(size_t count, size_t size, struct evaluator_record *ev);
S_EXPORT void *S_ok_realloc(void *block, size_t bytes, struct evaluator_record *ev);
S_EXPORT void S_ok_free(void *block, struct evaluator_record *ev);

/* Objects: new vectors of a mode and length, interned names, attributes and
 * components. */
S_EXPORT s_object *alcvec(long mode, long length, struct evaluator_record *ev);
S_EXPORT s_object *alcvec_u(long mode, long length, struct evaluator_record *ev);
S_EXPORT s_object *make_name(const char *text, struct evaluator_record *ev);
S_EXPORT s_object *set_attr(s_object *x, const char *name, s_object *value,
                            struct evaluator_record *ev);
S_EXPORT s_object *xact_comp(s_object *x, const char *name, struct evaluator_record *ev);

/* Errors and warnings: Recover never returns. */
S_EXPORT S_NORETURN void Recover(const char *message, s_object *call,
                                 struct evaluator_record *ev);
S_EXPORT void Warning(const char *message, s_object *call, struct evaluator_record *ev);

/* Calls back into S: the value of function applied to nargs arguments
 * given as data arrays; release it with cleanup_call_S. */
S_EXPORT s_object *call_S(s_object *function, int32_t nargs, void **arguments, char **modes,
                          int32_t *lengths, char **names, int32_t nres, void **results);
S_EXPORT void cleanup_call_S(s_object *value);
/* printf on the error stream of the current evaluator, flushed. */
S_EXPORT void Eprintf(const char *format, ...) S_PRINTF(1, 2);

/* Entry names: each of the *count names replaced by a new text (current
 * storage frame) legal as a symbol of compiled code; returns the count. */
S_EXPORT int32_t makeEntryNames(char **names, int32_t *count, struct evaluator_record *ev);

/* Copies and conversion. */
S_EXPORT s_object *copy_data(s_object *object, s_object *frame_object,
                             struct evaluator_record *ev);
S_EXPORT char *c_s_cpy(const char *text, struct evaluator_record *ev);
S_EXPORT s_object *coevec(s_object *object, long mode, int strict, int copy,
                          struct evaluator_record *ev);
S_EXPORT s_object *coeves(s_object *object, long mode, int strict, int copy,
                          s_object **out, struct evaluator_record *ev);
S_EXPORT int S_char_to_lgl(const char *text, int32_t *out);

/* Single values from objects. */
S_EXPORT int logical_value(s_object *object, s_object *call, struct evaluator_record *ev);
S_EXPORT int32_t long_value(s_object *object, s_object *call, struct evaluator_record *ev);
S_EXPORT double double_value(s_object *object, struct evaluator_record *ev);
S_EXPORT float real_value(s_object *object, struct evaluator_record *ev);
S_EXPORT char *string_value(s_object *object, struct evaluator_record *ev);
S_EXPORT int32_t condition_value(s_object *expr, s_object *call, struct evaluator_record *ev);

/* Message encoders: new texts in the current storage frame. */
S_EXPORT char *encs1(const char *format, const char *string, struct evaluator_record *ev);
S_EXPORT char *encs2(const char *format, const char *string1, const char *string2,
                     struct evaluator_record *ev);
S_EXPORT char *enci1(const char *format, long value, struct evaluator_record *ev);
S_EXPORT char *enci2(const char *format, long value1, long value2,
                     struct evaluator_record *ev);
S_EXPORT char *encr1(const char *format, double value, struct evaluator_record *ev);
S_EXPORT char *encd1(const char *format, double value, struct evaluator_record *ev);
S_EXPORT void make_formats(void);
S_EXPORT void set_full_precision(int *flag);

/* Object helpers. */
S_EXPORT long Data_mode(s_object *object, struct evaluator_record *ev);
S_EXPORT long Data_length(s_object *object, struct evaluator_record *ev);
S_EXPORT int s_check_data(s_object *object, int code, struct evaluator_record *ev);
S_EXPORT void rec_check(s_object *object, const char *label, struct evaluator_record *ev);
S_EXPORT int name_eq(const char *a, const char *b, struct evaluator_record *ev);
S_EXPORT char *ch_collapse(s_object *object, struct evaluator_record *ev);
S_EXPORT char *collapse_char(s_object *object, int crlf);
S_EXPORT void realloc_char(char **slot, const char *text, long length,
                           struct evaluator_record *ev);
S_EXPORT int s_has_nas(s_object *object, struct evaluator_record *ev);
S_EXPORT int no_nas_allowed(s_object *object, struct evaluator_record *ev);
S_EXPORT s_object *NO_NAME(s_object *object, struct evaluator_record *ev);
S_EXPORT s_object *s_identical_objects(s_object *a, s_object *b);
S_EXPORT void gt(void *data, int32_t *size, int32_t *dims, int32_t *ndims, int32_t *perm);

/* Construction and extraction.  Calls of up to four unnamed arguments; the
 * _F forms take a function object instead of a function name. */
S_EXPORT s_object *CALL_0(const char *fun, struct evaluator_record *ev);
S_EXPORT s_object *CALL_1(const char *fun, s_object *a1, struct evaluator_record *ev);
S_EXPORT s_object *CALL_2(const char *fun, s_object *a1, s_object *a2,
                          struct evaluator_record *ev);
S_EXPORT s_object *CALL_3(const char *fun, s_object *a1, s_object *a2, s_object *a3,
                          struct evaluator_record *ev);
S_EXPORT s_object *CALL_4(const char *fun, s_object *a1, s_object *a2, s_object *a3,
                          s_object *a4, struct evaluator_record *ev);
S_EXPORT s_object *CALL_0_F(s_object *fun, struct evaluator_record *ev);
S_EXPORT s_object *CALL_1_F(s_object *fun, s_object *a1, struct evaluator_record *ev);
S_EXPORT s_object *CALL_2_F(s_object *fun, s_object *a1, s_object *a2,
                            struct evaluator_record *ev);
S_EXPORT s_object *ADD_ARG(s_object *call, s_object *arg, const char *name,
                           struct evaluator_record *ev);
S_EXPORT s_object *STRING_VECTOR(const char *text, struct evaluator_record *ev);
S_EXPORT s_object *NUMERIC_VECTOR(double value, struct evaluator_record *ev);
/* A new plain header sharing the values, made in *frame (null: the allocation frame). */
S_EXPORT s_object *s_header_for_object(s_object *object, long *frame,
                                       struct evaluator_record *ev);
S_EXPORT s_object *get_dimnames_el(s_object *object, long i, struct evaluator_record *ev);
S_EXPORT s_object *S_raw_data(s_object *call, s_object *arglist, struct evaluator_record *ev);
S_EXPORT s_object *s_c_raw(s_object *size);
S_EXPORT void store_structure_size(const char *name, long size, struct evaluator_record *ev);
S_EXPORT long get_structure_size(const char *name, struct evaluator_record *ev);
S_EXPORT void init_struct_table(struct evaluator_record *ev);
S_EXPORT void init_struct_tableCleanup(void);
S_EXPORT int S_verify_class(s_object *object, const char *class_name);
/* Vectors and list elements with direct pointers to their data; 1 when the
 * data pointer is set, 0 for null out arguments. */
S_EXPORT int S_create_character(long n, s_object **object, char ***data);
S_EXPORT int S_create_integer(long n, s_object **object, int32_t **data);
S_EXPORT int S_create_logical(long n, s_object **object, int32_t **data);
S_EXPORT int S_create_numeric(long n, s_object **object, double **data);
S_EXPORT int S_create_complex(long n, s_object **object, s_complex **data);
S_EXPORT int S_create_list(long n, s_object **object, s_object ***data);
S_EXPORT int S_set_list_integer(s_object *list, long i, long n, int32_t **data);
S_EXPORT int S_set_list_numeric(s_object *list, long i, long n, double **data);
S_EXPORT int S_set_list_logical(s_object *list, long i, long n, int32_t **data);
S_EXPORT int S_set_list_complex(s_object *list, long i, long n, s_complex **data);
S_EXPORT int S_extract_character(s_object *object, long *length, char ***data);
S_EXPORT int S_extract_integer(s_object *object, long *length, int32_t **data);
S_EXPORT int S_extract_logical(s_object *object, long *length, int32_t **data);
S_EXPORT int S_extract_numeric(s_object *object, long *length, double **data);
S_EXPORT int S_extract_complex(s_object *object, long *length, s_complex **data);
S_EXPORT int S_extract_datafrm_data(s_object *object, long *length, s_object **column);

/* ==== End of the compiled-code API ======================================= */

#ifdef __cplusplus
}
#endif

#endif /* KELB_S_H */
