// The loess drivers S calls by .C: each sizes a fresh pair of work arrays,
// runs one sequence of entry operations and lets the pair go, also when an
// engine error unwinds the call (the arrays are owned by the call's frame).
#include "stats/smooth/loess.h"
#include "stats/smooth/loess_engine.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"

// Sizes in these strings are written in terms of other arguments: a bare name stands for its first
// element and name@k for its k-th, counted from 1. In loess_ifit, 2*parameter is therefore twice
// d, and parameter@4 and parameter@5 are the cell and vertex counts that loess_prune stored at
// parameter[3] and parameter[4]. A change to that order must be made here as well.
KELB_ARG_SIGNATURES(smooth_loess_signatures) = {
    {"loess_raw", "y:dbl[n] x:dbl[n*d] weights:dbl[n] robust:dbl[n] d:int[1] n:int[1] span:dbl[1] "
                  "degree:int[1] split_count:int[1] degree_caps:int[d] dropped_terms:int[1] cell:dbl[1] "
                  "fit_kind:chr[1] surface:dbl[n] parameter:int[7] a:int[1] xi:dbl[1] "
                  "box_corners:dbl[2*d] vertex_fit:dbl[d+1] diagonal:dbl[n] op_trace:dbl[1] "
                  "delta_one:dbl[1] delta_two:dbl[1] setLf:int[1]"},
    {"loess_dfit", "y:dbl[n] x:dbl[n*d] x_new:dbl[m*d] weights:dbl[n] span:dbl[1] degree:int[1] "
                   "split_count:int[1] degree_caps:int[d] dropped_terms:int[1] d:int[1] n:int[1] "
                   "m:int[1] fit:dbl[m]"},
    {"loess_dfitse", "y:dbl[n] x:dbl[n*d] x_new:dbl[m*d] weights:dbl[n] robust:dbl[n] family:int[1] "
                     "span:dbl[1] degree:int[1] split_count:int[1] degree_caps:int[d] "
                     "dropped_terms:int[1] d:int[1] n:int[1] m:int[1] fit:dbl[m] L:dbl[m*n]"},
    {"loess_ifit", "parameter:int[7] a:int[parameter@4] xi:dbl[parameter@4] "
                   "box_corners:dbl[2*parameter] vertex_fit:dbl[(parameter+1)*parameter@5] m:int[1] "
                   "x_new:dbl[m*parameter] fit:dbl[m]"},
    {"lowesd_", "version:int[1] iv:int[liv] liv:int[1] lv:int[1] v:dbl[lv] d:int[1] n:int[1] f:dbl[1] "
                "ideg:int[1] nvmax:int[1] setLf:int[1]"},
    {"lowesb_", "x:dbl[iv@3*iv@2] y:dbl[iv@3] w:dbl[iv@3] diagl:dbl[iv@3] infl:int[1] iv:int[liv] "
                "liv:int[1] lv:int[1] v:dbl[lv]"},
    {"lowese_", "iv:int[liv] liv:int[1] lv:int[1] v:dbl[lv] m:int[1] z:dbl[m*iv@2] s:dbl[m]"},
    {"lowesf_", "x:dbl[iv@3*iv@2] y:dbl[iv@3] w:dbl[iv@3] iv:int[liv] liv:int[1] lv:int[1] v:dbl[lv] "
                "m:int[1] z:dbl[m*iv@2] L:dbl[1] ihat:int[1] s:dbl[m]"},
    {"lowesl_", "iv:int[liv] liv:int[1] lv:int[1] v:dbl[lv] m:int[1] z:dbl[m*iv@2] L:dbl[m*iv@3]"},
    {"lowesr_", "y:dbl[iv@3] iv:int[liv] liv:int[1] lv:int[1] v:dbl[lv]"},
    {"lowesc_", "n:int[1] L:dbl[n*n] LL:dbl[n*n] trl:dbl[1] delta1:dbl[1] delta2:dbl[1]"},
    {"lowesa_", "trl:dbl[1] n:int[1] d:int[1]{1:d} tau:int[1] nsing:int[1] delta1:dbl[1] delta2:dbl[1]"},
    {"ehg196_", "tau:int[1] d:int[1] f:dbl[1] trl:dbl[1]"},
    {"lowesw_", "res:dbl[n] n:int[1] rw:dbl[n] pi:int[n]"},
    {"lowesp_", "n:int[1] y:dbl[n] yhat:dbl[n] pwgts:dbl[n] rwgts:dbl[n] pi:int[n] ytilde:dbl[n]"},
    {"loess_ise", "y:dbl[n] x:dbl[n*d] x_new:dbl[m*d] weights:dbl[n] span:dbl[1] degree:int[1] "
                  "split_count:int[1] degree_caps:int[d] dropped_terms:int[1] cell:dbl[1] d:int[1] "
                  "n:int[1] m:int[1] fit:dbl[m] L:dbl[m*n]"},
};

