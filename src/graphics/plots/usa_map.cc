// The built-in map of the United States: 75 polylines of longitudes and
// latitudes (tables generated once from the Digital Chart of the World and
// the GSHHG shorelines by usa_map/make_usa_map.py): the outline's path in
// 22 pieces that join end to start and two closed loops, the boundaries
// between the states, and two squares west of the coast.  Drawn as the
// outline alone or with the boundaries, or handed out one polyline per
// call.
#include <algorithm>
#include <cstdint>

#include "ffi/ffi_types.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/lines.h"

namespace {

#include "graphics/plots/usa_map/usa_map_data.inc"

constexpr int32_t polylines = 75, outline_polylines = 24;
// The most points of one polyline: the room usabdy_'s x and y must have.
constexpr int32_t longest = 44;

constexpr int32_t longest_in_tables() {
    int32_t m = 0;
    for (int32_t p = 0; p < polylines; p++) m = std::max(m, usa_start[p + 1] - usa_start[p]);
    return m;
}
static_assert(longest_in_tables() == longest, "the signature below names the longest polyline");
static_assert(usa_start[polylines] == 1563 && usa_start[outline_polylines] == 962);

void draw(int32_t count) {
    for (int32_t p = 0; p < count; p++) {
        const int32_t from = usa_start[p] - 1, n = usa_start[p + 1] - usa_start[p];
        linesz_(usa_longitude + from, usa_latitude + from, &n);
    }
}

}  // namespace

KELB_ARG_SIGNATURES(grz_usa_map_signatures) = {
    {"usabdy_", "x:real[44] y:real[44] n:int[1] k:int[1]"},
    {"pltusa_", ""},
};

extern "C" {

void usabdy_(float *x, float *y, int32_t *n, int32_t *k) {
    if (*k <= -2) return draw(outline_polylines);
    if (*k == -1) return draw(polylines);
    if (*k >= polylines) {
        *n = 0, *k = 0;
        return;
    }
    const int32_t p = (*k)++, from = usa_start[p] - 1;
    *n = usa_start[p + 1] - usa_start[p];
    std::copy(usa_longitude + from, usa_longitude + from + *n, x);
    std::copy(usa_latitude + from, usa_latitude + from + *n, y);
}

void pltusa_() {
    float x = 0, y = 0;
    int32_t n = 0, all = -1;
    usabdy_(&x, &y, &n, &all);
}

}  // extern "C"
