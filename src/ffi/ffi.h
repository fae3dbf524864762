// The face of the compiled-code interface: .C, .Fortran and .Call with the
// declared argument signatures they check, the entry points and the load
// table, start-up and shut-down, the old-S objects in the shared index
// memory and its storage stack, and the run-time library of compiled code
// (line output and the error exit, the output and input lines with their
// encoders and decoders, real formatting, the error-message package,
// missing values, sorting, arrays and strings), as the rest of the engine
// uses them.  The records callers name are in ffi/ffi_types.h; the headers
// beside it in src/ffi/ are the interface's own.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "ffi/ffi_types.h"

struct engine_record;
struct evaluator_record;

// ---- Declared argument signatures of the engine's compiled routines (ffi/arg_signatures.h)

// Declared argument signatures of the engine's compiled routines: what
// .C and .Fortran check before a routine runs, since the routine itself
// sees only data pointers and trusts the counts it is given.  The
// records and the macro that declare them are in ffi/ffi_types.h.

// The declared signature of a routine (as S names it), or null when it
// has none.
const routine_signature *find_arg_signature(const char *routine);

// Checks the n arguments (their data, a structure's first element) that
// .C or .Fortran is about to hand to a routine against its declared
// signature; raises the S error naming the routine and the argument.
// A routine without a signature passes.
void check_arg_signature(const char *routine, s_object *const *args, long n, evaluator_record *ev);

// Checks a signature's text and returns null when it is well formed, else
// a description of the first fault (for the tests that hold every table
// to the grammar).
const char *arg_signature_fault(const routine_signature &sig);

// Every signature in the linked tables, for those tests.
struct arg_signature_span {
    const routine_signature *first;
    const routine_signature *last;
};
arg_signature_span all_arg_signatures();

// ---- Entry points of compiled routines called from S by name (ffi/entry_points.h)

// Entry points of compiled routines called from S by name: one record per
// routine name and language, made on first use and kept for the process,
// holding the decorated symbol, the address found in the load table, the
// argument count fixed by the first call (or a registered interface), and
// the per-call merge of COPY=, CLASSES= and NAOK= with the count check.

// The record of a routine, created on first use.
entry_point *s_get_entry_point(s_object *name, long language, evaluator_record *ev);
// The same record by the routine's name as text; a name asked for again
// comes from a per-thread cache.
entry_point *s_entry_point_named(const char *text, long language, evaluator_record *ev);
// The record's address, looked up again when it is unknown or stale.
void *entry_address(entry_point *record, evaluator_record *ev);
// Reads the record's registered interface: returns 1 when one is registered.
int add_interface_info_to_entry_point(entry_point *record, evaluator_record *ev);
// Checks the argument count and merges per-call COPY=, CLASSES= and NAOK=
// (vectors or null); returns the record or a per-call copy in the frame.
entry_point *s_merge_interface_info(entry_point *record, long language, long count, s_object *copy,
                                    s_object *classes, s_object *naok, evaluator_record *ev);
entry_point *s_find_interface(const char *name, long language, long count, s_object *copy,
                              s_object *classes, s_object *naok, evaluator_record *ev);
// Holds back the count a call fixes for a routine without a registered
// interface (the count of its first call) until the routine is called: a
// call refused before that, for its count or anything else, leaves the
// count open.  Made before the merge, told `called` just before the call.
class pending_argument_count {
  public:
    pending_argument_count(entry_point *record, evaluator_record *ev);
    ~pending_argument_count();
    void called() { record_ = nullptr; }
    pending_argument_count(const pending_argument_count &) = delete;
    pending_argument_count &operator=(const pending_argument_count &) = delete;

  private:
    entry_point *record_;  // the stored record while its count is open; else null
};
// Resets every record: address, interface and count are looked up again.
void s_clear_entry_points();
// Frees every record (session end).
void entry_points_cleanup();
// Makes every thread look its records up again.
void forget_cached_entry_points();

// Calls a .Call routine with count object arguments (at most 128); a null
// address is looked up by symbol.  An engine routine given fewer arguments
// than it declares is refused.
s_object *do_call(void *address, const char *symbol, s_object **arguments, long count,
                  evaluator_record *ev);
// The number of parameters the engine's own routine at address declares,
// or -1 when it is not one of them (or its count is not known).
long engine_routine_arity(const char *symbol, void *address);
// Calls a .C or .Fortran routine with nargs argument words (at most 128).
void do_x(const char *symbol, const uintptr_t *args, long nargs, evaluator_record *ev);

