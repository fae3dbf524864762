// The device-independent primitives: every plot reaches a device through
// them.  With the option show on they call the current device's operation
// and record it in its display list; with show off they append calls to
// the picture being built.  Every argument by address; a character
// argument has a hidden length after all the pointers (as .Fortran passes it).
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

struct evaluator_record;

extern "C" {
S_EXPORT void zpntsz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void zlinsz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void zpolyz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void ztextz_(const float *x, const float *y, const char *s, const int32_t *n,
                      const float *adj, size_t s_len);
S_EXPORT void zsegsz_(const float *x0, const float *y0, const float *x1, const float *y1,
                      const int32_t *n);
S_EXPORT void zimagz_(const float *x, const float *y, const float *z, const int32_t *nx,
                      const int32_t *ny, const int32_t *nz, const float *zmin, const float *zmax,
                      const float *blank);
S_EXPORT void zhookz_(const int32_t *code, float *values, int32_t *n, float *results,
                      int32_t *n_results);
S_EXPORT void zejecz_();
S_EXPORT void zwrapz_();
S_EXPORT void zseekz_(const int32_t *ix, const int32_t *iy);
S_EXPORT void zlinez_(const int32_t *ix, const int32_t *iy);
S_EXPORT void zptchz_(const char *c, const float *rotation, size_t c_len);
S_EXPORT void zlengz_(const char *s, float *result, size_t s_len);
S_EXPORT void zquxyz_(int32_t *ix, int32_t *iy, int32_t *status);
S_EXPORT void zrdpnz_(float *x, float *y, int32_t *n_read, const int32_t *n_max);
S_EXPORT void zflshz_();
S_EXPORT void zsavez_(const char *s, const int32_t *length, size_t s_len);
S_EXPORT void zrfshz_();
S_EXPORT void zsmodz_(const char *mode, size_t mode_len);
// The interactive brush and spin plots: the addresses go to the device's
// operation as they came (the hidden lengths dropped); nothing is recorded.
S_EXPORT void zbrshz_(const float *data, const int32_t *nrow, const int32_t *ncol, const int32_t *hist,
                      const int32_t *spin, const int32_t *collab, const char *collabtext, const int32_t *rowlab,
                      const char *rowlabtext, const int32_t *highlight, int32_t *chosen, int32_t *count,
                      size_t collabtext_len, size_t rowlabtext_len);
S_EXPORT void zspinz_(const float *x, const int32_t *nrow, const int32_t *ncol, const int32_t *collab,
                      const char *collabtext, const char *typetext, const int32_t *highlight,
                      size_t collabtext_len, size_t typetext_len);
S_EXPORT void zinitz_();
S_EXPORT void zparmz_();
S_EXPORT void zintrz_();
S_EXPORT void S_set_graphics_ask(int32_t *flag);
S_EXPORT int32_t devvaxisz_(const int32_t *side, const float *labline, const float *axline,
                            const float *at, const float *values, const int32_t *strings,
                            const int32_t *n, const int32_t *lablen, const int32_t *c);
S_EXPORT void devvaxiszdone_(const int32_t *side);
S_EXPORT int32_t S_do_high_level_axis(int32_t *flag);
}

// The pen moves of one call of a generic operation (a polyline, a set of
// segments): the current device is looked up and checked for seek,
// line-to and flush once, with the guard's error when one is missing, and
// its operations are then called directly.  The device-call flag is held
// set across the run; end() clears it (also for a report printed
// between moves; resume() sets it again).  An error raised by the device
// leaves the flag set, as the guard does, so that the stop of the task
// lets the device end its page.
class pen_run {
  public:
    pen_run();
    void seek(int32_t ix, int32_t iy) const { seek_(&ix, &iy, ev_); }
    void line_to(int32_t ix, int32_t iy) const { line_(&ix, &iy, ev_); }
    void flush() const { flush_(ev_); }
    void end() const { *in_call_ = 0; }
    void resume() const { *in_call_ = 1; }

  private:
    void (*seek_)(const int32_t *, const int32_t *, evaluator_record *);
    void (*line_)(const int32_t *, const int32_t *, evaluator_record *);
    void (*flush_)(evaluator_record *);
    evaluator_record *ev_;
    int *in_call_;
};

// The new-page prompt (graphics.ask when there is one, else a line of input).
void call_ask(evaluator_record *ev);
// True while the option show is on (drawing mode).
bool drawing_mode(evaluator_record *ev);
// Raises "Inactive device or unimplemented device primitive" unless the
// current device is usable and has the operation.
void require_operation(bool present, evaluator_record *ev);
