// Subscript index records: the run-length list of 1-based positions that
// every [, [<-, [[ and [[<- works from, and its builders for vector
// subscripts (logical, numeric, negative, character by names, empty).
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/subscripts/subindex.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>
#include <exception>

struct evaluator_record;

// An index record, in the long-lived heap, owned by the caller of make_ix and
// released with free_ix.  The codes in `i`, read left to right: a value of 1
// or more is one position; the NA word is one NA position; a value k of 0 or
// less is always followed by a word s and stands for the run s .. s-k-1.
// Runs are written only for two or more ascending positions (ix_all(1) is
// the one exception, the pair -1, 1).  Invariants: every position is at most
// `max`; `len` counts positions, NA positions included.
struct ix {
    int32_t len;      // number of positions selected, NA included
    int32_t max;      // largest position; for logical and character subscripts the length covered
    s_object *i;      // integer vector of codes (S_void when none)
    int32_t allocd;   // i was made for this record and goes with it
    s_object *names;  // names that go with the positions (S_void when none)
    ix **d;           // per-dimension records of an array subscript, or null
    int32_t nd;       // number of records in d
    int32_t single;   // made by the one-value shortcut
    // Not part of the record's published form: the dimension whose subscript
    // was empty, kept with an array record so that a later array subscript
    // cannot change what this one reads.
    int32_t missing_dim;
    int32_t shares_linear;  // i is the shared one-element linear vector
};

// The marker for "no index could be made": callers return the object unchanged.
extern ix no_ix_record;
inline ix *const no_ix = &no_ix_record;


// The record for n subscripts of x; exact (replacements) makes name matching
// exact, with_names attaches x's names, no_dim says x has no dim.
ix *make_ix(s_object *x, s_object **subscripts, long n, int exact, int with_names, int no_dim,
            evaluator_record *ev);
// The record for one vector subscript over `length` elements named `names`
// (null: the names of x, when x is given).
// The 1-based positions of the elements of x that a "regularExpression"
// subscript matches.
s_object *regular_expression_positions(s_object *pattern, s_object *x, evaluator_record *ev);
ix *vector_ix(s_object *subscript, long length, s_object *names, int exact, s_object *x,
              evaluator_record *ev);
// The 0-based position of text among the names (a character vector): the
// first equal name, else, unless exact, the one name text abbreviates;
// -1 when none, when several are abbreviated and for the empty text.
long match_subscript_name(const char *text, s_object *names, int exact);
// subscript is an integer vector.
ix *numeric_ix(s_object *subscript, long length, evaluator_record *ev);
// Replaces a record of excluded 0-based positions by the positions kept.
ix *negative_ix(ix *record, long length, evaluator_record *ev);


// An empty record (len 0, i and names S_void).
ix *new_ix(evaluator_record *ev);
// Releases a record, its d records and the code vectors it made; null and
// no_ix are ignored.  Names are left to the callers.
void free_ix(ix *record);

// The record's names are absent, void, missing or empty.
bool ix_names_empty(const ix *record);

// free_ix while an error unwinds: an error leaves (and clears) the
// evaluation frames before it throws, so the code vectors a record made in
// a frame's storage may be gone already; they go with their frame, and only
// the records themselves are released.
void free_ix_unwinding(ix *record);

// Frees a record when the scope ends, also when an error unwinds through it.
class ix_holder {
  public:
    explicit ix_holder(ix *record = nullptr)
        : record_(record), exceptions_(std::uncaught_exceptions()) {}
    ~ix_holder() {
        if (std::uncaught_exceptions() > exceptions_) free_ix_unwinding(record_);
        else free_ix(record_);
    }
    ix_holder(const ix_holder &) = delete;
    ix_holder &operator=(const ix_holder &) = delete;
    ix *get() const { return record_; }
    ix *operator->() const { return record_; }
    // Frees the record held and holds another.
    void reset(ix *record) {
        if (record != record_) free_ix(record_);
        record_ = record;
    }
    ix *release() {
        ix *r = record_;
        record_ = nullptr;
        return r;
    }

  private:
    ix *record_;
    int exceptions_;  // exceptions in flight when the record was taken
};

// ---- reading and writing codes ------------------------------------------------

inline constexpr int32_t ix_na_code = static_cast<int32_t>(S_NA_WORD);

// Calls position(p), na() and run(count, start) for the codes of a record in
// order.  A record without codes selects nothing.
template <typename Position, typename Na, typename Run>
inline void walk_ix_codes(const ix *record, Position position, Na na, Run run) {
    const s_object *codes = record->i;
    if (!codes || codes->mode != S_MODE_INT || !codes->value.Long) return;
    const int32_t *c = codes->value.Long;
    long n = codes->length;
    for (long k = 0; k < n; k++) {
        int32_t v = c[k];
        if (v == ix_na_code) {
            na();
        } else if (v >= 1) {
            position(static_cast<long>(v));
        } else {
            if (k + 1 >= n) break;  // a run word without its start: malformed, ignored
            run(-static_cast<long>(v), static_cast<long>(c[k + 1]));
            k++;
        }
    }
}

// Writes ascending positions as runs.  Never writes more words than the
// positions and NA codes given to it, so a code vector can be rewritten in
// place while it is read ahead of the writer.
struct ix_code_writer {
    int32_t *out;       // code words
    long written = 0;   // words written
    long positions = 0; // positions given (NA included)
    long start = 0;     // first position of the pending run
    long count = 0;     // positions in the pending run
    long largest = 0;   // largest position given

    explicit ix_code_writer(int32_t *words) : out(words) {}
    void position(long p) {
        positions++;
        if (p > largest) largest = p;
        if (count > 0 && p == start + count) {
            count++;
            return;
        }
        flush();
        start = p;
        count = 1;
    }
    void na() {
        flush();
        positions++;
        out[written++] = ix_na_code;
    }
    void flush() {
        if (count == 1) {
            out[written++] = static_cast<int32_t>(start);
        } else if (count >= 2) {
            out[written++] = static_cast<int32_t>(-count);
            out[written++] = static_cast<int32_t>(start);
        }
        count = 0;
    }
};

// An integer vector of n code words, made for a record (uncleared).
s_object *ix_code_vector(long n, evaluator_record *ev);
// Whether an unbound object can be overwritten: no frame, no map, no count.
bool ix_reusable_temporary(const s_object *x, evaluator_record *ev);
