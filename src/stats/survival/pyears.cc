// Person-years.  Each subject's follow-up is cut into pieces, one per cell
// it passes; a piece on the table adds its time and count to the cell.
// A zero rate would make the expected person-years term undefined: the
// rate's limit (the piece's own survival-weighted time, exp(-H) times the
// piece's length) is used there instead.  The rate table is walked over
// the time off the output table too: the subject ages there all the same,
// and its hazard there counts in its expected survival.
#include "stats/survival/pyears.h"

#include <cmath>

#include "ffi/ffi_types.h"
#include "stats/survival/cholesky.h"

// The entries follow the parameter order of the functions below. Arrays shown without a length,
// such as ocut, rates and pyears, have sizes that depend on the dimensions: cut points are summed
// over them, table cells multiplied. In S_pyears3, x has edim+1 columns because its first holds
// the group.
KELB_ARG_SIGNATURES(survival_pyears_signatures) = {
    {"S_pyears2",
     "n:int ny:int doevent:int y:dbl[n*ny] wt:dbl[n] odim:int ofac:int[odim] odims:int[odim] ocut:dbl "
     "odata:dbl[n*odim] pyears:dbl pn:dbl pcount:dbl offtable:dbl[1]"},
    {"S_pyears1",
     "n:int ny:int doevent:int y:dbl[n*ny] wt:dbl[n] edim:int efac:int[edim] edims:int[edim] ecut:dbl rates:dbl "
     "edata:dbl[n*edim] odim:int ofac:int[odim] odims:int[odim] ocut:dbl method:int odata:dbl[n*odim] "
     "pyears:dbl pn:dbl pcount:dbl pexpect:dbl offtable:dbl[1]"},
    {"S_pyears3",
     "method:int n:int edim:int efac:int[edim] edims:int[edim] ecut:dbl rates:dbl x:dbl[n*(edim+1)] y:dbl[n] "
     "ntime:int ngrp:int times:dbl[ntime] esurv:dbl[ntime*ngrp] nsurv:int[ntime*ngrp]"},
};

// Finds the cell that holds data and returns how long, up to step, the subject stays there. With
// edge 0, time outside the cuts gives *index -1 and the length of that off-table stretch; with
// edge 1 the first and last cells extend outwards instead. The caller advances its own data by the
// returned time and calls again until nothing is left.
double S_pystep(int32_t d, int32_t *index, int32_t *index2, double *wt, const double *data, const int32_t *fac,
                const int32_t *dims, const double *const *cuts, double step, int32_t edge) {
    int32_t stride = 1;
    *index = 0;
    *index2 = 0;
    *wt = 1;
    // For cuts 5, 10, 20 (two cells), data 3, step 8 and edge 0, the first call returns 2 with
    // index -1. From 5 the next returns 5 in cell 0, and from 10 the last returns 1 in cell 1, the
    // rest of the step.
    double delay = 0, time = step;
    for (int32_t k = 0; k < d; k++) {
        int32_t cell;
        if (fac[k] == 1) {
            // A factor's level is a code counted from 1, and it must lie in 1..dims since it is
            // not checked here. It does not change with time, so it puts no limit on the piece.
            cell = static_cast<int32_t>(data[k] - 1);
        } else {
            const int32_t m = fac[k] > 1 ? 1 + (fac[k] - 1) * dims[k] : dims[k];
            // A value equal to a cut belongs to the cell that starts there. The next cut is
            // therefore strictly greater than the value, so the distance to it is positive and the
            // callers' loops move forward.
            int32_t j = 0;
            while (j < m && cuts[k][j] <= data[k]) j++;
            if (j == 0) {
                const double t = cuts[k][0] - data[k];
                // The largest wait over the dimensions wins, because the subject is on the table
                // only once every dimension has reached its first cut.
                if (edge == 0 && t > delay) delay = std::fmin(t, step);
                time = std::fmin(time, t);
                cell = 0;
            } else if (j == m) {
                if (edge == 0) {
                    // The output table has one cut more than cells, and cuts[k][m] is that upper
                    // edge. The rate table has no such element, so this read must stay under edge
                    // 0.
                    const double t = cuts[k][m] - data[k];
                    if (t > 0)
                        time = std::fmin(time, t);
                    else
                        delay = step;
                }
                cell = fac[k] > 1 ? dims[k] - 1 : j - 1;
            } else {
                time = std::fmin(time, cuts[k][j] - data[k]);
                j--;
                if (fac[k] > 1) {
                    *wt = 1 - static_cast<double>(j % fac[k]) / fac[k];
                    // With fac 10 and j 13, the weight is 1 - 3/10 = 0.7 on cell 1, and index2
                    // points one cell further along this dimension for the other 0.3. There is a
                    // single wt and index2, so they can describe one interpolated dimension.
                    cell = j / fac[k];
                    *index2 = stride;
                } else {
                    cell = j;
                }
            }
        }
        *index += cell * stride;
        // The first dimension varies fastest, as in an S array.
        stride *= dims[k];
    }
    *index2 += *index;
    // A nonzero delay overrides the cell found above, so callers must test index before using it.
    if (delay != 0) {
        *index = -1;
        return delay;
    }
    return time;
}