extern "C" {
S_EXPORT void s_trace_entry_point(char **name, char **language, int *flags);
S_EXPORT int S_reset_floating_point_control_word_after_C_call(int *value);
}

// ---- The load table and the opened libraries (ffi/load_table.h)

// The load table: the process-wide cache from a decorated symbol text to a
// routine address, the list of opened libraries (newest first) and the
// look-up order behind a miss: opened libraries, the libraries of attached
// databases, then the host program and the engine itself.  A hit counts for
// a library only when that library defines the symbol; the host program and
// the engine answer only for the engine's own exported routines.

struct s_upcalls;

// The address of an already decorated symbol, or null.  Hits are cached;
// misses are not.
void *get_entry(const char *symbol, evaluator_record *ev);
// Fills the load table's entry of the upcall table (wire_engine).
void install_load_table_services(s_upcalls &up);

// The symbol of a routine name for C ("foo") and for Fortran ("foo_"), new
// texts in the current storage frame.
const char *c_symbol(const char *name, evaluator_record *ev);
const char *ftn_symbol(const char *name, evaluator_record *ev);
// The symbol of an old-S command routine: "z", at most five characters of
// the name, then the Fortran decoration.
const char *old_s_symbol(const char *name, evaluator_record *ev);

// A pair list for do_l_hash: symbol texts and their routines, ended by the
// first pair whose address is null.
struct load_pair {
    const char *symbol;
    void *address;
};

extern "C" {
// The same decorations written into the caller's buffer, which holds the
// name's length plus 2 (C) or 3 (Fortran) bytes; the third word is unused.
S_EXPORT char *Qv_c_symbol(char *buffer, const char *name, void *);
S_EXPORT char *Qv_ftn_symbol(char *buffer, const char *name, void *);
// Enters a pair list into the load table; a name already there keeps its
// address.
S_EXPORT void do_l_hash(const load_pair *pairs);
// Enters the engine's built-in pair lists (there are none), once.
S_EXPORT void init_load(void);
}

// The opened-library list.  open_library_handle links a library that the
// caller has opened at the head; close_library_handle unlinks it, forgets
// the symbols found in it and resets the entry points.  Both return false
// when the handle is not (or already) listed.
bool open_library_handle(void *handle, const char *path);
bool close_library_handle(void *handle);
// The handle of the listed library opened from the file path names (the
// same file under any spelling), or null.
void *find_opened_library(const char *path);

// A search over more libraries (those beside attached databases), which
// ld_init installs; it answers null when none defines the symbol.
using library_search = void *(*)(const char *symbol);
void set_database_library_search(library_search search);

// The address of symbol when the library of handle itself defines it
// (dlsym hits in the libraries it depends on do not count).
void *symbol_defined_in(void *handle, const char *symbol);

// Makes a routine known by name beside the engine's exports (routines of
// test programs); a null address forgets the name.
void s_register_routine(const char *name, void *address);
// Changes whenever a cached address may have become stale (a library was
// opened or closed, a routine registered): callers caching addresses
// themselves look them up again.
long entry_registry_generation();
void bump_entry_registry_generation();

// Follows the database layer's counts of the chapters' libraries opened and
// closed (db/chapter_libraries.h): after a close the symbols found in them
// leave the cache, and after either the entry points are reset.  Every
// look-up through the cache calls it first; the layer moves
// entry_registry_generation on at each open and close itself, so that the
// callers' cached addresses are looked up again.
void follow_chapter_libraries();

// Whether the cache holds symbol (for tests and the load-table dump).
bool load_table_has(const char *symbol);

// Start-up and clean-up of the table and the library list (with the
// services that open the libraries of attached chapters).
void ld_init(evaluator_record *ev);
void ld_initCleanup();

// ---- Start-up and shut-down of the compiled-code interface (ffi/startup.h)

// Start-up and shut-down of the compiled-code interface, in the order the
// session calls them.

// Start-up: the load table, the old-S routine layer (after the graphics
// device table and its wrap-up, which the session sets up first; here the
// output line), the interface records.
int version2_init(evaluator_record *ev);  // 1
int init_interface(evaluator_record *ev);  // 1 when set up, 0 while booting

// Shut-down.
void init_interfaceCleanup();

// ---- The shared index memory and the storage stack of compiled code (ffi/index_memory.h)

