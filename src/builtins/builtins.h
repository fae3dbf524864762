// The face of the built-in routines: the operator entry and its scalar
// road, subscripts, components, attributes and the class queries,
// sequences and lists, cat() and paste(), the summaries, matching and
// ordering, file, path and environment utilities, the S entries of the
// engine's own regular expressions and drop_builtins_state, as the rest of
// the engine uses them.  Every other header of src/builtins/ and its
// sub-folders is the layer's own.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/core.h"
#include "numerical/elementary/elementary.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

struct class_record;
struct engine_record;
struct evaluator_record;
struct ix;

// ---- The operator entry S_do_op (builtins/arithmetic/ops.h)

// The operator entry S_do_op: operand checks, common mode, length rule and
// result shape (dim, time-series window, structure slots), and the scalar
// road; the operation codes and element kernels are numerical/elementary/elementary.h.

extern "C" {
// .Internal: the operator of the evaluator's .Internal index on one or two
// operands.
S_EXPORT s_object *S_do_op(s_object *call, s_object *arglist, evaluator_record *ev);
// Debugging entry: prints "do_op called!" (and the call list when DEBUG_DO_OP
// is set), then S_do_op.
S_EXPORT s_object *do_op(s_object *call, s_object *arglist, evaluator_record *ev);
// Switch: a nonnegative *value sets the flag; the old flag comes back in *value.
S_EXPORT void s_set_old_attr_union_flag(int32_t *value);
}

// Read by op_like_structure; changed only through s_set_old_attr_union_flag.
extern int32_t old_attr_union_flag;

// ---- scalars ---------------------------------------------------------------

// The result mode of `code` on two plain length-1 operands of modes m1 and
// m2 when the scalar kernel serves them (one mode, integer or double, under
// an arithmetic or comparison code: the operands of scalar loops); 0 when
// they take the general road.  No shape rule applies to them, so only the
// result and the kernel remain (the same kernels, hence the same
// missing-value and overflow rules).  Inline in the direct roads, which
// run it once per operator call.
[[gnu::always_inline]] inline long scalar_op_mode(int code, long m1, long m2) {
    if ((m1 != S_MODE_INT && m1 != S_MODE_DOUBLE) || m1 != m2) return 0;
    const bool arith = op_is_arithmetic(code);
    if (!arith && (code < OP_NE || code > OP_GE)) return 0;
    if ((code == OP_POWER || code == OP_DIV) && m1 == S_MODE_INT) return 0;
    return arith ? m1 : long{S_MODE_LGL};
}
// Runs that kernel on the single elements x and y (of mode m1) into the
// result's element.  Sets na_generated and inf_generated as the general
// road does; the warnings are the caller's.
void scalar_op_run(int code, long mode, void *result, const void *x, const void *y,
                   evaluator_record *ev);

// ---- the binary engine ----------------------------------------------------

s_object *do_binary_op(s_object *call, s_object *arglist, evaluator_record *ev);
// A vector of the mode with data's length; with copy 0 and an element size
// that fits, data's own storage (the kernel then writes over the operand).
s_object *op_result_vector(s_object *data, long mode, int copy, evaluator_record *ev);
// A structure shaped like the template with data of the mode and length,
// handed back through *data_out.
s_object *op_result_structure(s_object *templ, long mode, long length, s_object **data_out,
                              evaluator_record *ev);
// A copy of a bound operand whose data an operation is about to change in
// place: a numeric structure gets its data copied and shares its names,
// dim and other components with the operand (copied on a later change);
// anything else is copied whole.
s_object *op_copy_for_change(s_object *x, evaluator_record *ev);
// The result for two structures of equal data length.
s_object *op_union_structure(s_object *first, s_object *second, long mode,
                             s_object **data_out, evaluator_record *ev);
s_object *op_like_structure(s_object *first, s_object *second, long mode,
                            s_object **data_out, evaluator_record *ev);
// Alignment of two time-series windows (start, end, frequency): 0 no
// common window, 1 the second's window, 2 the first's, 3 a new window
// (*start, *end, *frequency), 4 the same window.
int ts_overlap(const double *tsp1, const double *tsp2, double *start, double *end,
               double *frequency, long *offset1, long *offset2);
