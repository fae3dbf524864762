// The picture parameter table and state, the changes since the last step,
// and the recording steps of the primitives in picture mode.  Pictures are
// built in the session's storage frame, so they outlive the task that
// began them; S code gets them back from .End.pic.
#include "graphics/engine/pictures.h"

#include <cstring>

#include "core/core.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/graphics_state.h"
#include "language/language.h"
#include "storage/storage.h"

using namespace bgrp_word;

// Builds a picture as a growing object in which each drawing call follows the parameter values
// that changed before it. picture_begin_step switches the allocation frame, creates the picture if
// there is none and appends the changes; picture_end_step appends the call, if given one, and
// switches the frame back. Both work on the recorder in the graphics state, whose picture_state
// holds the values last recorded. The two must be paired, since beginning a step while one is open
// is an error.
const picture_row picture_par_table[PICTURE_ROWS] = {
    {"transformation", PK_TRANSFORM, -1, 6, 0},
    {"clip", PK_CLIP, -1, 4, 6},
    {"box", PK_BOX, -1, 4, 17},
    {"rotation", PK_SRT, srt, 1, 10},
    {"char.rotation", PK_CRT, crt, 1, 11},
    {"color", PK_PLAIN, col, 1, 12},
    {"line.type", PK_PLAIN, lty, 1, 13},
    {"line.width", PK_PLAIN, lwd, 1, 14},
    {"char.size", PK_CEX, cex_abs, 1, 15},
    {"font", PK_PLAIN, font, 1, 16},
};

// Indexed by the position column of the table, not by row order: box is the third row but fills
// slots 17 to 20. Its defaults 1 1 0 0 never equal a current box, which starts 0 0, so a new
// picture records its box in the first step.
const float picture_defaults[PICTURE_STATE_SIZE] = {1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0,
                                                    0, 0, 0, 1, 1, 1, 1, 1, 0, 0};

namespace {

picture_recorder &pic() { return graphics_st().picture; }

struct call_name {
    const char *name;
    int index;
};
constexpr call_name call_names[] = {
    {".Initial", 0},  {".Wrap", 1},      {".Signalled", 3},   {".Marks", 4},      {".Lines", 5},
    {".Polygon", 6},  {".Text", 7},      {".Segments", 8},    {".Eject", 9},      {".Clear", 9},
    {".Input", 10},   {".Menu", 11},     {".Hook", 12},       {".Image", 18},     {".Printgraph", 19},
    {".Redraw", 20},  {".Brush", 21},    {".Spin", 22},       {".Switchmode", 23},
};

// With a NaN on either side both comparisons are false and the pair counts as unchanged, which !=
// would not do.
bool differs(float a, float b) { return a < b || a > b; }

// Takes the three shapes picture_par_changes returns: null, one vector, or a list. A list is
// appended element by element, so the picture itself stays flat.
void append_changes(s_object *picture, s_object *changes, evaluator_record *ev) {
    if (!changes) return;
    if (changes->mode == S_MODE_LIST)
        for (long i = 0; i < changes->length; i++) append_el(picture, -1, changes->value.tree[i], ev);
    else
        append_el(picture, -1, changes, ev);
}

}  // namespace

void picture_current_values(const picture_row &row, float *out) {
    const float *w = bgrp();
    switch (row.kind) {
    case PK_TRANSFORM:
        // x_scale takes user units to rasters and raster_x takes rasters to inches, so the result
        // is in units of 72 to the inch: 0.01 and 50 give 36 per user unit.
        out[0] = 72 * w[raster_x] * w[x_scale];
        out[1] = 0;
        out[2] = 0;
        out[3] = 72 * w[raster_y] * w[y_scale];
        out[4] = 72 * w[raster_x] * w[x_offset];
        out[5] = 72 * w[raster_y] * w[y_offset];
        break;
    case PK_CLIP:
        if (w[xpd] != 0) {
            // sx is user units per unit of plt, used to stretch the limits to where plt would be 0
            // and 1. With usr 0 to 6 and plt 0.2 to 0.8, sx is 10 and the x limits become -2 and
            // 8.
            float sx = (w[usr + 1] - w[usr]) / (w[plt + 1] - w[plt]);
            float sy = (w[usr + 3] - w[usr + 2]) / (w[plt + 3] - w[plt + 2]);
            out[0] = w[usr] - sx * w[plt];
            out[1] = w[usr + 2] - sy * w[plt + 2];
            out[2] = (1 - w[plt]) * sx + w[usr];
            out[3] = (1 - w[plt + 2]) * sy + w[usr + 2];
        } else {
            out[0] = w[usr];
            out[1] = w[usr + 2];
            out[2] = w[usr + 1];
            out[3] = w[usr + 3];
        }
        break;
    case PK_BOX:
        out[0] = 0;
        out[1] = 0;
        out[2] = 72 * w[din];
        out[3] = 72 * w[din + 1];
        break;
    default:
        // A table row whose word is -1 needs a case of its own above, or this would index before
        // the block.
        out[0] = w[row.word];
        break;
    }
}