// The shared index memory and the storage stack of compiled code.
//
// Compiled and old-S routines address their data by 32-bit indices from one
// origin B at three scales: item k (4 bytes) at B + 4k, double item d at
// B - 4 + 8d, character c at B - 29 + c.  B lies at the start of one large
// zero-filled reservation, so every index handed out stays within 32 bits;
// storage-stack records and raw allocations come from a bump allocator in
// it.  Control words are items 1 to 10: 1 the live record count, 2 the guard
// word (0 while intact), 3 the item index of the newest record, 4 a
// statistic no routine changes.
//
// Every allocation is tagged with the storage frame that was current when it
// was made; records of frames cleared since then leave the chain (and the
// live count) at the next storage-stack call, and their space is reused.

extern "C" {
S_EXPORT int32_t jstkgt_(const int32_t *n, const int32_t *mode);
S_EXPORT int32_t jstkrl_(const int32_t *k);
S_EXPORT void j0tk00_(int32_t *flag, const int32_t *a, const int32_t *b);
S_EXPORT int32_t heapgt_(const int32_t *n, const int32_t *mode);
S_EXPORT void heaprl_(const int32_t *index, const int32_t *mode);
S_EXPORT int32_t chpget_(const int32_t *n, const int32_t *mode);
S_EXPORT void chprel_(const int32_t *index, const int32_t *mode);
S_EXPORT void rcopy_(const int32_t *x, int32_t *y, const int32_t *n);
S_EXPORT void rcopy8_(const double *x, double *y, const int32_t *n);
S_EXPORT void pcopy_(const int32_t *from, const int32_t *to, const int32_t *n, const int32_t *mode);
S_EXPORT void ifill_(const int32_t *value, int32_t *x, const int32_t *n);
S_EXPORT void setna2_(void *x, const int32_t *mode);
S_EXPORT void jputch_(char *s, const int32_t *i, const char *c, size_t s_len, size_t c_len);
S_EXPORT void jgetch_(char *result, size_t result_len, const char *s, const int32_t *i, size_t s_len);
S_EXPORT int32_t jstkst_(const int32_t *i);
}

// Addresses of indices at the three scales.
int32_t *item_address(int32_t k);
double *double_address(int32_t d);
char *char_address(int32_t c);
// The bytes from character index c to the end of the reservation; 0 when c
// lies outside it.
size_t char_bytes_left(int32_t c);
// Indices of addresses inside the reservation (an address outside it is an
// S error: it has no 32-bit index).
int32_t item_index_of(const void *p);
int32_t char_index_of(const void *p);
// Control word i (1..10).
int32_t storage_stack_word(int i);
// Drops every record and raw allocation and sets the control words back to
// their initial values (unit tests).
void storage_stack_reset();
// Gives a state record's reservation back (null: nothing was reserved).
void index_memory_unmap(char *mapping);

// ---- Old-S objects in the shared index memory (ffi/old_s.h)

// Old-S objects in the shared index memory: 4-word entries (name, mode,
// length, value) and directories (an 8-word header, then entry slots), the
// routines that make them, the allocators of vectors, structures, matrices
// and time series, and the command reports.  Every argument is passed by
// reference; the results are item indices.

// Old-S mode codes.
enum : int32_t {
    OLD_S_NULL = 0, OLD_S_LOGICAL = 1, OLD_S_INTEGER = 2, OLD_S_REAL = 3, OLD_S_CHARACTER = 5,
    OLD_S_REFERENCE = 6, OLD_S_DIRECTORY = 8, OLD_S_OMITTED = 12
};
// Directory header words and the code that asks for a chained command.
enum : int32_t { DIR_MODE = 1, DIR_COUNT = 2, DIR_NAME = 3, DIR_CODE = 5, DIR_CAPACITY = 7 };
constexpr int32_t OLD_S_CHAIN = 31;