namespace {

// The arrays of one driver call.
struct workspace {
    // Tables and header slots of the engine; positions stored in it count from 1, so C++ code
    // subtracts 1 before indexing.
    std::vector<int32_t> iv;
    std::vector<double> v;
    // Lengths are kept as int32_t because the entry operations take their addresses. tau is the
    // number of local terms after the dropped ones are taken off.
    int32_t liv = 0, lv = 0, tau = 0;
};

// Largest int32_t: array lengths and the positions stored in iv must not exceed it.
constexpr long int_limit = 2147483647L;

// Turns a failed allocation into an S error that names the requested fit. The vector is also
// zero-filled, so no slot starts out indeterminate.
template <class T>
void allocate(std::vector<T> &vec, long count, const char *what) {
    try {
        vec.assign(static_cast<size_t>(count), T(0));
    } catch (const std::bad_alloc &) {
        s_error(S_evaluator, "Cannot allocate the work space of loess with %s", what);
    }
}

// Must run before any size is computed, since 1L << D and the term counts assume d in 1 to 8.
// Above 8 the engine's own error 101 is raised and does not return, so the last message is reached
// only for d below 1.
void check_sizes(int32_t d, int32_t n, evaluator_record *ev) {
    if (n < 1) s_error(ev, "loess needs at least one observation (n = %d)", int(n));
    if (d < 1 || d > 8) {
        const int32_t code = 101;
        if (d > 8) ehg182_(&code);
        s_error(ev, "loess needs one to eight predictors (d = %d)", int(d));
    }
}

// Sizes in 64 bits; a size past 32-bit indices cannot be laid out.
void loess_workspace(workspace &ws, int32_t d, int32_t n, double span, int32_t degree,
                     int32_t split_count, const int32_t *caps, int32_t dropped, bool setLf,
                     const char *what) {
    evaluator_record *ev = S_evaluator;
    check_sizes(d, n, ev);
    const long D = d, N = n;
    // Vertex capacity, not the vertex count: small data sets still get room for 200.
    const long nvmax = std::max<long>(200, N);
    // Number of observations in a local fit, capped at n when the span exceeds 1. The factor just
    // above 1 absorbs rounding: 100 * 0.29 is 28.999999999999996 in doubles and would floor to 28,
    // but scaled it gives 29.
    const long nf = std::min<long>(N, static_cast<long>(std::floor(N * span * 1.0000001)));
    // Columns of the local polynomial: with two predictors, 6 for degree 2 (constant, two linear,
    // three quadratic) and 3 for lower degrees. Storage below is sized with this full count, while
    // ws.tau leaves out the dropped terms.
    const long tau0 = degree > 1 ? (D + 2) * (D + 1) / 2 : D + 1;
    ws.tau = static_cast<int32_t>(tau0 - dropped);
    // For d = 2, n = 100, span 0.5 and degree 2, nvmax is 200, nf is 50 and tau0 is 6, so lv = 50
    // + 1800 + 100 + 400 = 2350 and liv = 50 + 1600 + 200 = 1850.
    long lv = 50 + 3 * (D + 1) * nvmax + N + (tau0 + 2) * std::max<long>(nf, 0);
    long liv = 50 + ((1L << D) + 4) * nvmax + 2 * N;
    // Room for nf influence values per vertex for the fit and each slope, plus the matching
    // observation numbers. In the example above this adds 30000 doubles and 10000 integers, far
    // more than the rest.
    if (setLf) {
        lv += (D + 1) * std::max<long>(nf, 0) * nvmax;
        liv += std::max<long>(nf, 0) * nvmax;
    }
    // Has to come before the casts to int32_t below, which would otherwise wrap.
    if (lv > int_limit || liv > int_limit)
        s_error(ev, "Cannot allocate the work space of loess with %s: too many observations", what);
    allocate(ws.iv, liv, what);
    allocate(ws.v, lv, what);
    ws.liv = static_cast<int32_t>(liv);
    ws.lv = static_cast<int32_t>(lv);
    const int32_t version = 106, nvm = static_cast<int32_t>(nvmax), lf = setLf ? 1 : 0;
    lowesd_(&version, ws.iv.data(), &ws.liv, &ws.lv, ws.v.data(), &d, &n, &span, &degree, &nvm, &lf);
    // Neither the split count nor the caps are arguments of lowesd_, so they are stored once it
    // has laid out the header. With d at most 8 the caps end at iv[47], ahead of the tables.
    ws.iv[32] = split_count;
    for (int i = 0; i < d; i++) ws.iv[40 + i] = caps[i];
}

// Copies out what loess_grow needs to recreate the surface without the data. It reads the live
// arrays, so it must run after lowesb_ and before loess_free.
void loess_prune(workspace &ws, int32_t *parameter, int32_t *a, double *xi, double *box,
                 double *vf) {
    int32_t *iv = ws.iv.data();
    double *v = ws.v.data();
    for (int i = 0; i < 5; i++) parameter[i] = iv[i + 1];
    // These two are start positions less 1; loess_grow takes them as the lengths of iv and v.
    parameter[5] = iv[21] - 1;
    parameter[6] = iv[14] - 1;
    const loess_engine::tree tr = loess_engine::saved_tree(iv, v);
    // Vertex 1 is the low corner of the bounding box and vertex ncorner the high one. Coordinates
    // are stored by dimension with stride nvmax, so for d = 2 rows 0 and 3 are read and box
    // becomes low 1, low 2, high 1, high 2.
    for (int k = 0; k < tr.d; k++) {
        box[k] = tr.vx[k * tr.nvmax];
        box[tr.d + k] = tr.vx[k * tr.nvmax + tr.ncorner - 1];
    }
    for (int j = 0; j < tr.nc; j++) {
        xi[j] = tr.xi[j];
        a[j] = tr.a[j];
    }
    // Each vertex has d + 1 numbers, its value and its slopes. Only the nv vertices in use are
    // copied, not the whole capacity.
    const double *src = v + iv[12] - 1;
    std::copy(src, src + static_cast<long>(tr.d + 1) * tr.nv, vf);
}

[[noreturn]] void corrupt() { s_error(S_evaluator, "corrupt loess object"); }

// The summary comes from S and is not trusted: every count is checked
// against the others before anything is written.
void loess_grow(workspace &ws, const int32_t *parameter, const int32_t *a, const double *xi,
                const double *box, const double *vf) {
    const long d = parameter[0], n = parameter[1], ncorner = parameter[2], nc = parameter[3],
               nv = parameter[4], liv = parameter[5], lv = parameter[6];
    // The order of the tests matters: d is known to be in 1 to 8 before it is used as a shift
    // count.
    if (d < 1 || d > 8 || n < 1 || ncorner != (1L << d) || nc < 1 || nv < ncorner) corrupt();
    if (nc % 2 != 1) corrupt();
    long splits = 0;
    // a[j] is 0 for a leaf and otherwise the dimension, 1 to d, in which cell j is cut at xi[j].
    for (long j = 0; j < nc; j++) {
        if (a[j] < 0 || a[j] > d) corrupt();
        if (a[j] != 0) splits++;
        if (!std::isfinite(xi[j])) corrupt();
    }
    // Each cut adds two cells to the single root, so 3 cuts must give 7 cells.
    if (1 + 2 * splits != nc) corrupt();
    // Each split adds at most ncorner/2 vertices.
    if (nv > ncorner + splits * (ncorner / 2)) corrupt();
    // Header plus the tables placed below: a, the corner lists, and hi and lo in iv; vertices,
    // vertex fits and cut points in v. With d = 2, nc = 3 and nv = 6 the needs are 50 + 3 + 12 + 6
    // = 71 and 50 + 12 + 18 + 3 = 83.
    const long need_iv = 50 + nc + ncorner * nc + 2 * nc;
    const long need_v = 50 + nv * d + (d + 1) * nv + nc;
    if (liv < need_iv || lv < need_v || liv > int_limit || lv > int_limit) corrupt();
    // Written as a negated comparison so that a NaN corner is rejected too, along with an empty or
    // reversed box.
    for (long k = 0; k < d; k++)
        if (!(box[k] < box[d + k])) corrupt();
    allocate(ws.iv, liv, "the saved surface");
    allocate(ws.v, lv, "the saved surface");
    int32_t *iv = ws.iv.data();
    double *v = ws.v.data();
    // lowesd_ is not run on this path, so the header is filled by hand. The capacities iv[16] and
    // iv[13] are set equal to the counts, leaving no spare cells or vertices.
    iv[1] = int32_t(d);
    iv[2] = int32_t(n);
    iv[3] = int32_t(ncorner);
    iv[4] = iv[16] = int32_t(nc);
    iv[5] = iv[13] = int32_t(nv);
    // Starts count from 1 and follow one another. With d = 2, nc = 3 and nv = 6 the integer tables
    // begin at 50, 53, 65 and 68, and in v the vertices begin at 50, the fits at 62 and the cut
    // points at 80.
    iv[6] = 50;
    iv[7] = iv[6] + int32_t(nc);
    iv[8] = iv[7] + int32_t(ncorner * nc);
    iv[9] = iv[8] + int32_t(nc);
    iv[10] = 50;
    iv[12] = iv[10] + int32_t(nv * d);
    iv[11] = iv[12] + int32_t((d + 1) * nv);
    iv[27] = 173;
    loess_engine::tree tr = loess_engine::saved_tree(iv, v);
    tr.from_summary = true;
    // The stride is nv here because capacity equals count. Only the two extreme corners are
    // placed; rebuild derives the other vertices from them and from a and xi, so all three must be
    // in place before it is called.
    for (long k = 0; k < d; k++) {
        tr.vx[k * nv] = box[k];
        tr.vx[k * nv + ncorner - 1] = box[d + k];
    }
    std::copy(xi, xi + nc, tr.xi);
    std::copy(a, a + nc, tr.a);
    // Fits are matched to vertices by number alone, so rebuild has to number the vertices in the
    // same order as the build that produced the summary.
    std::copy(vf, vf + (d + 1) * nv, v + iv[12] - 1);
    tr.rebuild(int(nc), int(nv));
}

// Releases v, then iv.  An engine error that unwinds a driver releases
// them with the call's frame instead.
void loess_free(workspace &ws) {
    // Swapping with an empty temporary gives the storage back, whereas clear() would keep the
    // capacity. Pointers taken earlier from iv or v are invalid afterwards.
    std::vector<double>().swap(ws.v);
    std::vector<int32_t>().swap(ws.iv);
}

double sum(const double *x, long n) {
    double s = 0;
    for (long i = 0; i < n; i++) s += x[i];
    return s;
}

}  // namespace