// 1 when the two integer vectors are equal, element by element.
int same_dim(s_object *dim1, s_object *dim2);
// The object without its ".Label" component (a bound object is copied first).
s_object *drop_label(s_object *object, evaluator_record *ev);
// A one-component structure's ".Data" component; any other object itself.
s_object *data_of_structure(s_object *object, evaluator_record *ev);

// The atomic data part of an operand (the classes layer's fnd_data when it
// is linked; else structures are followed to their first component).
s_object *op_data_part(s_object *object, evaluator_record *ev);

// ---- Filling objects with NA and removing missing values (builtins/arithmetic/na.h)

// Filling objects with NA and removing missing values; the NA patterns and
// element tests themselves are core/na.h.

extern "C" {
S_EXPORT void na_fill(s_object *obj, long offset, struct evaluator_record *ev);
}

// The object without its NA and NaN elements; a bound object is copied first.
s_object *do_na_rm(s_object *obj, evaluator_record *ev);

// ---- The extraction and replacement switchboards (builtins/subscripts/subscript.h)

// The extraction and replacement switchboards S_extract and S_replace behind
// [, [[, $, attr, mode, length, names, dim, dimnames, tsp, levels and
// attributes; the [ and [[ drivers; and the switches that tune subscripting.

// Operator names by operation index (18 entries), used in messages, and the
// indices allowed on objects of non-vector classes.
extern const char *const subset_index_names[18];
extern const int32_t non_vector_ok[18];