extern "C" {
// Item 0 of the shared index memory: item k is old_s_items()[k].
S_EXPORT int32_t *old_s_items();
S_EXPORT int32_t getvec_(const int32_t *mode, const int32_t *n);
S_EXPORT void mkvec_(const int32_t *mode, const int32_t *n, int32_t *entry, int32_t *value);
S_EXPORT int32_t alcdir_(const int32_t *n, const int32_t *name, const int32_t *code);
S_EXPORT int32_t alcstx_(const int32_t *n, const int32_t *name);
S_EXPORT int32_t gtenty_(const int32_t *directory, const int32_t *i);
S_EXPORT void putel_(const int32_t *directory, const int32_t *i, const int32_t *entry);
S_EXPORT int32_t alcveq_(const int32_t *mode, const int32_t *n, const int32_t *source);
S_EXPORT void qcopy_(const void *from, void *to, const int32_t *n, const int32_t *mode);

S_EXPORT int32_t alcvesr_(const int32_t *mode, const int32_t *n, const float *x, const int32_t *usedat);
S_EXPORT int32_t alcvesi_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat);
S_EXPORT int32_t alcvesl_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat);
S_EXPORT int32_t alcvesc_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat);
S_EXPORT int32_t alcvesn_(const int32_t *mode, const int32_t *n, const void *x, const int32_t *usedat);
S_EXPORT int32_t alcvep_(const int32_t *mode, const int32_t *n, const int32_t *from);
S_EXPORT int32_t alcmasr_(const int32_t *mode, const int32_t *nrow, const int32_t *ncol, const float *x,
                          const int32_t *usedat);
S_EXPORT int32_t alcmasi_(const int32_t *mode, const int32_t *nrow, const int32_t *ncol, const int32_t *x,
                          const int32_t *usedat);
S_EXPORT int32_t alcmasn_(const int32_t *mode, const int32_t *nrow, const int32_t *ncol, const void *x,
                          const int32_t *usedat);
S_EXPORT int32_t alctssr_(const int32_t *mode, const float *start, const float *end, const float *frequency,
                          const float *x, const int32_t *usedat);
S_EXPORT int32_t alctssn_(const int32_t *mode, const float *start, const float *end, const float *frequency,
                          const void *x, const int32_t *usedat);
S_EXPORT int32_t alcstr_(const int32_t *name, const int32_t *entry);
S_EXPORT int32_t alcfun_(const int32_t *name, const int32_t *entry);
S_EXPORT int32_t alcser_(const int32_t *name, const int32_t *entry);
S_EXPORT int32_t alcfn1_(const int32_t *name, const int32_t *entry);
S_EXPORT int32_t alcfn2_(const int32_t *name, const int32_t *entry1, const int32_t *entry2);
S_EXPORT int32_t alchisn_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat);

S_EXPORT void serrpr_(const int32_t *name, const char *text, const int32_t *n, size_t text_len);
}

extern "C" {
S_EXPORT int32_t matchn_(const char *a, const char *b);
S_EXPORT int32_t dirfnd_(const int32_t *d, const char *name);
S_EXPORT int32_t argext_(const int32_t *args, const int32_t *name, const int32_t *alternatives,
                         const int32_t *nalt);
S_EXPORT int32_t fndarg_(const int32_t *args, const int32_t *name, const int32_t *alternatives,
                         const int32_t *nalt, const int32_t *partial);
S_EXPORT int32_t match2_(const char *name, const int32_t *table, const int32_t *stride, const int32_t *n);
S_EXPORT int32_t match_(const int32_t *name, const int32_t *table);
S_EXPORT int32_t xtfrom_(const int32_t *x, const int32_t *name);
S_EXPORT int32_t cpdir_(const int32_t *d);
S_EXPORT int32_t copys_(const int32_t *x);
S_EXPORT void swarnp_(const int32_t *name, const char *text, const int32_t *n, size_t text_len);
S_EXPORT int32_t i2str_(const int32_t *i);
}

// The routine search_ calls for each matching key: (work area, its size,
// the table word, a, b, the match count).
using old_s_search_fn = uintptr_t (*)(void *work, uintptr_t size, int32_t *word, uintptr_t a, uintptr_t b,
                                      int32_t *matches);
extern "C" S_EXPORT void search_(uintptr_t a, const int32_t *key, uintptr_t *result, uintptr_t b,
                                 old_s_search_fn fn);

extern "C" {
S_EXPORT int32_t ientry_(const int32_t *name, const int32_t *mode, const int32_t *length, const int32_t *value);
S_EXPORT int32_t deref_(const int32_t *x);
S_EXPORT int32_t yenter_(const int32_t *x, const int32_t *position, const int32_t *entry);
S_EXPORT void zzrtrn_(int32_t *d, int32_t *count, const int32_t *entry, const int32_t *name);
S_EXPORT int32_t gtmode_(const int32_t *mode);
S_EXPORT void coevesex_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok,
                        const int32_t *name);
S_EXPORT void ssrclangcoeves_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok);
S_EXPORT void coemas_(int32_t *x, int32_t *data, int32_t *dim, const int32_t *mode, const int32_t *naok);
S_EXPORT void ssrclangcoevec_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok);
S_EXPORT void coehis_(int32_t *x, int32_t *y);
S_EXPORT void coetss_(int32_t *x, int32_t *data, int32_t *tsp, const int32_t *mode, const int32_t *naok);
S_EXPORT int32_t numode_(const int32_t *x);
S_EXPORT void naout_(const int32_t *x);
S_EXPORT void sortlv_(const int32_t *x, int32_t *order);
}