extern "C" {

// Picks one of seven sequences by the exact text of fit_kind. Outputs that a sequence does not
// compute keep the caller's values, except op_trace, which is zeroed first. Only the interpolate
// kinds build a tree, so only they fill the summary.
void loess_raw(const double *y, const double *x, const double *weights, const double *robust,
               const int32_t *d, const int32_t *n, const double *span, const int32_t *degree,
               const int32_t *split_count, const int32_t *degree_caps,
               const int32_t *dropped_terms, const double *cell, char **fit_kind, double *surface,
               int32_t *parameter, int32_t *a, double *xi, double *box_corners,
               double *vertex_fit, double *diagonal, double *op_trace, double *delta_one,
               double *delta_two, const int32_t *setLf) {
    const char *kind = fit_kind[0];
    // The position in this list is the case number in the switch below, so both must be changed
    // together; the last entry is handled by default.
    static const char *const kinds[] = {"interpolate/none",    "direct/none",
                                        "interpolate/1.approx", "interpolate/2.approx",
                                        "direct/approximate",  "interpolate/exact",
                                        "direct/exact"};
    int which = -1;
    for (int i = 0; i < 7; i++)
        if (std::strcmp(kind, kinds[i]) == 0) which = i;
    if (which < 0) s_error(S_evaluator, "Unknown loess surface/statistics choice \"%s\"", kind);
    *op_trace = 0;
    workspace ws;
    loess_workspace(ws, *d, *n, *span, *degree, *split_count, degree_caps, *dropped_terms,
                    *setLf != 0, kind);
    // Set after loess_workspace, which zero-fills v and lays it out, and before any build that
    // uses the cell size.
    ws.v[1] = *cell;
    int32_t *iv = ws.iv.data();
    double *v = ws.v.data();
    const int32_t zero = 0, one = 1, two = 2;
    const long N = *n;
    std::vector<double> L, LL;
    // Called only by the two exact kinds, since the cost grows with n squared: n = 1000 takes 8 MB
    // for each matrix.
    auto square_matrices = [&] {
        allocate(L, N * N, kind);
        allocate(LL, N * N, kind);
    };
    switch (which) {
    // No statistics are asked for, so the diagonal pointer is null and the influence flag is 0.
    // The build must precede evaluation at the data points.
    case 0:
        lowesb_(x, y, robust, nullptr, &zero, iv, &ws.liv, &ws.lv, v);
        lowese_(iv, &ws.liv, &ws.lv, v, n, x, surface);
        loess_prune(ws, parameter, a, xi, box_corners, vertex_fit);
        break;
    // Fits directly at each data row. Mode 0 asks for no operator, so dummy merely fills the L
    // argument.
    case 1: {
        double dummy = 0;
        lowesf_(x, y, robust, iv, &ws.liv, &ws.lv, v, n, x, &dummy, &zero, surface);
        break;
    }
    // Influence flag 1 makes the build fill diagonal, whose sum is the trace. That trace must be
    // set before lowesa_ derives the two deltas from it.
    case 2:
        lowesb_(x, y, weights, diagonal, &one, iv, &ws.liv, &ws.lv, v);
        lowese_(iv, &ws.liv, &ws.lv, v, n, x, surface);
        *op_trace = sum(diagonal, N);
        lowesa_(op_trace, n, d, &ws.tau, iv + 29, delta_one, delta_two);
        loess_prune(ws, parameter, a, xi, box_corners, vertex_fit);
        break;
    // The trace is approximated from the term count, the predictors and the span, so no operator
    // diagonal is computed and the fit can use the robust weights.
    case 3:
        lowesb_(x, y, robust, nullptr, &zero, iv, &ws.liv, &ws.lv, v);
        lowese_(iv, &ws.liv, &ws.lv, v, n, x, surface);
        ehg196_(&ws.tau, d, span, op_trace);
        lowesa_(op_trace, n, d, &ws.tau, iv + 29, delta_one, delta_two);
        loess_prune(ws, parameter, a, xi, box_corners, vertex_fit);
        break;
    // Mode 1 returns just the operator diagonal, so L here is n values long rather than n by n.
    case 4:
        lowesf_(x, y, weights, iv, &ws.liv, &ws.lv, v, n, x, diagonal, &one, surface);
        *op_trace = sum(diagonal, N);
        lowesa_(op_trace, n, d, &ws.tau, iv + 29, delta_one, delta_two);
        break;
    // lowesl_ turns the built surface into the full operator matrix, from which lowesc_ gets the
    // trace and deltas without approximation. LL is only its work matrix here.
    case 5:
        square_matrices();
        lowesb_(x, y, weights, diagonal, &one, iv, &ws.liv, &ws.lv, v);
        lowesl_(iv, &ws.liv, &ws.lv, v, n, x, L.data());
        lowesc_(n, L.data(), LL.data(), op_trace, delta_one, delta_two);
        lowese_(iv, &ws.liv, &ws.lv, v, n, x, surface);
        loess_prune(ws, parameter, a, xi, box_corners, vertex_fit);
        break;
    // Mode 2 returns the full operator from direct fits.
    default:
        square_matrices();
        lowesf_(x, y, weights, iv, &ws.liv, &ws.lv, v, n, x, L.data(), &two, surface);
        lowesc_(n, L.data(), LL.data(), op_trace, delta_one, delta_two);
        // Diagonal entries are N + 1 apart: 0, 4 and 8 for N = 3. They are read after lowesc_ has
        // had L as a writable argument, so this relies on it leaving the operator's diagonal
        // there.
        for (long i = 0; i < N; i++) diagonal[i] = L[i * N + i];
        break;
    }
    loess_free(ws);
}

// Direct fits at the m new rows. No tree is built, so there is no cell size to set and no
// influence storage is requested.
void loess_dfit(const double *y, const double *x, const double *x_new, const double *weights,
                const double *span, const int32_t *degree, const int32_t *split_count,
                const int32_t *degree_caps, const int32_t *dropped_terms, const int32_t *d,
                const int32_t *n, const int32_t *m, double *fit) {
    workspace ws;
    loess_workspace(ws, *d, *n, *span, *degree, *split_count, degree_caps, *dropped_terms, false,
                    "direct");
    const int32_t zero = 0;
    double dummy = 0;
    lowesf_(x, y, weights, ws.iv.data(), &ws.liv, &ws.lv, ws.v.data(), m, x_new, &dummy, &zero, fit);
    loess_free(ws);
}

void loess_dfitse(const double *y, const double *x, const double *x_new, const double *weights,
                  const double *robust, const int32_t *family, const double *span,
                  const int32_t *degree, const int32_t *split_count, const int32_t *degree_caps,
                  const int32_t *dropped_terms, const int32_t *d, const int32_t *n,
                  const int32_t *m, double *fit, double *L) {
    // Tested before any work, because the family decides below whether a second fit is run.
    if (*family != 0 && *family != 1) s_error(S_evaluator, "Unknown loess family code %d", int(*family));
    workspace ws;
    loess_workspace(ws, *d, *n, *span, *degree, *split_count, degree_caps, *dropped_terms, false,
                    "direct");
    const int32_t zero = 0, two = 2;
    double dummy = 0;
    lowesf_(x, y, weights, ws.iv.data(), &ws.liv, &ws.lv, ws.v.data(), m, x_new, L, &two, fit);
    // L stays as computed with weights in the first pass; for family 0 only the fitted values are
    // replaced, by a pass with the robust weights and no operator.
    if (*family == 0)
        lowesf_(x, y, robust, ws.iv.data(), &ws.liv, &ws.lv, ws.v.data(), m, x_new, &dummy, &zero, fit);
    loess_free(ws);
}

// Evaluates a saved surface at new points from the summary alone; neither the observations nor a
// new fit is needed.
void loess_ifit(const int32_t *parameter, const int32_t *a, const double *xi,
                const double *box_corners, const double *vertex_fit, const int32_t *m,
                const double *x_new, double *fit) {
    workspace ws;
    loess_grow(ws, parameter, a, xi, box_corners, vertex_fit);
    lowese_(ws.iv.data(), &ws.liv, &ws.lv, ws.v.data(), m, x_new, fit);
    loess_free(ws);
}

// Returns only the operator rows for the new points. The fit argument is unnamed and left
// untouched, though it keeps its place in the argument list.
void loess_ise(const double *y, const double *x, const double *x_new, const double *weights,
               const double *span, const int32_t *degree, const int32_t *split_count,
               const int32_t *degree_caps, const int32_t *dropped_terms, const double *cell,
               const int32_t *d, const int32_t *n, const int32_t *m, double *, double *L) {
    workspace ws;
    // Influence storage is requested because lowesl_ forms the rows of L from the vertex influence
    // values kept by the build.
    loess_workspace(ws, *d, *n, *span, *degree, *split_count, degree_caps, *dropped_terms, true,
                    "interpolate");
    ws.v[1] = *cell;
    const int32_t zero = 0;
    lowesb_(x, y, weights, nullptr, &zero, ws.iv.data(), &ws.liv, &ws.lv, ws.v.data());
    lowesl_(ws.iv.data(), &ws.liv, &ws.lv, ws.v.data(), m, x_new, L);
    loess_free(ws);
}

}  // extern "C"
