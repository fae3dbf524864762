// Model-based clustering in single precision: the agglomeration driver, the
// record pool and the searches it shares with the models, the linkage
// models, the covariance models 1 to 6 and their noise forms,
// the relocation driver with the models' relocations, merge trees and
// classifications.
#include "stats/cluster/mclust.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/evaluator.h"
#include "numerical/linpack/linpack.h"
#include "stats/cluster/cluster_state.h"
#include "stats/distributions/distributions.h"
#include "stats/distributions/distributions_state.h"

namespace {

using i64 = int64_t;

constexpr int32_t inc1 = 1;

// BLAS takes its scalar by address.
void axpy(int32_t p, float a, float *x, int32_t incx, float *y) { saxpy_(&p, &a, x, &incx, y, &inc1); }

// Each row i of the cost triangle: its smallest ordered cost over the live
// columns j < i and the column holding it (0: no ordered cost).  The search
// scans in full only the rows whose minimum reaches the running minimum;
// any other row has no cost that could take the pair or tie, so the search
// visits, compares and draws exactly as a scan of every pair, in O(n) per
// merge plus the rows it scans.
struct row_minima {
    std::vector<float> value;
    std::vector<int32_t> at;
};

// One agglomeration: the data and the views of the workspace, all indexed
// from 1 as the layout numbers them.
struct run {
    mclust_common &m;
    float *x;        // column-major, leading dimension ldx
    int32_t ldx;
    int32_t p;
    float *w;        // w[i] is word i
    int32_t *link;   // words 1 .. n
    int32_t *loc;    // words 2n+1 .. 3n (positions fit: LW is a 32-bit count)
    float *cost;     // words 4n+1 .. , packed lower triangle
    row_minima rows; // of the triangle, kept by the search
    float *xrow(i64 i) const { return x + (i - 1); }
};

i64 ijh(i64 i, i64 j) {
    i64 a = std::max(i, j), b = std::min(i, j);
    return (a - 1) * (a - 2) / 2 + b;
}

// The tie rule of every search: a smaller cost takes the pair, an equal one
// takes it on a fair draw, a NaN changes nothing.
bool takes(float c, float &cmin) {
    if (c < cmin) {
        cmin = c;
        return true;
    }
    return c == cmin && unif_rand(S_evaluator) <= 0.5;
}

// v = x_i - x_j into the scratch, and half its squared length.
float half_sq(const run &r, i64 i, i64 j, float *v) {
    int32_t p = r.p;
    scopy_(&p, r.xrow(i), &r.ldx, v, &inc1);
    axpy(p, -1, r.xrow(j), r.ldx, v);
    return 0.5f * sdot_(&p, v, &inc1, v, &inc1);
}

// Takes the pair a search chose; when it is the top row the row goes back
// to the scratch.
void choose(mclust_common &m, i64 i, i64 j, float c) {
    m.kfrom = i;
    m.kinto = j;
    m.cbest = c;
    if (m.kfrom == m.ktop) {
        m.ktop--;
        m.lscr -= m.ktop;
    }
}

void start_rows(run &r);

// The first step of the models with a cost triangle: every singleton
// pair's cost, pair_cost(i, j), and the cheapest pair.
template <class Cost>
void first_pairs(run &r, Cost pair_cost) {
    mclust_common &m = r.m;
    for (i64 k = 1; k <= m.nobs; k++) {
        r.loc[k] = 1;
        r.link[k] = 0;
    }
    float cmin = m.big;
    i64 bi = 2, bj = 1, pos = 1;
    for (i64 i = 2; i <= m.nobs && m.ierr == 0; i++)
        for (i64 j = 1; j < i; j++) {
            float c = pair_cost(i, j);
            r.cost[pos++] = c;
            if (takes(c, cmin)) bi = i, bj = j;
        }
    choose(r.m, bi, bj, cmin);
    start_rows(r);
}

void release_top(run &r, i64 k) {
    r.m.ltop += r.m.lrec;
    r.loc[k] = 0;
}

// A record for cluster t: the spare one, or lrec words below ltop.
bool new_record(run &r, i64 t) {
    mclust_common &m = r.m;
    if (m.lspare != 0) {
        r.loc[t] = static_cast<int32_t>(m.lspare);
        m.lspare = 0;
        return true;
    }
    m.ltop -= m.lrec;
    r.loc[t] = static_cast<int32_t>(m.ltop);
    if (m.lscr > m.ltop) {
        m.ierr = 1;
        return false;
    }
    return true;
}

// Gives up f's record lf: at once when it is the lowest, else marked for
// the searches to release.
void drop_record(run &r, i64 f, i64 lf) {
    if (lf == r.m.ltop)
        release_top(r, f);
    else
        r.loc[f] = static_cast<int32_t>(-lf);
}

void write_stage(const mclust_common &m, int32_t *nksize, int32_t *merge) {
    i64 s = m.nobs - m.ncur + 1;
    nksize[s - 1] = static_cast<int32_t>(m.nmerged);
    merge[2 * (s - 1)] = static_cast<int32_t>(m.kinto);
    merge[2 * (s - 1) + 1] = static_cast<int32_t>(m.kfrom);
}

void scan_row(run &r, i64 i) {
    const float *row = r.cost + (i - 1) * (i - 2) / 2;
    float v = 0;
    int32_t at = 0;
    for (i64 j = 1; j < i; j++)
        if (r.loc[j] > 0 && !std::isnan(row[j]) && (at == 0 || row[j] < v)) v = row[j], at = static_cast<int32_t>(j);
    r.rows.value[i] = v;
    r.rows.at[i] = at;
}

void start_rows(run &r) {
    r.rows.value.assign(r.m.nobs + 1, 0.0f);
    r.rows.at.assign(r.m.nobs + 1, 0);
    for (i64 i = 2; i <= r.m.ktop; i++) scan_row(r, i);
}

// After the merge of kfrom into kinto and the update of kinto's costs: the
// row of kinto anew, and every later row whose column kinto changed or
// whose minimum sat in the column of kfrom, which is gone.
void refresh_rows(run &r) {
    const i64 f = r.m.kfrom, t = r.m.kinto;
    if (r.loc[t] > 0) scan_row(r, t);
    for (i64 i = t + 1; i <= r.m.ktop; i++) {
        if (r.loc[i] <= 0) continue;
        const float v = r.cost[ijh(i, t)];
        float &mv = r.rows.value[i];
        int32_t &at = r.rows.at[i];
        if (at == t) {
            if (v <= mv) mv = v;
            else scan_row(r, i);
        } else if (at == f) {
            scan_row(r, i);
        } else if (!std::isnan(v) && (at == 0 || v < mv)) {
            mv = v;
            at = static_cast<int32_t>(t);
        }
    }
}

// With no spare record kept: releases the absorbed records at the top and
// keeps the first other one for reuse.
void pick_spare(run &r) {
    mclust_common &m = r.m;
    if (m.lspare != 0) return;
    for (i64 k = 1; k <= m.ktop; k++) {
        if (r.loc[k] >= 0) continue;
        if (r.loc[k] == -m.ltop) {
            release_top(r, k);
            continue;
        }
        m.lspare = -r.loc[k];
        r.loc[k] = 0;
        break;
    }
}

void settle_top(run &r);

// Plain search over the triangle, giving back rows and records no longer
// used.
void nxt(run &r) {
    mclust_common &m = r.m;
    refresh_rows(r);
    float cmin = m.big;
    i64 bi = 0, bj = 0, low = 0;
    for (i64 k = 1; k <= m.ktop && low == 0; k++)
        if (r.loc[k] > 0) low = k;
    for (i64 i = m.ktop; i >= 2; i--) {
        if (r.loc[i] == -m.ltop) {
            release_top(r, i);
            continue;
        }
        if (r.loc[i] <= 0) continue;
        if (bi == 0 && low < i) bi = i, bj = low;  // a pair even when every cost is NaN
        if (r.rows.at[i] == 0 || !(r.rows.value[i] <= cmin)) continue;
        const float *row = r.cost + (i - 1) * (i - 2) / 2;
        for (i64 j = 1; j < i; j++)
            if (r.loc[j] > 0 && takes(row[j], cmin)) bi = i, bj = j;
    }
    choose(r.m, bi, bj, cmin);
    settle_top(r);
}

// After a search: the top index down to the highest live cluster, its
// rows given back to the scratch, the absorbed records released or kept.
void settle_top(run &r) {
    mclust_common &m = r.m;
    if (m.ncur == m.nobs) return;
    for (i64 k = m.ktop; k >= 1; k--) {
        if (r.loc[k] > 0) {
            m.ktop = k;
            break;
        }
        m.lscr -= k - 1;
        if (r.loc[k] == -m.ltop) release_top(r, k);
    }
    pick_spare(r);
}

// ---- linkage models 7 to 11 ----

// Sizes and records of the merge of kfrom into kinto, tsingle and fsingle
// telling which had no record; lfrom gets f's sum position when f had one.
// False when a new record does not fit.
bool settle_records(run &r, bool tsingle, bool fsingle, i64 &lfrom) {
    mclust_common &m = r.m;
    const i64 f = m.kfrom, t = m.kinto, lf = r.loc[f], lt = r.loc[t];
    if (tsingle) {
        m.ninto = 1;
        if (!fsingle) {
            r.loc[t] = static_cast<int32_t>(lf);
            lfrom = lf + 1;
            m.nfrom = static_cast<i64>(r.w[lf]);
        } else {
            m.nfrom = 1;
            if (!new_record(r, t)) return false;
        }
        r.loc[f] = 0;
    } else {
        m.ninto = static_cast<i64>(r.w[lt]);
        if (fsingle) {
            m.nfrom = 1;
            r.loc[f] = 0;
        } else {
            m.nfrom = static_cast<i64>(r.w[lf]);
            lfrom = lf + 1;
            drop_record(r, f, lf);
        }
    }
    m.nmerged = m.nfrom + m.ninto;
    r.w[r.loc[t]] = static_cast<float>(m.nmerged);
    return true;
}

void lmp7(run &r, int32_t *nksize, int32_t *merge) {
    mclust_common &m = r.m;
    i64 lfrom = 0;
    if (!settle_records(r, r.loc[m.kinto] == 1, r.loc[m.kfrom] == 1, lfrom)) return;
    write_stage(m, nksize, merge);
}

void upd7(run &r, int model) {
    mclust_common &m = r.m;
    if (m.ncur == 2) return;
    const float nf = static_cast<float>(m.nfrom), nt = static_cast<float>(m.ninto),
                nm = static_cast<float>(m.nmerged);
    const float qf = nf / nm, qt = nt / nm, qft = qf * qt;
    i64 done = 0;
    for (i64 k = 1; k <= m.ktop; k++) {
        if (k == m.kinto || r.loc[k] <= 0) continue;
        float a = r.cost[ijh(k, m.kfrom)], &b = r.cost[ijh(k, m.kinto)];
        switch (model) {
        case 7: b = qf * a + qt * b - qft * m.cbest; break;
        case 8: b = (a + b) / 2; break;
        case 9: b = (nf * a + nt * b) / nm; break;
        case 10: b = (a + b) / 2 + std::fabs(a - b) / 2; break;
        default: b = (a + b) / 2 - std::fabs(a - b) / 2; break;
        }
        if (++done == m.ncur - 1) break;
    }
}

// ---- shared merge bookkeeping of the covariance models ----

// Appends f's members to t's list, settles the records, forms the merged
// sum and its mean at lscr + p.  False when the workspace ran out.
bool lmp(run &r, i64 &lfrom, i64 &linto, i64 &lmean) {
    mclust_common &m = r.m;
    const i64 f = m.kfrom, t = m.kinto, lf = r.loc[f], p = r.p;
    const bool tsingle = r.link[t] == 0, fsingle = r.link[f] == 0;
    i64 last = t;
    while (r.link[last] != 0) last = r.link[last];
    r.link[last] = static_cast<int32_t>(f);
    if (!settle_records(r, tsingle, fsingle, lfrom)) return false;
    const i64 rec = r.loc[t];
    linto = rec + 1;
    float *sum = r.w + linto;
    int32_t pp = r.p;
    if (tsingle && fsingle) {
        scopy_(&pp, r.xrow(f), &r.ldx, sum, &inc1);
        axpy(pp, 1, r.xrow(t), r.ldx, sum);
    } else if (tsingle) {
        axpy(pp, 1, r.xrow(t), r.ldx, sum);
    } else if (fsingle) {
        axpy(pp, 1, r.xrow(f), r.ldx, sum);
    } else {
        axpy(pp, 1, r.w + lf + 1, 1, sum);
    }
    lmean = m.lscr + p;
    if (m.lscr + 2 * p > m.ltop) {
        m.ierr = 1;
        return false;
    }
    for (i64 j = 0; j < p; j++) r.w[lmean + j] = sum[j] / static_cast<float>(m.nmerged);
    return true;
}

// Walks the members of k (k, then the links): v = x_m - mu, its squared
// length added to t, then each(v).  The member view r is an
// agglomeration's (clusters) or a relocation's (groups): both give the data
// rows and the member links.
template <class View, class Each>
void deviations(const View &r, i64 k, float &t, const float *mu, float *v, Each each) {
    int32_t p = r.p;
    for (i64 q = k; q != 0; q = r.link[q]) {
        scopy_(&p, r.xrow(q), &r.ldx, v, &inc1);
        axpy(p, -1, const_cast<float *>(mu), 1, v);
        t += sdot_(&p, v, &inc1, v, &inc1);
        each(v);
    }
}

// Sum over the members of k of |x_m - mu|^2, added to t unless init is 0.
template <class View>
void t1(const View &r, i64 k, float &t, const float *mu, float *v, bool init) {
    if (!init) t = 0;
    deviations(r, k, t, mu, v, [](const float *) {});
}

float stage_penalty(const mclust_common &m) {
    return m.npar2 * (std::log(static_cast<float>(m.nvar * m.nmerged)) + 1.5f);
}

// ---- model 4: spherical clusters of one volume (sum of squares) ----

void fst4(run &r) {
    mclust_common &m = r.m;
    if (m.lscr + 3 * r.p + static_cast<i64>(r.p) * r.p > m.ltop) {
        m.ierr = 1;
        return;
    }
    float *v = r.w + m.lscr;
    first_pairs(r, [&r, v](i64 i, i64 j) { return half_sq(r, i, j, v); });
}

void lmp4(run &r, int32_t *nksize, int32_t *merge, float *crit) {
    mclust_common &m = r.m;
    i64 lfrom = 0, linto = 0, lmean = 0;
    if (!lmp(r, lfrom, linto, lmean)) return;
    const i64 p = r.p;
    m.tfrom = m.nfrom == 1 ? 0 : r.w[lfrom + p];
    m.tinto = m.ninto == 1 ? 0 : r.w[linto + p];
    if (m.nfrom == 1 && m.ninto == 1)
        m.tmerged = m.cbest;
    else
        t1(r, m.kinto, m.tmerged, r.w + lmean, r.w + m.lscr, false);
    r.w[linto + p] = m.tmerged;
    const float wnew = m.critprev + (m.tmerged - (m.tfrom + m.tinto));
    write_stage(m, nksize, merge);
    const float np = static_cast<float>(m.nobs * p);
    crit[m.nobs - m.ncur] =
        np * (std::log(wnew + m.hres) - std::log(m.critprev + m.hres)) - stage_penalty(m);
    m.critprev = wnew;
}

void upd4(run &r) {
    mclust_common &m = r.m;
    if (m.ncur == 2) return;
    const float nf = static_cast<float>(m.nfrom), nt = static_cast<float>(m.ninto),
                nm = static_cast<float>(m.nmerged);
    i64 done = 0;
    for (i64 k = 1; k <= m.ktop; k++) {
        if (k == m.kinto || r.loc[k] <= 0) continue;
        const float nk = r.loc[k] == 1 ? 1.0f : static_cast<float>(static_cast<i64>(r.w[r.loc[k]]));
        float a = r.cost[ijh(k, m.kfrom)], &b = r.cost[ijh(k, m.kinto)];
        b = ((nf + nk) * a + (nt + nk) * b - nk * m.cbest) / (nm + nk);
        if (++done == m.ncur - 1) break;
    }
}


// ---- model 3: spherical clusters of varying volume ----

// The term of a cluster of n members with scatter t.
float sph_term(const mclust_common &m, i64 n, float t) {
    const float nk = static_cast<float>(n);
    return nk * std::log((t + m.hres) / nk);
}

// Sum vector of a live cluster: its record's, or the observation itself.
void add_sum(const run &r, i64 k, float *to) {
    if (r.loc[k] == 1)
        axpy(r.p, 1, r.xrow(k), r.ldx, to);
    else
        axpy(r.p, 1, r.w + r.loc[k] + 1, 1, to);
}

i64 size_of(const run &r, i64 k) { return r.loc[k] == 1 ? 1 : static_cast<i64>(r.w[r.loc[k]]); }

// The mean of live clusters a and b (of na and nb members) together.
void union_mean(const run &r, i64 a, i64 na, i64 b, i64 nb, float *mean) {
    std::fill(mean, mean + r.p, 0.0f);
    add_sum(r, a, mean);
    add_sum(r, b, mean);
    const float nu = static_cast<float>(na + nb);
    for (i64 j = 0; j < r.p; j++) mean[j] /= nu;
}

void fst3(run &r) {
    const float hres = r.m.hres;
    float *v = r.w + r.m.lscr;
    // T(2, d/2) with the two singleton terms left out.
    first_pairs(r, [&r, v, hres](i64 i, i64 j) { return 2 * std::log(0.5f * (half_sq(r, i, j, v) + hres)); });
}




// ---- models 1, 2 and 5: terms from the scatter's singular values ----

// Scatter of k's members about mu added into the upper triangle of the p x p
// matrix rr (set first unless init), and its trace.
template <class View>
void w2(const View &r, i64 k, float &t, float *rr, i64 ldr, const float *mu, float *v, bool init) {
    const i64 p = r.p;
    if (!init) {
        t = 0;
        for (i64 b = 0; b < p; b++)
            for (i64 a = 0; a <= b; a++) rr[a + b * ldr] = 0;
    }
    deviations(r, k, t, mu, v, [rr, p, ldr](const float *d) {
        for (i64 b = 0; b < p; b++)
            for (i64 a = 0; a <= b; a++) rr[a + b * ldr] += d[a] * d[b];
    });
}

// The same into a p x p matrix.
template <class View>
void w2(const View &r, i64 k, float &t, float *rr, const float *mu, float *v, bool init) {
    w2(r, k, t, rr, r.p, mu, v, init);
}

// Singular values of the symmetric matrix whose upper triangle rr holds,
// largest first, into sv; rr is overwritten.  False when they were not
// obtained.
bool sngval(float *rr, int32_t ldr, int32_t p, float *sv, float *e, float *work) {
    for (int32_t b = 0; b < p; b++)
        for (int32_t a = b + 1; a < p; a++) rr[a + b * ldr] = rr[b + a * ldr];
    float dummy = 0;
    const int32_t one = 1, job = 0;
    int32_t info = 0;
    ssvdcs_(rr, &ldr, &p, &p, sv, e, &dummy, &one, &dummy, &one, work, &job, &info);
    return info == 0;
}

bool sngval(float *rr, int32_t p, float *sv, float *e, float *work) { return sngval(rr, p, p, sv, e, work); }

// The scratch of one eigen-trace: the matrix, the singular values and the
// two work vectors, at the positions the caller's scratch table gives.
struct trace_scratch {
    float *rr, *sv, *e, *work;
};

// Sum of the sorted eigenvalues of the scatter the scratch's matrix holds,
// each over its shape value; sets ierr 2 when they were not obtained.
float eigen_trace(mclust_common &m, const float *shape, int32_t p, const trace_scratch &s) {
    if (!sngval(s.rr, p, s.sv, s.e, s.work)) {
        m.ierr = 2;
        return 0;
    }
    float tau = 0;
    for (int32_t l = 0; l < p; l++) tau += s.sv[l] / shape[l];
    return tau;
}

// Model 5's n ln(det(R/n) + (tr R + hres)/n) from the singular values of
// R, smallest first, each as a mantissa and a power of 8, so that no
// product leaves the float range; the trace part clamped to eps or big
// where its power of 8 relative to the determinant's is out of reach.
float free_term(const mclust_common &m, i64 n, const float *sv, int32_t p, float trace) {
    const float nk = static_cast<float>(n), ln8 = std::log(8.0f);
    float det = 1;
    int e_sum = 0;
    for (int32_t i = p - 1; i >= 0; i--) {
        if (sv[i] == 0) {
            det = 0;
            break;
        }
        const float r = sv[i] / nk;
        const int e = static_cast<int>(std::log(r) / ln8);
        det *= std::ldexp(r, -3 * e);
        e_sum += e;
    }
    const float rt = (trace + m.hres) / nk;
    const int et = static_cast<int>(std::log(rt) / ln8);
    const float mt = std::ldexp(rt, -3 * et);
    const float l = std::log(mt) + static_cast<float>(et - e_sum) * ln8;
    float h;
    if (e_sum > 0 && l <= m.logeps) h = m.eps;
    else if (e_sum <= 0 && l >= m.logbig) h = m.big;
    else h = std::ldexp(mt, 3 * (et - e_sum));
    return nk * (std::log(det + h) + static_cast<float>(e_sum) * ln8);
}

// The term of a cluster of n members whose scatter (trace t) the scratch's
// matrix holds: model 1's n ln((tau + hres)/n) and model 2's tau, tau the
// eigen-trace, or model 5's; sets ierr 2 when the singular values were not
// obtained.
float scatter_term(mclust_common &m, int model, const float *shape, int32_t p, i64 n, float t,
                   const trace_scratch &s) {
    if (model == 5) {
        if (!sngval(s.rr, p, s.sv, s.e, s.work)) {
            m.ierr = 2;
            return 0;
        }
        return free_term(m, n, s.sv, p, t);
    }
    const float tau = eigen_trace(m, shape, p, s);
    return model == 1 ? sph_term(m, n, tau) : tau;
}

// The term of a singleton under the plain forms.
float single_term(const mclust_common &m, int model) { return model == 2 || model == 4 ? 0.0f : m.loghres; }

void fst12(run &r, const float *shape, int model) {
    mclust_common &m = r.m;
    const i64 p = r.p;
    if (m.lscr + p * p + 3 * p > m.ltop) {
        m.ierr = 1;
        return;
    }
    float *base = r.w + m.lscr;
    const trace_scratch sc{base + p, base, base + p + p * p, base + 2 * p + p * p};
    float *centre = base + p + p * p, *v = base + 2 * p + p * p;
    first_pairs(r, [&](i64 i, i64 j) {
        // i's scatter about x_j: the pair's about its mean is half of it.
        int32_t pp = r.p;
        scopy_(&pp, r.xrow(j), &r.ldx, centre, &inc1);
        float t = 0;
        w2(r, i, t, sc.rr, centre, v, false);
        const float tau = eigen_trace(m, shape, r.p, sc);
        return model == 1 ? 2 * std::log((0.5f * tau + m.hres) * 0.5f) : 0.5f * tau;
    });
}

float noise_crit(const mclust_common &m, int model, float s, i64 q);

// The merge step of models 1, 2, 3 and 5, and of model 4's noise form: the
// merged cluster's term, and the stage's criterion; in the noise form
// singletons count 0 and the criterion is the one the search chose.
void lmp_scatter(run &r, const float *shape, int model, int32_t *nksize, int32_t *merge, float *crit) {
    mclust_common &m = r.m;
    i64 lfrom = 0, linto = 0, lmean = 0;
    if (!lmp(r, lfrom, linto, lmean)) return;
    const i64 p = r.p;
    const float single = m.noise ? 0.0f : single_term(m, model);
    m.tfrom = m.nfrom == 1 ? single : r.w[lfrom + p];
    m.tinto = m.ninto == 1 ? single : r.w[linto + p];
    if (m.noise) {
        m.nsingle -= (m.nfrom == 1) + (m.ninto == 1);
        m.nmulti += m.nfrom == 1 && m.ninto == 1 ? 1 : m.nfrom > 1 && m.ninto > 1 ? -1 : 0;
    }
    float t = 0;
    if (model == 3 || model == 4) {
        t1(r, m.kinto, t, r.w + lmean, r.w + m.lscr, false);
        m.tmerged = model == 3 ? sph_term(m, m.nmerged, t) : t;
    } else {
        if (lmean + p * p + 3 * p > m.ltop) {
            m.ierr = 1;
            return;
        }
        float *at = r.w + lmean;
        const trace_scratch sc{at + p, r.w + m.lscr, at + p + p * p, at + 2 * p + p * p};
        w2(r, m.kinto, t, sc.rr, at, sc.work, false);
        m.tmerged = scatter_term(m, model, shape, r.p, m.nmerged, t, sc);
        if (m.ierr != 0) return;
    }
    r.w[linto + p] = m.tmerged;
    write_stage(m, nksize, merge);
    if (model == 2) {
        // The largest eigenvalue per member, and the volume estimate: its
        // mean over the clusters before the merge (plain form) or over the
        // clusters with records (noise form).
        r.w[linto + p + 1] = r.w[m.lscr] / static_cast<float>(m.nmerged);
        float suml = 0, sumt = 0;
        i64 multi = 0;
        for (i64 k = 1; k <= m.nobs; k++)
            if (r.loc[k] > 0 && r.link[k] > 0) {
                suml += r.w[r.loc[k] + p + 2];
                sumt += r.w[r.loc[k] + p + 1];
                multi++;
            }
        m.critaux = suml / static_cast<float>(m.noise ? multi : m.ncur);
        // Noise form: the summed traces the search chose (the single
        // cluster's at the last merge, whose search follows no update).
        if (m.noise) m.critnew = noise_crit(m, 2, m.ncur == 2 ? m.tmerged : m.cbest, m.nsingle);
        else {
            // Every cluster of identical members (no volume, no scatter)
            // counts the quotient as 1, as the start value does for the
            // singletons.
            const float num = sumt + m.omega, den = m.critaux + m.omega;
            const float ratio = num == 0 && den == 0 ? 1.0f : num / den;
            const float v = static_cast<float>(m.nobs * p) * std::log(m.critaux + m.hres) + ratio;
            crit[m.nobs - m.ncur] = (v - m.critprev) - stage_penalty(m);
            m.critprev = v;
            return;
        }
    }
    if (m.noise) {
        // The last search follows no update, so its price of the one pair
        // left is stale: the criterion of the single cluster instead.
        if (m.ncur == 2 && model != 2) m.critnew = noise_crit(m, model, m.tmerged, 0);
        crit[m.nobs - m.ncur] = (m.critnew - m.critprev) - stage_penalty(m);
        m.critprev = m.critnew;
        return;
    }
    const float gain = m.tmerged - (m.tfrom + m.tinto);
    crit[m.nobs - m.ncur] = (model == 1 ? static_cast<float>(p) * gain : gain) - stage_penalty(m);
}

// The cost of every pair (k, kinto) after a merge, from the term of their
// union; the terms of model 3 and of model 4's noise form need only the
// union's trace.
void upd_scatter(run &r, const float *shape, int model) {
    mclust_common &m = r.m;
    if (m.ncur == 2) return;
    const i64 p = r.p;
    const bool traced = model == 3 || model == 4;
    if (m.lscr + (traced ? 2 * p : p * p + 4 * p) > m.ltop) {
        m.ierr = 1;
        return;
    }
    float *base = r.w + m.lscr;
    float *mean = base + p, *v = traced ? base : base + 3 * p + p * p;
    const trace_scratch sc{base + 2 * p, base, base + 2 * p + p * p, v};
    // Plain form: the increase of the summed terms, shifted as the first
    // step's costs are; noise form: the summed terms after that merge.
    const float d = m.noise ? m.tmerged : 2 * m.tmerged - (m.tfrom + m.tinto);
    const float single = m.noise ? 0.0f : single_term(m, model);
    i64 done = 0;
    for (i64 k = 1; k <= m.ktop; k++) {
        if (k == m.kinto || r.loc[k] <= 0) continue;
        const i64 nk = size_of(r, k);
        union_mean(r, m.kinto, m.nmerged, k, nk, mean);
        float t = 0, tu;
        if (traced) {
            t1(r, k, t, mean, v, false);
            t1(r, m.kinto, t, mean, v, true);
            tu = model == 3 ? sph_term(m, m.nmerged + nk, t) : t;
        } else {
            w2(r, k, t, sc.rr, mean, v, false);
            w2(r, m.kinto, t, sc.rr, mean, v, true);
            tu = scatter_term(m, model, shape, r.p, m.nmerged + nk, t, sc);
            if (m.ierr != 0) return;
        }
        const float tk = r.loc[k] == 1 ? single : r.w[r.loc[k] + p + 1];
        r.cost[ijh(k, m.kinto)] = tu - (d + tk) + m.cbest;
        if (++done == m.ncur - 1) break;
    }
}


// ---- noise forms of models 1 to 5 ----

// G(q) = 2q (ln q - ln V + 1) of q noise points, 0 for none.
float noise_term(const mclust_common &m, i64 q) {
    if (q <= 0) return 0;
    const float fq = static_cast<float>(q);
    return 2 * fq * (std::log(fq) - m.logvol + 1);
}

// The noise criterion of a configuration with summed cluster terms s and q
// noise points.
float noise_crit(const mclust_common &m, int model, float s, i64 q) {
    const float fp = static_cast<float>(m.nvar), clustered = static_cast<float>(m.nobs - q);
    switch (model) {
    case 1: return fp * s + clustered * (m.csph + m.sumlogsh) - noise_term(m, q);
    case 3: return fp * s + clustered * m.csph - noise_term(m, q);
    case 2: {
        // The volume estimate of the last merge; clusters of identical
        // members with no volume count the quotient as 1.
        const float num = s + m.omega, den = m.critaux + m.omega;
        const float ratio = num == 0 && den == 0 ? 1.0f : num / den;
        return clustered * (fp * std::log(m.critaux + m.hres) + m.sumlogsh) + ratio - noise_term(m, q);
    }
    case 4: {
        // hres keeps the logarithm finite for clusters of identical points.
        const float np = clustered * fp;
        return np * (1 + std::log((s + m.hres) / np)) - noise_term(m, q);
    }
    default: return clustered * fp + s - noise_term(m, q);
    }
}

// Noise-form search: every live pair's cost (the summed terms its merge
// would leave) moved by the last merge's change, then priced with the
// noise points that merge would leave.
void nxt_noise(run &r, int model) {
    mclust_common &m = r.m;
    const float delta = m.tmerged - (m.tfrom + m.tinto);
    float cmin = m.big;
    i64 bi = 0, bj = 0;
    for (i64 k = m.ktop; k >= 2; k--) {
        if (r.loc[k] == -m.ltop) {
            release_top(r, k);
            continue;
        }
        if (r.loc[k] <= 0) continue;
        float *row = r.cost + (k - 1) * (k - 2) / 2;
        for (i64 l = 1; l < k; l++) {
            if (r.loc[l] <= 0) continue;
            if (k != m.kinto && l != m.kinto) row[l] += delta;
            const i64 q = m.nsingle - (r.link[k] == 0) - (r.link[l] == 0);
            if (bi == 0) bi = k, bj = l;  // a pair even when every value is NaN
            if (takes(noise_crit(m, model, row[l], q), cmin)) bi = k, bj = l;
        }
    }
    if (model != 2) m.critnew = cmin;  // model 2's merge step prices with its new volume
    choose(m, bi, bj, r.cost[ijh(bi, bj)]);
    settle_top(r);
}

// ---- model 6: one covariance matrix for all clusters ----

// Position of (a, b), a <= b, counted from 0, in a packed upper triangle.
i64 packed(i64 a, i64 b, i64 p) { return a * p - a * (a - 1) / 2 + (b - a); }

// Scatter of k's members about mu into the packed s (set first unless
// init), and its trace.
template <class View>
void w1(const View &r, i64 k, float &t, float *s, const float *mu, float *v, bool init) {
    const i64 p = r.p;
    if (!init) {
        t = 0;
        std::fill(s, s + p * (p + 1) / 2, 0.0f);
    }
    deviations(r, k, t, mu, v, [s, p](const float *d) {
        for (i64 a = 0; a < p; a++)
            for (i64 b = a; b < p; b++) s[packed(a, b, p)] += d[a] * d[b];
    });
}

// The packed s into the upper triangle of the p x p rr, copied (init false)
// or added, and its trace into t likewise.
void w12(float &t, float *rr, i64 ldr, i64 p, const float *s, bool init) {
    if (!init) t = 0;
    for (i64 a = 0; a < p; a++) {
        t += s[packed(a, a, p)];
        for (i64 b = a; b < p; b++) {
            float &e = rr[a + b * ldr];
            e = init ? e + s[packed(a, b, p)] : s[packed(a, b, p)];
        }
    }
}

void w12(float &t, float *rr, i64 p, const float *s, bool init) { w12(t, rr, p, p, s, init); }

// ln(det + t + c) from the singular values, the product kept as a mantissa
// in [1, 8) and a power of 8; a product that is 0, infinite or not a number
// ends the scaling.
float pooled_crit(const float *sv, int32_t p, float t, float c) {
    const float ln8 = 2.0794415f;
    float d = 1, sc = 1;
    int e = 0;
    for (int32_t j = p - 1; j >= 0; j--) {
        d *= sv[j];
        if (d == 0 || !std::isfinite(d)) break;
        while (d < 1) d *= 8, sc *= 8, e--;
        while (d >= 8) d *= 0.125f, sc *= 0.125f, e++;
    }
    return std::log((t + c) * sc + d) + static_cast<float>(e) * ln8;
}

float noise_term(const mclust_common &m, i64 q);

// Model 6's noise criterion: with N = n - q observations in clusters and
// pooled criterion c, N (c + p (1 + ln N)) - G(q).
float pooled_noise_crit(const mclust_common &m, float c, i64 q) {
    // No observation in a cluster: N ln N is 0 there, not 0 times -Inf.
    const float nc = static_cast<float>(m.nobs - q);
    if (nc == 0) return -noise_term(m, q);
    return nc * (c + static_cast<float>(m.nvar) * (1 + std::log(nc))) - noise_term(m, q);
}

float *record_scatter(const run &r, i64 k) { return r.w + r.loc[k] + r.p + 1; }
float *pooled_of(const run &r) { return r.w + 4 * r.m.nobs + 1; }

void fst6(run &r) {
    mclust_common &m = r.m;
    for (i64 k = 1; k <= m.nobs; k++) {
        r.loc[k] = 1;
        r.link[k] = 0;
    }
    float cmin = m.big, *v = r.w + m.lscr;
    i64 bi = 2, bj = 1;
    for (i64 i = 2; i <= m.nobs; i++)
        for (i64 j = 1; j < i; j++)
            if (takes(half_sq(r, i, j, v), cmin)) bi = i, bj = j;
    m.kfrom = bi;
    m.kinto = bj;
    m.cbest = cmin;
    m.nfrom = m.ninto = 1;
    m.nmerged = 2;
}

void lmp6(run &r, int32_t *nksize, int32_t *merge, float *crit) {
    mclust_common &m = r.m;
    i64 lfrom = 0, linto = 0, lmean = 0;
    if (!lmp(r, lfrom, linto, lmean)) return;
    const i64 p = r.p, ntri = p * (p + 1) / 2;
    float *pool = pooled_of(r);
    int32_t nt = static_cast<int32_t>(ntri);
    if (m.nfrom != 1) axpy(nt, -1, r.w + lfrom + p, 1, pool);
    if (m.ninto != 1) axpy(nt, -1, r.w + linto + p, 1, pool);
    if (m.noise) {
        m.nsingle -= (m.nfrom == 1) + (m.ninto == 1);
        m.nmulti += m.nfrom == 1 && m.ninto == 1 ? 1 : m.nfrom > 1 && m.ninto > 1 ? -1 : 0;
    } else if (m.lscr + p * p + 3 * p > m.ltop) {
        m.ierr = 1;
        return;
    }
    float t = 0, *base = r.w + m.lscr;
    w1(r, m.kinto, t, r.w + linto + p, r.w + lmean, base, false);
    axpy(nt, 1, r.w + linto + p, 1, pool);
    if (m.noise) {
        // The criterion is the one the search priced this merge at.
        write_stage(m, nksize, merge);
        crit[m.nobs - m.ncur] = (m.critnew - m.critprev) - stage_penalty(m);
        m.critprev = m.critnew;
        return;
    }
    float *rr = base + p;
    w12(t, rr, p, pool, false);
    if (!sngval(rr, r.p, base, base + p + p * p, base + 2 * p + p * p)) {
        m.ierr = 2;
        return;
    }
    const float c = pooled_crit(base, r.p, t, m.hres);
    write_stage(m, nksize, merge);
    crit[m.nobs - m.ncur] = static_cast<float>(m.nobs) * (c - m.critprev) - stage_penalty(m);
    m.critprev = c;
}

// Every live pair priced by the pooled criterion after its merge; the
// cheapest is the next merge.
void upd6(run &r) {
    mclust_common &m = r.m;
    const i64 p = r.p, ntri = p * (p + 1) / 2;
    const i64 b = m.lscr + std::max(2 * p, ntri);
    if (b + p * p + p > m.ltop) {
        m.ierr = 1;
        return;
    }
    float *z = r.w + m.lscr, *mean = r.w + m.lscr + p, *rr = r.w + b, *work = r.w + b + p * p;
    const float *pool = pooled_of(r);
    float cmin = m.big, cpair = 0;
    i64 bi = 0, bj = 0;
    for (i64 k = 2; k <= m.ktop; k++) {
        if (r.loc[k] == -m.ltop) {
            release_top(r, k);
            continue;
        }
        if (r.loc[k] <= 0) continue;
        const i64 nk = size_of(r, k);
        for (i64 l = 1; l < k; l++) {
            if (r.loc[l] <= 0) continue;
            const i64 nl = size_of(r, l);
            std::copy(pool, pool + ntri, z);
            if (nk > 1) axpy(static_cast<int32_t>(ntri), -1, record_scatter(r, k), 1, z);
            if (nl > 1) axpy(static_cast<int32_t>(ntri), -1, record_scatter(r, l), 1, z);
            float t = 0;
            w12(t, rr, p, z, false);
            union_mean(r, k, nk, l, nl, mean);
            w2(r, k, t, rr, mean, z, true);
            w2(r, l, t, rr, mean, z, true);
            if (!sngval(rr, r.p, z, mean, work)) {
                m.ierr = 2;
                return;
            }
            const float c = pooled_crit(z, r.p, t, m.hres);
            m.cbest = c;
            // The noise form prices the pair with the noise points its
            // merge would leave.
            const float v = m.noise ? pooled_noise_crit(m, c, m.nsingle - (r.link[k] == 0) - (r.link[l] == 0)) : c;
            if (bi == 0) bi = k, bj = l, cpair = c;
            if (takes(v, cmin)) bi = k, bj = l, cpair = c;
        }
    }
    m.kfrom = bi;
    m.kinto = bj;
    m.cbest = m.noise ? cpair : cmin;
    if (m.noise) m.critnew = cmin;
    m.nfrom = size_of(r, bi);
    m.ninto = size_of(r, bj);
    m.nmerged = m.nfrom + m.ninto;
    pick_spare(r);
}


// ---- relocation of a classification (models 1 to 6, plain and noise forms) ----

// One relocation: the data and the driver's workspace regions, indexed from
// 1 as the layout numbers them.  Group g's members are head[g], then
// link[...] until 0.
struct reloc {
    mclust_common &m;
    float *x;
    int32_t ldx;
    int32_t p;
    int32_t *cls;    // CLASS, indexed from 1
    int32_t *lab;    // the distinct labels
    int32_t *nk;     // group sizes
    int32_t *head;   // first member of each group
    int32_t *link;   // NEXT: next member of the same group
    float *sums;     // group g's sum at sums + (g - 1) p
    float *term;     // group terms; model 6: one packed scatter per group
    float *lmax;     // model 2's noise form: largest scatter eigenvalue over size
    float *w;
    i64 lds = 0;     // leading dimension of sums (p in the driver's layout)
    float *xrow(i64 i) const { return x + (i - 1); }
    float *sum(i64 g) const { return sums + (g - 1) * lds; }
};

// The distinct labels of cls[1..n] in order of first appearance into map
// (when given); their number.
i64 inmap(const int32_t *cls, i64 n, int32_t *map) {
    i64 k = 0;
    std::vector<int32_t> seen;
    for (i64 i = 1; i <= n; i++)
        if (std::find(seen.begin(), seen.end(), cls[i]) == seen.end()) {
            seen.push_back(cls[i]);
            if (map) map[++k] = cls[i];
            else ++k;
        }
    return k;
}

// Group lists, sizes and sums from the labels; each list runs from its
// highest member down.
void build_groups(reloc &g, i64 k) {
    const i64 n = g.m.nobs;
    for (i64 a = 1; a <= k; a++) {
        g.nk[a] = 0;
        g.head[a] = 0;
        std::fill(g.sum(a), g.sum(a) + g.p, 0.0f);
    }
    for (i64 a = 1; a <= k; a++)
        for (i64 i = 1; i <= n; i++)
            if (g.cls[i] == g.lab[a]) {
                g.nk[a]++;
                axpy(g.p, 1, g.xrow(i), g.ldx, g.sum(a));
                g.link[i] = g.head[a];
                g.head[a] = static_cast<int32_t>(i);
            }
}

// The term of a group of n members listed from first with sum s, under
// models 1 to 5; scratch from lscr.  Sets ierr 2 when singular values fail.
float group_term(reloc &g, int model, const float *shape, i64 n, i64 first, const float *s) {
    mclust_common &m = g.m;
    if (n == 0) return 0;
    if (n == 1) return single_term(m, model);
    const i64 p = g.p;
    float *base = g.w + m.lscr, t = 0;
    const bool traced = model == 3 || model == 4;
    float *mean = traced ? base : base + p + p * p, *v = traced ? base + p : base + 2 * p + p * p;
    for (i64 j = 0; j < p; j++) mean[j] = s[j] / static_cast<float>(n);
    if (traced) {
        t1(g, first, t, mean, v, false);
        return model == 3 ? sph_term(m, n, t) : t;
    }
    const trace_scratch sc{base + p, base, mean, v};
    w2(g, first, t, sc.rr, mean, v, false);
    return scatter_term(m, model, shape, g.p, n, t, sc);
}

// Takes i out of group a's list.
void unlink_member(reloc &g, i64 a, i64 i) {
    if (g.head[a] == i) {
        g.head[a] = g.link[i];
        return;
    }
    i64 q = g.head[a];
    while (g.link[q] != i) q = g.link[q];
    g.link[q] = g.link[i];
}

// A proposal: observation i and a target group h other than its own,
// both drawn afresh until they differ; g its group.
void propose(reloc &g, i64 k, i64 &i, i64 &h, i64 &from, evaluator_record *ev) {
    const i64 n = g.m.nobs;
    do {
        i = std::min<i64>(static_cast<i64>(static_cast<double>(n) * unif_rand(ev)) + 1, n);
        h = std::min<i64>(static_cast<i64>(static_cast<double>(k) * unif_rand(ev)) + 1, k);
    } while (g.lab[h] == g.cls[i]);
    from = 1;
    while (g.lab[from] != g.cls[i]) from++;
}

// The proposal loop of every relocation: a drawn move is made in the lists
// with the two new sums at sg and sh (the source's zero when it empties);
// price(i, f, h, ng, nh) gives the criterion after and before it (false:
// stop, ierr set), and the move is kept when after < before or either is
// not a number, keep(f, h, after, before) storing the model's part.
// Returns the number of proposals plus one, 0 when stopped.
template <class Price, class Keep>
i64 proposals(reloc &g, i64 k, float *sg, float *sh, Price price, Keep keep, evaluator_record *ev) {
    mclust_common &m = g.m;
    const i64 p = g.p;
    i64 niter = 1, accepted = 0, nfail = 0;
    do {
        i64 i, h, f;
        propose(g, k, i, h, f, ev);
        const i64 nh = g.nk[h] + 1, ng = g.nk[f] - 1;
        std::copy(g.sum(h), g.sum(h) + p, sh);
        axpy(g.p, 1, g.xrow(i), g.ldx, sh);
        std::copy(g.sum(f), g.sum(f) + p, sg);
        if (ng == 0) std::fill(sg, sg + p, 0.0f);
        else axpy(g.p, -1, g.xrow(i), g.ldx, sg);
        unlink_member(g, f, i);
        g.link[i] = g.head[h];
        g.head[h] = static_cast<int32_t>(i);
        float after = 0, before = 0;
        if (!price(i, f, h, ng, nh, after, before)) return 0;
        if (!(after >= before)) {
            accepted++;
            std::copy(sh, sh + p, g.sum(h));
            std::copy(sg, sg + p, g.sum(f));
            g.cls[i] = g.lab[h];
            nfail = 0;
            g.nk[h] = static_cast<int32_t>(nh);
            g.nk[f] = static_cast<int32_t>(ng);
            keep(f, h, after, before);
        } else {
            g.head[h] = g.link[i];
            g.link[i] = g.head[f];
            g.head[f] = static_cast<int32_t>(i);
            nfail++;
        }
        niter++;
    } while (niter < m.maxit && accepted < m.maxitarg && nfail < m.maxitarg2);
    return niter;
}

// Random single moves kept when they lower the criterion, until one of the
// three limits; crit gets the criterion at the start and the end and the
// number of proposals plus one.  Models 1 to 5; model 6 prices the pooled
// scatter (below).
void relocate_terms(reloc &g, int model, const float *shape, i64 k, float *crit) {
    evaluator_record *ev = S_evaluator;
    mclust_common &m = g.m;
    if (k == 1) return;
    build_groups(g, k);
    const i64 p = g.p;
    const i64 need = model == 3 || model == 4 ? 4 * p : 5 * p + p * p;
    if (m.lscr + need > m.ltop) {
        m.ierr = 1;
        return;
    }
    float *sg = g.w + m.lscr + need - 2 * p, *sh = sg + p;
    // Model 4's noise form keeps ln(t + hres) of each group's scatter t.
    const bool logs = m.noise && model == 4;
    auto term_of = [&](i64 n, i64 first, const float *s) {
        const float t = group_term(g, model, shape, n, first, s);
        return logs && n >= 2 ? std::log(t + m.hres) : t;
    };
    // The noise criterion of summed terms s with q noise points.
    auto noisy = [&](float s, i64 q) {
        if (!logs) return noise_crit(m, model, s, q);
        const float np = static_cast<float>((m.nobs - q) * p);
        return np * (1 + s - std::log(np)) - noise_term(m, q);
    };
    float sum = 0;
    m.nsingle = 0;
    for (i64 a = 1; a <= k; a++) {
        g.term[a] = logs && g.nk[a] == 1 ? m.loghres : term_of(g.nk[a], g.head[a], g.sum(a));
        if (m.ierr != 0) return;
        sum += g.term[a];
        m.nsingle += g.nk[a] == 1;
    }
    const float crit0 = m.noise ? noisy(sum, m.nsingle) : sum;
    float crit1 = crit0, tg = 0, th = 0, sum1 = sum;
    const i64 niter = proposals(
        g, k, sg, sh,
        [&](i64, i64 f, i64 h, i64 ng, i64 nh, float &after, float &before) {
            const float old = g.term[h] + g.term[f];
            // In the noise form a group left with one member joins the
            // noise (model 4's source group keeps ln hres, as its start does).
            tg = m.noise && ng <= 1 ? (logs && ng == 1 ? m.loghres : 0.0f) : term_of(ng, g.head[f], sg);
            if (m.ierr != 0) return false;
            th = m.noise && nh == 1 ? 0.0f : term_of(nh, g.head[h], sh);
            if (m.ierr != 0) return false;
            if (!m.noise) {
                before = old;
                after = th + tg;
                return true;
            }
            sum1 = sum + (th + tg) - old;
            before = crit1;
            after = noisy(sum1, m.nsingle + (ng == 1) + (nh == 1));
            return true;
        },
        [&](i64 f, i64 h, float after, float before) {
            if (m.noise) {
                sum = sum1;
                crit1 = after;
            } else {
                crit1 += after - before;
            }
            g.term[h] = th;
            g.term[f] = tg;
        }, ev);
    if (niter == 0) return;
    crit[0] = crit0;
    crit[1] = crit1;
    crit[2] = static_cast<float>(niter);
}


// Model 2's noise form: the groups' eigen-traces summed to S and their
// largest eigenvalues per member summed to L give the volume estimate
// a = L / K, and the criterion S / (a - hres) + (p ln(a + hres) + sum ln
// shape) (n - q) - G(q) with q noise points.  A divisor a - hres at or
// below 0 (groups of identical points have no volume) has no sound
// quotient: the relocation ends there with status 4, keeping the moves
// made so far.
void relocate_volume(reloc &g, const float *shape, i64 k, float *crit) {
    evaluator_record *ev = S_evaluator;
    mclust_common &m = g.m;
    if (k == 1) return;
    build_groups(g, k);
    const i64 p = g.p;
    if (m.lscr + 5 * p + p * p > m.ltop) {
        m.ierr = 1;
        return;
    }
    float *sg = g.w + m.lscr + 3 * p + p * p, *sh = sg + p;
    // The eigen-trace of a group and its largest eigenvalue over its size
    // (both 0 for one member or none); false when the singular values fail.
    auto terms_of = [&](i64 n, i64 first, const float *s, float &t, float &e) {
        t = e = 0;
        if (n <= 1) return true;
        t = group_term(g, 2, shape, n, first, s);
        if (m.ierr != 0) return false;
        e = g.w[m.lscr] / static_cast<float>(n);  // the largest singular value
        return true;
    };
    const float fp = static_cast<float>(p);
    bool flat = false;
    auto value = [&](float sum, float l, float groups, i64 q) {
        const float a = l / groups;
        if (!(a - m.hres > 0)) {
            flat = true;
            return 0.0f;
        }
        return sum / (a - m.hres) + (fp * std::log(a + m.hres) + m.sumlogsh) * static_cast<float>(m.nobs - q) -
               noise_term(m, q);
    };
    float sum = 0, l = 0;
    m.nsingle = 0;
    for (i64 a = 1; a <= k; a++) {
        if (!terms_of(g.nk[a], g.head[a], g.sum(a), g.term[a], g.lmax[a])) return;
        sum += g.term[a];
        l += g.lmax[a];
        m.nsingle += g.nk[a] == 1;
    }
    const float fk = static_cast<float>(k);
    const float crit0 = value(sum, l, fk, m.nsingle);
    if (flat) {
        m.ierr = 4;
        return;
    }
    float crit1 = crit0, tg = 0, th = 0, eg = 0, eh = 0, sum1 = sum, l1 = l;
    const i64 niter = proposals(
        g, k, sg, sh,
        [&](i64, i64 f, i64 h, i64 ng, i64 nh, float &after, float &before) {
            if (!terms_of(ng, g.head[f], sg, tg, eg) || !terms_of(nh, g.head[h], sh, th, eh)) return false;
            l1 = l - g.lmax[h] + eh - g.lmax[f] + eg;
            sum1 = sum + (th + tg) - (g.term[h] + g.term[f]);
            after = value(sum1, l1, ng <= 1 ? fk - 1 : fk, m.nsingle + (ng == 1) + (nh == 1));
            if (flat) {
                m.ierr = 4;
                return false;
            }
            before = crit1;
            return true;
        },
        [&](i64 f, i64 h, float after, float) {
            g.term[h] = th;
            g.term[f] = tg;
            g.lmax[h] = eh;
            g.lmax[f] = eg;
            sum = sum1;
            l = l1;
            crit1 = after;
        }, ev);
    if (niter == 0) return;
    crit[0] = crit0;
    crit[1] = crit1;
    crit[2] = static_cast<float>(niter);
}

// Model 6: one proposal's pooled scatter (the two groups' new scatters and
// every other group's) into the upper triangle of rr, its trace into t.
void pool_groups(const reloc &g, i64 k, i64 f, i64 h, const float *sf, const float *sh, float *rr, float &t) {
    const i64 p = g.p, ntri = p * (p + 1) / 2;
    t = 0;
    for (i64 b = 0; b < p; b++)
        for (i64 a = 0; a <= b; a++) rr[a + b * p] = 0;
    for (i64 a = 1; a <= k; a++)
        w12(t, rr, p, a == f ? sf : a == h ? sh : g.term + (a - 1) * ntri, true);
}

// Model 6 relocation: moves priced by ln(det P + tr P + hres) of the pooled
// scatter P; term holds one packed scatter per group.  The noise form
// prices N (c + p (1 + ln N)) - G(q) with the q groups of one member as
// the noise and N = n - q.
void relocate_pooled(reloc &g, i64 k, float *crit) {
    evaluator_record *ev = S_evaluator;
    mclust_common &m = g.m;
    if (k == 1) return;
    build_groups(g, k);
    const i64 p = g.p, ntri = p * (p + 1) / 2;
    if (m.lscr + 5 * p + p * p + 2 * ntri > m.ltop) {
        m.ierr = 1;
        return;
    }
    float *mean = g.w + m.lscr, *rr = mean + p, *e = rr + p * p, *work = e + p, *sg = work + p, *sh = sg + p;
    float *scg = sh + p, *sch = scg + ntri;
    auto scatter_of = [&](i64 n, i64 first, const float *s, float *into) {
        float t = 0;
        if (n <= 1) {
            std::fill(into, into + ntri, 0.0f);
            return;
        }
        for (i64 j = 0; j < p; j++) mean[j] = s[j] / static_cast<float>(n);
        w1(g, first, t, into, mean, e, false);
    };
    for (i64 a = 1; a <= k; a++) scatter_of(g.nk[a], g.head[a], g.sum(a), g.term + (a - 1) * ntri);
    float t = 0;
    pool_groups(g, k, 0, 0, nullptr, nullptr, rr, t);
    if (!sngval(rr, g.p, mean, e, work)) {
        m.ierr = 2;
        return;
    }
    m.nsingle = 0;
    for (i64 a = 1; a <= k; a++) m.nsingle += g.nk[a] == 1;
    // The criterion of pooled value c with q noise points.
    auto value = [&](float c, i64 q) { return m.noise ? pooled_noise_crit(m, c, q) : c; };
    const float crit0 = value(pooled_crit(mean, g.p, t, m.hres), m.nsingle);
    float current = crit0;
    const i64 niter = proposals(
        g, k, sg, sh,
        [&](i64, i64 f, i64 h, i64 ng, i64 nh, float &after, float &before) {
            scatter_of(ng, g.head[f], sg, scg);
            scatter_of(nh, g.head[h], sh, sch);
            pool_groups(g, k, f, h, scg, sch, rr, t);
            if (!sngval(rr, g.p, mean, e, work)) {
                m.ierr = 2;
                return false;
            }
            // Priced with hres as the start is, so that every comparison
            // is between values of one criterion.
            after = value(pooled_crit(mean, g.p, t, m.hres), m.nsingle + (ng == 1) + (nh == 1));
            before = current;
            return true;
        },
        [&](i64 f, i64 h, float after, float) {
            std::copy(sch, sch + ntri, g.term + (h - 1) * ntri);
            std::copy(scg, scg + ntri, g.term + (f - 1) * ntri);
            current = after;
        }, ev);
    if (niter == 0) return;
    crit[0] = crit0;
    crit[1] = current;
    crit[2] = static_cast<float>(niter);
}

// The noise form's criterion after the first step's pair: one cluster of
// two and n - 2 noise points.  Model 6's pooled matrix is then of rank one
// (trace d), its criterion ln(det + d + hres) with det 0, or d itself when
// p = 1; model 2's merge step prices with the volume it forms.
void first_noise(run &r, int model) {
    mclust_common &m = r.m;
    if (model == 6)
        m.critnew = pooled_noise_crit(m, std::log((r.p == 1 ? 2 : 1) * m.cbest + m.hres), m.nobs - 2);
    else if (model != 2)
        m.critnew = noise_crit(m, model, m.cbest, m.nobs - 2);
}

// The first step, the merge step and the cost update of model md (7 to 11
// the linkages) in the form the state's noise flag gives.
void first_step(run &r, int md, const float *shape) {
    if (md >= 7) {
        float *v = r.w + r.m.lscr;
        first_pairs(r, [&r, v](i64 i, i64 j) { return half_sq(r, i, j, v); });
    } else if (md <= 2) {
        fst12(r, shape, md);
    } else if (md == 3 || md == 5) {
        fst3(r);
    } else if (md == 4) {
        fst4(r);
    } else {
        fst6(r);
    }
}

void merge_step(run &r, int md, const float *shape, int32_t *nksize, int32_t *merge, float *crit) {
    if (md >= 7) lmp7(r, nksize, merge);
    else if (md == 6) lmp6(r, nksize, merge, crit);
    else if (md == 4 && !r.m.noise) lmp4(r, nksize, merge, crit);
    else lmp_scatter(r, shape, md, nksize, merge, crit);
}

void update_step(run &r, int md, const float *shape) {
    if (md >= 7) upd7(r, md);
    else if (md == 6) upd6(r);
    else if (md == 4 && !r.m.noise) upd4(r);
    else upd_scatter(r, shape, md);
}

// What both drivers do first: the state's floors and sizes, the seed read,
// the scale factors settled (0 first means none, negative means reciprocal
// standard deviations; any factor not positive or not a number turns them
// all to 1), the resolution term, and the data scaled.  True when some
// column was scaled.
bool prepare(mclust_common &m, float *x, i64 ld, i64 nn, i64 pp, const int32_t *digits, float *scale, float eps,
             float big) {
    m.big = big;
    m.eps = eps;
    m.logeps = std::log(eps);
    m.logbig = std::log(big);
    m.nvar = pp;
    m.nvarsq = pp * pp;
    m.ntri = pp * (pp + 1) / 2;
    m.nobs = nn;
    seed_in(nullptr, S_evaluator);
    if (scale[0] == 0) {
        std::fill(scale, scale + pp, 1.0f);
    } else if (scale[0] < 0) {
        bool flat = false;
        for (i64 j = 0; j < pp; j++) {
            const float *col = x + j * ld;
            float mean = 0, v = 0;
            for (i64 i = 0; i < nn; i++) mean += col[i];
            mean /= static_cast<float>(nn);
            for (i64 i = 0; i < nn; i++) v += (col[i] - mean) * (col[i] - mean);
            v /= static_cast<float>(nn);
            if (!(v > 0)) flat = true;
            scale[j] = v > 0 ? 1 / std::sqrt(v) : 1;
        }
        if (flat) std::fill(scale, scale + pp, 1.0f);
    }
    float smin = m.big, smax = -m.big;
    bool nan_scale = false;
    for (i64 j = 0; j < pp; j++) {
        smin = std::min(smin, scale[j]);
        smax = std::max(smax, scale[j]);
        nan_scale |= std::isnan(scale[j]);
    }
    if (smin <= 0 || nan_scale) {
        std::fill(scale, scale + pp, 1.0f);
        smin = smax = 1;
    }
    float hres = m.eps;
    for (i64 j = 0; j < pp; j++)
        hres = std::max(hres, std::pow(10.0f, -static_cast<float>(digits[j])) * scale[j]);
    m.hres = hres;
    m.loghres = std::log(hres);
    m.csph = static_cast<float>(pp) * (1 - std::log(static_cast<float>(pp)));
    if (smax == 1 && smin == 1) return false;
    int32_t n32 = static_cast<int32_t>(nn);
    for (i64 j = 0; j < pp; j++)
        if (scale[j] != 1) sscal_(&n32, scale + j, x + j * ld, const_cast<int32_t *>(&inc1));
    return true;
}

// The noise form set up: ln of the volume of the data's bounding box, over
// which the noise is uniform, into logvol; false for a box of no (or no
// finite) volume, which has no density.
bool box_volume(mclust_common &m, const float *x, i64 ld, i64 nn, i64 pp) {
    float vol = 1;
    for (i64 j = 0; j < pp; j++) {
        const float *col = x + j * ld;
        vol *= *std::max_element(col, col + nn) - *std::min_element(col, col + nn);
    }
    if (!(vol > 0) || !std::isfinite(vol)) return false;
    m.logvol = std::log(vol);
    m.noise = true;
    return true;
}

// Models 1 and 2: a shape with a value not positive (or not a number) is
// replaced by 1, 0.2, ..; the sum of its logarithms.
float settle_shape(float *shape, i64 pp) {
    bool bad = false;
    for (i64 j = 0; j < pp; j++) bad |= !(shape[j] > 0);
    if (bad) {
        shape[0] = 1;
        std::fill(shape + 1, shape + pp, 0.2f);
    }
    float sum = 0;
    for (i64 j = 0; j < pp; j++) sum += std::log(shape[j]);
    return sum;
}

// ---- the model routines as entries of their own ----

// An agglomeration view for one routine called on its own, over the
// driver's record: loc, link and cost where the caller gives them, else
// the workspace views of W.
run entry_run(float *x, const int32_t *ldx, float *w, int32_t *loc, int32_t *link, float *cost) {
    mclust_common &m = cluster_st().mclust;
    const i64 n = m.nobs;
    if (w) {
        if (!link) link = reinterpret_cast<int32_t *>(w);
        if (!loc) loc = reinterpret_cast<int32_t *>(w + 2 * n);
        if (!cost) cost = w + 4 * n;
    }
    return run{m,           x, ldx ? *ldx : 1, static_cast<int32_t>(m.nvar), w ? w - 1 : nullptr,
               link ? link - 1 : nullptr, loc ? loc - 1 : nullptr, cost ? cost - 1 : nullptr, row_minima{}};
}

// A routine that may draw (a search meeting a tie, a relocation) called on
// its own reads .Random.seed first and writes it back, as the drivers do
// around their runs; inside a series of draws already begun it leaves the
// seed to whoever read it.
struct seed_of_call {
    bool own;
    explicit seed_of_call(bool draws = true) : own(draws && distributions_st().seed_read == 0) {
        if (own) seed_in(nullptr, S_evaluator);
    }
    ~seed_of_call() {
        if (own) seed_out(nullptr, S_evaluator);
    }
};

// The model routines work on what a driver call set up; before any, they
// do nothing.
bool driver_has_run() { return cluster_st().mclust.nobs >= 2; }

// Sets the state's form (plain or noise) for one routine's call.
struct form_of_call {
    mclust_common &m;
    bool was;
    form_of_call(mclust_common &state, bool noise) : m(state), was(state.noise) { m.noise = noise; }
    ~form_of_call() { m.noise = was; }
};

// The first step of model md, and the noise form's start criterion when
// noise is positive.
void entry_first(int md, float *x, const int32_t *ldx, const float *shape, int32_t *loc, int32_t *link, float *cost,
                 float *w, const int32_t *noise) {
    if (!driver_has_run()) return;
    seed_of_call seed;
    run r = entry_run(x, ldx, w, loc, link, cost);
    form_of_call form(r.m, noise && *noise > 0);
    first_step(r, md, shape);
    if (r.m.noise && r.m.ierr == 0) first_noise(r, md);
}

// The merge step of model md in the given form.
void entry_merge(int md, bool noise, float *x, const int32_t *ldx, const float *shape, int32_t *loc, int32_t *link,
                 float *w, int32_t *nksize, int32_t *merge, float *crit) {
    if (!driver_has_run()) return;
    run r = entry_run(x, ldx, w, loc, link, nullptr);
    form_of_call form(r.m, noise);
    merge_step(r, md, shape, nksize, merge, crit);
}

// The cost update of model md in the given form (model 6's also chooses
// the next pair).
void entry_update(int md, bool noise, float *x, const int32_t *ldx, const float *shape, int32_t *loc, int32_t *link,
                  float *cost, float *w) {
    if (!driver_has_run()) return;
    run r = entry_run(x, ldx, w, loc, link, cost);
    form_of_call form(r.m, noise);
    seed_of_call seed(md == 6);  // model 6's update is its search
    update_step(r, md, shape);
}

// The noise-form search of model md.
void entry_search(int md, float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *cost, float *w) {
    if (!driver_has_run()) return;
    seed_of_call seed;
    run r = entry_run(x, ldx, w, loc, link, cost);
    form_of_call form(r.m, true);
    nxt_noise(r, md);
}

// One relocation of model md with the driver's regions given one by one;
// the criteria and the count come back in crit0, crit1 and niter.
void entry_relocate(int md, bool noise, float *x, const int32_t *ldx, const float *shape, const int32_t *k,
                    int32_t *cls, int32_t *lab, int32_t *nk, int32_t *head, int32_t *next, float *crit0, float *crit1,
                    int32_t *niter, float *sums, const int32_t *lds, float *term, float *lmax, float *w) {
    if (!driver_has_run()) return;
    seed_of_call seed;
    mclust_common &m = cluster_st().mclust;
    form_of_call form(m, noise);
    reloc g{m,         x,         *ldx,      static_cast<int32_t>(m.nvar), cls - 1, lab - 1, nk - 1, head - 1,
            next - 1,  sums,      md == 6 ? term : term - 1, lmax ? lmax - 1 : nullptr, w - 1, *lds};
    float crit[3] = {0, 0, 0};
    if (md == 6) relocate_pooled(g, *k, crit);
    else if (md == 2 && noise) relocate_volume(g, shape, *k, crit);
    else relocate_terms(g, md, shape, *k, crit);
    *crit0 = crit[0];
    *crit1 = crit[1];
    *niter = static_cast<int32_t>(crit[2]);
}

}  // namespace