extern "C" {
// Old-S commands reading S objects by name (writing is refused with a
// warning), and the entry points that are gone: each raises an S error.
S_EXPORT int32_t getds_(const int32_t *name, const int32_t *unused);
S_EXPORT void putds_(const int32_t *name);
S_EXPORT void cseedi_(void *unused);
S_EXPORT void cseedo_(void *unused);
S_EXPORT void Sfun(void *, void *, void *);
S_EXPORT void get_S_entry(void *unused);
// Called with the values of every vector an old-S command returns.
S_EXPORT void qscan(void *values, long length, long mode, evaluator_record *ev);
}

extern "C" {
S_EXPORT int32_t xsgets_(const int32_t *unit);
S_EXPORT int32_t gtds_(const int32_t *unit);
S_EXPORT int32_t gtds2_(const int32_t *unit);
}

extern "C" {
S_EXPORT int32_t alcarsr_(const int32_t *mode, const int32_t *ndim, const int32_t *dims, const float *x,
                          const int32_t *copy);
S_EXPORT int32_t alcarsn_(const int32_t *mode, const int32_t *ndim, const int32_t *dims, const void *x,
                          const int32_t *usedat);
S_EXPORT void coears_(int32_t *x, int32_t *data, int32_t *dim, const int32_t *mode, const int32_t *naok);
S_EXPORT int32_t iqqndx_(const int32_t *dim, const int32_t *i, const int32_t *j, const int32_t *k,
                         const int32_t *l, const int32_t *m, const int32_t *n);
}

// The directory of the structure that the entry at x stands for; a bare
// vector at x is first made a one-component structure whose component is
// named Data (the entry at x becomes a reference to it).
int32_t old_s_structure_of(int32_t *x);
// Inserts an integer Dim of n extents as component 1 of the structure that
// x refers to, marks it an array (code 21) and finds Data and Dim again.
void old_s_insert_dim(int32_t *x, const int32_t *extents, int32_t n, int32_t *data, int32_t *dim);
// The product of count extents; each must be at least 1 and the product
// fit 32 bits, else the command is aborted.
int32_t old_s_extent_product(const int32_t *extents, long count);
// A 20-word block: reference entry, a directory of two components with the
// code, the first (name, mode, length, value) given, the second "Data"
// designating the values of the vector entry data.
int32_t old_s_two_part_block(int32_t code, const char *first, int32_t first_mode, int32_t first_length,
                             int32_t first_value, int32_t data);

// 1 when a component of a Dimnames list is empty (the list is then left
// out of a command's arguments), else 0; a Dimnames that is not a list is
// refused with an error.
int dimnames_has_empty(s_object *x, evaluator_record *ev);
// The clean-up of an old-S call that an S error (code 1) or an interrupt
// (code 2) unwinds: the routine looked up last is called again with the
// code; without one a message says so on the error stream.
void version2_cleanup(int32_t code, evaluator_record *ev);

// ---- Run-time line output and the error exit of compiled code (ffi/line_output.h)

// Run-time line output and the error exit of compiled code: ptline_ writes
// one text as one line to a descriptor, zzabt_ ends the running routine with
// an S error.  An error of compiled code is an "Error: " line on unit 2
// followed by zzabt_, or rtl_abort, which makes the line the message.

extern "C" {
// 1 while the first routine of an old-S call or a clean-up call runs.
extern S_EXPORT int32_t in_old_s_call;

S_EXPORT void ptline_(const int32_t *unit, const char *text, const int32_t *n, size_t text_len);
[[noreturn]] S_EXPORT void zzabt_();
}

// ptline_ of n characters of text on a unit.
void rtl_line(int32_t unit, const char *text, long n);
// The run-time error path: an S error whose message is the line (its
// "Error: " and trailing blanks removed), as zzabt_ raises it.
[[noreturn]] void rtl_abort(const char *line);

// ---- The output line buffer of compiled code and its text encoders (ffi/encoders.h)

// The output line buffer of compiled code and its text encoders: routines
// compose one printed line at a time by appending fields (integers, octal
// integers, logicals, strings) and print it with prtfil_, which empties it.
//
// Invariant: every position past fill_count holds a blank, since encoders
// skip positions they leave blank.  Every encoder clamps fill_count to
// 0..256 and drops what would pass position 256.

