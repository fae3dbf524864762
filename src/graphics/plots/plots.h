// The graphics library: the layout of figures and plots over the graphical
// parameter block of the current device (margins, multiple figures, outer
// margins, defaults, setting parameters by name), scales and axes (also
// logarithmic and time axes), lines and clipping, text placement, hatching,
// contours, perspective plots, the charts, the map of the United States and
// the recording device; and the one road by which a driver opens a device.
// The routines of compiled code's convention take every argument by address
// (REAL is single precision; the hidden length of a character argument
// comes after all the pointers).
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct engine_record;
struct evaluator_record;
struct device_record;
struct device_template;

// ---- Starting the device layer and opening a driver's device ----

// The table with the null device (11 x 8.5 inches at 300 rasters per inch)
// current and the library's defaults; called once by the session start-up.
void device_init(evaluator_record *ev);
// A new device from the template, made current; set_up fills the device
// words 0-38 of the block (zero on entry) and the private state, and may
// raise an error, in which case the device is taken back and the one
// current before is current again.  Then the defaults, and new = 1.
device_record *open_device(const device_template &tmpl,
                           const std::function<void(device_record &, float *)> &set_up,
                           evaluator_record *ev);

// ---- Layout, setters, multiple figures, outer margins, defaults and setting by name ----

extern "C" {
S_EXPORT void zcsizz_();
S_EXPORT void zscalz_();
S_EXPORT void zzfigz_();
S_EXPORT void zzpltz_();
S_EXPORT void zzcsmz_(const int32_t *k);
S_EXPORT void infigz_(const float *w, const float *h);
S_EXPORT void drfigz_(const float *x1, const float *x2, const float *y1, const float *y2);
S_EXPORT void spptyz_(const char *type, size_t type_len);
S_EXPORT void drpltz_(const float *x1, const float *x2, const float *y1, const float *y2);
S_EXPORT void inpltz_(const float *w, const float *h);
S_EXPORT void setscr_(const float *scr, const int32_t *n);
S_EXPORT void spmarz_(const float *b, const float *l, const float *t, const float *r);
S_EXPORT void spmexz_(const float *mex);
S_EXPORT void spcexz_(const float *cex);
S_EXPORT void spcsiz_(const float *h);
// ---- multiple figures, page advance, outer margins ----
S_EXPORT void beginz_();
S_EXPORT void mfrowz_(const int32_t *nr, const int32_t *nc);
S_EXPORT void mfcolz_(const int32_t *nr, const int32_t *nc);
S_EXPORT void setmf_(const int32_t *n, const float *ratio, const int32_t *maxrc, int32_t *nrow,
                     int32_t *ncol, const int32_t *byrow);
S_EXPORT void rsetmf_();
S_EXPORT void spomiz_(const float *b, const float *l, const float *t, const float *r);
S_EXPORT void spomaz_(const float *b, const float *l, const float *t, const float *r);
S_EXPORT void quomiz_(float *b, float *l, float *t, float *r);
S_EXPORT void quomaz_(float *b, float *l, float *t, float *r);
S_EXPORT void spomoz_(const int32_t *on);
S_EXPORT int32_t grzset_(const int32_t *args, const int32_t *save);
// Ends the command with an error naming the argument when the plain vector
// entry cannot be changed to the mode wanted (character to a number, a number
// to character): "col must be numeric, not character".  Entries of other
// modes, and changes the coercion makes, pass.
void refuse_impossible_mode(int32_t entry, int32_t wanted, const char *argument);
S_EXPORT void xsleep_(const int32_t *n);
}

// ---- Axis scales ----

extern "C" {
S_EXPORT void zuintz_(float *xmin, float *xmax, int32_t *n, float *dist);
}

// ---- Axes: the linear axis set-ups, ticks, axis lines and labels ----

extern "C" {
// Label code c: 0 ticks only; |c| 1 positions, 2 values, 3+ strings (char
// indices); above 9 one common format; negative: labels without ticks.
S_EXPORT void vaxisz_(const int32_t *side, const float *labline, const float *axline, const float *at,
                      const float *values, const int32_t *strings, const int32_t *n, const int32_t *lablen,
                      const int32_t *c);
S_EXPORT void ytickz_(const float *y, const int32_t *n, const float *x0, const float *x1);
// ---- linear axes ----
S_EXPORT void stdaxz_(const int32_t *side, const char *style, const float *lo, const float *hi, const int32_t *n,
                      const int32_t *what, size_t style_len);
S_EXPORT void saxisz_(const int32_t *side, const int32_t *ticks, const int32_t *labels);
}