extern "C" {

void mclust_(float *x, const int32_t *ldx, const int32_t *n, const int32_t *p, const int32_t *digits,
             float *scale, float *shape, const int32_t *model, int32_t *noise, float *w, const int32_t *lw,
             int32_t *ierr, int32_t *nksize, int32_t *merge, float *crit, const float *omega, const float *eps,
             const float *big, const int32_t *) {
    evaluator_record *ev = S_evaluator;
    const i64 nn = *n, pp = *p, ld = *ldx;
    // A model number outside 1 to 11 selects model 1.
    const int md = *model >= 1 && *model <= 11 ? *model : 1;
    const bool linkage = md >= 7;
    // A short n, bad floors or a short workspace is refused before the
    // seed is read or X touched.
    if (nn < (md == 6 ? 2 : 3) || pp < 1 || ld < nn || !(*eps > 0) || !(*big > 0)) {
        *ierr = 3;
        return;
    }
    if (linkage) *noise = 0;

    const i64 lscr0 = 4 * nn + 1 + (md == 6 ? pp * (pp + 1) / 2 : nn * (nn - 1));
    if (lscr0 + pp > static_cast<i64>(*lw) + 1) {
        *ierr = 1;
        return;
    }
    mclust_common &m = cluster_st().mclust;
    m = mclust_common{};
    m.omega = *omega;
    m.lscr = lscr0;
    m.ltop = static_cast<i64>(*lw) + 1;
    m.ncur = m.ktop = m.nobs = nn;
    prepare(m, x, ld, nn, pp, digits, scale, *eps, *big);  // X is returned scaled
    if (*noise > 0 && !box_volume(m, x, ld, nn, pp)) {
        seed_out(nullptr, ev);
        *ierr = 3;
        return;
    }
    if (m.noise) {
        m.nsingle = nn;
        m.critprev = -noise_term(m, nn);
    }

    run r{m, x, *ldx, *p, w - 1, reinterpret_cast<int32_t *>(w) - 1,
          reinterpret_cast<int32_t *>(w + 2 * nn) - 1, w + 4 * nn - 1, row_minima{}};
    if (md <= 2) m.sumlogsh = settle_shape(shape, pp);
    const float fp = static_cast<float>(pp);
    m.lrec = linkage ? 2 : md == 2 ? 2 * pp + 6 : md == 6 ? 2 * (pp + pp * (pp + 1) / 2) + 4 : 2 * pp + 4;
    m.npar2 = md == 1 ? 4 * fp : md == 2 ? 4 * fp - 2 : md == 3 ? 2 * fp + 2 : md == 5 ? 6 * fp - 2 : 2 * fp;
    if (md == 2 && !m.noise) m.critprev = fp * static_cast<float>(nn) * m.loghres + 1;
    // The pooled criterion of the all-singleton start: ln hres, on the scale
    // of every later stage's value.
    if (md == 6) {
        if (!m.noise) m.critprev = m.loghres;
        std::fill(pooled_of(r), pooled_of(r) + pp * (pp + 1) / 2, 0.0f);
    }
    // First step, merge, then per further merge update, search and merge;
    // the last search follows no update (one pair is left).
    first_step(r, md, shape);
    if (m.noise && m.ierr == 0) first_noise(r, md);
    for (i64 s = 1; s < nn && m.ierr == 0; s++) {
        if (s > 1 && md == 6) {
            upd6(r);  // prices every pair and chooses the next itself
            if (m.ierr != 0) break;
        } else if (s > 1) {
            if (s < nn - 1) {
                update_step(r, md, shape);
                if (m.ierr != 0) break;
            }
            if (m.noise) nxt_noise(r, md);
            else nxt(r);
        }
        merge_step(r, md, shape, nksize, merge, crit);
        m.ncur--;
    }
    seed_out(nullptr, ev);
    *ierr = m.ierr;
    if (m.ierr != 0) return;
    if (linkage) {
        std::fill(crit, crit + (nn - 1), 0.0f);
    } else {
        for (i64 s = nn - 3; s >= 0; s--) crit[s] += crit[s + 1];
    }
}

void mreloc_(float *x, const int32_t *ldx, const int32_t *n, const int32_t *p, const int32_t *digits, float *scale,
             float *shape, const int32_t *model, const int32_t *noise, int32_t *cls, const int32_t *maxit, float *w,
             const int32_t *lw, int32_t *ierr, const float *, const float *eps, const float *big, const int32_t *,
             float *crit) {
    evaluator_record *ev = S_evaluator;
    const i64 nn = *n, pp = *p, ld = *ldx;
    // A model number outside 1 to 6 relocates with model 1.
    const int md = *model >= 1 && *model <= 6 ? *model : 1;
    crit[0] = crit[1] = crit[2] = 0;
    if (nn < 2 || pp < 1 || ld < nn || !(*eps > 0) || !(*big > 0)) {
        *ierr = 3;
        return;
    }
    // The regions for k groups; a workspace short of them is refused
    // before the seed is read or X touched.
    const i64 k = inmap(cls - 1, nn, nullptr), ntri = pp * (pp + 1) / 2;
    const i64 e = 6 * k + 2 * nn + 1 + k * pp;
    const bool volume = md == 2 && *noise > 0;
    const i64 lscr = e + (md == 6 ? k * ntri : volume ? 2 * k : k);
    if (lscr > static_cast<i64>(*lw)) {
        *ierr = 1;
        return;
    }
    mclust_common &m = cluster_st().mclust;
    m = mclust_common{};
    m.maxitarg = m.maxitarg2 = *maxit;
    m.maxit = *maxit > 0 ? *maxit : nn;
    m.lscr = lscr;
    m.ltop = static_cast<i64>(*lw) + 1;
    const bool scaled = prepare(m, x, ld, nn, pp, digits, scale, *eps, *big);
    if (md <= 2) m.rlogsh = m.sumlogsh = settle_shape(shape, pp);
    m.rcsph = m.csph;
    m.nsingle = nn;
    if (*noise > 0 && !box_volume(m, x, ld, nn, pp)) {
        seed_out(nullptr, ev);
        *ierr = 3;
        return;
    }
    int32_t *iw = reinterpret_cast<int32_t *>(w);
    reloc g{m,           x,           *ldx, *p, cls - 1, iw - 1, iw + 2 * k - 1, iw + 4 * k - 1, iw + 6 * k - 1,
            w + 6 * k + 2 * nn, md == 6 ? w + e - 1 : w + e - 2, w + e + k - 2, w - 1, pp};
    inmap(g.cls, nn, g.lab);
    if (md == 6) relocate_pooled(g, k, crit);
    else if (volume) relocate_volume(g, shape, k, crit);
    else relocate_terms(g, md, shape, k, crit);
    seed_out(nullptr, ev);
    *ierr = m.ierr;
    if (scaled)
        for (i64 j = 0; j < pp; j++)
            if (scale[j] != 1) {
                const float back = 1 / scale[j];
                for (i64 i = 0; i < nn; i++) x[i + j * ld] *= back;
            }
}

void mtree_(const int32_t *n, int32_t *merge, int32_t *order, int32_t *work) {
    const i64 nn = *n;
    if (nn < 2) {
        if (nn == 1) order[0] = 1;
        return;
    }
    std::fill(work, work + nn, 0);
    for (i64 s = 1; s < nn; s++)
        for (int e = 0; e < 2; e++) {
            int32_t &entry = merge[2 * (s - 1) + e];
            const int32_t index = entry;
            entry = work[index - 1] != 0 ? work[index - 1] : -index;
            work[index - 1] = static_cast<int32_t>(s);
        }
    for (i64 s = 0; s < nn - 1; s++)
        if (merge[2 * s] > 0 && merge[2 * s + 1] < 0) std::swap(merge[2 * s], merge[2 * s + 1]);
    // Depth first from the last stage, first entries before second ones;
    // work serves as the stack.
    i64 top = 0, out = 0;
    work[top++] = merge[2 * (nn - 2) + 1];
    int32_t c = merge[2 * (nn - 2)];
    for (;;) {
        while (c > 0) {
            work[top++] = merge[2 * (c - 1) + 1];
            c = merge[2 * (c - 1)];
        }
        order[out++] = -c;
        if (top == 0) break;
        c = work[--top];
    }
}

void mclass_(const int32_t *n, const int32_t *ncl, int32_t *nclcur, const int32_t *merge, int32_t *stage,
             int32_t *label) {
    const i64 nn = *n;
    if (*nclcur <= *ncl) return;
    *nclcur = static_cast<int32_t>(std::min<i64>(*nclcur, nn));
    if (*nclcur == nn) {
        std::fill(label, label + nn, 0);
        std::fill(stage, stage + (nn - 1), 0);
    }
    auto relabel = [&](int32_t from, int32_t to) {
        for (i64 i = 0; i < nn; i++)
            if (label[i] == from) label[i] = to;
    };
    for (i64 s = nn - *nclcur + 1; s <= nn - *ncl; s++) {
        const int32_t a = merge[2 * (s - 1)], b = merge[2 * (s - 1) + 1];
        if (a < 0 && b < 0) {
            const int32_t l = std::min(-a, -b);
            label[-a - 1] = label[-b - 1] = stage[s - 1] = l;
        } else if (a > 0 && b > 0) {
            const int32_t la = stage[a - 1], lb = stage[b - 1];
            relabel(std::max(la, lb), std::min(la, lb));
            stage[s - 1] = std::min(la, lb);
        } else {
            const int32_t o = a < 0 ? -a : -b, lt = stage[(a < 0 ? b : a) - 1];
            const int32_t l = std::min(o, lt);
            if (l == o) relabel(lt, o);
            stage[s - 1] = l;
            label[o - 1] = l;
        }
    }
    for (i64 i = 0; i < nn; i++)
        if (label[i] == 0) label[i] = static_cast<int32_t>(i + 1);
}

// ---- shared routines ----

int32_t ijh_(const int32_t *i, const int32_t *j) { return static_cast<int32_t>(ijh(*i, *j)); }

void inmap_(int32_t *k, const int32_t *cls, int32_t *map) {
    *k = static_cast<int32_t>(inmap(cls - 1, cluster_st().mclust.nobs, map - 1));
}

void lmp_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *w, int32_t *lfrom, int32_t *linto,
          int32_t *lmean) {
    if (!driver_has_run()) return;
    run r = entry_run(x, ldx, w, loc, link, nullptr);
    i64 f = *lfrom, t = *linto, mu = *lmean;
    lmp(r, f, t, mu);
    *lfrom = static_cast<int32_t>(f);
    *linto = static_cast<int32_t>(t);
    *lmean = static_cast<int32_t>(mu);
}

