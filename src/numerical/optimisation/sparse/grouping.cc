// Greedy colouring of the column intersection graph of a sparse pattern
// in three column orders (smallest-last, incidence-degree, largest-first),
// keeping the best and stopping at the lower bound.  No allocation: all
// work lives in the caller's arrays.
#include <algorithm>
#include <cstdlib>

#include "numerical/optimisation/sparse/grouping.h"

namespace {

// 1-based view of an int32 array.
struct ia {
    // A const view still allows writes to the caller's array. Index 0 would fall before its start,
    // so link ends (0) must be tested before use.
    int32_t *a;
    int32_t &operator()(long k) const { return a[k - 1]; }
};
struct cia {
    const int32_t *a;
    int32_t operator()(long k) const { return a[k - 1]; }
};

}  // namespace

extern "C" {

// Bucket sort: equal values are chained through link, and the chains are then walked in value
// order. Each k goes in at the front, so ties come out with the larger index first: values 2, 0, 2
// with dir = -1 give 3, 1, 2.
void n7msrt_(const int32_t *n, const int32_t *vmax, const int32_t *val_, const int32_t *dir,
             int32_t *out_, int32_t *first, int32_t *link_) {
    cia val{val_};
    ia out{out_}, link{link_};
    // first is indexed 0..vmax.
    std::fill(first, first + *vmax + 1, 0);
    for (int32_t k = 1; k <= *n; ++k) {
        link(k) = first[val(k)];
        first[val(k)] = k;
    }
    // Only the lists were wanted; out is left untouched.
    if (*dir == 0) return;
    int32_t pos = 0;
    for (int32_t i = 0; i <= *vmax; ++i) {
        const int32_t v = *dir > 0 ? i : *vmax - i;
        for (int32_t k = first[v]; k != 0; k = link(k)) out(++pos) = k;
    }
}

// Sorts the pairs by column in place, swapping each misplaced entry into the next slot of its own
// column. Column numbers index iw unchecked, so they must already lie in 1..n.
void s7rtdt_(const int32_t *n, const int32_t *cnt, int32_t *row_, int32_t *col_,
             int32_t *colptr_, int32_t *iw_) {
    ia row{row_}, col{col_}, colptr{colptr_}, iw{iw_};
    for (int32_t j = 1; j <= *n; ++j) iw(j) = 0;
    for (int32_t k = 1; k <= *cnt; ++k) iw(col(k)) += 1;
    colptr(1) = 1;
    for (int32_t j = 1; j <= *n; ++j) {
        colptr(j + 1) = colptr(j) + iw(j);
        // From here on iw(j) is the next slot to fill in column j, no longer a count.
        iw(j) = colptr(j);
    }
    int32_t k = 1;
    while (k <= *cnt) {
        const int32_t j = col(k);
        if (colptr(j) <= k && k < colptr(j + 1)) {
            // The entry is already within its column's range. Slots of that column below iw(j)
            // were filled by earlier swaps, so the scan may jump past them.
            k = std::max(k + 1, iw(j));
        } else {
            // k stays where it is, because the swap brings in an entry not yet looked at. Columns
            // 2, 1 become 1, 2 and position 1 is then examined again.
            const int32_t l = iw(j)++;
            std::swap(row(k), row(l));
            std::swap(col(k), col(l));
        }
    }
}

void s7etr_(const int32_t *m, const int32_t *n, const int32_t *row_, const int32_t *colptr_,
            int32_t *col_, int32_t *rowptr_, int32_t *iw_) {
    cia row{row_}, colptr{colptr_};
    ia col{col_}, rowptr{rowptr_}, iw{iw_};
    for (int32_t i = 1; i <= *m; ++i) iw(i) = 0;
    const int32_t nnz = colptr(*n + 1) - 1;
    for (int32_t k = 1; k <= nnz; ++k) iw(row(k)) += 1;
    rowptr(1) = 1;
    for (int32_t i = 1; i <= *m; ++i) {
        rowptr(i + 1) = rowptr(i) + iw(i);
        iw(i) = rowptr(i);
    }
    // Columns are visited in increasing order, so each row's list comes out ascending.
    for (int32_t j = 1; j <= *n; ++j)
        for (int32_t k = colptr(j); k < colptr(j + 1); ++k) col(iw(row(k))++) = j;
}

// Each pair of columns sharing a row is met once and added to both degrees. For a single row
// holding columns 1, 2, 3, the turn of 2 finds 1 and 3, the turn of 3 finds 1, and all three
// degrees end at 2.
void d7egr_(const int32_t *n, const int32_t *row_, const int32_t *colptr_, const int32_t *col_,
            const int32_t *rowptr_, int32_t *degree_, int32_t *iw_, int32_t *mark_) {
    cia row{row_}, colptr{colptr_}, col{col_}, rowptr{rowptr_};
    ia degree{degree_}, iw{iw_}, mark{mark_};
    for (int32_t j = 1; j <= *n; ++j) {
        degree(j) = 0;
        mark(j) = 0;
    }
    for (int32_t c = 2; c <= *n; ++c) {
        // This mark outlasts the turn of c, so later columns do not count the pair again. Column 1
        // has no turn and is found by its neighbours instead, which is why the loop can start at
        // 2.
        mark(c) = -1;
        int32_t found = 0;
        for (int32_t jp = colptr(c); jp < colptr(c + 1); ++jp) {
            const int32_t ir = row(jp);
            for (int32_t ip = rowptr(ir); ip < rowptr(ir + 1); ++ip) {
                const int32_t e = col(ip);
                if (mark(e) == 0) {
                    mark(e) = -1;
                    degree(e) += 1;
                    iw(++found) = e;
                }
            }
        }
        for (int32_t k = 1; k <= found; ++k) mark(iw(k)) = 0;
        degree(c) += found;
    }
}

// Fills the order from the last place backwards, each time taking a column of least degree among
// those left and lowering its neighbours' degrees by one. While a column waits, seq holds its
// current degree, which also names its list; afterwards it holds its position.
void m7slo_(const int32_t *n_, const int32_t *row, const int32_t *colptr, const int32_t *col,
            const int32_t *rowptr, const int32_t *degree_, int32_t *seq_, int32_t *clique,
            int32_t *head, int32_t *prev_, int32_t *next_, int32_t *iw, int32_t *mark_) {
    const int32_t n = *n_;
    cia degree{degree_};
    ia seq{seq_}, prev{prev_}, next{next_}, mark{mark_};
    // head is indexed 0..n-1; lists are linked through prev and next (0 ends).
    auto unlink = [&](int32_t c, int32_t d) {
        if (prev(c) == 0)
            head[d] = next(c);
        else
            next(prev(c)) = next(c);
        if (next(c) != 0) prev(next(c)) = prev(c);
    };
    auto push = [&](int32_t c, int32_t d) {
        prev(c) = 0;
        next(c) = head[d];
        if (head[d] != 0) prev(head[d]) = c;
        head[d] = c;
    };
    int32_t dmin = n;
    for (int32_t d = 0; d < n; ++d) head[d] = 0;
    for (int32_t j = 1; j <= n; ++j) {
        dmin = std::min(dmin, degree(j));
        seq(j) = degree(j);
        mark(j) = 0;
        push(j, degree(j));
    }
    *clique = 0;
    int32_t pos = n;
    for (;;) {
        // dmin is never above the least remaining degree, so equality means that the pos columns
        // left are all adjacent to one another. Later hits would be smaller, hence only the first
        // is kept.
        if (dmin + 1 == pos && *clique == 0) *clique = pos;
        while (head[dmin] == 0) ++dmin;
        const int32_t c = head[dmin];
        seq(c) = pos;
        if (--pos == 0) break;
        unlink(c, dmin);
        // Neighbours not yet ordered: ordered columns stay marked.
        mark(c) = -1;
        int32_t found = 0;
        ia list{iw};
        for (int32_t jp = colptr[c - 1]; jp < colptr[c]; ++jp) {
            const int32_t ir = row[jp - 1];
            for (int32_t ip = rowptr[ir - 1]; ip < rowptr[ir]; ++ip) {
                const int32_t e = col[ip - 1];
                if (mark(e) == 0) {
                    mark(e) = -1;
                    list(++found) = e;
                }
            }
        }
        for (int32_t k = 1; k <= found; ++k) {
            const int32_t e = list(k);
            const int32_t d = seq(e);
            unlink(e, d);
            seq(e) = d - 1;
            // Keeps dmin a lower bound; the search for a non-empty list only moves upwards and
            // would otherwise pass this column by.
            dmin = std::min(dmin, d - 1);
            push(e, d - 1);
            mark(e) = 0;
        }
    }
    // seq(j) is the position of column j; invert it.
    ia pos_of{iw};
    // The inverse needs a second array, since writing it straight into seq would destroy positions
    // still to be read.
    for (int32_t j = 1; j <= n; ++j) pos_of(seq(j)) = j;
    for (int32_t k = 1; k <= n; ++k) seq(k) = pos_of(k);
}


// Orders from the front, taking a column with the most neighbours already ordered. seq(j) is minus
// that count while j waits and its position, from 1 up, once ordered, so the sign tells the two
// states apart.
void i7do_(const int32_t *m, const int32_t *n_, const int32_t *row, const int32_t *colptr,
           const int32_t *col, const int32_t *rowptr, const int32_t *degree_, int32_t *seq_,
           int32_t *clique, int32_t *head, int32_t *prev_, int32_t *next_, int32_t *iw_,
           int32_t *mark_) {
    const int32_t n = *n_;
    cia degree{degree_};
    ia seq{seq_}, prev{prev_}, next{next_}, iw{iw_}, mark{mark_};
    const int32_t vmax = n - 1, down = -1;
    // head and next are only scratch for the sort here; both are rebuilt below.
    n7msrt_(n_, &vmax, degree_, &down, iw_, head, next_);
    for (int32_t j = 1; j <= n; ++j) {
        seq(j) = 0;
        mark(j) = 0;
    }
    // The incidence-0 list in decreasing degree.
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t c = iw(k);
        prev(c) = k > 1 ? iw(k - 1) : 0;
        next(c) = k < n ? iw(k + 1) : 0;
    }
    head[0] = iw(1);
    for (int32_t d = 1; d < n; ++d) head[d] = 0;
    auto unlink = [&](int32_t c, int32_t d) {
        if (prev(c) == 0)
            head[d] = next(c);
        else
            next(prev(c)) = next(c);
        if (next(c) != 0) prev(next(c)) = prev(c);
    };
    auto push = [&](int32_t c, int32_t d) {
        prev(c) = 0;
        next(c) = head[d];
        if (head[d] != 0) prev(head[d]) = c;
        head[d] = c;
    };
    long sq = 0;
    for (int32_t i = 1; i <= *m; ++i) {
        long cnt = rowptr[i] - rowptr[i - 1];
        sq += cnt * cnt;
    }
    // Caps the search for the largest degree among ties. Rows of 2 and 3 entries with n = 3 give
    // (4 + 9) / 3 = 4 candidates; the loop below looks at one at least, so c is always found.
    const long scan = sq / n;
    *clique = 1;
    int32_t top = 0, run = 0;
    for (int32_t pos = 1; pos <= n; ++pos) {
        int32_t c = 0, best = -1;
        long seen = 0;
        for (int32_t e = head[top]; e != 0 && seen < std::max(1L, scan); e = next(e), ++seen)
            if (degree(e) > best) {
                best = degree(e);
                c = e;
            }
        const int32_t inc = -seq(c);
        seq(c) = pos;
        unlink(c, inc);
        // A top of 0 means no waiting column touches an ordered one, so a new connected part
        // begins.
        if (top == 0) run = 0;
        ++run;
        // Here c is adjacent to every earlier column of the run. As the largest count is taken
        // each time, those columns met the same condition in their turn, so the run is a clique.
        if (run == top + 1) *clique = std::max(*clique, run);
        while (top >= 0 && head[top] == 0) --top;
        mark(c) = -1;
        // Neighbours of c, collected once with marks; the first order in iw
        // is no longer needed once the list is linked.
        int32_t found = 0;
        int32_t *list = iw_;
        for (int32_t jp = colptr[c - 1]; jp < colptr[c]; ++jp) {
            const int32_t ir = row[jp - 1];
            for (int32_t ip = rowptr[ir - 1]; ip < rowptr[ir]; ++ip) {
                const int32_t e = col[ip - 1];
                if (mark(e) == 0) {
                    mark(e) = -1;
                    list[found++] = e;
                }
            }
        }
        for (int32_t k = 0; k < found; ++k) {
            const int32_t e = list[k];
            // Ordered neighbours were collected too and need their marks cleared, but their
            // positions must not change.
            if (seq(e) <= 0) {
                const int32_t d = -seq(e);
                unlink(e, d);
                seq(e) = -(d + 1);
                top = std::max(top, d + 1);
                push(e, d + 1);
            }
            mark(e) = 0;
        }
        mark(c) = 0;
    }
    for (int32_t j = 1; j <= n; ++j) iw(seq(j)) = j;
    for (int32_t k = 1; k <= n; ++k) seq(k) = iw(k);
}

