// Text placement over the text primitive ztextz_: multi-line strings,
// numbers, margin and outer-margin text, titles and the running head; the
// character geometry drivers use; the out-of-bounds report of a string.
// Every routine that changes xpd, srt, crt, adj, the expansion or the
// outer-margin mode for its own use sets it back before returning.
#include "graphics/plots/text.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/layout.h"

// Draws strings and numbers at user coordinates or in the margins, and computes the character step
// along a rotated string. Except in legnhz_, text reaches ztextz_ through legnpz_, which cuts it
// into lines and steps between them with zcrlfz_. Titles go through mtextz_, which picks the
// position and rotation, and then gtextz_, which turns the margin line into a coordinate. Settings
// such as srt and adj are shared words of bgrp() read during the call, so they are set before a
// nested call and put back after it.
KELB_ARG_SIGNATURES(grz_text_signatures) = {
    {"intz_", "x:real[1] y:real[1] i:int[1]"},
    {"realz_", "x:real[1] y:real[1] v:real[1]"},
    {"zcrlfz_", "x:real[1] y:real[1] k:real[1]"},
    {"zcposz_", "dx:real[1] dy:real[1] w:real[1] ux:real[1] uy:real[1] rotated:int[1]"},
};

namespace {

using namespace bgrp_word;

constexpr size_t longest_line = 511;
constexpr float degrees = 0.0174533f;

// The text of a buffer up to its NUL.
std::string_view text_of(const char *s, size_t len) {
    size_t k = 0;
    while (k < len && s[k]) k++;
    return {s, k};
}

// Calls f(line, ended_at_newline) for each line as legnpz_ splits them: at
// newlines, ending at a NUL or after 511 characters.
template <typename F> void for_each_line(std::string_view s, F f) {
    // The limit covers the whole string, newlines included, not each line: 300 characters, a
    // newline and 300 more leave 210 for the second line.
    if (s.size() > longest_line) s = s.substr(0, longest_line);
    size_t start = 0;
    for (;;) {
        size_t nl = s.find('\n', start);
        // The last piece is passed on even when empty, so "a\n" gives "a" with true and then ""
        // with false, and an empty string gives one empty line.
        if (nl == std::string_view::npos) return f(s.substr(start), false);
        f(s.substr(start, nl - start), true);
        start = nl + 1;
    }
}

void draw_line(float x, float y, std::string_view line, float adj) {
    // An empty line draws nothing, but legnpz_ still steps past it, so blank lines keep their
    // height.
    if (line.empty()) return;
    const int32_t n = static_cast<int32_t>(line.size());
    ztextz_(&x, &y, line.data(), &n, &adj, line.size());
}

void set_rotation(float degrees_value) {
    float *w = bgrp();
    // Both words change together so that characters turn with their string; zcposz_ treats a
    // difference between them as rotated characters.
    w[srt] = degrees_value, w[crt] = degrees_value;
    zcsizz_();
}

// The line buffer drawn with textz_, then emptied.
void draw_line_buffer(float x, float y) {
    line_buffer_record &b = line_buffer();
    int32_t n = b.fill_count < line_buffer_size ? b.fill_count : line_buffer_size;
    // The text is copied out before the buffer is cleared, with the count held between 0 and the
    // buffer size.
    std::string text(b.line_text, static_cast<size_t>(n > 0 ? n : 0));
    line_buffer_clear();
    textz_(&x, &y, text.c_str(), text.size());
}

}  // namespace