void nxt_(float *x, const int32_t *ldx, int32_t *loc, float *cost) {
    if (!driver_has_run()) return;
    seed_of_call seed;
    run r = entry_run(x, ldx, nullptr, loc, nullptr, cost);
    start_rows(r);
    nxt(r);
}

void t1_(float *x, const int32_t *ldx, const int32_t *k, int32_t *link, float *t, const float *mu, float *v,
         const int32_t *init) {
    const run r = entry_run(x, ldx, nullptr, nullptr, link, nullptr);
    t1(r, *k, *t, mu, v, *init != 0);
}

void w1_(float *x, const int32_t *ldx, const int32_t *k, int32_t *link, float *t, float *s, const float *mu,
         float *v, const int32_t *init) {
    const run r = entry_run(x, ldx, nullptr, nullptr, link, nullptr);
    w1(r, *k, *t, s, mu, v, *init != 0);
}

void w2_(float *x, const int32_t *ldx, const int32_t *k, int32_t *link, float *t, float *rr, const int32_t *ldr,
         const float *mu, float *v, const int32_t *init) {
    const run r = entry_run(x, ldx, nullptr, nullptr, link, nullptr);
    w2(r, *k, *t, rr, *ldr, mu, v, *init != 0);
}

void w12_(float *t, float *rr, const int32_t *ldr, const float *s, const int32_t *init) {
    w12(*t, rr, *ldr, cluster_st().mclust.nvar, s, *init != 0);
}