// A LOGICAL argument: true when its lowest bit is set.
inline bool logical_true(const int32_t *l) { return (*l & 1) != 0; }

// A label string of the index memory, up to its NUL (at most 511
// characters); an index outside the memory gives the empty string.
std::string string_label(int32_t index);

// ---- Logarithmic and time-series axes ----

extern "C" {
S_EXPORT void logaxz_(const int32_t *side, const char *style, const float *lo, const float *hi, const int32_t *n,
                      const int32_t *what, size_t style_len);
S_EXPORT void laxisz_(const int32_t *side, const int32_t *ticks, const int32_t *labels);
S_EXPORT void logtrn_(float *x, const int32_t *n);
S_EXPORT void timaxz_(const int32_t *side, const char *style, const float *start, const float *end,
                      const float *freq, const int32_t *what, size_t style_len);
S_EXPORT void taxisz_(const int32_t *side, const int32_t *ticks, const int32_t *labels);
}

// ---- Drawing over the primitives: lines, points, segments, polygons, dashes and marks ----

extern "C" {
S_EXPORT void linesz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void pointz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void polyz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void segmtz_(const float *x0, const float *y0, const float *x1, const float *y1,
                      const int32_t *n);
S_EXPORT void dmarkz_(const float *x, const float *y, const int32_t *n, const int32_t *pch);
// The segments between consecutive points less half a character height at
// each end (plot type "b"); vertical lines from the base (type "h").
S_EXPORT void dlinez_(const float *x, const float *y, const int32_t *n);
}

// ---- The generic device operations a driver may take for its own ----

extern "C" {
S_EXPORT void blinsz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void bsegsz_(const float *x0, const float *y0, const float *x1, const float *y1,
                      const int32_t *n);
S_EXPORT void bpntsz_(const float *x, const float *y, const int32_t *n);
// n characters of s justified by adj along the string about (x, y), one
// put-char each; the first outside the window ends the string.
S_EXPORT void btextz_(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                      size_t s_len);
// Hatches the polygon in a pattern of the colour number (col <= 0: nothing).
S_EXPORT void bpolyz_(const float *x, const float *y, const int32_t *n);
// One position typed on the session's input: status 0 read, -1 not.
S_EXPORT void bquxyz_(int32_t *ix, int32_t *iy, int32_t *status);
S_EXPORT void brdpnz_(float *x, float *y, int32_t *n, int32_t *nmax);
}

// ---- Hatching and shading ----

extern "C" {
// The polygon in user coordinates, lines spacing inches apart at angle degrees.
S_EXPORT void hatch_(const float *x, const float *y, const int32_t *n, const float *spacing, const float *angle);
S_EXPORT void bhtchz_(const float *z, const int32_t *nrow, const int32_t *ncol, const float *centre,
                      const float *width, const int32_t *horiz, const void *ignored, const float *colour,
                      const float *angle, const float *density);
}

// ---- Text placement ----

extern "C" {
S_EXPORT void textz_(const float *x, const float *y, const char *s, size_t s_len);
S_EXPORT void textlz_(const float *x, const float *y, const char *s, size_t s_len);
S_EXPORT void intz_(const float *x, const float *y, const int32_t *i);
S_EXPORT void realz_(const float *x, const float *y, const float *v);
S_EXPORT void legnhz_(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                      size_t s_len);
S_EXPORT void gtextz_(const int32_t *side, const float *line, const float *at, const char *s, size_t s_len);
S_EXPORT void mtextz_(const int32_t *side, const float *line, const char *s, size_t s_len);
S_EXPORT void otextz_(const int32_t *side, const float *line, const char *s, size_t s_len);
S_EXPORT void runhd_(const char *title, const int32_t *page, size_t title_len);
// Per-character step (dx, dy) and direction (ux, uy) in user units, the
// cell advance w in inches; rotated is -1 (true) when crt turns the
// characters against the string.
S_EXPORT void zcposz_(float *dx, float *dy, float *w, float *ux, float *uy, int32_t *rotated);
}

// ---- Plot types and simple figures ----

extern "C" {
S_EXPORT void typlot_(const float *x, const float *y, const int32_t *n, const char *type, size_t type_len);
S_EXPORT void zarowz_(const float *x0, const float *y0, const float *x1, const float *y1, const float *size,
                      const int32_t *open, const int32_t *relative);
S_EXPORT void boxz_();
}

