// The PDF device's images: a grid of cells on evenly spaced boundaries
// becomes one inline image of 8-bit samples, ASCII85-encoded in the content
// stream; any other grid becomes filled rectangles, a row's runs of equal
// colour merged into one.  No cell value, however odd, indexes outside the
// colour tables.
#include <cmath>
#include <string>
#include <vector>

#include "core/core.h"
#include "graphics/devices/pdf_device.h"
#include "graphics/engine/engine.h"

using namespace bgrp_word;

std::string pdf_ascii85(const std::vector<uint8_t> &bytes) {
    std::string out;
    out.reserve(bytes.size() * 5 / 4 + bytes.size() / 60 + 8);
    int line = 0;
    auto flush = [&](uint32_t value, int b) {
        if (b == 4 && value == 0) {
            out += 'z';
            line++;
        } else {
            value <<= 8 * (4 - b);  // missing bytes as zeros, their digits dropped
            char digits[5];
            for (int k = 4; k >= 0; k--) {
                digits[k] = static_cast<char>(value % 85 + 33);
                value /= 85;
            }
            out.append(digits, static_cast<size_t>(b + 1));
            line += b + 1;
        }
        if (line > 64) {
            out += '\n';
            line = 0;
        }
    };
    uint32_t value = 0;
    int held = 0;
    for (uint8_t byte : bytes) {
        value = value << 8 | byte;
        if (++held == 4) {
            flush(value, 4);
            value = 0;
            held = 0;
        }
    }
    if (held) flush(value, held);
    out += "~>\n";
    return out;
}

namespace {

// Fewer than two values count as evenly spaced; otherwise every step must
// be within 1e-4 of the mean step, which must be positive.
bool evenly_spaced(const float *v, int32_t n) {
    if (n < 2) return true;
    float step = (v[n - 1] - v[0]) / static_cast<float>(n - 1);
    if (!(step > 0)) return false;
    for (int32_t k = 1; k < n; k++)
        if (!(std::fabs((v[k] - v[k - 1]) / step - 1) <= 0.0001f)) return false;
    return true;
}

void inline_image(pdf_document &d, const float *x, const float *y, const float *z, int32_t nx, int32_t ny,
                  float zlo, float zhi, float missing) {
    const float *w = bgrp();
    auto N = static_cast<long>(d.pdf_image_map.size());
    double scale = static_cast<double>(N) / (static_cast<double>(zhi) - zlo);
    double X0 = w[x_scale] * x[0] + w[x_offset], X1 = w[x_scale] * x[nx - 1] + w[x_offset];
    double Y0 = w[y_scale] * y[0] + w[y_offset], Y1 = w[y_scale] * y[ny - 1] + w[y_offset];
    pdf_begin(d, kind_fill);
    std::string out = "q\n";
    c_format(out, "%.4f 0 0 %.4f %.4f %.4f cm\n", std::fabs(X1 - X0), std::fabs(Y1 - Y0), X0, Y0);
    c_format(out, "BI\n/Width %d\n/Height %d\n/BitsPerComponent %d\n/ColorSpace /%s\n/Filter /%s\nID\n", nx - 1,
             ny - 1, 8, d.pdf_rgb ? "DeviceRGB" : "DeviceGray", "ASCII85Decode");
    int per = d.pdf_rgb ? 3 : 1;
    std::vector<uint8_t> samples;
    samples.reserve(static_cast<size_t>(nx - 1) * static_cast<size_t>(ny - 1) * static_cast<size_t>(per));
    // The image's first row is its top: the last y interval.
    for (int32_t j = ny - 2; j >= 0; j--) {
        for (int32_t i = 0; i <= nx - 2; i++) {
            float v = z[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(nx - 1)];
            long row;
            if (v == missing || std::isnan(v)) {
                row = d.pdf_background - 1;
            } else {
                double k = std::trunc((static_cast<double>(v) - zlo) * scale);
                long idx = k < 0 ? 0 : k > static_cast<double>(N - 1) ? N - 1 : static_cast<long>(k);
                row = d.pdf_image_map[static_cast<size_t>(idx)] - 1;
            }
            for (int c = 0; c < per; c++)
                samples.push_back(static_cast<uint8_t>(d.pdf_colours[static_cast<size_t>(row * per + c)] * 255));
        }
    }
    out += pdf_ascii85(samples);
    out += "EI\nQ\n";
    pdf_write(d, out);
}

// A row's cells offered one by one; equal neighbours are merged and a run
// is painted when it ends (missing cells never).
struct cell_run {
    pdf_document &d;
    bool pending = false;
    long code = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    static constexpr long missing_code = -9999;