// The engine's output line.
line_buffer_record &line_buffer();

extern "C" {
// Descriptor of the engine's standard output for the error-message package.
extern S_EXPORT int32_t standard_output_unit;

S_EXPORT void sqinit_();
S_EXPORT void prtfil_(const int32_t *unit);
S_EXPORT void enci00_(const int32_t *i, const int32_t *w);
S_EXPORT void enci01_(const int32_t *v, const int32_t *w, char *buffer, int32_t *count,
                      const int32_t *negative, int32_t *ndigits, size_t buffer_len);
S_EXPORT void enco00_(const int32_t *v, const int32_t *w);
S_EXPORT void enco01_(const int32_t *v, const int32_t *w, char *buffer, int32_t *count,
                      size_t buffer_len);
S_EXPORT void encl00_(const int32_t *l, const int32_t *w);
S_EXPORT void encs00_(const char *text, const int32_t *n, const int32_t *quote, size_t text_len);
S_EXPORT void encs01_(const char *text, const int32_t *from, const int32_t *n,
                      const int32_t *quote, size_t text_len);
S_EXPORT void encc00_(const char *text, const int32_t *w, const int32_t *d, const int32_t *e,
                      size_t text_len);
}

// Empties the line without printing it.
void line_buffer_clear();
// Appends a C string to the line unquoted.
void line_append(const char *text);

// ---- Real-number formatting of compiled code (ffi/real_format.h)

// Real-number formatting of compiled code: single-precision values laid out
// in fixed or exponential form in the output line, the choice of one format
// for a vector, and the element encoder of the four basic modes.

extern "C" {
S_EXPORT void zpowrz_(const float *x, float *mant, int32_t *exp);
S_EXPORT void zrrepz_(const float *x, int32_t *L, int32_t *D, int32_t *S);
S_EXPORT void rdtfmt_(const float *x, const int32_t *n, int32_t *w, int32_t *d, int32_t *e);
S_EXPORT void encf00_(const float *x, const int32_t *w, const int32_t *d);
S_EXPORT void ence00_(const float *x, const int32_t *w, const int32_t *d, const int32_t *ignored);
S_EXPORT void encr00_(const float *x, const int32_t *w, const int32_t *d, const int32_t *e);
S_EXPORT void encv00_(const int32_t *mode, const int32_t *index, const int32_t *w, const int32_t *d,
                      const int32_t *e);
}

// ---- The input line buffer of compiled code and its field reading (ffi/input_line.h)

// The input line buffer of compiled code and its field reading: one shared
// line, given as a string (string mode) or read from a descriptor with
// further lines read as the fields run on; the search for fields, the taking
// of raw characters, quoted strings, and the decoding-error report with a
// caret line under the offending field.

// The engine's input line.
input_line_record &input_line_buffer();

extern "C" {
S_EXPORT void gtinbf_();
S_EXPORT void gtline_(const int32_t *unit, char *buffer, int32_t *n, size_t buffer_len);
S_EXPORT void gtlin2_(const int32_t *unit, char *buffer, const int32_t *start, int32_t *n,
                      size_t buffer_len);
S_EXPORT void begfld_();
S_EXPORT void getfld_();
S_EXPORT void decerr_(const char *msg, size_t msg_len);
S_EXPORT void decgch_(char *s, const int32_t *n, const int32_t *keepblanks, size_t s_len);
S_EXPORT void pslstrtok_(int32_t *state, int32_t *s);
}

// String mode over a text (cut at 511 characters): the caller's set-up.
void input_line_from_string(const char *text, bool abort);
// The character at a position of the input line (NUL outside it).
char input_char(long position);
// decerr_ of a C string.
void decode_error(const char *msg);

// ---- Decoders of compiled code (ffi/decoders.h)

// Decoders of compiled code: one field of the input line each, turned into
// an integer, a single-precision real, a name or a string (names and strings
// are new strings on the storage stack, given by character index).

extern "C" {
S_EXPORT int32_t digit_(const char *c, size_t c_len);
S_EXPORT int32_t nafld_(const int32_t *unused);
S_EXPORT void deci00_(int32_t *i, const int32_t *signok);
S_EXPORT void deci20_(int32_t *i, const int32_t *signok, int32_t *sign, int32_t *ndigits);
S_EXPORT void decnum_(int32_t *i, float *x, int32_t *kind, const int32_t *signok);
S_EXPORT void decr00_(float *x);
S_EXPORT void decnp0_(int32_t *s);
S_EXPORT void decsp0_(int32_t *s);
S_EXPORT void decs00_(const int32_t *flag, char *s, const int32_t *len, size_t s_len);
}

