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

/* The evaluator of the calling thread; passed last to nearly every routine. */
extern S_EXPORT struct evaluator_record *S_evaluator;

/* ---- Built-in constants (exported data, permanent) -------------------- */

extern S_EXPORT s_object *blt_in_NULL, *blt_in_TRUE, *blt_in_FALSE, *blt_in_NA,
    *blt_in_NaN, *blt_in_Inf, *blt_in_MISSING, *S_void, *blt_in_1;

#ifdef __cplusplus
}
#endif

#endif /* KELB_S_H */