// ---- Charts: bars, box plots, pies, legends, stars, the map's bounds ----

extern "C" {
S_EXPORT void bnamez_(const void *ignored1, const void *ignored2, const int32_t *n, const int32_t *horiz,
                      const float *at, const float *base, const int32_t *labels);
// ---- box plots ----
S_EXPORT void bxintz_(const float *stats, const int32_t *nbox, const int32_t *m);
S_EXPORT void bxxvz_(const int32_t *nbox, const int32_t *i, const float *widths, const int32_t *again, float *x,
                     float *w);
S_EXPORT void bxlabz_(const int32_t *labels, const int32_t *nbox, const int32_t *number, const float *widths);
S_EXPORT void nbxnz_(const float *stats, const float *x, const float *w, const float *boxcol,
                     const int32_t *medline, const int32_t *medmark, const float *medlwd, const float *medcol,
                     const float *medpch, const int32_t *conf, const float *confcol, const float *confangle,
                     const float *confdensity, const int32_t *notched, const float *notch, const float *whisklty,
                     const float *staplelty, const float *staplewid, const float *hook);
// ---- arcs, circles and pies ----
S_EXPORT void plarcz_(const float *xc, const float *yc, const float *r, const float *a1, const float *a2);
S_EXPORT void crclsz_(const float *x, const float *y, const float *r, const int32_t *n);
S_EXPORT void piez_(const float *x, const int32_t *n, const int32_t *labels, const float *size, const float *inner,
                    const float *outer, const int32_t *explode, const float *angle, const float *density,
                    const float *col, const int32_t *rotate);
// ---- legends ----
S_EXPORT void legndz_(const int32_t *n, const float *angle, const float *density, const float *col,
                      const float *fill, const float *lty, const float *lwd, const float *mark, const char *marks,
                      size_t marks_len, const int32_t *labels, const float *x, const float *y,
                      const int32_t *nxy, const int32_t *ncol, const int32_t *background);
// ---- star plots ----
S_EXPORT void stars_(float *x, const int32_t *n, const int32_t *p, const int32_t *full, const int32_t *scale,
                     const int32_t *radius, const char *type, const int32_t *labels, const int32_t *nlab,
                     const int32_t *head, const int32_t *max, const int32_t *byrow, int32_t *nrow, int32_t *ncol,
                     size_t type_len);
S_EXPORT void starsy_(float *x, const int32_t *n, const int32_t *p, const int32_t *full, const int32_t *scale,
                      const char *type, const int32_t *rays, const int32_t *labels, const int32_t *i,
                      size_t type_len);
S_EXPORT void usabdy_(float *x, float *y, int32_t *n, int32_t *k);
}

// ---- Contours of a surface on a rectangular grid ----

extern "C" {
S_EXPORT void cont2z_(const float *x, const int32_t *nx, const float *y, const int32_t *ny, const float *z,
                      const int32_t *ldz, const float *levels, const int32_t *nlev, const float *labcex);
S_EXPORT void S_contour(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
                        const float *levels, const int32_t *nlevels, const int32_t *draw, const int32_t *label,
                        const int32_t *method);
}

// ---- Perspective plots of a surface with hidden lines removed ----

extern "C" {
S_EXPORT void persp_(const float *z, const float *xlen, const float *ylen, const float *ex, const float *ey,
                     const float *ez, const int32_t *nx, const int32_t *ny, const int32_t *width,
                     const int32_t *height);
}

// ---- The recording device ----

// Echo modes: 0 keep the lines, 1 print them, 2 count nothing, 3 count the
// pen moves and their rasters in the library's state (benchmarks).
extern "C" S_EXPORT void S_recorder(const float *width, const float *height, const int32_t *echo);
// The same page whose points, lines and segments go through the generic
// operations down to seek and line-to.
extern "C" S_EXPORT void S_recorder_low(const float *width, const float *height, const int32_t *echo);
// Scripted answers of the read-pen and brush operations, from a file.
extern "C" S_EXPORT void S_recorder_answers(char **path);

// ---- What the benchmarks and tests watch of the recording device ----

// The pen moves and their length in rasters that the counting recorder
// (echo mode 3) has seen since the last reset.
void recorder_sink_counts(uint64_t *moves, uint64_t *length);
void recorder_reset_sink();
// Forgets the scripted answers of the read-pen and brush operations.
void recorder_drop_answers();

// ---- State: what the library keeps from one call to the next ----

// Frees the engine's record of this folder (null leaves it alone).
void drop_plots_state(engine_record &engine);