// ---- The error-message package of numerical code (ffi/error_package.h)

// The error-message package of numerical code (the XERROR design): reports
// with levels, print limits, a summary table and output units, routed by a
// control flag that follows the option warn until a routine sets it.  A
// fatal report ends in an S error; at control flag 0 what would go to the
// standard error unit becomes an S warning.  Also the integer machine
// constants i1mach_.

extern "C" {
S_EXPORT int32_t j4save_(const int32_t *iwhich, const int32_t *ivalue, const int32_t *iset);
S_EXPORT void xerror_(const char *messg, const int32_t *nmessg, const int32_t *nerr,
                      const int32_t *level, size_t messg_len);
S_EXPORT void XERROR(const char *messg, const int32_t *nmessg, const int32_t *nerr,
                     const int32_t *level, size_t messg_len);
S_EXPORT void xerrwv_(const char *messg, const int32_t *nmessg, const int32_t *nerr,
                      const int32_t *level, const int32_t *ni, const int32_t *i1, const int32_t *i2,
                      const int32_t *nr, const float *r1, const float *r2, size_t messg_len);
S_EXPORT void xersav_(const char *messg, const int32_t *nmessg, const int32_t *nerr,
                      const int32_t *level, int32_t *icount, size_t messg_len);
S_EXPORT void xerprt_(const char *messg, const int32_t *nmessg, size_t messg_len);
[[noreturn]] S_EXPORT void xerabt_(const char *messg, const int32_t *nmessg, size_t messg_len);
S_EXPORT void xerctl_(const char *messg1, const int32_t *nmessg, const int32_t *nerr,
                      const int32_t *level, int32_t *kontrl, size_t messg1_len);
S_EXPORT void xerclr_();
S_EXPORT void xerdmp_();
S_EXPORT void xermax_(const int32_t *max);
S_EXPORT void xgetf_(int32_t *kontrl);
S_EXPORT void xsetf_(const int32_t *kontrl);
S_EXPORT void xgetua_(int32_t *iunita, int32_t *n);
S_EXPORT void xsetua_(const int32_t *iunita, const int32_t *n);
S_EXPORT void xgetun_(int32_t *iunit);
S_EXPORT void xsetun_(const int32_t *iunit);
S_EXPORT int32_t i1mach_(const int32_t *i);
}

// Sets the parameters and the summary table back to their initial values
// (unit tests).
void error_package_reset();

// ---- Missing-value routines of compiled code (ffi/missing_values.h)

// Missing-value routines of compiled code: the element tests and the vector
// routines that skip, copy and range over values that are not missing (NA
// or another NaN).

extern "C" {
S_EXPORT int32_t nnatst_(const void *x, const int32_t *mode);
S_EXPORT int32_t inftst_(const void *x, const int32_t *mode);
S_EXPORT int32_t navalue_(const int32_t *i, const int32_t *mode);
S_EXPORT void naadj_(float *x, const int32_t *inc, const int32_t *n, const float *a);
S_EXPORT void naadj8_(double *x, const int32_t *inc, const int32_t *n, const double *a);
S_EXPORT void nacopy_(const float *x, const int32_t *inc, const int32_t *n, float *y, int32_t *m);
S_EXPORT void nacopy8_(const double *x, const int32_t *inc, const int32_t *n, double *y, int32_t *m);
S_EXPORT void narang_(const float *x, const int32_t *n, float *lo, float *hi);
S_EXPORT void narang8_(const double *x, const int32_t *n, double *lo, double *hi);
S_EXPORT void naran2_(const float *x, const int32_t *n, float *lo, float *hi, const int32_t *positive);
S_EXPORT void naxy2_(const float *x, const float *y, const int32_t *n, float *xlo, float *xhi,
                     float *ylo, float *yhi, const int32_t *xpositive, const int32_t *ypositive);
S_EXPORT void negate_(float *x, const int32_t *n);
}

// ---- Sorting routines of compiled code (ffi/sorting.h)

// Sorting routines of compiled code: in-place ascending sorts of single,
// double and integer keys, with one companion vector carried along, the
// ordering permutation, a comparison-routine sort of 32-bit items and the
// partial sorts.  All share Singleton's quicksort in one exact form, so
// equal keys and their companions end where that form puts them.