// Gives each column, in the order seq, the smallest group not used by a neighbour. If columns 1
// and 2 share a row, and 2 and 3 another, the order 1, 2, 3 gives groups 1, 2, 1.
void m7seq_(const int32_t *n_, const int32_t *row, const int32_t *colptr, const int32_t *col,
            const int32_t *rowptr, const int32_t *seq_, int32_t *group_, int32_t *ngroups,
            int32_t *iw_, int32_t *mark_) {
    const int32_t n = *n_;
    cia seq{seq_};
    ia group{group_}, iw{iw_}, mark{mark_};
    *ngroups = 0;
    for (int32_t j = 1; j <= n; ++j) {
        group(j) = n;
        mark(j) = 0;
    }
    // Columns without a group yet carry n. Marking n for good keeps them out of iw, so the
    // clearing below cannot release it.
    mark(n) = -1;
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t c = seq(k);
        int32_t found = 0;
        for (int32_t jp = colptr[c - 1]; jp < colptr[c]; ++jp) {
            const int32_t ir = row[jp - 1];
            for (int32_t ip = rowptr[ir - 1]; ip < rowptr[ir]; ++ip) {
                const int32_t g = group(col[ip - 1]);
                if (mark(g) == 0) {
                    mark(g) = -1;
                    iw(++found) = g;
                }
            }
        }
        int32_t g = 1;
        while (g < n && mark(g) != 0) ++g;
        group(c) = g;
        *ngroups = std::max(*ngroups, g);
        for (int32_t i = 1; i <= found; ++i) mark(iw(i)) = 0;
    }
}