void sngval_(float *rr, const int32_t *ldr, const int32_t *p, float *sv, float *e, float *work, int32_t *info) {
    *info = sngval(rr, *ldr, *p, sv, e, work) ? 0 : 1;
}

// ---- first steps ----

void fst1_(float *x, const int32_t *ldx, const float *shape, int32_t *loc, int32_t *link, float *cost, float *w,
           const int32_t *noise) {
    entry_first(1, x, ldx, shape, loc, link, cost, w, noise);
}
void fst2_(float *x, const int32_t *ldx, const float *shape, int32_t *loc, int32_t *link, float *cost, float *w,
           const int32_t *noise) {
    entry_first(2, x, ldx, shape, loc, link, cost, w, noise);
}
void fst3_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *cost, float *w, const int32_t *noise) {
    entry_first(3, x, ldx, nullptr, loc, link, cost, w, noise);
}
void fst4_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *cost, float *w, const int32_t *noise) {
    entry_first(4, x, ldx, nullptr, loc, link, cost, w, noise);
}
void fst5_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *cost, float *w, const int32_t *noise) {
    entry_first(5, x, ldx, nullptr, loc, link, cost, w, noise);
}
void fst6_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *w, const int32_t *noise) {
    entry_first(6, x, ldx, nullptr, loc, link, nullptr, w, noise);
}
void fst7_(float *x, const int32_t *ldx, int32_t *loc, float *cost, float *w) {
    entry_first(7, x, ldx, nullptr, loc, nullptr, cost, w, nullptr);
}

