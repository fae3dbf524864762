// The parameter dump (one labelled line per selected parameter, built in the
// output line of compiled code), the reaction table of the block's words,
// the splitting of multi-line labels, reading locator points, waiting, and
// the entry points kept callable that do nothing.
#include <algorithm>
#include <cstring>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/layout.h"
#include "platform/platform.h"

namespace {

using namespace bgrp_word;

const float *W() { return bgrp(); }

// Writes the label, then moves the fill count out to pad so that the values of successive lines
// start in one column: "Color (col)" has 11 characters, and the count goes on to 30. The count is
// only raised, so a longer label is not cut and its values follow it directly.
void label(const char *text, int pad = 30) {
    const int32_t n = static_cast<int32_t>(std::strlen(text)), no = 0;
    encs00_(text, &n, &no, std::strlen(text));
    line_buffer_record &b = line_buffer();
    if (b.fill_count < pad) b.fill_count = pad;
}

void real(float v) {
    // All three format arguments carry the marker, which leaves the layout of the number to
    // encr00_.
    const int32_t marker = not_given_marker;
    encr00_(&v, &marker, &marker, &marker);
}

void reals(int from, int n) {
    for (int i = 0; i < n; i++) real(W()[from + i]);
}

// Truncates toward zero, so 2.9 prints as 2. The word must be finite and within int32_t, as the
// conversion is undefined otherwise.
void integer(float v) {
    const int32_t i = static_cast<int32_t>(v), zero = 0;
    line_append(" ");
    enci00_(&i, &zero);
}

void flag(bool on) {
    // True goes out as -1, a logical form that also passes the low-bit test in pdumpz_.
    const int32_t l = on ? -1 : 0, marker = not_given_marker;
    encl00_(&l, &marker);
}

// The block keeps a character as its code in a float, so 114 prints as r. A zero word gives an
// empty string.
void letter(float v) {
    const char c[2] = {static_cast<char>(static_cast<int>(v)), '\0'};
    line_append(c);
}

void text(const char *t) { line_append(t); }

// The separator comes on top of the leading space integer() writes, so the numbers stand two
// spaces apart.
void integers_spaced(int from, int n) {
    for (int i = 0; i < n; i++) {
        if (i) line_append(" ");
        integer(W()[from + i]);
    }
}

void emit(const int32_t *unit) { prtfil_(unit); }

}  // namespace

