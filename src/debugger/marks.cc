// The marks and loop tables.  Function records sit in 256 buckets by the
// hash of their name, marks hang from their function (newest first) and
// from the sequence chain (in order of creation); numbers are not reused
// until a reset.  Two indices are the same location when their lengths,
// sums and values are equal.
#include "debugger/marks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "debugger/debugger_state.h"
#include "io/io.h"
#include "storage/storage.h"

namespace {

// Starts with the first byte, then doubles and XORs in each next one: "ab" gives 97 * 2 = 194, and
// 194 ^ 98 = 160. The arithmetic is unsigned, so long names wrap harmlessly, and because each step
// shifts left by one bit only the last eight characters reach the result. An empty name goes to
// bucket 0.
int name_hash(std::string_view name) {
    if (name.empty()) return 0;
    unsigned h = static_cast<unsigned char>(name[0]);
    for (size_t i = 1; i < name.size(); i++) h = (2 * h) ^ static_cast<unsigned char>(name[i]);
    return static_cast<int>(h % 256);
}

// Adds in unsigned arithmetic because a signed overflow would be undefined; large indices simply
// wrap. The sum is only a quick filter for same_index, so two different indices may share it, as
// {1, 2} and {2, 1} both give 3. An empty index gives 0 and vals is not read.
int32_t index_sum(const int32_t *vals, int32_t len) {
    uint32_t s = 0;
    for (int32_t i = 0; i < len; i++) s += static_cast<uint32_t>(vals[i]);
    return static_cast<int32_t>(s);
}

// The length test must come first: it is what keeps the loop inside both arrays. The stored sum
// then rejects most mismatches without touching the values, and the element loop settles indices
// whose sums merely collide.
bool same_index(const dbg_mark &m, const int32_t *vals, int32_t len, int32_t sum) {
    if (static_cast<int32_t>(m.index.size()) != len || m.sum != sum) return false;
    for (int32_t i = len - 1; i >= 0; i--)
        if (m.index[i] != vals[i]) return false;
    return true;
}

// Different names can share a bucket, so the full name is compared. The pointer returned is into
// the bucket's list and stays good until that record is removed; marks keep such pointers in their
// fun field.
dbg_function *find_function(debugger_state &st, std::string_view name) {
    for (dbg_function &f : st.marks_htbl[name_hash(name)])
        if (f.fname == name) return &f;
    return nullptr;
}

// Goes by function first, so only the marks of that one function are compared. The sum is computed
// once here and handed to every comparison.
dbg_mark *find_mark(debugger_state &st, std::string_view name, const int32_t *vals, int32_t len) {
    dbg_function *f = find_function(st, name);
    if (!f) return nullptr;
    int32_t sum = index_sum(vals, len);
    for (dbg_mark *m : f->marks)
        if (same_index(*m, vals, len, sum)) return m;
    return nullptr;
}

// The sequence chain owns the mark, while the function's list holds only a pointer to it. The
// order matters: m->fun and m->h are read, and the pointer unlinked, before the chain erases the
// mark. Afterwards m is dangling, and so is its function pointer if this was the function's last
// mark.
void remove_mark(debugger_state &st, dbg_mark *m) {
    dbg_function *f = m->fun;
    f->marks.remove(m);
    // A function record lives only as long as it has marks. Operation 8 relies on this, since it
    // answers from the record's mere presence.
    if (f->marks.empty()) {
        auto &bucket = st.marks_htbl[m->h];
        bucket.remove_if([f](const dbg_function &g) { return &g == f; });
    }
    // S_dbg_get_marks keeps its position in st.walk between calls. If it stands on the mark about
    // to be erased it has to step on first, or the next call would use an invalid iterator.
    if (st.walk != st.mark_chain.end() && &*st.walk == m) ++st.walk;
    st.mark_chain.remove_if([m](const dbg_mark &x) { return &x == m; });
    st.nmarks--;
}

// The buckets go along with the chain because their records hold pointers into it. The walk is put
// at the end and marked as not started, so the next S_dbg_get_marks begins afresh whatever flag it
// gets. The last number handed out is left alone; operation 1 resets it separately.
void clear_marks(debugger_state &st) {
    for (auto &bucket : st.marks_htbl) bucket.clear();
    st.mark_chain.clear();
    st.nmarks = 0;
    st.walk = st.mark_chain.end();
    st.walk_started = false;
}

// Turns any object pointer into the const void * that %p expects, and gives both arms of the
// conditional expressions below one common type.
const void *addr(const void *p) { return p; }

// Writes to standard error in two passes: first the chain in order of creation, then the non-empty
// buckets with their function records. Addresses are printed so that the links of one pass can be
// matched against the other. Nothing in the tables is changed.
void dump_marks(debugger_state &st) {
    S_newio_stream *e = S_newio_stderr;
    S_newio_fprintf(e, "Marks :\nnmarks = %d,  last_new_mark_no = %d\n", st.nmarks, st.last_new_mark_no);
    S_newio_fprintf(e, "seq chain :\n");
    S_newio_fprintf(e, "first_mark = %p\n", st.mark_chain.empty() ? nullptr : addr(&st.mark_chain.front()));
    bool first = true;
    // The neighbours of a mark in its function's list (prev, next) and in
    // the sequence chain (prev_seq, next_seq); none at either end.
    auto neighbours = [](const auto &list, auto at, const void **before, const void **after) {
        *before = at == list.begin() ? nullptr : addr(&**std::prev(at));
        *after = std::next(at) == list.end() ? nullptr : addr(&**std::next(at));
    };
    for (auto it = st.mark_chain.begin(); it != st.mark_chain.end(); ++it) {
        const dbg_mark &m = *it;
        if (!first) S_newio_fprintf(e, "->next_seq :\n");
        first = false;
        S_newio_fprintf(e, "\taddr = %p\n\tmark_no = %d\n\tfun = %p\n", addr(&m), m.mark_no, addr(m.fun));
        S_newio_fprintf(e, "\tindex = %p [length = %ld, vals = %p [", addr(&m.index), static_cast<long>(m.index.size()),
                        addr(m.index.data()));
        for (int32_t v : m.index) S_newio_fprintf(e, "%ld ", static_cast<long>(v));
        S_newio_fprintf(e, "], sum = %ld]\n", static_cast<long>(m.sum));
        const void *prev = nullptr, *next = nullptr;
        // The chain iterator says nothing about the mark's place in its function's list, so that
        // place is searched for. The two orders differ: for marks 1 and 2 of one function, the
        // chain runs 1, 2 and the function's list 2, 1.
        auto in_fun = std::find(m.fun->marks.begin(), m.fun->marks.end(), &m);
        if (in_fun != m.fun->marks.end()) neighbours(m.fun->marks, in_fun, &prev, &next);
        const void *prev_seq = it == st.mark_chain.begin() ? nullptr : addr(&*std::prev(it));
        const void *next_seq = std::next(it) == st.mark_chain.end() ? nullptr : addr(&*std::next(it));
        S_newio_fprintf(e, "\th = %d\n\tprev = %p\n\tnext = %p\n", m.h, prev, next);
        S_newio_fprintf(e, "\tprev_seq = %p\n\tnext_seq = %p\n\n", prev_seq, next_seq);
    }
    S_newio_fprintf(e, "last_mark = %p\n", st.mark_chain.empty() ? nullptr : addr(&st.mark_chain.back()));
    S_newio_fprintf(e, "------------\n\n");
    S_newio_fflush(e);
    S_newio_fprintf(e, "marks hash table :\n");
    for (size_t b = 0; b < st.marks_htbl.size(); b++) {
        if (st.marks_htbl[b].empty()) continue;
        S_newio_fprintf(e, "\nmarks_htbl[%d] = %p :\n", static_cast<int>(b), addr(&st.marks_htbl[b].front()));
        bool head = true;
        const auto &bucket = st.marks_htbl[b];
        for (auto f = bucket.begin(); f != bucket.end(); ++f) {
            if (!head) S_newio_fprintf(e, "\t->next :\n");
            head = false;
            S_newio_fprintf(e, "\t\taddr = %p\n\t\tfname = \"%s\"\n", addr(&*f), f->fname.c_str());
            S_newio_fprintf(e, "\t\tmarks = %p\n\t\tprev = %p\n", f->marks.empty() ? nullptr : addr(f->marks.front()),
                            f == bucket.begin() ? nullptr : addr(&*std::prev(f)));
            S_newio_fprintf(e, "\t\tnext = %p\n\n", std::next(f) == bucket.end() ? nullptr : addr(&*std::next(f)));
        }
    }
    S_newio_fprintf(e, "------------\n\n");
    S_newio_fflush(e);
}

// A loop record is identified by name and frame number together, so recursive calls of one
// function are counted apart. The bucket is the name hash plus the frame, modulo 256: "f" hashes
// to 102, so frame 3 lands in bucket 105. *bucket is set even when nothing is found, because the
// caller inserts there.
dbg_loop *find_loop(debugger_state &st, std::string_view name, int32_t nframe, int *bucket) {
    *bucket = static_cast<int>((static_cast<unsigned>(name_hash(name)) + static_cast<unsigned>(nframe)) % 256);
    for (dbg_loop &l : st.loops_htbl[*bucket])
        if (l.nframe == nframe && l.fname == name) return &l;
    return nullptr;
}

void dump_loops(debugger_state &st) {
    S_newio_stream *e = S_newio_stderr;
    S_newio_fprintf(e, "loops hash table :\n");
    for (size_t b = 0; b < st.loops_htbl.size(); b++) {
        if (st.loops_htbl[b].empty()) continue;
        S_newio_fprintf(e, "\nloops_htbl[%d] = %p :\n", static_cast<int>(b), addr(&st.loops_htbl[b].front()));
        bool head = true;
        for (const dbg_loop &l : st.loops_htbl[b]) {
            if (!head) S_newio_fprintf(e, "\t->next :\n");
            head = false;
            S_newio_fprintf(e, "\t\taddr = %p\n\t\tfname = \"%s\"\n", addr(&l), l.fname.c_str());
            S_newio_fprintf(e, "\t\tnframe = %ld\n\t\tdepth = %d\n\n", static_cast<long>(l.nframe), l.depth);
        }
    }
    S_newio_fprintf(e, "------------\n\n");
    S_newio_fflush(e);
}

}  // namespace