extern "C" {
// .Internal routines; the operation index is the evaluator's internal_index.
S_EXPORT s_object *S_extract(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_replace(s_object *call, s_object *args, evaluator_record *ev);

// .C switch setters: *value receives the previous setting; a value of 0 or
// more becomes the new one.
S_EXPORT void s_set_int_index_shortcut(int32_t *value);
S_EXPORT void s_set_always_use_set_name_text(int32_t *value);
S_EXPORT void s_set_arr_index_shortcut(int32_t *value);
S_EXPORT void s_set_fix_23883(int32_t *value);
}

// The [ and [<- driver: for extraction (value absent) the last of the count
// arguments is the drop flag; for replacement all are subscripts.
s_object *do_subset(s_object *x, s_object **subscripts, long count, s_object *value,
                    evaluator_record *ev);
// x[[...]] (value absent) and x[[...]] <- value through index records.
s_object *do_element_ix(s_object *x, s_object **subscripts, long n, s_object *value,
                        evaluator_record *ev);
// x[i] <- value (element false) and x[[i]] <- value for one positive
// numeric subscript into a plain logical, integer or double vector, or (for
// [[) a plain list, without an index record; false, with nothing changed,
// for every other form, which the switchboard then serves.
bool replace_one_element(s_object *x, s_object *subscript, s_object *value, bool element,
                         evaluator_record *ev);
// replace_one_element with the subscript's position p given (0 and below:
// the switchboard serves the form).
bool replace_element_at(s_object *x, long p, s_object *value, bool element, evaluator_record *ev);
// The position a plain numeric subscript of length 1 with this number
// selects (mode integer: i; double: d, truncated); 0 when the index record
// must decide (NA, zero, negative, too large, another mode).
long number_position(long mode, int32_t i, double d);
// Recursive x[[path]] and x[[path]] <- value through index records.
s_object *subtree_ix(s_object *x, s_object *path, s_object *value, evaluator_record *ev);

// ---- Array subscripts and extraction (builtins/subscripts/arraysub.h)

// Array subscripts (one per dimension, x[i, j, ...]), matrices of indices
// (x[m], one row per element), and extraction: the elements an index record
// selects, with names, dim, dimnames and levels and the drop rule.

// The record for n per-dimension subscripts of an array with the integer
// vector dim and the dimnames list (or null).
ix *array_ix(s_object **subscripts, long n, s_object *dim, s_object *dimnames, int exact,
             evaluator_record *ev);
// The record for a matrix of indices, or no_ix when the subscript is not one.
ix *matrix_ix(long length, s_object *dim, s_object *subscript, evaluator_record *ev);

// x[record] with the drop rule; dim is x's dim as the caller found it (null
// or NULL for none).
s_object *extract_subset(s_object *x, ix *record, int drop, int string_object, s_object *dim,
                         evaluator_record *ev);
// A new vector of data's mode holding the elements the record selects.
s_object *subset_values(s_object *data, ix *record, evaluator_record *ev);

// The shared one-element linear vector of all-single array subscripts is
// given back when the record holding it is freed.
void arraysub_release_linear(s_object *codes);
// Shutdown and tests: forgets the shared one-element vector.
void arraysub_stateCleanup();

// ---- Components of lists, structures and language objects (builtins/subscripts/components.h)

// Components of lists, structures and language objects: lookup by name
// (slots first), the $ and [[ operators with their replacements, and
// recursive indexing along a vector of subscripts.

// x$name and x$name <- value (name's first string is used); set_dollar
// returns the modified object.
s_object *get_dollar(s_object *x, s_object *name, evaluator_record *ev);
s_object *set_dollar(s_object *x, s_object *name, s_object *value, evaluator_record *ev);
// x[[...]] (value null, S_void or missing) and x[[...]] <- value.
s_object *do_element(s_object *x, s_object **subscripts, long n, s_object *value,
                     evaluator_record *ev);
// Stores value as component p (p < 1: append) of data, keeping x's ".Names"
// in step when x is given.
void set_comp_at(s_object *data, long p, s_object *x, const char *name, s_object *value,
                 evaluator_record *ev);
// The binding bound list data gave its element old at p goes, old being
// replaced there.  When all that still counts old's values is other
// elements of the same small list (a header another list shared would
// count them once more), the header old goes back too.
void release_replaced_element(s_object *data, long p, s_object *old, evaluator_record *ev);
// Removes component p of data, and its name from x's ".Names".
void delete_comp_at(s_object *data, long p, s_object *x, evaluator_record *ev);
// Recursive x[[path]] (value absent) and x[[path]] <- value.
s_object *subtree(s_object *x, s_object *path, s_object *value, evaluator_record *ev);

// ---- Attributes (builtins/structure/attributes.h)

// Attributes: attr(x, which) and its replacement, the attribute store
// set_attr with the class settled, attributes(x) and its replacement, and
// mode(x) <- value: storage's rules (storage/attributes.h, where mode,
// storage mode and length are read) with the class system and the string
// class doing what they leave.

extern "C" {
// attr(x, which) with value absent (S_void or missing); else attr(x, which) <- value.
// Uses S_evaluator.
S_EXPORT s_object *S_attribute(s_object *x, s_object *which, s_object *value);
// Sets, or with a NULL/absent/missing value deletes, attribute `name`
// (store_attribute), then settles the class of an old-style structure;
// returns the stored value.
S_EXPORT s_object *set_attr(s_object *x, const char *name, s_object *value,
                            evaluator_record *ev);
// attributes(x) as a named list.  Uses S_evaluator.
S_EXPORT s_object *S_get_attrs(s_object *x);
}

// attributes(x) <- value; returns the value as a list.
s_object *set_attributes(s_object *x, s_object *value, evaluator_record *ev);

// mode(x) <- value; returns the character value.
s_object *set_mode_from_name(s_object *x, s_object *value, evaluator_record *ev);

// ---- Object structure operations and the class queries (builtins/structure/structure.h)

// Object structure operations above storage's (storage/structure.h): the
// labels of a factor, subsets of "string" objects and the class queries
// class(x), oldClass(x) and data class.

extern "C" {
// .Internal: class (0), data class (1), oldClass (2), class<- (16).
S_EXPORT s_object *S_class(s_object *call, s_object *args, evaluator_record *ev);
}

// The labels of a factor's codes as a character vector (NA for a missing
// code), or null when x is not a factor.
s_object *factor_labels(s_object *x, evaluator_record *ev);
// x[subscript] (value absent) and x[subscript] <- value for a "string" object.
s_object *subset_string(s_object *x, s_object *subscript, s_object *value,
                        evaluator_record *ev);
s_object *string_subset(s_object *x, ix *record, s_object *offsets, s_object *value,
                        evaluator_record *ev);
// The offsets slot of a "string" object (another object is converted first).
s_object *string_offsets(s_object *x, evaluator_record *ev);

// ---- Sequences, lists, flattening and the mode built-ins (builtins/structure/seq.h)

// Sequences, lists, flattening and the mode built-ins: the colon operator,
// list and call construction, c() and unlist() with generated names, the
// release of a frame's value, and vector(), as.vector(), is.vector().

extern "C" {
// .Internal: from:to, integer when both ends are whole numbers.
S_EXPORT s_object *S_colon(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: index 0 a list with names, 1 a plain list, 2 a call.
S_EXPORT s_object *S_list(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: index 1 combines the arguments (last: recursive), 2 flattens one
// vector (x, recursive, use.names), 3 flattens one level without names.
S_EXPORT s_object *S_unlist(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: the object named by the call's first argument, taken out of the
// current frame.
S_EXPORT s_object *S_unprotect(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: a new vector (length; the mode is the index) or (mode, length).
S_EXPORT s_object *S_new_vector(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: as.vector(x, mode); without the mode name the mode is the index.
S_EXPORT s_object *As_vector(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: is.vector(x, mode); index 1000 with "numeric" is is.numeric.
S_EXPORT s_object *Is_vector(s_object *call, s_object *args, evaluator_record *ev);
// The object's data in a mode, with the class of that mode.
S_EXPORT s_object *s_old_coerce(s_object *object, long mode, evaluator_record *ev);
}

// The object as a list (slot names as element names for a class with slots).
extern "C" S_EXPORT s_object *ASlist(s_object *object);

// ---- The reversal of a plain vector (builtins/structure/reverse.h)

// The reversal of a plain vector, behind rev().

extern "C" {
// .Internal: the elements of a plain atomic vector (no attributes; not
// character) in reverse order, or NULL for any other object, which rev()
// then reverses by subscripting.
S_EXPORT s_object *S_rev(s_object *call, s_object *args, evaluator_record *ev);
}

// ---- cat() and paste() (builtins/strings/catpaste.h)

// cat() and paste(): writing the elements of objects as strings to a
// connection, and joining vectors of strings element by element.

extern "C" {
// .Internal: (objects..., file, sep, fill, labels, append); returns S_void.
S_EXPORT s_object *S_cat(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: (vectors..., sep, collapse); a character vector.
S_EXPORT s_object *S_paste(s_object *call, s_object *args, evaluator_record *ev);
}

// ---- The summary functions (builtins/summaries/summary.h)

// The summary functions of any number of arguments (max, min, sum, prod,
// range, any, all) with removal of missing values, and the missing-value
// scan they share with NA removal.

// Operation codes of do_summary (the .Internal index).
enum summary_code : int {
    SUMMARY_MAX = 114,
    SUMMARY_MIN = 115,
    SUMMARY_SUM = 116,
    SUMMARY_PROD = 117,
    SUMMARY_RANGE = 118,
    SUMMARY_ANY = 119,
    SUMMARY_ALL = 120,
};

extern "C" {
// .Internal: the data arguments, then the removal flag.  The result is a
// new vector without attributes.
S_EXPORT s_object *do_summary(s_object *call, s_object *args, evaluator_record *ev);
}

// 1 when an atomic vector holds NA or another NaN (complex: in either
// part); 0 otherwise and for every other mode.
int has_na(s_object *object, evaluator_record *ev);

// ---- Matching and hashing (builtins/summaries/match.h)

// Matching and hashing: match() and duplicated() (S_match, S_match_list)
// and the chained hash tables behind them, whose primitives are exported
// for other compiled code.

// One entry of a chain.  Tables are arrays of `size` entry pointers in the
// storage of the current frame; entries are never freed singly.
struct hash_entry {
    void *key;         // element pointer (atomic modes), string pointer, or row number (list)
    long value;        // 1-based position of the element in the table vector
    hash_entry *next;  // next entry of the chain, or null
};

extern "C" {
// .Internal: index 0 positions (x, table, nomatch, exclusions), index 1
// repeats (x, exclusions).  S_match also matches rows of lists of columns.
S_EXPORT s_object *S_match(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_match_list(s_object *call, s_object *args, evaluator_record *ev);

// Hash of one key of a mode; `list` is the list of columns for mode 6.
S_EXPORT uint32_t hash_function(void *key, long mode, s_object *list);
// 1 when key a (a row of x for mode 6) equals key b (a row of list).
S_EXPORT int find_any(void *a, void *b, long mode, s_object *x, s_object *list);
// Lookup: always stores the bucket; on a hit stores the value, records the
// last-found entry and returns 1.
S_EXPORT int S_hash_ex(void *key, long mode, long *value_out, long *bucket_out,
                       hash_entry **table, long size, s_object *x, s_object *list);
S_EXPORT int S_hash(void *key, long mode, long *value_out, long *bucket_out, hash_entry **table,
                    long size);
// Enters or updates a key (bucket < 0: found by a lookup first).
S_EXPORT void hash_enter_ex(void *key, long mode, long value, long bucket, hash_entry **table,
                            long size, s_object *x, s_object *list);
S_EXPORT void hash_enter(void *key, long mode, long value, long bucket, hash_entry **table,
                         long size);
// Unlinks a character key; 0 when it was absent.
S_EXPORT int un_hash(void *key, long mode, hash_entry **table, long size, evaluator_record *ev);
// Lookup of a string key with a hash the caller may keep (*hash_io < 0: not
// yet known, computed and stored back).
S_EXPORT int do_hash(const char *name, hash_entry **entry_out, int32_t *hash_io,
                     hash_entry **table, long size, char **key_out);
// Chain statistics and keys on the standard error stream.
S_EXPORT void hash_dump(hash_entry **table, long size, int keys_are_strings);
}

// The table size S_match uses for n keys: the prime at or above
// max(20, 3n/2), computed without overflow.
long match_table_size(long n);

// ---- Ordering and sorting (builtins/summaries/sort.h)

// Ordering and sorting: the stable ordering permutation (complete or at
// requested positions) behind order() and sort(), the in-place sorts of
// numeric vectors, and the exported sorts for compiled code.

// Orders the n elements of an atomic values block of the mode: on return
// order[k] is the 0-based index of the element at rank k.  With npositions
// >= 0 only the ranks listed (0-based, strictly ascending) are settled: each
// holds the element a complete ordering puts there, everything before it
// compares less or equal and everything after greater or equal.  Equal
// elements keep their order.  Returns false when the mode has no ordering
// (logical, integer, single, double, character and complex have one).
bool order_values(const void *values, long mode, long n, const int32_t *positions,
                  long npositions, int32_t *order, evaluator_record *ev);

extern "C" {
// .Internal: the ordering permutation of x (1-based), complete when the
// requested positions (second argument) are empty.
S_EXPORT s_object *S_sort_list(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: the values of a numeric vector sorted (not stable).
S_EXPORT s_object *S_sort_psl(s_object *call, s_object *args, evaluator_record *ev);
// In-place increasing sorts of *n values for compiled callers; NaNs go last.
S_EXPORT void sorti(int32_t *values, int32_t *n);
S_EXPORT void osort(float *values, int32_t *n);
S_EXPORT void sortr8(double *values, int32_t *n);
// The complex comparison: real parts, then imaginary parts; -1, 0 or 1.
S_EXPORT int cmpx_cmp(const void *a, const void *b);
}

// ---- File, path and environment utilities (builtins/files/files.h)

// File, path and environment utilities: file status and sizes, expansion of
// environment variables in paths, the search-path splitter, deletion,
// creation, renaming and access tests, reading files as text, date
// conversion, and reading and setting environment variables.

// ---- for the engine ----
// Size in bytes (full 64-bit), -1 when the status cannot be read.
long long S_file_size(const char *path);
int is_file(const char *path);
int is_directory(const char *path);
// Writes the expanded path into out (size bytes); 1 when it is not empty.
// Raises "expanded name is too long, %s" when it would not fit.
int expand_env_path(const char *path, size_t size, char *out, evaluator_record *ev);
// Next element of a ';'-separated list (NULL continues the previous text);
// separators are replaced by zero bytes in place.  NULL at the end.
char *pathel(char *text);
int is_absolute_path(const char *path);
// A heap copy with a leading $VARIABLE expanded; release with S_filename_free.
char *S_filename(const char *name);
void S_filename_free(char *text);
// The contents of the ':'-separated files as one heap text (release with std::free).
char *S_inhale_filelist(const char *list);

// The user's name: the front end's, else $NAME, else the login name (may be null).
const char *whoami();

extern "C" {
// ---- on S objects ----
// Access tests of files with the mode letters r, w, x (or s): "" for each
// file allowed, else the reason; with message FALSE a logical vector.
S_EXPORT s_object *s_c_access_file(s_object *files, s_object *mode, s_object *message);
S_EXPORT s_object *S_expandEnv(s_object *paths);
S_EXPORT s_object *S_isDirectory(s_object *paths, s_object *writable, s_object *expand);
S_EXPORT s_object *s_get_and_set_env(s_object *x, s_object *set);
// Fresh names, pattern followed by eight letters or digits, in the session's
// private temporary directory (made on first use); nothing is created.
S_EXPORT s_object *s_temp_file(s_object *pattern);
// Removes the session's temporary directory with all in it; TRUE when done.
S_EXPORT s_object *s_remove_session_temp(void);
// Removes the files (and empty directories; with recursive, whole trees);
// TRUE for each path removed.
S_EXPORT s_object *s_unlink_files(s_object *paths, s_object *recursive);

// ---- .C routines ----
S_EXPORT void S_isdir(char **paths, int32_t *count, int32_t *out);
S_EXPORT void S_unlink(char **paths, int32_t *count, int32_t *code);
S_EXPORT void S_unlink2(char **paths, int32_t *count, int32_t *codes, char **messages);
S_EXPORT void S_access(char **paths, int32_t *count, int32_t *modes, int32_t *nmodes,
                       int32_t *results);
S_EXPORT void S_access2(char **paths, int32_t *count, int32_t *modes, int32_t *nmodes,
                        int32_t *flags, char **messages);
S_EXPORT void S_rename_files(char **from, char **to, int32_t *count, int32_t *code);
// Sizes are doubles so that files over 2 GB are reported exactly.
S_EXPORT void S_file_lengths(char **paths, int32_t *count, double *sizes, char **messages);
S_EXPORT void S_mkdir(char **paths, int32_t *count, int32_t *codes, char **messages);
S_EXPORT void S_getenv_byname(char **names, int32_t *count, char **values);
S_EXPORT void S_readfile(char **path, int32_t *start, int32_t *length, char **text,
                         int32_t *binary);
S_EXPORT void S_convert_date(int32_t *from, int32_t *to, int32_t *count, int32_t *in_times,
                             char **in_texts, int32_t *out_times, char **out_texts);
S_EXPORT void S_matchpath(char **paths, int32_t *count, char **table, int32_t *table_size,
                          int32_t *flags, int32_t *nflags, int32_t *positions);
S_EXPORT void S_mktempx(char **template_text);
S_EXPORT void S_mktempseq(char **template_text, int32_t *counter);
S_EXPORT void S_whoami(char **out);
S_EXPORT void S_gethostname(char **out);
S_EXPORT void S_getcwd(char **out);
}

// The ';' splitter's position (for tests).
void pathelCleanup();
// Forgets the session's temporary directory without removing it, as the new
// process of a reload starts (for tests).
void session_tempCleanup();

// ---- The S entries of the engine's own regular expressions (builtins/strings/regex_match.h)

extern "C" {
// .C: *bits holds the new syntax bits on entry (negative: only read) and
// the previous on return.
S_EXPORT void S_re_set_syntaxp(int32_t *bits);
// .C: for each of *n strings, the 1-based start and the length of the first
// match of patterns[0]; start -1 (length -1) for none, -2 when matching failed.
S_EXPORT void S_grep(char **patterns, char **strings, int32_t *n, int32_t *start,
                     int32_t *length);
// .Call: the 1-based starts then the lengths of the first match of the
// pattern in each string (-1 for none, NA for a missing string or pattern).
S_EXPORT s_object *s_regex_search(s_object *pattern, s_object *text);
// .Call: each string with the first (global false) or every match of the
// pattern replaced; \1 .. \9 in the replacement are the groups, \0 the match.
S_EXPORT s_object *s_regex_replace(s_object *pattern, s_object *replacement, s_object *text,
                                   s_object *global);
}

// ---- The built-in routines' state (builtins/builtins_state.h)

// Frees the engine's record of this folder (null leaves it alone).
void drop_builtins_state(engine_record &engine);