extern "C" {

// The flags count from 1 and the array must hold 56 of them. Flag 1 brings the heading and the
// trailer, flag 56 the raw words, and the table covers the rest.
void pdumpz_(const int32_t *unit, const int32_t *flags) {
    // Only the low bit counts: -1 and 1 select a line, 0 and 2 do not.
    auto on = [&](int f) { return (flags[f - 1] & 1) != 0; };
    const float *w = W();
    // Drops any half-built line. There is no later clear, so the code relies on prtfil_ to leave
    // the buffer ready for the next line.
    line_buffer_clear();
    if (on(1)) {
        emit(unit);
        emit(unit);
        text("Dump of Graphical parameters:");
        emit(unit);
    }
    struct line {
        int flag;
        const char *label;
        // A plain function pointer, so the lambdas cannot capture w and read the block through W()
        // instead.
        void (*values)();
    };
    // Each line's values; the table keeps the dump's order.
    static constexpr line lines[] = {
        {2, "1 char. space (1em)", [] { reals(em, 2); text(" (user co-ords)"); }},
        {3, "Label accuracy (acc)", [] { reals(acc, 1); }},
        {4, "String justification (adj)", [] { reals(adj, 1); }},
        {6, nullptr, nullptr},
        {8, "Box type (bty)", [] { letter(W()[bty]); }},
        {10, "Char expansion (rel) (cex)", [] { real(W()[cex_abs] / W()[base_cex]); }},
        {11, "Char (inches) (cin)", [] { reals(cin, 2); }},
        {12, "Color (col)", [] { reals(col, 1); }},
        {13, "Char & string rotn (crt)", [] { reals(crt, 1); reals(srt, 1); text(" (degrees)"); }},
        {15, "Character size mode (csm)", [] { letter(W()[csm] == 0 ? 'a' : 'r'); }},
        {16, "Char height (rel) (csr)", [] { reals(csr, 1); }},
        {18, "Char (user co-ords) (cxy)", [] { reals(cxy, 2); }},
        {20, "Device code (dev)", [] { reals(dev, 1); }},
        {21, "Device in inches (din)", [] { reals(din, 2); }},
        {23, "Error mode (1=fatal) (err)", [] { integer(W()[err]); }},
        {24, "Exponential format (exp)", [] { integer(W()[exp]); }},
        {25, "Figure region (fig)", [] { reals(fig, 4); }},
        {26, "Figure (inches) (fin)", [] { reals(fin, 2); }},
        {22, "Font (fnt)", [] { integer(W()[font]); }},
        {27, "Current frame (frm)", [] { reals(frm, 1); }},
        {28, "Figure type (fty)", [] { letter(W()[fty]); }},
        {29, "Grid ints & labs (lab)", [] { integers_spaced(lab, 3); }},
        {30, "Label style (las)", [] { integer(W()[las]); }},
        {31, "Last plotting pos  (lpp)", [] { reals(lpp, 2); }},
        {32, "Line type (lty)", [] { reals(lty, 1); }},
        {33, "Line width (rel) (lwd)", [] { reals(lwd, 1); }},
        {34, "Margins (mar)", [] { for (int i = 0; i < 4; i++) real(W()[mai + i] / margin_line_inches()); }},
        {35, "Margin expansion (mex)", [] { reals(mex, 1); }},
        {36, "Multiple figures (mfg)", [] { integers_spaced(mfg, 4); }},
        {37, "Margin parameters (mgp)", [] { reals(mgp, 3); }},
        {38, "Next char position (ncp)", [] { reals(ncp, 2); }},
        {40, "New figure (new)", [] { flag(W()[used] < 0.5f); }},
        {41, "Outer margins (omd)", [] { reals(omd, 4); }},
        {42, "Outer margins on (omo)", [] { flag(W()[omo] > 0.5f); }},
        {43, "Plotting char (pch)", [] { if (W()[pch] > 32) letter(W()[pch]); else integer(W()[pch]); }},
        {44, "Plotting region (pin)", [] { reals(pin, 2); text(" (inches)"); }},
        {45, "Plotting region (plt)", [] { reals(plt, 4); }},
        {46, "Plot type (pty)", [] { letter(W()[pty]); }},
        {47, "Raster size (rsz)", [] { reals(rsz, 2); text(" (inches)"); }},
        {50, "Smoothness (smo)", [] { reals(smo, 1); }},
        {51, "Tick size (tck)", [] { reals(tck, 1); text(" (fr of plot)"); }},
        {52, "Time series parms (tsp)", [] { reals(tsp, 3); }},
        {53, "User co-ord unit (uin)", [] { reals(uin, 2); text(" (inches)"); }},
        {54, "User co-ords (usr)", [] { reals(usr, 4); }},
        {55, "Expanded mode (xpd)", [] { flag(W()[xpd] > 0.5f); }},
    };
    // Lines come out in table order, not flag order: 22 prints after 26. Flags without an entry,
    // such as 5 or 14, print nothing.
    for (const line &l : lines) {
        if (!on(l.flag)) continue;
        // This entry has a null label and no value function, so it must be handled before the
        // general path below uses them. One flag gives two lines, side 1 from the x words and side
        // 2 from the y words.
        if (l.flag == 6) {
            for (int side = 1; side <= 2; side++) {
                label("Axis parameters (axp)", 24);
                text("Side");
                integer(static_cast<float>(side));
                text(" ");
                letter(w[side == 1 ? xaxt : yaxt]);
                text(" ");
                letter(w[side == 1 ? xaxs : yaxs]);
                reals(side == 1 ? xaxp : yaxp, 3);
                emit(unit);
            }
            continue;
        }
        label(l.label);
        l.values();
        emit(unit);
    }
    if (on(56)) {
        text("Special parameters:");
        emit(unit);
        // Prints words 0 to 39, five to a line; row 3, column 2 is word 17.
        for (int row = 0; row < 8; row++) {
            for (int k = 0; k < 5; k++) {
                line_buffer_record &b = line_buffer();
                // Columns begin at 10, 20 and so on to 50. A number that runs past the next stop
                // is kept whole and pushes its neighbour right.
                if (b.fill_count < 10 * (k + 1)) b.fill_count = 10 * (k + 1);
                real(w[row * 5 + k]);
            }
            emit(unit);
        }
    }
    if (on(1)) {
        text("End of parameter dump");
        emit(unit);
        emit(unit);
        emit(unit);
    }
}

void dumpaz_() {
    int32_t flags[56];
    // With -1 in all 56 flags the low bit is set everywhere, so the whole dump is selected.
    std::fill(flags, flags + 56, -1);
    const int32_t two = 2;
    pdumpz_(&two, flags);
}

// The caller's array must have room for 131 classes, indexed by word number. Words not named here
// stay 0, and where ranges meet the later assignment wins.
void reactz_(int32_t *classes) {
    std::fill(classes, classes + 131, 0);
    for (int w : {srt, cex_abs, crt, cin, cin + 1}) classes[w] = 1;
    // This range and the next run across several parameters, so they depend on the order of the
    // words in the layout; moving a word there can change its class.
    for (int w = plt; w <= fig + 3; w++) classes[w] = 2;
    for (int w = usr; w <= xpd; w++) classes[w] = 2;
    for (int w = mai; w <= mai + 3; w++) classes[w] = 3;
    classes[pty] = 3;
    for (int w = mfg; w <= mfg + 3; w++) classes[w] = 4;
    for (int w = omd; w <= omd + 3; w++) classes[w] = 4;
    classes[fty] = 4;
}

// Takes one line per call, with pos as the 1-based cursor kept by the caller. For "ab\ncd" and pos
// 1 the first call gives ab, n 2, pos 4 and more -1; the next gives cd with more 0. The output
// gets no terminating NUL, so n is its only length.
void strarg_(const char *text_in, char *line_out, int32_t *n, int32_t *pos, int32_t *more,
             size_t text_len, size_t line_len) {
    *more = 0;
    *n = 0;
    // Bounded by both buffers' hidden lengths as well as by 511 characters.
    while (*pos >= 1 && *pos <= 511 && static_cast<size_t>(*pos) <= text_len) {
        char c = text_in[*pos - 1];
        // Advancing before the tests consumes the newline, so the next call starts on the
        // following line.
        ++*pos;
        if (c == '\n') {
            *more = -1;
            return;
        }
        if (c == '\0') return;
        // Characters beyond the output's length are dropped, but scanning goes on to the newline;
        // stopping here would hand the tail over as a line of its own.
        if (static_cast<size_t>(*n) >= line_len) continue;
        line_out[(*n)++] = c;
    }
}

void inputz_(float *x, float *y, int32_t *nread, const int32_t *nmax) { zrdpnz_(x, y, nread, nmax); }

void xsleep_(const int32_t *n) { Win32Sleep(*n, 0); }

void fdump_() {}
void fixarg_(void *, void *, void *, void *) {}
// Writes 0 so that the caller's variable has a defined value.
void zsizez_(int32_t *n) { *n = 0; }

}  // extern "C"
