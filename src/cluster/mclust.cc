// Model-based agglomeration in single precision: the agglomeration driver,
// the record pool and the searches it shares with the models, the linkage
// models and the sum-of-squares model, merge trees and classifications.
#include "cluster/mclust.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cluster/cluster_state.h"
#include "core/evaluator.h"
#include "distrib/random.h"
#include "linpack/blas_entries.h"

namespace {

using i64 = int64_t;

constexpr int32_t inc1 = 1;

// BLAS takes its scalar by address.
void axpy(int32_t p, float a, float *x, int32_t incx, float *y) { saxpy_(&p, &a, x, &incx, y, &inc1); }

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

// The first step of the models with a cost triangle: every singleton
// pair's cost, made from its half squared distance, and the cheapest pair.
template <class Cost>
void first_pairs(run &r, Cost pair_cost) {
    mclust_common &m = r.m;
    for (i64 k = 1; k <= m.nobs; k++) {
        r.loc[k] = 1;
        r.link[k] = 0;
    }
    float cmin = m.big, *v = r.w + m.lscr;
    i64 bi = 2, bj = 1, pos = 1;
    for (i64 i = 2; i <= m.nobs; i++)
        for (i64 j = 1; j < i; j++) {
            float c = pair_cost(half_sq(r, i, j, v));
            r.cost[pos++] = c;
            if (takes(c, cmin)) bi = i, bj = j;
        }
    choose(r.m, bi, bj, cmin);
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

// Plain search over the triangle, giving back rows and records no longer
// used.
void nxt(run &r) {
    mclust_common &m = r.m;
    float cmin = m.big;
    i64 bi = 0, bj = 0;
    for (i64 i = m.ktop; i >= 2; i--) {
        if (r.loc[i] == -m.ltop) {
            release_top(r, i);
            continue;
        }
        if (r.loc[i] <= 0) continue;
        const float *row = r.cost + (i - 1) * (i - 2) / 2;
        for (i64 j = 1; j < i; j++)
            if (r.loc[j] > 0) {
                if (bi == 0) bi = i, bj = j;  // a pair even when every cost is NaN
                if (takes(row[j], cmin)) bi = i, bj = j;
            }
    }
    choose(r.m, bi, bj, cmin);
    if (m.ncur == m.nobs) return;
    for (i64 k = m.ktop; k >= 1; k--) {
        if (r.loc[k] > 0) {
            m.ktop = k;
            break;
        }
        m.lscr -= k - 1;
        if (r.loc[k] == -m.ltop) release_top(r, k);
    }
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

// Sum over the members of k of |x_m - mu|^2, added to t unless init is 0.
void t1(const run &r, i64 k, float &t, const float *mu, float *v, bool init) {
    if (!init) t = 0;
    int32_t p = r.p;
    for (i64 q = k; q != 0; q = r.link[q]) {
        scopy_(&p, r.xrow(q), &r.ldx, v, &inc1);
        axpy(p, -1, const_cast<float *>(mu), 1, v);
        t += sdot_(&p, v, &inc1, v, &inc1);
    }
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
    first_pairs(r, [](float c) { return c; });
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

void fst3(run &r) {
    const float hres = r.m.hres;
    // T(2, d/2) with the two singleton terms left out.
    first_pairs(r, [hres](float c) { return 2 * std::log(0.5f * (c + hres)); });
}

void lmp3(run &r, int32_t *nksize, int32_t *merge, float *crit) {
    mclust_common &m = r.m;
    i64 lfrom = 0, linto = 0, lmean = 0;
    if (!lmp(r, lfrom, linto, lmean)) return;
    const i64 p = r.p;
    m.tfrom = m.nfrom == 1 ? m.loghres : r.w[lfrom + p];
    m.tinto = m.ninto == 1 ? m.loghres : r.w[linto + p];
    float t = 0;
    t1(r, m.kinto, t, r.w + lmean, r.w + m.lscr, false);
    m.tmerged = sph_term(m, m.nmerged, t);
    r.w[linto + p] = m.tmerged;
    write_stage(m, nksize, merge);
    crit[m.nobs - m.ncur] = (m.tmerged - (m.tfrom + m.tinto)) - stage_penalty(m);
}

void upd3(run &r) {
    mclust_common &m = r.m;
    if (m.ncur == 2) return;
    const i64 p = r.p;
    if (m.lscr + 2 * p > m.ltop) {
        m.ierr = 1;
        return;
    }
    const float d = 2 * m.tmerged - (m.tfrom + m.tinto);
    float *v = r.w + m.lscr, *mean = r.w + m.lscr + p;
    i64 done = 0;
    for (i64 k = 1; k <= m.ktop; k++) {
        if (k == m.kinto || r.loc[k] <= 0) continue;
        const i64 nk = size_of(r, k);
        std::fill(mean, mean + p, 0.0f);
        add_sum(r, m.kinto, mean);
        add_sum(r, k, mean);
        const float nu = static_cast<float>(m.nmerged + nk);
        for (i64 j = 0; j < p; j++) mean[j] /= nu;
        float t = 0;
        t1(r, k, t, mean, v, false);
        t1(r, m.kinto, t, mean, v, true);
        const float tk = r.loc[k] == 1 ? m.loghres : r.w[r.loc[k] + p + 1];
        r.cost[ijh(k, m.kinto)] = sph_term(m, m.nmerged + nk, t) - (d + tk) + m.cbest;
        if (++done == m.ncur - 1) break;
    }
}

}  // namespace

extern "C" {

void mclust_(float *x, const int32_t *ldx, const int32_t *n, const int32_t *p, const int32_t *digits,
             float *scale, float *shape, const int32_t *model, int32_t *noise, float *w, const int32_t *lw,
             int32_t *ierr, int32_t *nksize, int32_t *merge, float *crit, const float *, const float *eps,
             const float *big, const int32_t *) {
    (void)shape;
    const i64 nn = *n, pp = *p, ld = *ldx;
    const int md = *model;
    const bool linkage = md >= 7 && md <= 11;
    // Models this build runs; every other number, a short n, bad floors or
    // a short workspace is refused before the seed is read or X touched.
    if (!(linkage || md == 3 || md == 4) || nn < 3 || pp < 1 || ld < nn || !(*eps > 0) || !(*big > 0)) {
        *ierr = 3;
        return;
    }
    if (linkage) *noise = 0;
    if (*noise > 0) {
        *ierr = 3;
        return;
    }
    const i64 lscr0 = 4 * nn + 1 + nn * (nn - 1);
    if (lscr0 + pp > static_cast<i64>(*lw) + 1) {
        *ierr = 1;
        return;
    }
    mclust_common &m = cluster_st().mclust;
    m = mclust_common{};
    m.big = *big;
    m.eps = *eps;
    m.lscr = lscr0;
    m.ltop = static_cast<i64>(*lw) + 1;
    m.nvar = pp;
    m.ncur = m.ktop = m.nobs = nn;
    seed_in(nullptr, S_evaluator);

    // Scale factors: 0 first means none, negative means reciprocal standard
    // deviations; any factor not positive (or NaN) turns them all to 1.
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
    for (i64 j = 0; j < pp; j++) {
        smin = std::min(smin, scale[j]);
        smax = std::max(smax, scale[j]);
    }
    bool nan_scale = false;
    for (i64 j = 0; j < pp; j++) nan_scale |= std::isnan(scale[j]);
    if (smin <= 0 || nan_scale) {
        std::fill(scale, scale + pp, 1.0f);
        smin = smax = 1;
    }
    float hres = m.eps;
    for (i64 j = 0; j < pp; j++)
        hres = std::max(hres, std::pow(10.0f, -static_cast<float>(digits[j])) * scale[j]);
    m.hres = hres;
    m.loghres = std::log(hres);
    if (!(smax == 1 && smin == 1))
        for (i64 j = 0; j < pp; j++)
            if (scale[j] != 1) sscal_(n, scale + j, x + j * ld, const_cast<int32_t *>(&inc1));

    run r{m, x, *ldx, *p, w - 1, reinterpret_cast<int32_t *>(w) - 1,
          reinterpret_cast<int32_t *>(w + 2 * nn) - 1, w + 4 * nn - 1};
    m.lrec = linkage ? 2 : 2 * pp + 4;
    if (md == 3) m.npar2 = static_cast<float>(2 * pp + 2);
    if (md == 4) m.npar2 = static_cast<float>(2 * pp);
    // First step, merge, then per further merge update, search and merge;
    // the last search follows no update (one pair is left).
    if (linkage) first_pairs(r, [](float c) { return c; });
    else if (md == 3) fst3(r);
    else fst4(r);
    for (i64 s = 1; s < nn && m.ierr == 0; s++) {
        if (s > 1) {
            if (s < nn - 1) {
                if (linkage) upd7(r, md);
                else if (md == 3) upd3(r);
                else upd4(r);
                if (m.ierr != 0) break;
            }
            nxt(r);
        }
        if (linkage) lmp7(r, nksize, merge);
        else if (md == 3) lmp3(r, nksize, merge, crit);
        else lmp4(r, nksize, merge, crit);
        m.ncur--;
    }
    seed_out(nullptr, S_evaluator);
    *ierr = m.ierr;
    if (m.ierr != 0) return;
    if (linkage) {
        std::fill(crit, crit + (nn - 1), 0.0f);
    } else {
        for (i64 s = nn - 3; s >= 0; s--) crit[s] += crit[s + 1];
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
}