    void offer(double a, double b, double c, double e, long cell_code) {
        if (pending && cell_code == code) {
            x1 = c, y1 = e;
            return;
        }
        end();
        pending = true;
        code = cell_code, x0 = a, y0 = b, x1 = c, y1 = e;
    }
    void end() {
        if (pending && code != missing_code) {
            float *w = bgrp();
            float saved = w[col];
            w[col] = static_cast<float>(code);
            pdf_begin(d, kind_cells);
            std::string out;
            c_format(out, "%.4f %.4f %.4f %.4f re f\n", x0, y0, x1 - x0, y1 - y0);
            pdf_write(d, out);
            w[col] = saved;
        }
        pending = false;
    }
};

void rectangles(pdf_document &d, const float *x, const float *y, const float *z, int32_t nx, int32_t ny, float zlo,
                float zhi, float missing) {
    const float *w = bgrp();
    auto N = static_cast<long>(d.pdf_image_map.size());
    float scale = static_cast<float>(N - 1) / (zhi - zlo);
    std::vector<double> X(static_cast<size_t>(nx)), Y(static_cast<size_t>(ny));
    for (int32_t i = 0; i < nx; i++) X[static_cast<size_t>(i)] = w[x_scale] * x[i] + w[x_offset];
    for (int32_t j = 0; j < ny; j++) Y[static_cast<size_t>(j)] = w[y_scale] * y[j] + w[y_offset];
    cell_run run{d};
    for (int32_t j = 0; j <= ny - 2; j++) {
        for (int32_t i = 0; i <= nx - 2; i++) {
            float v = z[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(nx - 1)];
            long code = cell_run::missing_code;
            if (v != missing && std::isfinite(v)) {
                // Far values are held to a code the colour rule folds into the map.
                double c = std::trunc((static_cast<double>(v) - zlo) * scale + 1.0);
                code = static_cast<long>(std::fmax(-1e6, std::fmin(1e6, c)));
            }
            auto ui = static_cast<size_t>(i), uj = static_cast<size_t>(j);
            run.offer(X[ui], Y[uj], X[ui + 1], Y[uj + 1], code);
        }
        run.end();
    }
}

bool all_finite(const float *v, int32_t n) {
    for (int32_t k = 0; k < n; k++)
        if (!std::isfinite(v[k])) return false;
    return true;
}

}  // namespace

void pdf_image(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
               const int32_t *nz, const float *zlo, const float *zhi, const float *missing, evaluator_record *ev) {
    pdf_document *d = pdf_current();
    // A grid needs two boundaries on each axis.
    if (!d || *nx < 2 || *ny < 2) return;
    long cells = static_cast<long>(*nx - 1) * (*ny - 1);
    if (*nz < cells)
        s_error(ev, "Image of %d cells does not fill a %d by %d grid", static_cast<int>(*nz), static_cast<int>(*nx),
                static_cast<int>(*ny));
    if (!all_finite(x, *nx) || !all_finite(y, *ny)) return;
    float lo = *zlo, hi = *zhi;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi) lo -= 0.5f, hi += 0.5f;
    bool even = evenly_spaced(x, *nx) && evenly_spaced(y, *ny);
    pdf_burst(*d, ev, [&] {
        // The adjusted range stays here: the caller's values may be the
        // constants of an S function's body.
        if (even) {
            inline_image(*d, x, y, z, *nx, *ny, lo, hi, *missing);
        } else {
            rectangles(*d, x, y, z, *nx, *ny, lo, hi, *missing);
        }
    });
}