extern "C" {

// Moves the point k character heights at right angles to the string. At rotation 0 a k of -1
// lowers y by h / w[uin + 1]; at 90 degrees it raises x by h / w[uin] instead.
void zcrlfz_(float *x, float *y, const float *k) {
    const float *w = bgrp();
    float a = w[srt] * degrees, h = w[cin + 1];
    *x = *x - *k * h * std::sin(a) / w[uin];
    *y = *y + *k * h * std::cos(a) / w[uin + 1];
}

void legnpz_(const float *x, const float *y, const char *s, const float *adj, size_t s_len) {
    // The position is stepped in local copies, so the caller's x and y stay as they were.
    float px = *x, py = *y;
    const float a = *adj, down = -1;
    for_each_line(text_of(s, s_len), [&](std::string_view line, bool more) {
        draw_line(px, py, line, a);
        if (more) zcrlfz_(&px, &py, &down);
    });
    bgrp()[used] = 1.0f;
}

void textz_(const float *x, const float *y, const char *s, size_t s_len) {
    const float a = bgrp()[adj];
    legnpz_(x, y, s, &a, s_len);
}

void textlz_(const float *x, const float *y, const char *s, size_t s_len) {
    const float a = 0;
    legnpz_(x, y, s, &a, s_len);
}

void textcz_(const float *x, const float *y, const char *s, size_t s_len) {
    const float a = 0.5f;
    legnpz_(x, y, s, &a, s_len);
}

void textrz_(const float *x, const float *y, const char *s, size_t s_len) {
    const float a = 1;
    legnpz_(x, y, s, &a, s_len);
}

void intz_(const float *x, const float *y, const int32_t *i) {
    line_buffer_clear();
    const int32_t width = 0;
    enci00_(i, &width);
    draw_line_buffer(*x, *y);
}

void realz_(const float *x, const float *y, const float *v) {
    line_buffer_clear();
    const int32_t one = 1;
    int32_t fw = 0, fd = 0, fe = 0;
    rdtfmt_(v, &one, &fw, &fd, &fe);
    // Only fd and fe carry over from rdtfmt_; encr00_ gets fw as 0.
    fw = 0;
    encr00_(v, &fw, &fd, &fe);
    draw_line_buffer(*x, *y);
}

void legnhz_(const float *x, const float *y, const char *s, const int32_t *n, const float *adj, size_t s_len) {
    // The count is held to 0..s_len, so 12 with a 5-byte buffer draws 5. Neither a newline nor a
    // NUL is looked for here.
    int32_t k = *n < 0 ? 0 : *n;
    if (static_cast<size_t>(k) > s_len) k = static_cast<int32_t>(s_len);
    ztextz_(x, y, s, &k, adj, s_len);
    bgrp()[used] = 1.0f;
}

void gtextz_(const int32_t *side, const float *line, const float *at, const char *s, size_t s_len) {
    float *w = bgrp();
    // Read before xpd changes and zscalz_ runs, so the half-step below uses the values from the
    // caller's state.
    const float em_x = w[em], em_y = w[em + 1];
    const bool expanded = w[xpd] <= 0.5f;
    if (expanded) {
        w[xpd] = 1.0f;
        zscalz_();
    }
    const float rotation = w[srt], a = w[adj];
    float p = 0;
    zmtouz_(side, line, &p);
    const int32_t sd = *side;
    // The offsets make the remainder about 1 when the text runs along its side: side 1 at rotation
    // 0 gives 361 mod 180 = 1, side 2 at 90 gives 541 mod 180 = 1. The test below 2 accepts about
    // a degree either way; side 1 at 90 gives 91 and gets no shift.
    const float A = sd % 2 == 1 ? 361.0f : 451.0f;
    if (std::trunc(std::fmod(std::fabs(rotation + A), 180.0f)) < 2) {
        switch (sd) {
        case 1: p -= 0.5f * em_y; break;
        case 2: p -= 0.5f * em_x; break;
        case 3: p += 0.5f * em_y; break;
        default: p += 0.5f * em_x; break;
        }
    }
    float px = sd % 2 == 1 ? *at : p, py = sd % 2 == 1 ? p : *at;
    legnpz_(&px, &py, s, &a, s_len);
    if (expanded) {
        w[xpd] = 0.0f;
        zscalz_();
    }
}

void mtextz_(const int32_t *side, const float *line, const char *s, size_t s_len) {
    if (*side < 1) return;
    float *w = bgrp();
    // Sides above 4 wrap round, so 5 acts as 1 and 6 as 2.
    const int32_t sd = (*side - 1) % 4 + 1;
    // adj sets both the place along the side and, through gtextz_, the justification there. On an
    // axis from 0 to 10, 0.5 centres the text at 5 and 1 ends it at 10.
    const float at = sd % 2 == 1 ? w[usr] + w[adj] * (w[usr + 1] - w[usr])
                                 : w[usr + 2] + w[adj] * (w[usr + 3] - w[usr + 2]);
    const float wanted = sd % 2 == 1 ? 0.0f : 90.0f, former = w[srt];
    const bool turn = std::fabs(wanted - former) > 1;
    // The turn must come before gtextz_, which reads srt to decide on its shift.
    if (turn) set_rotation(wanted);
    gtextz_(&sd, line, &at, s, s_len);
    if (turn) set_rotation(former);
}

void otextz_(const int32_t *side, const float *line, const char *s, size_t s_len) {
    // When the outer-margin mode is already on it is left on, so only a mode switched on here is
    // switched off again.
    if (bgrp()[omo] > 0.5f) return mtextz_(side, line, s, s_len);
    const int32_t on = -1, off = 0;
    spomoz_(&on);
    mtextz_(side, line, s, s_len);
    spomoz_(&off);
}

void titlez_(const char *s1, const char *s2, const char *s3, size_t l1, size_t l2, size_t l3) {
    float *w = bgrp();
    const float saved = w[adj], L = w[mgp], L1 = L + 1;
    // mtextz_ takes adj from the shared state, so centring the titles means changing it for these
    // calls.
    w[adj] = 0.5f;
    const int32_t bottom = 1, left = 2;
    mtextz_(&bottom, &L, s2, l2);
    mtextz_(&bottom, &L1, s1, l1);
    mtextz_(&left, &L, s3, l3);
    w[adj] = saved;
}

void ptitle_(const char *main, const char *s2, const char *s3, const char *s4, size_t l1, size_t l2, size_t l3,
             size_t l4) {
    float *w = bgrp();
    const float saved = w[adj], L = w[mgp], L1 = L + 1, top_line = 1.5f;
    w[adj] = 0.5f;
    const int32_t bottom = 1, left = 2, top = 3;
    mtextz_(&bottom, &L, s3, l3);
    mtextz_(&bottom, &L1, s2, l2);
    mtextz_(&left, &L, s4, l4);
    // The ratio is taken before the size changes, so the second spcexz_ can set it back: 0.5 over
    // 0.25 gives c = 2, the main title uses 3, then 2 returns.
    const float c = w[cex_abs] / w[base_cex], big = 1.5f * c;
    spcexz_(&big);
    mtextz_(&top, &top_line, main, l1);
    spcexz_(&c);
    w[adj] = saved;
}

void runhd_(const char *title, const int32_t *page, size_t title_len) {
    std::string_view t = text_of(title, title_len);
    if (t.size() > longest_line) t = t.substr(0, longest_line);
    // An empty title draws nothing, not even the page number.
    if (t.empty()) return;
    std::string head(t);
    if (*page > 0) head += " - Page " + std::to_string(*page);
    const int32_t top = 3;
    const float line = 0.5f;
    otextz_(&top, &line, head.c_str(), head.size());
}

void lenstz_(const char *s, float *width, int32_t *nmax, size_t s_len) {
    size_t longest = 0;
    for_each_line(text_of(s, s_len), [&](std::string_view line, bool) {
        // Width counts characters of equal advance: "ab\nabcd" gives 4 times the cin word.
        if (line.size() > longest) longest = line.size();
    });
    *nmax = static_cast<int32_t>(longest);
    *width = static_cast<float>(longest) * bgrp()[cin];
}

void zcposz_(float *dx, float *dy, float *w, float *ux, float *uy, int32_t *rotated) {
    const float *p = bgrp();
    const float a = p[srt] * degrees;
    *ux = std::cos(a) / p[uin];
    *uy = std::sin(a) / p[uin + 1];
    const float d = std::fabs(p[srt] - p[crt]) * degrees;
    const float W = p[cin], H = p[cin + 1];
    if (d > 0.01f) {
        *rotated = -1;
        // The step is the distance from one edge of a W by H cell to the other along the string,
        // whichever pair of edges is met first. With W = 1 and H = 2, 30 degrees gives 1 / cos 30
        // = 1.155, and 90 degrees gives the height, 2.
        const float cd = std::fabs(std::cos(d)), sd = std::fabs(std::sin(d));
        *w = cd * H <= W * sd ? H / sd : W / cd;
    } else {
        *rotated = 0;
        *w = W;
    }
    *dx = *w * *ux;
    *dy = *w * *uy;
}

}  // extern "C"