namespace {

// The cuts point into the caller's cut array; the view copies none of the values.
struct table_view {
    int32_t d;
    const int32_t *fac, *dims;
    const double **cuts;
};

// The per-dimension cut pointers: nc(k) cut points for dimension k.
table_view make_view(int32_t d, const int32_t *fac, const int32_t *dims, const double *cut, bool rate,
                     evaluator_record *ev) {
    auto **cuts = static_cast<const double **>(S_alloc(d > 0 ? d : 1, sizeof(double *), ev));
    for (int32_t k = 0; k < d; k++) {
        cuts[k] = cut;
        // A factor has no cut points, so the pointer stays where it is and the next dimension
        // starts at the same place. S_pystep does not read the cuts of a factor.
        if (fac[k] == 1) continue;
        if (rate)
            cut += fac[k] > 1 ? 1 + (fac[k] - 1) * dims[k] : dims[k];
        else
            cut += dims[k] + 1;
    }
    return {d, fac, dims, cuts};
}

double rate_at(const double *rates, int32_t index, int32_t index2, double w) {
    // At full weight index2 is not read, so the plain lookup touches one cell.
    return w >= 1 ? rates[index] : (1 - w) * rates[index2] + w * rates[index];
}

// The hazard over delta through the rate table from the values rcur,
// which advance; *E gets the survival-weighted time within it.
double rate_walk(const table_view &rt, const double *rates, double *rcur, double delta, double *E) {
    double H = 0, left = delta;
    *E = 0;
    // A delta of zero or less skips the loop: the hazard and *E are 0 and rcur is unchanged.
    while (left > 0) {
        int32_t ri, ri2;
        double w;
        // Edge 1 keeps ri from being -1, so the rates can be indexed without a test.
        const double step = S_pystep(rt.d, &ri, &ri2, &w, rcur, rt.fac, rt.dims, rt.cuts, left, 1);
        // The term added to *E is the integral of the survival curve over the step, scaled by the
        // survival exp(-H) reached so far. With H 0, lambda 0.1 and step 2 it is (1 - exp(-0.2)) /
        // 0.1, about 1.81 of the 2 units. H must be raised only afterwards, or the step's own
        // hazard would count twice.
        const double lambda = rate_at(rates, ri, ri2, w);
        *E += lambda > 0 ? std::exp(-H) * (1 - std::exp(-lambda * step)) / lambda : std::exp(-H) * step;
        H += lambda * step;
        for (int32_t k = 0; k < rt.d; k++)
            if (rt.fac[k] != 1) rcur[k] += step;
        left -= step;
    }
    return H;
}

// The follow-up of subject i: its start (0 without a start column), its
// length and its event value.
struct follow_up {
    double start, length, event;
};

follow_up subject(const double *y, int32_t n, int32_t ny, int32_t doevent, int32_t i) {
    // Two columns mean (time, event) when events are wanted and (start, stop) when they are not,
    // so ny alone cannot settle the layout.
    const bool has_start = ny == 3 || (ny == 2 && !doevent);
    follow_up f{0, 0, 0};
    if (has_start) {
        f.start = y[i];
        f.length = y[n + i] - y[i];
    } else {
        f.length = y[i];
    }
    // The event is the last column in either layout; the 64-bit product keeps the offset from
    // overflowing.
    if (doevent) f.event = y[(ny - 1) * static_cast<int64_t>(n) + i];
    return f;
}

// The walk shared by both routines; on_piece(i, follow-up, index, delta)
// for each piece, index -1 off the table.
template <class Piece>
void walk(const double *y, const double *wt, int32_t n, int32_t ny, int32_t doevent, const table_view &out,
          const double *odata, double *pyears, double *pn, double *pcount, double *offtable, Piece on_piece,
          double *cur) {
    *offtable = 0;
    // Only *offtable is reset here. The other output arrays are added to, so their contents on
    // entry are the starting values.
    for (int32_t i = 0; i < n; i++) {
        const follow_up f = subject(y, n, ny, doevent, i);
        for (int32_t k = 0; k < out.d; k++)
            cur[k] = odata[static_cast<int64_t>(k) * n + i] + (out.fac[k] == 1 ? 0 : f.start);
        double left = f.length;
        int32_t index = -1, index2, lastcell = -1;
        double w;
        while (left > 0) {
            const double delta = S_pystep(out.d, &index, &index2, &w, cur, out.fac, out.dims, out.cuts, left, 0);
            if (index < 0) {
                *offtable += delta * wt[i];
            } else {
                // Time is weighted by the case weight, while pn is a plain count of pieces.
                pyears[index] += delta * wt[i];
                pn[index] += 1;
            }
            // Pieces off the table are passed on too, as the callback has to keep its own position
            // in step with the follow-up.
            on_piece(i, f, index, delta);
            lastcell = index;
            for (int32_t k = 0; k < out.d; k++)
                if (out.fac[k] == 0) cur[k] += delta;
            left -= delta;
        }
        // The event belongs to the cell where the follow-up ends. If the last piece was off the
        // table, lastcell is -1 and the event is not counted.
        if (doevent && lastcell >= 0) pcount[lastcell] += f.event * wt[i];
    }
}

}  // namespace

