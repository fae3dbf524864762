// The graphics engine: the graphical parameter block of the current device
// and its word numbers, the device table with its records (the types are
// in graphics/engine/device.h), the device-independent primitives that
// every drawing goes through (with the interrupt hook), display lists
// (dump, replay, rescale), picture objects, and the typesetter of
// mathematical annotation.  The library over the block is graphics/plots.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct engine_record;
struct evaluator_record;

// ---- The graphical parameter block of the current device ----

// 200 single-precision words, numbered from 0, that the device table swaps
// on every switch and the display lists record.  Word numbers are part of
// the display-list and driver formats: they never move.
namespace bgrp_word {
// ---- device words (0-38), set by a driver's open routine ----
constexpr int char_scaling = 0;  // 0: fixed character cells
constexpr int lpp = 5;           // last plotting position x, y (5, 6)
constexpr int lty = 7;
constexpr int lwd = 8;
constexpr int col = 9;
constexpr int unread10 = 10;
constexpr int srt = 13;
constexpr int pch = 14;
constexpr int ask = 15;
constexpr int scaled = 16;       // 3.0 after a successful zscalz_
constexpr int cex_abs = 17;      // absolute expansion; cex = word 17 / word 88
constexpr int cell_w = 19;       // character cell in rasters (19, 20)
constexpr int cell_h = 20;
constexpr int dev_x1 = 21;       // device extent in rasters (21-24)
constexpr int dev_x2 = 22;
constexpr int dev_y1 = 23;
constexpr int dev_y2 = 24;
constexpr int char_xoff = 25;    // reference point in the cell (25, 26)
constexpr int char_yoff = 26;
constexpr int raster_x = 27;     // inches per raster (27, 28)
constexpr int raster_y = 28;
constexpr int dev = 29;          // device code
constexpr int text_rotation = 30;
constexpr int clip = 31;         // clip rectangle in rasters: 31-34
constexpr int x_offset = 35;     // raster x = w35 + w36 * x
constexpr int x_scale = 36;
constexpr int y_offset = 37;     // raster y = w37 + w38 * y
constexpr int y_scale = 38;
constexpr int device_words = 39;
// ---- library words (39-130) ----
constexpr int plt = 39;          // 39-42
constexpr int fig = 43;          // 43-46
constexpr int crt = 47;
constexpr int frm = 48;
constexpr int mai = 49;          // 49-52: bottom, left, top, right
constexpr int mex = 53;
constexpr int pin = 54;          // 54, 55
constexpr int lab = 56;          // 56-58
constexpr int blk = 59;
constexpr int usr = 60;          // 60-63
constexpr int xpd = 64;
constexpr int tck = 65;
constexpr int cxy = 66;          // 66, 67
constexpr int csm = 68;
constexpr int rsz = 69;          // 69, 70
constexpr int em = 71;           // 1em: 71, 72
constexpr int cin = 73;          // 73, 74
constexpr int uin = 75;          // 75, 76
constexpr int font = 78;
constexpr int mfg = 79;          // 79-82: row, column, rows, columns
constexpr int csr = 83;
constexpr int unread84 = 84;
constexpr int ncp = 85;          // 85, 86
constexpr int base_cex = 88;
constexpr int omd = 89;          // 89-92
constexpr int smo = 93;
constexpr int err = 95;
constexpr int pty = 96;
constexpr int din = 97;          // 97, 98
constexpr int adj = 99;
constexpr int unread100 = 100;
constexpr int xaxt = 101;
constexpr int xaxs = 102;
constexpr int xaxp = 103;        // 103-105
constexpr int yaxt = 106;
constexpr int yaxs = 107;
constexpr int yaxp = 108;        // 108-110
constexpr int mgp = 111;         // 111-113
constexpr int las = 114;
constexpr int tsp = 115;         // 115-117
constexpr int bty = 118;
constexpr int omo = 119;
constexpr int used = 120;        // figure used; the users' `new` is its negation
constexpr int fty = 121;
constexpr int fin = 122;         // 122, 123
constexpr int mkh = 127;
constexpr int acc = 129;
constexpr int exp = 130;
constexpr int meaningful = 131;  // 131-199 stay 0
constexpr int count = 200;
}  // namespace bgrp_word