extern "C" {

// The meaning of the result depends on the operation: marking gives 1 when the location was
// already marked, unmarking gives 1 when a mark was removed, and the tests give 1 for yes. A null
// name is taken as the empty name and a negative length as 0. vals must hold len values for the
// operations that read it.
S_EXPORT int32_t S_dbg_marks_drvr(int32_t op, const char *fname, int32_t len, const int32_t *vals) {
    debugger_state &st = debugger_st();
    std::string_view name(fname ? fname : "");
    if (len < 0) len = 0;
    switch (op) {
    case 1:
        // Unlike operation 6, this also restarts the numbering, so the next mark is number 1
        // again.
        clear_marks(st);
        st.last_new_mark_no = 0;
        return 0;
    case 2: {
        // Keeps locations unique: marking one twice adds nothing and uses up no number.
        if (find_mark(st, name, vals, len)) return 1;
        int h = name_hash(name);
        dbg_function *f = find_function(st, name);
        // The first mark of a function creates its record. This has to precede the new mark, which
        // stores a pointer to it.
        if (!f) {
            st.marks_htbl[h].push_front(dbg_function{std::string(name), {}});
            f = &st.marks_htbl[h].front();
        }
        // Appending keeps the chain in ascending mark number. The element does not move
        // afterwards, which is what allows the function's list to hold its address.
        dbg_mark &m = st.mark_chain.emplace_back();
        m.mark_no = ++st.last_new_mark_no;
        m.fun = f;
        m.h = h;
        m.index.assign(vals, vals + len);
        m.sum = index_sum(vals, len);
        f->marks.push_front(&m);
        st.nmarks++;
        return 0;
    }
    case 3: {
        dbg_mark *m = find_mark(st, name, vals, len);
        if (!m) return 0;
        remove_mark(st, m);
        return 1;
    }
    case 4:
        // Here vals holds mark numbers and fname plays no part. A bad number is reported and the
        // rest are still handled; with {2, 2} the first entry removes mark 2 and the second prints
        // "2: no such mark".
        for (int32_t i = 0; i < len; i++) {
            int32_t no = vals[i];
            if (no <= 0) {
                S_newio_printf("%ld: invalid mark number\n", static_cast<long>(no));
                continue;
            }
            auto it = std::find_if(st.mark_chain.begin(), st.mark_chain.end(),
                                   [no](const dbg_mark &m) { return m.mark_no == no; });
            if (it == st.mark_chain.end()) S_newio_printf("%ld: no such mark\n", static_cast<long>(no));
            else remove_mark(st, &*it);
        }
        return 0;
    case 5: {
        dbg_function *f = find_function(st, name);
        if (!f) return 0;
        while (!f->marks.empty()) {
            dbg_mark *m = f->marks.front();
            // Has to be read before the removal: removing the last mark destroys f, so testing
            // f->marks again in the loop condition would touch freed memory.
            bool last = f->marks.size() == 1;
            remove_mark(st, m);  // the last one takes the function record with it
            if (last) break;
        }
        return 0;
    }
    case 6: clear_marks(st); return 0;
    case 7: return find_mark(st, name, vals, len) ? 1 : 0;
    case 8: return find_function(st, name) ? 1 : 0;
    case 9: dump_marks(st); return 0;
    default: return 0;
    }
}

S_EXPORT int32_t S_dbg_loops_drvr(int32_t op, const char *fname, int32_t nframe) {
    debugger_state &st = debugger_st();
    std::string_view name(fname ? fname : "");
    if (op == 1) {
        for (auto &bucket : st.loops_htbl) bucket.clear();
        return 0;
    }
    if (op == 6) {
        dump_loops(st);
        return 0;
    }
    if (op < 2 || op > 5) return 0;
    int b;
    // Operations 2 to 5 all start from this lookup; reset and dump have returned by now, as they
    // need no name or frame.
    dbg_loop *l = find_loop(st, name, nframe, &b);
    switch (op) {
    case 2: return l ? l->depth : 0;
    case 3:
        // The record is made on the first loop entered, with depth 0, so the increment below
        // returns 1. A nested loop in the same frame then returns 2.
        if (!l) {
            st.loops_htbl[b].push_front(dbg_loop{std::string(name), nframe, 0});
            l = &st.loops_htbl[b].front();
        }
        return ++l->depth;
    case 4:
        // Leaving a loop keeps the record even when the depth is back at 0; operation 5 or a reset
        // removes it.
        if (!l) return 0;
        return --l->depth;
    default:
        if (l) st.loops_htbl[b].remove_if([l](const dbg_loop &x) { return &x == l; });
        return 0;
    }
}

S_EXPORT void S_dbg_fun_mark(char **fname, int32_t *vals, int32_t *len, int32_t *op) {
    // Maps 1 to mark and 0 to unmark; any other value does nothing and gives 0. *op is both input
    // and output, so the caller's request is overwritten by the driver's result.
    int32_t code = *op == 1 ? 2 : *op == 0 ? 3 : 0;
    *op = code ? S_dbg_marks_drvr(code, fname[0], *len, vals) : 0;
}

S_EXPORT void S_dbg_fun_has_marks(char **fname, int32_t *result) { *result = S_dbg_marks_drvr(8, fname[0], 0, nullptr); }

S_EXPORT void S_dbg_del_fun_marks(char **fname) { S_dbg_marks_drvr(5, fname[0], 0, nullptr); }

// Gives one mark per call, with the position kept in the debugger state. A nonzero *flag on entry
// restarts the walk; on return 0 means a mark was delivered and 1 that none is left, in which case
// *number and *fname are untouched. Passing the returned flag straight back therefore continues
// the walk, and starts over after the end.
S_EXPORT void S_dbg_get_marks(int32_t *number, char **fname, int32_t **vals, int32_t *len, int32_t *flag) {
    debugger_state &st = debugger_st();
    if (*flag != 0 || !st.walk_started) {
        st.walk = st.mark_chain.begin();
        st.walk_started = true;
    }
    if (st.walk == st.mark_chain.end()) {
        *flag = 1;
        *vals = nullptr;
        *len = 0;
        return;
    }
    // The walk moves on before the mark is delivered, so the caller may remove that very mark
    // before asking for the next one.
    const dbg_mark &m = *st.walk++;
    *number = m.mark_no;
    *fname = c_s_cpy(m.fun->fname.c_str(), S_evaluator);
    *flag = 0;
    *len = static_cast<int32_t>(m.index.size());
    *vals = static_cast<int32_t *>(S_alloc(std::max<long>(*len, 1), sizeof(int32_t), S_evaluator));
    std::copy(m.index.begin(), m.index.end(), *vals);
}

S_EXPORT s_object *call_S_dbg_get_marks(s_object *number, s_object *fname, s_object *index, s_object *flag) {
    evaluator_record *ev = S_evaluator;
    long n;
    int32_t *num, *idx, *fl;
    char **name;
    if (!S_extract_integer(number, &n, &num) || n < 1)
        s_error(ev, "Problem extracting integer data in c function call_S_dbg_get_marks");
    if (!S_extract_character(fname, &n, &name) || n < 1)
        s_error(ev, "Problem extracting character data in c function call_S_dbg_get_marks");
    if (!S_extract_integer(index, &n, &idx) || n < 1)
        s_error(ev, "Problem extracting integer data in c function call_S_dbg_get_marks");
    if (!S_extract_integer(flag, &n, &fl) || n < 1)
        s_error(ev, "Problem extracting integer data in c function call_S_dbg_get_marks");
    // The arguments are copied into locals, so S_dbg_get_marks writes its answers there and not
    // into the caller's objects.
    int32_t mark_no = num[0], restart = fl[0], *vals = nullptr, len = 0;
    char *got = name[0];
    S_dbg_get_marks(&mark_no, &got, &vals, &len, &restart);
    s_object *out_number, *out_name, *out_index, *out_flag;
    int32_t *p;
    S_create_integer(1, &out_number, &p);
    p[0] = mark_no;
    char **s;
    S_create_character(1, &out_name, &s);
    s[0] = c_s_cpy(got ? got : "", ev);
    // At the end of the walk there is no index, and the list carries a single 0 in its place. The
    // caller has to look at the flag element first, since a real index may also be a single 0.
    if (restart) {
        S_create_integer(1, &out_index, &p);
        p[0] = 0;
    } else {
        S_create_integer(len, &out_index, &p);
        std::copy(vals, vals + len, p);
    }
    S_create_integer(1, &out_flag, &p);
    p[0] = restart;
    s_object *list = alcvec(S_MODE_LIST, 4, ev);
    s_set_element(list, 0, out_number, ev);
    s_set_element(list, 1, out_name, ev);
    s_set_element(list, 2, out_index, ev);
    s_set_element(list, 3, out_flag, ev);
    return list;
}

}  // extern "C"