void S_pyears2(const int32_t *n, const int32_t *ny, const int32_t *doevent, double *y, const double *wt,
               const int32_t *odim, const int32_t *ofac, const int32_t *odims, const double *ocut, double *odata,
               double *pyears, double *pn, double *pcount, double *offtable) {
    evaluator_record *ev = S_evaluator;
    const table_view out = make_view(*odim, ofac, odims, ocut, false, ev);
    auto *cur = static_cast<double *>(S_alloc(*odim > 0 ? *odim : 1, sizeof(double), ev));
    walk(y, wt, *n, *ny, *doevent, out, odata, pyears, pn, pcount, offtable,
         [](int32_t, const follow_up &, int32_t, double) {}, cur);
}

// Does the same walk as S_pyears2 and adds expected values through on_piece, which carries rcur
// and C from one piece of a subject to the next.
void S_pyears1(const int32_t *n, const int32_t *ny, const int32_t *doevent, double *y, const double *wt,
               const int32_t *edim, const int32_t *efac, const int32_t *edims, const double *ecut,
               const double *rates, double *edata, const int32_t *odim, const int32_t *ofac, const int32_t *odims,
               const double *ocut, const int32_t *method, double *odata, double *pyears, double *pn,
               double *pcount, double *pexpect, double *offtable) {
    evaluator_record *ev = S_evaluator;
    const table_view out = make_view(*odim, ofac, odims, ocut, false, ev);
    const table_view rt = make_view(*edim, efac, edims, ecut, true, ev);
    const int32_t e = *edim, nn = *n;
    auto *cur = static_cast<double *>(S_alloc(*odim > 0 ? *odim : 1, sizeof(double), ev));
    auto *rcur = static_cast<double *>(S_alloc(e > 0 ? e : 1, sizeof(double), ev));
    // The rate-table values where the subject's current piece begins, and
    // its hazard over the earlier pieces.
    int32_t who = -1;
    double C = 0;
    auto on_piece = [&](int32_t i, const follow_up &f, int32_t index, double delta) {
        // The walk hands over all pieces of one subject together, so a change of i marks a new
        // subject and restarts its hazard and rate-table position.
        if (i != who) {
            who = i;
            C = 0;
            for (int32_t k = 0; k < e; k++)
                rcur[k] = edata[static_cast<int64_t>(k) * nn + i] + (efac[k] == 1 ? 0 : f.start);
        }
        double E;
        const double H = rate_walk(rt, rates, rcur, delta, &E);
        // Method 1 adds the piece's hazard, an expected number of events. Otherwise the
        // survival-weighted time is added, scaled by exp(-C), the survival up to the start of the
        // piece. C therefore takes in H only after this line, and does so for off-table pieces as
        // well.
        if (index >= 0) pexpect[index] += (*method == 1 ? H : std::exp(-C) * E) * wt[i];
        C += H;
    };
    walk(y, wt, nn, *ny, *doevent, out, odata, pyears, pn, pcount, offtable, on_piece, cur);
}

