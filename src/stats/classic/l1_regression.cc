// L1 regression by the Barrodale-Roberts simplex.  The tableau has the
// equations in rows 1..m, the marginal costs in row m+1 and the column
// labels in row m+2; the right-hand sides in column n+1 and the row labels
// in column n+2.  A label +-j (j <= n) names coefficient j, +-(n+i) the
// residual of equation i; the sign says which of its two bounded parts.
#include "stats/classic/l1_regression.h"

#include <algorithm>
#include <cmath>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

// Finds coefficients that minimise the sum of absolute residuals. l1fit_ copies the design and
// response into work space, with a column of ones first when an intercept is wanted, and l1_
// leaves the sum, code and rank in the tableau's last two rows and columns. Stage 1 of l1_ brings
// coefficients into the basis or sets their columns aside as dependent; stage 2 then exchanges
// residuals until no marginal cost promises a gain. l1_ overwrites a, b and s.
KELB_ARG_SIGNATURES(classic_l1_signatures) = {
    // coef has room for the intercept whether or not it is asked for.
    {"l1fit_", "x:real[ldx*(p-1)+n] n:int ldx:int p:int y:real[n] coef:real[p+1] resid:real[n] intcpt:lgl[1] "
               "sumabs:real[1] rank:int[1] code:int[1]"},
    {"l1_", "m:int n:int mp2:int np2:int a:real[mp2*np2] b:real[m] toler:real[1] x:real[n] e:real[m] s:int[m]"},
};

namespace {

constexpr float big = 1.0e38f;

}  // namespace

void l1_(const int32_t *mm, const int32_t *nn, const int32_t *mp2, const int32_t *np2, float *a, float *b,
         const float *tolerp, float *x, float *e, int32_t *s) {
    const long m = *mm, n = *nn, ld = *mp2;
    const float toler = *tolerp;
    if (m < 1 || n < 1 || ld < m + 2 || *np2 < n + 2) rtl_abort("Error: l1: Bad dimensions of the tableau");
    auto A = [&](long i, long j) -> float & { return a[(i - 1) + (j - 1) * ld]; };  // from 1
    auto negate_column = [&](long j) {
        for (long i = 1; i <= m + 2; i++) A(i, j) = -A(i, j);
    };
    // 1-2: labels, signs of the rows, marginal costs.
    for (long j = 1; j <= n; j++) {
        A(m + 2, j) = float(j);
        x[j - 1] = 0;
    }
    for (long i = 1; i <= m; i++) {
        A(i, n + 2) = float(n + i);
        A(i, n + 1) = b[i - 1];
        // Turning the row round, label included, keeps the starting right-hand sides non-negative.
        // With n = 2, equation 3 and b = -4 end up as label -5 and right-hand side 4.
        if (b[i - 1] < 0)
            for (long j = 1; j <= n + 2; j++) A(i, j) = -A(i, j);
        e[i - 1] = 0;
    }
    for (long j = 1; j <= n + 1; j++) {
        double sum = 0;
        for (long i = 1; i <= m; i++) sum += A(i, j);
        A(m + 1, j) = float(sum);
    }
    // Columns before kr have been set aside, and rows before kl hold coefficients, which may not
    // leave the basis. During stage 1 kl stays at kount + 1.
    long kount = 0, kr = 1, kl = 1, in = 0;
    bool stage1 = true, optimal = false;
    // Stage 1 picks its column here; stage 2 at the top of the loop.
    auto stage1_column = [&] {
        float best = -1;
        // A label above n in size marks a column already exchanged for a residual. Starting best
        // at -1 lets a column of zero cost be picked too.
        for (long j = kr; j <= n; j++)
            if (std::fabs(A(m + 2, j)) <= n && std::fabs(A(m + 1, j)) > best) {
                best = std::fabs(A(m + 1, j));
                in = j;
            }
        if (A(m + 1, in) < 0) negate_column(in);
    };
    // Stage 2: the entering column, or false when the solution is optimal.
    auto stage2_column = [&] {
        float best = -big;
        for (long j = kr; j <= n; j++) {
            const float d = A(m + 1, j);
            float count;
            // The costs of a residual's two parts add up to -2, so a cost between -2 and 0 gains
            // nothing either way. A cost of -3.5 counts as 1.5: negating the column gives 3.5, and
            // taking off 2 leaves 1.5.
            if (d >= 0) count = d;
            else if (d <= -2) count = -d - 2;
            else continue;
            if (count > best) {
                best = count;
                in = j;
            }
        }
        if (best <= toler) return false;
        if (A(m + 1, in) <= 0) {
            negate_column(in);
            A(m + 1, in) -= 2;
        }
        return true;
    };
    if (kount + kr == n + 1) stage1 = false;
    else stage1_column();
    bool exit_early = false;
    while (true) {
        if (!stage1 && !stage2_column()) {
            optimal = true;
            break;
        }
        // 5: candidate rows and their ratios.
        long k = 0;
        for (long i = kl; i <= m; i++)
            if (A(i, in) > toler) {
                // From here b and s are scratch: the ratios and the rows they belong to.
                b[k] = A(i, n + 1) / A(i, in);
                s[k] = int32_t(i);
                k++;
            }
        bool pivoted = false;
        while (k > 0) {
            // 6: the smallest ratio gives the pivot row.
            float least = big;
            long at = 0;
            for (long c = 0; c < k; c++)
                if (b[c] < least) {
                    least = b[c];
                    at = c;
                }
            const long out = s[at];
            b[at] = b[k - 1];
            s[at] = s[k - 1];
            k--;
            const float pivot = A(out, in);
            // The gain outlasts this row's bound, so the residual changes sign and the next ratio
            // is tried. A cost of 5 with pivot 2 leaves 1 and passes; a pivot of 3 next would give
            // 1 - 6, so that row is pivoted on.
            if (A(m + 1, in) - pivot - pivot > toler) {
                // 8: pass through the row's bound instead of pivoting.
                for (long j = kr; j <= n + 1; j++) {
                    const float d = A(out, j);
                    A(m + 1, j) -= 2 * d;
                    A(out, j) = -d;
                }
                A(out, n + 2) = -A(out, n + 2);
                continue;
            }
            for (long j = kr; j <= n + 1; j++)
                if (j != in) A(out, j) /= pivot;
            for (long i = 1; i <= m + 1; i++) {
                if (i == out) continue;
                const float f = A(i, in);
                for (long j = kr; j <= n + 1; j++)
                    if (j != in) A(i, j) -= f * A(out, j);
            }
            // The entering column is rewritten last, because the elimination above reads its old
            // values as factors.
            for (long i = 1; i <= m + 1; i++)
                if (i != out) A(i, in) = -A(i, in) / pivot;
            A(out, in) = 1 / pivot;
            std::swap(A(out, n + 2), A(m + 2, in));
            kount++;
            if (stage1) {
                kl++;
                // Moves the new coefficient's row up to join the others in rows 1..kount, which is
                // what lets kl separate coefficients from residuals.
                for (long j = kr; j <= n + 2; j++) std::swap(A(out, j), A(kount, j));
            }
            pivoted = true;
            break;
        }
        if (!pivoted) {
            // 7: no pivot row.
            if (!stage1) {
                A(m + 2, n + 1) = 2;
                exit_early = true;
                break;
            }
            // The dependent column moves left of kr and takes no further part; its coefficient
            // keeps the zero set at the start.
            for (long i = 1; i <= m + 2; i++) std::swap(A(i, kr), A(i, in));
            kr++;
        }
        // Pivots and set-aside columns together must reach n: for n = 3, two pivots and one
        // dropped column give kount + kr = 2 + 2 = 4.
        if (stage1) {
            // 9: stage 1 ends when every column is in or found dependent.
            if (kount + kr != n + 1) {
                stage1_column();
                continue;
            }
            stage1 = false;
        }
    }
    // 11: output.
    if (optimal && !exit_early) {
        for (long i = 1; i < kl; i++)
            if (A(i, n + 1) < 0)
                for (long j = kr; j <= n + 2; j++) A(i, j) = -A(i, j);
        A(m + 2, n + 1) = 0;
        if (kr == 1) {
            bool unique = true;
            for (long j = 1; j <= n; j++) {
                // A cost at 0 or 2 would let a column enter without changing the sum, so code 1
                // needs every cost strictly between them; otherwise the code stays 0. Code 2 means
                // stage 2 found no pivot row.
                const float d = std::fabs(A(m + 1, j));
                if (!(toler < d && toler < 2 - d)) unique = false;
            }
            if (unique) A(m + 2, n + 1) = 1;
        }
    }
    for (long i = 1; i <= m; i++) {
        // With n = 2, label -5 and value 1.5 in a row from kl on set e[2] to -1.5. Residuals
        // outside the basis keep their zero.
        long k = long(A(i, n + 2));
        float d = A(i, n + 1);
        if (k < 1) {
            k = -k;
            d = -d;
        }
        if (i < kl) x[k - 1] = d;
        else e[k - n - 1] = d;
    }
    A(m + 2, n + 2) = float(kount);
    A(m + 1, n + 2) = float(n + 1 - kr);
    double sum = 0;
    for (long i = kl; i <= m; i++) sum += A(i, n + 1);
    A(m + 1, n + 1) = float(sum);
}