// ---- merge steps, cost updates and noise-form searches ----

// Models 1 to 5 in both forms (the header's list); models 1 and 2 pass
// their shape.
#define KELB_SHAPE_1 shape
#define KELB_SHAPE_0 nullptr
#define KELB_MCLUST_ROUTINES(k, with)                                                                \
    void lmp##k##_(float *x, const int32_t *ldx, KELB_SHAPE_ARG_##with int32_t *loc, int32_t *link,  \
                   float *w, int32_t *nksize, int32_t *merge, float *crit) {                         \
        entry_merge(k, false, x, ldx, KELB_SHAPE_##with, loc, link, w, nksize, merge, crit);         \
    }                                                                                                \
    void lmp##k##n_(float *x, const int32_t *ldx, KELB_SHAPE_ARG_##with int32_t *loc, int32_t *link, \
                    float *w, int32_t *nksize, int32_t *merge, float *crit) {                        \
        entry_merge(k, true, x, ldx, KELB_SHAPE_##with, loc, link, w, nksize, merge, crit);          \
    }                                                                                                \
    void upd##k##_(float *x, const int32_t *ldx, KELB_SHAPE_ARG_##with int32_t *loc, int32_t *link,  \
                   float *cost, float *w) {                                                          \
        entry_update(k, false, x, ldx, KELB_SHAPE_##with, loc, link, cost, w);                       \
    }                                                                                                \
    void upd##k##n_(float *x, const int32_t *ldx, KELB_SHAPE_ARG_##with int32_t *loc, int32_t *link, \
                    float *cost, float *w) {                                                         \
        entry_update(k, true, x, ldx, KELB_SHAPE_##with, loc, link, cost, w);                        \
    }                                                                                                \
    void nxt##k##n_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *cost, float *w) { \
        entry_search(k, x, ldx, loc, link, cost, w);                                                 \
    }
