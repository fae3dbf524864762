// The xysort command: points with a missing coordinate dropped and the
// rest put in path order, from the first point always on to the nearest
// point not yet visited (distance |dx| + s |dy|, s the ratio of the x range
// to the y range), with the input position of each point on request.
#include <cmath>
#include <utility>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/point_args.h"
#include "stats/classic/classic.h"

KELB_ARG_SIGNATURES(commands_xysort_signatures) = {
    {"xysort_", "x:real[nx] nx:int y:real[nx] ny:int o:int[pos(no)] no:int[1]"},
};

extern "C" void xysort_(float *x, int32_t *nx, float *y, int32_t *ny, int32_t *o, int32_t *no) {
    const bool keep_order = *no > 0;
    const int32_t n = *nx;
    int32_t k = 0;
    float xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    for (int32_t i = 0; i < n; i++) {
        if (std::isnan(x[i]) || std::isnan(y[i])) continue;
        if (k == 0 || x[i] < xlo) xlo = x[i];
        if (k == 0 || x[i] > xhi) xhi = x[i];
        if (k == 0 || y[i] < ylo) ylo = y[i];
        if (k == 0 || y[i] > yhi) yhi = y[i];
        x[k] = x[i], y[k] = y[i];
        if (keep_order) o[k] = i + 1;
        k++;
    }
    if (k == 0) rtl_abort("Error: No data points without missing values");
    float s = (xhi - xlo) / (yhi - ylo);
    // Infinite coordinates give no finite ratio: the plain distance serves.
    if (xhi == xlo || yhi == ylo || !std::isfinite(s)) s = 1;
    float cx = x[0], cy = y[0];
    for (int32_t i = 1; i < k - 1; i++) {
        // The point at i is the first candidate: a distance that is not a
        // number (infinite coordinates) is never beaten, so it stays.
        int32_t best = i;
        float dbest = std::fabs(x[i] - cx) + s * std::fabs(y[i] - cy);
        for (int32_t j = i + 1; j < k; j++) {
            const float dx = std::fabs(x[j] - cx);
            if (!(dx < dbest)) continue;
            const float d = dx + s * std::fabs(y[j] - cy);
            if (d < dbest) best = j, dbest = d;
        }
        std::swap(x[i], x[best]);
        std::swap(y[i], y[best]);
        if (keep_order) std::swap(o[i], o[best]);
        cx = x[i], cy = y[i];
    }
    *nx = *ny = k;
    if (keep_order) *no = k;
}

int32_t zxysor_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().xysort_name, {"order"})) return 3;
    point_args p;
    if (const int32_t bad = read_points(f, p)) return bad;
    const bool want_order = first_logical(f, "order", false);
    if (const int32_t bad = f.check_leftovers()) return bad;
    if (entry_length(p.y) != p.n) return f.fail("Lengths of x and y must match");
    std::vector<float> x(real_values(p.x), real_values(p.x) + p.n), y(real_values(p.y), real_values(p.y) + p.n);
    std::vector<int32_t> order(want_order ? static_cast<size_t>(p.n) : 1);
    int32_t nx = p.n, ny = p.n, no = want_order ? p.n : 0;
    xysort_(x.data(), &nx, y.data(), &ny, order.data(), &no);
    f.add(new_reals(x.data(), nx), "x");
    f.add(new_reals(y.data(), ny), "y");
    if (want_order) f.add(new_integers(order.data(), no), "order");
    return f.finish();
}