void l1fit_(const float *x, const int32_t *n, const int32_t *ldx, const int32_t *p, const float *y, float *coef,
            float *resid, const int32_t *intcpt, float *sumabs, int32_t *rank, int32_t *code) {
    const bool intercept = *intcpt & 1;
    const int32_t np = *p + (intercept ? 1 : 0);
    if (*ldx < *n || *p < 0) rtl_abort("Error: l1fit: leading dimension below the number of observations");
    if (np < 1) rtl_abort("Error: l1fit: no coefficients to fit");
    const int32_t mp2 = *n + 2, np2 = np + 2, cells = mp2 * np2, real_mode = 3, integer_mode = 2;
    float *a = reinterpret_cast<float *>(item_address(jstkgt_(&cells, &real_mode)));
    float *rhs = reinterpret_cast<float *>(item_address(jstkgt_(n, &real_mode)));
    int32_t *work = item_address(jstkgt_(n, &integer_mode));
    const long rows = *n;
    long col = 0;
    if (intercept) {
        for (long i = 0; i < rows; i++) a[i] = 1;
        col = 1;
    }
    for (long j = 0; j < *p; j++)
        for (long i = 0; i < rows; i++) a[i + (col + j) * mp2] = x[i + j * long(*ldx)];
    // l1_ reuses its right-hand side for ratios, so y itself is not passed.
    std::copy(y, y + rows, rhs);
    const float toler = 2.4328800e-5f;
    l1_(n, &np, &mp2, &np2, a, rhs, &toler, coef, resid, work);
    auto A = [&](long i, long j) { return a[(i - 1) + (j - 1) * long(mp2)]; };
    *sumabs = A(rows + 1, np + 1);
    *code = int32_t(A(rows + 2, np + 1));
    *rank = int32_t(A(rows + 1, np + 2));
    // Must match the number of jstkgt_ calls above, and the results must be read from the tableau
    // before the release.
    const int32_t three = 3;
    jstkrl_(&three);
}