s_object *named_reals(const char *name, const float *values, long n, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_REAL, n, ev);
    if (n > 0) std::memcpy(v->value.Float, values, sizeof(float) * static_cast<size_t>(n));
    v->name = make_name(name, ev)->value.Char;
    return v;
}

// Returns null for no change, the bare vector for one changed row, and a list for two or more. It
// also stores the new values in the state, so a second call with the same parameters returns null.
s_object *picture_par_changes(evaluator_record *ev) {
    float *state = pic().picture_state;
    s_object *one = nullptr, *list = nullptr;
    for (const picture_row &row : picture_par_table) {
        float now[6];
        picture_current_values(row, now);
        bool changed = false;
        for (int k = 0; k < row.count; k++) changed |= differs(now[k], state[row.position + k]);
        if (!changed) continue;
        std::memcpy(state + row.position, now, sizeof(float) * static_cast<size_t>(row.count));
        s_object *v = named_reals(row.name, now, row.count, ev);
        if (!one) {
            one = v;
        } else {
            if (!list) {
                list = alcvec(S_MODE_LIST, 0, ev);
                append_el(list, -1, one, ev);
            }
            append_el(list, -1, v, ev);
        }
    }
    return list ? list : one;
}

int picture_call_index(const char *name) {
    for (const call_name &c : call_names)
        if (std::strcmp(c.name, name) == 0) return c.index;
    // Not 0, which is the index of .Initial.
    return -1;
}

void picture_begin_step(evaluator_record *ev) {
    picture_recorder &p = pic();
    if (p.step_open) s_error(ev, "Internal problem in frame assignment for picture");
    // The previous frame is kept before anything is allocated, so picture_end_step can restore it
    // even when the try block fails.
    p.step_alloc = set_alloc(0, ev);
    p.step_open = true;
    try {
        if (!p.current) {
            p.current = alcvec(TOK_GRAPHICS, 0, ev);
            // A new picture is compared with the defaults, not with what the last one recorded, so
            // it opens with the values that depart from them.
            std::memcpy(p.picture_state, picture_defaults, sizeof p.picture_state);
        }
        append_changes(p.current, picture_par_changes(ev), ev);
    } catch (...) {
        // An error here must not leave the step open for every later one.
        picture_end_step(nullptr, ev);
        throw;
    }
}

s_object *make_picture_call(const char *name, int k, const float *x, const float *y, long n,
                            evaluator_record *ev) {
    s_object *call = alcvec(S_MODE_FUN_CALL, k + 1, ev);
    call->value.tree[0] = alc_name(name, ev);
    if (n < 0) n = 0;
    if (k >= 1) call->value.tree[1] = named_reals("", x, n, ev);
    if (k >= 2) call->value.tree[2] = named_reals("", y, n, ev);
    // Arguments past the second are empty placeholders: k of 5 gives the name, x, y and three
    // empty vectors.
    for (int i = 3; i <= k; i++) call->value.tree[i] = alcvec(S_MODE_REAL, 0, ev);
    return call;
}

void picture_end_step(s_object *call, evaluator_record *ev) {
    picture_recorder &p = pic();
    // Appending comes before the frame is switched back, so that whatever append_el allocates
    // belongs to the picture's frame.
    if (call && call->length > 0 && p.current) append_el(p.current, -1, call, ev);
    set_alloc(p.step_alloc, ev);
    p.step_open = false;
}

void picture_drop(evaluator_record *ev) {
    picture_recorder &p = pic();
    // step_alloc is a frame to return to only while a step is open; outside one it is left over
    // from an earlier step.
    if (p.step_open) set_alloc(p.step_alloc, ev);
    p.step_open = false;
    p.current = nullptr;
}

s_object *picture_eval(s_object *expression, evaluator_record *ev) { return upcalls().eval(expression, ev); }