KELB_MCLUST_MODELS(KELB_MCLUST_ROUTINES)
#undef KELB_MCLUST_ROUTINES

// pooled is the workspace view W(4n+1), which the model reads through W.
void lmp6_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *, float *w, int32_t *nksize,
           int32_t *merge, float *crit) {
    entry_merge(6, false, x, ldx, nullptr, loc, link, w, nksize, merge, crit);
}
void lmp6n_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *, float *w, int32_t *nksize,
            int32_t *merge, float *crit) {
    entry_merge(6, true, x, ldx, nullptr, loc, link, w, nksize, merge, crit);
}
void lmp7_(float *x, const int32_t *ldx, int32_t *loc, float *w, int32_t *nksize, int32_t *merge) {
    entry_merge(7, false, x, ldx, nullptr, loc, nullptr, w, nksize, merge, nullptr);
}
void upd6_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *, float *w) {
    entry_update(6, false, x, ldx, nullptr, loc, link, nullptr, w);
}
void upd6n_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *, float *w) {
    entry_update(6, true, x, ldx, nullptr, loc, link, nullptr, w);
}
void upd7_(float *x, const int32_t *ldx, int32_t *loc, float *cost, float *w, const int32_t *model) {
    entry_update(*model >= 7 && *model <= 11 ? *model : 7, false, x, ldx, nullptr, loc, nullptr, cost, w);
}