// Turns the pairs into column and row lists, then colours in up to three orders, replacing the
// kept grouping only when a later one uses fewer groups.
void dsm_(const int32_t *m, const int32_t *n_, const int32_t *pairs, int32_t *row_, int32_t *col_,
          int32_t *group_, int32_t *ngroups, int32_t *lbound, int32_t *status, int32_t *rowptr_,
          int32_t *colptr_, int32_t *iw_, const int32_t *liw, int32_t *mark) {
    const int32_t n = *n_;
    ia row{row_}, col{col_}, group{group_}, rowptr{rowptr_}, colptr{colptr_}, iw{iw_};
    *status = 0;
    if (*pairs < 1 || *m < 1 || n < 1 || *liw < std::max(*m, 6 * n)) return;
    for (int32_t k = 1; k <= *pairs; ++k) {
        *status = -k;
        // The status was set before the test, so returning here reports the first bad pair.
        // Nothing else has been written yet.
        if (col(k) < 1 || col(k) > n || row(k) < 1 || row(k) > *m) return;
    }
    *status = 1;
    s7rtdt_(n_, pairs, row_, col_, colptr_, iw_);
    for (int32_t i = 1; i <= *m; ++i) iw(i) = 0;
    int32_t cnt = 0;
    for (int32_t j = 1; j <= n; ++j) {
        const int32_t from = colptr(j), to = colptr(j + 1);
        // Duplicates are squeezed out in place: cnt never passes k, so no unread entry is
        // overwritten. Rows 2, 2, 5 in column 1 become 2, 5, and colptr(2) moves from 4 to 3.
        colptr(j) = cnt + 1;
        for (int32_t k = from; k < to; ++k)
            if (iw(row(k)) == 0) {
                iw(row(k)) = 1;
                row(++cnt) = row(k);
            }
        for (int32_t k = colptr(j); k <= cnt; ++k) iw(row(k)) = 0;
    }
    colptr(n + 1) = cnt + 1;
    s7etr_(m, n_, row_, colptr_, col_, rowptr_, iw_);
    *lbound = 0;
    // Columns meeting in one row all need different groups, so the fullest row bounds the number
    // of groups from below.
    for (int32_t i = 1; i <= *m; ++i) *lbound = std::max(*lbound, rowptr(i + 1) - rowptr(i));
    // b6 keeps the degrees and b5 the current order; the rest is scratch, with b1 also holding the
    // trial groups of the second and third orders.
    int32_t *b1 = iw_, *b2 = iw_ + n, *b3 = iw_ + 2 * n, *b4 = iw_ + 3 * n, *b5 = iw_ + 4 * n,
            *b6 = iw_ + 5 * n;
    d7egr_(n_, row_, colptr_, col_, rowptr_, b6, b2, mark);
    int32_t clique = 0, kg = 0;
    m7slo_(n_, row_, colptr_, col_, rowptr_, b6, b5, &clique, b1, b2, b3, b4, mark);
    m7seq_(n_, row_, colptr_, col_, rowptr_, b5, group_, ngroups, b2, mark);
    *lbound = std::max(*lbound, clique);
    // No grouping can use fewer groups than the bound, so the other orders are skipped.
    if (*ngroups == *lbound) return;
    i7do_(m, n_, row_, colptr_, col_, rowptr_, b6, b5, &clique, b1, b2, b3, b4, mark);
    m7seq_(n_, row_, colptr_, col_, rowptr_, b5, b1, &kg, b2, mark);
    *lbound = std::max(*lbound, clique);
    if (kg < *ngroups) {
        *ngroups = kg;
        for (int32_t j = 1; j <= n; ++j) group(j) = b1[j - 1];
        if (*ngroups == *lbound) return;
    }
    const int32_t vmax = n - 1, down = -1;
    // Largest degree first. This order yields no clique, so lbound stays as it is.
    n7msrt_(n_, &vmax, b6, &down, b5, b3, b2);
    m7seq_(n_, row_, colptr_, col_, rowptr_, b5, b1, &kg, b2, mark);
    if (kg < *ngroups) {
        *ngroups = kg;
        for (int32_t j = 1; j <= n; ++j) group(j) = b1[j - 1];
    }
}

}  // extern "C"