using sort_compare = int32_t (*)(const int32_t *a, const int32_t *b);

extern "C" {
S_EXPORT void sort_(float *x, const int32_t *n);
S_EXPORT void sortr8_(double *x, const int32_t *n);
S_EXPORT void sorti_(int32_t *x, const int32_t *n);
S_EXPORT void sortp_(float *x, const int32_t *n, int32_t *p);
S_EXPORT void sortp8_(double *x, const int32_t *n, int32_t *p);
S_EXPORT void sortpi_(int32_t *x, const int32_t *n, int32_t *p);
S_EXPORT void sortpr_(float *x, const int32_t *n, float *y);
S_EXPORT void sortpf_(int32_t *x, const int32_t *n, int32_t *p, sort_compare compare);
S_EXPORT void sortl_(float *x, const int32_t *n, int32_t *order);
S_EXPORT void sortl8_(double *x, const int32_t *n, int32_t *order);
S_EXPORT void psort_(float *x, const int32_t *n, const int32_t *ind, const int32_t *ni);
S_EXPORT void psort8_(double *x, const int32_t *n, const int32_t *ind, const int32_t *ni);
}

// ---- Array utilities of compiled code (ffi/array_utils.h)

// Array utilities of compiled code: copying, filling, repeating, reversing
// and packing the lower triangle of arrays, and scaling by an integer power.
// (The storage-stack statistics jstkst_ live with the storage stack.)

extern "C" {
S_EXPORT void icopy_(const int32_t *x, int32_t *y, const int32_t *n);
S_EXPORT void lcopy_(const int32_t *x, int32_t *y, const int32_t *n);
S_EXPORT void lfill_(const int32_t *value, int32_t *x, const int32_t *n);
S_EXPORT void rfill_(const float *value, float *x, const int32_t *n);
S_EXPORT void rfill8_(const double *value, double *x, const int32_t *n);
S_EXPORT void repf_(const int32_t *x, const int32_t *nx, int32_t *y, const int32_t *ny);
S_EXPORT void rever_(float *x, const int32_t *n);
S_EXPORT void tolowr_(const float *x, const int32_t *n, const int32_t *k, float *out, const int32_t *diag);
S_EXPORT float s2mach_(const float *x, const int32_t *b, const int32_t *e);
}

// ---- String utilities of compiled code (ffi/string_utils_f.h)

// String utilities of compiled code: lengths, comparison, copying, character
// classes and strings stored as character indices of the shared index memory.
// Every scan stops at the hidden length of its character argument.

extern "C" {
S_EXPORT int32_t islenz_(const char *s, size_t s_len);
S_EXPORT int32_t islen2_(const char *s, const int32_t *first, size_t s_len);
S_EXPORT int32_t istrng_(const char *s, const int32_t *n, size_t s_len);
S_EXPORT int32_t istrn2_(const char *s, const int32_t *first, const int32_t *n, size_t s_len);
S_EXPORT int32_t xlen_(const int32_t *c);
S_EXPORT void concat_(char *dst, const int32_t *start, const char *src, const int32_t *from,
                      const int32_t *n, size_t dst_len, size_t src_len);
S_EXPORT void cfill_(const char *c, char *s, const int32_t *n, size_t c_len, size_t s_len);
S_EXPORT int32_t streq_(const char *a, const char *b, size_t a_len, size_t b_len);
S_EXPORT int32_t ichcom_(const char *a, const char *b, size_t a_len, size_t b_len);
S_EXPORT int32_t chcomp_(const int32_t *i, const int32_t *j);
S_EXPORT int32_t ctype_(const char *c, size_t c_len);
S_EXPORT int32_t letter_(const char *c, size_t c_len);
S_EXPORT int32_t scurdecpt_();
}

// Characters before the first NUL among the first max_len.
long string_length(const char *s, size_t max_len);
// The class of one byte as ctype_ gives it.
int32_t char_class(unsigned char c);
// A C string stored on the storage stack as a new string; its character index.
int32_t store_string(const char *s, long n);

// ---- Declared DLL functions (ffi/dll_declarations.h)

// Unloads a library with its declarations, or removes one declaration;
// with neither, unloads everything (session end).  1 when a library was
// unloaded.
extern "C" S_EXPORT int DLL_Unload(const char *library, const char *function);

// ---- The compiled-code interface state (ffi/ffi_state.h)

// Frees the engine's record of this folder (null leaves it alone).
void drop_ffi_state(engine_record &engine);