// Gives, for each group, the expected survival over each interval between successive times, not
// the survival from time 0. times must ascend, since each interval's length is taken from the time
// already elapsed.
void S_pyears3(const int32_t *method, const int32_t *np, const int32_t *edim, const int32_t *efac,
               const int32_t *edims, const double *ecut, const double *rates, double *x, const double *y,
               const int32_t *ntime, const int32_t *ngrp, const double *times, double *esurv, int32_t *nsurv) {
    evaluator_record *ev = S_evaluator;
    const int32_t n = *np, e = *edim, T = *ntime, G = *ngrp;
    const table_view rt = make_view(e, efac, edims, ecut, true, ev);
    const int64_t cells = static_cast<int64_t>(T) * G;
    // The loops below add straight into wsum, which relies on S_alloc returning zeroed memory.
    auto *wsum = static_cast<double *>(S_alloc(cells > 0 ? cells : 1, sizeof(double), ev));
    auto *rcur = static_cast<double *>(S_alloc(e > 0 ? e : 1, sizeof(double), ev));
    for (int32_t i = 0; i < n; i++) {
        const double gv = x[i];
        // a group outside 1..G selects no cells: the subject is left out
        if (!(gv >= 1 && gv < G + 1)) continue;
        const int32_t g = static_cast<int32_t>(gv - 1);
        for (int32_t k = 0; k < e; k++) rcur[k] = x[static_cast<int64_t>(k + 1) * n + i];
        double left = y[i], elapsed = 0, C = 0;
        for (int32_t k = 0; k < T && left > 0; k++) {
            // With times 10 and 20 and a follow-up of 15, the pieces are 10 and 5. A subject adds
            // nothing to intervals after its follow-up ends.
            const double delta = std::fmin(times[k] - elapsed, left);
            const int64_t c = k + static_cast<int64_t>(T) * g;
            double E;
            const double H = rate_walk(rt, rates, rcur, delta, &E);
            // An interval ending at time 0 has no length to weight by, so the cell is set rather
            // than summed. Both settings come out as survival 1 in the final loop.
            if (times[k] == 0) {
                wsum[c] = 1;
                esurv[c] = *method == 0 ? 1 : 0;
            } else if (*method == 0) {
                // Method 0 weights each subject by its survival to the start of the interval times
                // the length spent in it. The numerator has the survival to the end, so the ratio
                // is a conditional survival.
                esurv[c] += std::exp(-(C + H)) * delta;
                wsum[c] += std::exp(-C) * delta;
            } else {
                esurv[c] += H * delta;
                wsum[c] += delta;
            }
            // Counts the subjects who still had follow-up left when the interval began.
            nsurv[c]++;
            C += H;
            elapsed += delta;
            left -= delta;
        }
    }
    for (int64_t c = 0; c < cells; c++) {
        // A cell with no weight is not divided. Under method 0 it keeps the value the caller
        // passed in; otherwise a sum of 0 becomes survival 1.
        if (wsum[c] <= 0) {
            if (*method != 0) esurv[c] = std::exp(-esurv[c]);
        } else {
            // For two subjects with C 0, equal lengths and hazards 0.1 and 0.3, method 0 averages
            // the survivals to about 0.823. The other methods average the hazards first and give
            // exp(-0.2), about 0.819.
            esurv[c] = *method == 0 ? esurv[c] / wsum[c] : std::exp(-esurv[c] / wsum[c]);
        }
    }
}