// The block of the current device (a field of the graphics state).
float *bgrp();

// Flags are on above 0.5; whole numbers and letters read by truncation.
inline bool bgrp_flag(int word) { return bgrp()[word] > 0.5f; }
inline int32_t bgrp_int(int word) { return static_cast<int32_t>(bgrp()[word]); }

// ---- The device-independent primitives ----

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
S_EXPORT void zejecz_();
S_EXPORT void zwrapz_();
S_EXPORT void zseekz_(const int32_t *ix, const int32_t *iy);
S_EXPORT void zlinez_(const int32_t *ix, const int32_t *iy);
S_EXPORT void zptchz_(const char *c, const float *rotation, size_t c_len);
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
S_EXPORT int32_t devvaxisz_(const int32_t *side, const float *labline, const float *axline,
                            const float *at, const float *values, const int32_t *strings,
                            const int32_t *n, const int32_t *lablen, const int32_t *c);
S_EXPORT void devvaxiszdone_(const int32_t *side);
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

// ---- Display lists ----

extern "C" {
S_EXPORT void S_copy_displaylist(int32_t *from);
S_EXPORT void S_draw_displaylist();
S_EXPORT void S_inhibit_displaylist();
}

// ---- Picture objects (mode graphics) ----

constexpr int PICTURE_STATE_SIZE = 21;
constexpr int PICTURE_ROWS = 10;
// Kinds of picture parameters, by how they are applied.
enum picture_kind { PK_PLAIN = 0, PK_CEX = 1, PK_SRT = 3, PK_CRT = 4, PK_TRANSFORM = 6,
                    PK_CLIP = 7, PK_BOX = 8 };

struct picture_row {
    const char *name;
    picture_kind kind;
    int word;      // the mirrored word, or -1 when computed
    int count;     // values
    int position;  // first position in the state
};

extern const picture_row picture_par_table[PICTURE_ROWS];

extern const float picture_defaults[PICTURE_STATE_SIZE];

struct picture_recorder {
    float picture_state[PICTURE_STATE_SIZE] = {};        // the parameters as last recorded or set
    float saved_picture_state[PICTURE_STATE_SIZE] = {};  // the state at the end of the last picture
    bool saved_valid = false;
    s_object *current = nullptr;           // the picture being built, or null
    bool begun = false;                    // a picture was begun (.Begin.pic)
    bool step_open = false;                // a recording step is open
    long step_alloc = 0;                   // allocation frame to return to from a step
};

// The changed rows as named vectors (null, one vector, or a list), with
// the state brought up to date.
s_object *picture_par_changes(evaluator_record *ev);
// Picture index of a picture call name, or -1.
int picture_call_index(const char *name);
// Evaluates S code met in a picture or in the arguments of an operation.
s_object *picture_eval(s_object *expression, evaluator_record *ev);
// A single-precision vector of n values named name.
s_object *named_reals(const char *name, const float *values, long n, evaluator_record *ev);

// ---- Hooks that the session runs ----

// Lets the current device end an operation cut short by an error or an
// interrupt; nothing when no device operation was in progress.  device_init
// registers it as an unwind action run on every stop of a task.
void gr_signalled(evaluator_record *ev);

// Closes every device from the highest number down (a session-wide exit action).
void gr_wrap(evaluator_record *ev);

// ---- State: the device table, the block and the pictures of the engine ----

// Frees the engine's record of this folder (null leaves it alone).
void drop_graphics_state(engine_record &engine);
// The recording device's lines while it keeps them (echo mode 0).
std::vector<std::string> &recorder_log();
// The picture being built.
picture_recorder &picture_record();
// 1 while a guarded device operation runs (a test that cuts an operation
// short puts it back).
int &device_call_flag();