// ---- relocations ----

// rlcK_ and rlcKn_ for one model.
#define KELB_MCLUST_RELOCATE(name, k, noise, with)                                                     \
    void name(float *x, const int32_t *ldx, KELB_SHAPE_ARG_##with const int32_t *kk, int32_t *cls,     \
              int32_t *lab, int32_t *nk, int32_t *head, int32_t *next, float *crit0, float *crit1,     \
              int32_t *niter, float *sums, const int32_t *lds, float *term, float *w) {                \
        entry_relocate(k, noise, x, ldx, KELB_SHAPE_##with, kk, cls, lab, nk, head, next, crit0, crit1, \
                       niter, sums, lds, term, nullptr, w);                                            \
    }
#define KELB_MCLUST_RELOCATIONS(k, with)                 \
    KELB_MCLUST_RELOCATE(rlc##k##_, k, false, with)      \
    KELB_MCLUST_RELOCATE(rlc##k##n_, k, true, with)
KELB_MCLUST_RELOCATIONS(1, 1)
KELB_MCLUST_RELOCATE(rlc2_, 2, false, 1)
KELB_MCLUST_RELOCATIONS(3, 0)
KELB_MCLUST_RELOCATIONS(4, 0)
KELB_MCLUST_RELOCATIONS(5, 0)
#undef KELB_MCLUST_RELOCATIONS
#undef KELB_MCLUST_RELOCATE
#undef KELB_SHAPE_1
#undef KELB_SHAPE_0

void rlc2n_(float *x, const int32_t *ldx, const float *shape, const int32_t *k, int32_t *cls, int32_t *lab,
            int32_t *nk, int32_t *head, int32_t *next, float *crit0, float *crit1, int32_t *niter, float *sums,
            const int32_t *lds, float *term, float *lmax, float *w) {
    entry_relocate(2, true, x, ldx, shape, k, cls, lab, nk, head, next, crit0, crit1, niter, sums, lds, term, lmax,
                   w);
}

// scat holds one packed scatter matrix of ntri words per group.
void rlc6_(float *x, const int32_t *ldx, const int32_t *k, int32_t *cls, int32_t *lab, int32_t *nk, int32_t *head,
           int32_t *next, float *crit0, float *crit1, int32_t *niter, float *sums, const int32_t *lds, float *scat,
           const int32_t *, float *w) {
    entry_relocate(6, false, x, ldx, nullptr, k, cls, lab, nk, head, next, crit0, crit1, niter, sums, lds, scat,
                   nullptr, w);
}
void rlc6n_(float *x, const int32_t *ldx, const int32_t *k, int32_t *cls, int32_t *lab, int32_t *nk, int32_t *head,
            int32_t *next, float *crit0, float *crit1, int32_t *niter, float *sums, const int32_t *lds, float *scat,
            const int32_t *, float *w) {
    entry_relocate(6, true, x, ldx, nullptr, k, cls, lab, nk, head, next, crit0, crit1, niter, sums, lds, scat,
                   nullptr, w);
}
}
