// The S entry points over the device's low-level operations and over
// pictures: running one operation, showing a picture on the current device
// with its parameters restored afterwards, and setting the picture
// parameters, which rederives the scaling and character sizes.
#include "graphics/plots/picture_entries.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/layout.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

namespace {

using namespace bgrp_word;

// Runs single drawing operations on the current device, replays pictures as sequences of such
// operations, and keeps the picture parameters. Both a direct call and a call stored in a picture
// end in run_operation, which checks the argument count, coerces the arguments and calls the
// device's function. Parameter values live in the recorder's picture_state; apply_row carries a
// changed row over to the bgrp() words that drawing uses, so the two must be kept in step.
// S_cur_pic must open a picture before it can close one, and carries the state from one picture to
// the next. show_picture puts the state back when each picture, nested ones included, has been
// drawn.
picture_recorder &pic() { return picture_record(); }

long nargs(s_object *args) { return args ? args->length : 0; }

// Missing is tested both before and after evaluation, since an expression may itself yield a
// missing value. There is no bounds check on i, so callers must compare the argument count first.
s_object *arg_of(s_object *args, long i, long mode, evaluator_record *ev) {
    s_object *a = args->value.tree[i];
    if (a && a->mode >= S_MODE_FIRST_LANGUAGE && a->mode != S_MODE_MISSING) a = picture_eval(a, ev);
    if (!a || a->mode == S_MODE_MISSING) s_error(ev, "Missing argument to a graphics primitive");
    // The argument may be the caller's own vector: converted in a copy when bound.
    return coevec(a, mode, 0, 63, ev);
}

// Index 1 gets a plain false without a device, and the caller then returns S_void; any other index
// raises an error.
bool usable_or_quiet(long index, s_object *call, evaluator_record *ev) {
    if (device_usable()) return true;
    if (index == 1) return false;
    s_error_call(call, ev, "No active graphics device");
}

// Recycled to length n.
std::vector<float> recycled(s_object *v, long n) {
    // An empty vector has nothing to recycle and gives n zeros, which also avoids a remainder by
    // zero.
    std::vector<float> out(static_cast<size_t>(n));
    long m = v->length;
    for (long i = 0; i < n; i++) out[static_cast<size_t>(i)] = m ? v->value.Float[i % m] : 0.0f;
    return out;
}

// One low-level operation with the arguments of args (steps 4 and 5 of
// S_gr_things, also used for the calls of a picture).
s_object *run_operation(long index, s_object *call, s_object *args, bool from_picture,
                        evaluator_record *ev) {
    const device_ops &o = current_device()->ops;
    long n_args = nargs(args);
    auto structure = [&](const char *what) {
        s_error_call(call, ev, "invalid low-level %s structure", what);
    };
    switch (index) {
    case gr_things_index(SLOT_CLOSE):
    case gr_things_index(SLOT_FLUSH):
    case gr_things_index(SLOT_SIGNALLED):
    case gr_things_index(SLOT_EJECT): {
        void (*op)(evaluator_record *) = index == gr_things_index(SLOT_CLOSE)       ? o.dev_close
                                         : index == gr_things_index(SLOT_FLUSH)     ? o.dev_flush
                                         : index == gr_things_index(SLOT_SIGNALLED) ? o.dev_signalled
                                                                                    : o.dev_eject;
        // A device without one of these four functions is passed over quietly, unlike the text,
        // hook and image cases, which raise an error.
        if (op) op(ev);
        return S_void;
    }
    case gr_things_index(SLOT_POINTS): {
        if (n_args != 3) structure("mark");
        s_object *x = arg_of(args, 0, S_MODE_REAL, ev), *y = arg_of(args, 1, S_MODE_REAL, ev);
        s_object *p = arg_of(args, 2, S_MODE_INT, ev);
        float *w = bgrp();
        // The symbol is changed in the shared words for the drawing below and put back afterwards
        // as a whole number.
        float kept = static_cast<float>(static_cast<int32_t>(w[pch]));
        // One symbol for coordinates of equal length can go to the device in a single call.
        // Otherwise each point is sent alone, because the device reads its symbol from the pch
        // word.
        if (p->length == 1 && x->length == y->length) {
            w[pch] = static_cast<float>(p->value.Long[0]);
            int32_t n = x->length;
            o.dev_points(x->value.Float, y->value.Float, &n, ev);
        } else {
            long n = std::max(x->length, y->length);
            // Symbols recycle but do not lengthen the loop. With 4 x values, 2 y values and 3
            // symbols, the last point takes x[3], y[1] and symbol 0. An empty vector stops the
            // loop before any remainder by zero.
            for (long i = 0; i < n && x->length && y->length && p->length; i++) {
                bgrp()[pch] = static_cast<float>(p->value.Long[i % p->length]);
                const int32_t one = 1;
                o.dev_points(&x->value.Float[i % x->length], &y->value.Float[i % y->length], &one, ev);
            }
        }
        bgrp()[pch] = kept;
        return S_void;
    }
    case gr_things_index(SLOT_LINES):
    case gr_things_index(SLOT_POLYGON): {
        if (n_args != 2) structure(index == gr_things_index(SLOT_LINES) ? "lines" : "polygon");
        s_object *x = arg_of(args, 0, S_MODE_REAL, ev), *y = arg_of(args, 1, S_MODE_REAL, ev);
        // The shorter vector is recycled, so 4 x values with 2 y values give the y order 0, 1, 0,
        // 1.
        long n = std::max(x->length, y->length);
        std::vector<float> xs = recycled(x, n), ys = recycled(y, n);
        int32_t count = static_cast<int32_t>(n);
        (index == gr_things_index(SLOT_LINES) ? o.dev_lines : o.dev_polygon)(xs.data(), ys.data(), &count, ev);
        return S_void;
    }
    case gr_things_index(SLOT_TEXT): {
        if (n_args != 4) structure("text");
        // A device of the low-level kind may draw no text of its own.
        if (!o.dev_text) s_error(ev, "Inactive device or unimplemented device primitive");
        s_object *x = arg_of(args, 0, S_MODE_REAL, ev), *y = arg_of(args, 1, S_MODE_REAL, ev);
        s_object *s = arg_of(args, 2, S_MODE_CHAR, ev), *adj = arg_of(args, 3, S_MODE_REAL, ev);
        long n = std::max(x->length, y->length);
        // One adjustment serves all the strings: the first value, or 0.5 when the vector is empty.
        float a = adj->length ? adj->value.Float[0] : 0.5f;
        // The coordinates set the number of strings drawn; surplus strings are ignored and too few
        // are recycled.
        for (long i = 0; i < n && x->length && y->length && s->length; i++) {
            // Leading white space is skipped before the length is taken, so the device sees
            // neither those characters nor a count that includes them.
            const char *text = s->value.String[i % s->length];
            while (*text && std::isspace(static_cast<unsigned char>(*text))) text++;
            int32_t len = static_cast<int32_t>(std::strlen(text));
            o.dev_text(&x->value.Float[i % x->length], &y->value.Float[i % y->length], text, &len, &a, ev);
        }
        return S_void;
    }
    case gr_things_index(SLOT_SEGMENTS): {
        if (n_args != 4) structure("segments");
        s_object *v[4];
        long n = 0;
        for (int k = 0; k < 4; k++) {
            v[k] = arg_of(args, k, S_MODE_REAL, ev);
            // The longest of the four vectors sets the number of segments, and the others are
            // recycled to it.
            n = std::max<long>(n, v[k]->length);
        }
        std::vector<float> a = recycled(v[0], n), b = recycled(v[1], n), c = recycled(v[2], n),
                           d = recycled(v[3], n);
        int32_t count = static_cast<int32_t>(n);
        o.dev_segments(a.data(), b.data(), c.data(), d.data(), &count, ev);
        return S_void;
    }
    case gr_things_index(SLOT_MENU): {
        if (from_picture) s_error_call(call, ev, "Menu interaction meaningless from graphics structure");
        if (n_args != 1) structure("menu");
        s_object *items = arg_of(args, 0, S_MODE_CHAR, ev);
        s_object *answer = alcvec(S_MODE_INT, 1, ev);
        answer->value.Long[0] = static_cast<int32_t>(menu(items->value.String, items->length, ""));
        return answer;
    }
    case gr_things_index(SLOT_HOOK): {
        if (n_args < 2 || n_args > 3) structure("hook");
        if (!o.dev_hook) s_error(ev, "Inactive device or unimplemented device primitive");
        s_object *code = arg_of(args, 0, S_MODE_INT, ev), *values = arg_of(args, 1, S_MODE_REAL, ev);
        if (code->length < 1) structure("hook");
        s_object *results = n_args == 3 ? coevec(arg_of(args, 2, S_MODE_REAL, ev), S_MODE_REAL, 0, 1, ev) : nullptr;
        // m goes in as the room for results and may come back as the number the device filled.
        int32_t n = values->length, m = results ? results->length : 0;
        // Without a results argument the device still gets a valid address, with a room of 0.
        float none = 0;
        // The device may answer the values too: a copy keeps the argument as it was.
        std::vector<float> sent(values->value.Float, values->value.Float + n);
        o.dev_hook(code->value.Long, sent.data(), &n, results ? results->value.Float : &none, &m, ev);
        if (!results) return blt_in_NULL;
        // The answer can only shorten the vector. With room for 5, an m of 2 leaves 2 values,
        // while 9 or -1 leaves the length at 5.
        if (m >= 0 && m < results->length) results->length = m;
        return results;
    }
    case gr_things_index(SLOT_IMAGE): {
        if (n_args != 6) structure("image");
        if (!o.dev_image) s_error(ev, "Inactive device or unimplemented device primitive");
        s_object *v[6];
        for (int k = 0; k < 6; k++) {
            v[k] = arg_of(args, k, S_MODE_REAL, ev);
            // The last three arguments reach the device as bare addresses without a length, so
            // each must hold at least one value. The first three are passed with their lengths and
            // may be empty.
            if (k >= 3 && v[k]->length < 1) structure("image");
        }
        int32_t nx = v[0]->length, ny = v[1]->length, nz = v[2]->length;
        o.dev_image(v[0]->value.Float, v[1]->value.Float, v[2]->value.Float, &nx, &ny, &nz, v[3]->value.Float,
                v[4]->value.Float, v[5]->value.Float, ev);
        return S_void;
    }
    // These slots are accepted and do nothing, so a call to them succeeds without reaching the
    // device.
    case gr_things_index(SLOT_SAVE):
    case gr_things_index(SLOT_REFRESH):
    case gr_things_index(SLOT_SET_MODE):
        return S_void;
    case gr_things_index(SLOT_BRUSH):
        S_newio_fputs("graphics : brush not implemented\n", S_newio_stderr);
        return S_void;
    case gr_things_index(SLOT_SPIN):
        S_newio_fputs("graphics : spin not implemented\n", S_newio_stderr);
        return S_void;
    default:
        // Open, read pen, the pen-level operations and the rest take
        // arguments a call cannot give.
        s_error_call(call, ev, "Invalid index for graphics primitive");
    }
}

// ---- picture parameters ----

const picture_row *row_named(const char *name) {
    for (const picture_row &r : picture_par_table)
        if (std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

// Derives the clip limits and uin from usr, scale and offset, so it must run after any of those
// changes. With usr 0 to 50 in x, scale 0.01 and offset 0.25, clip runs from 0.25 to 0.75; with
// raster_x 8, uin is 0.5 * 8 / 50 = 0.08. The two usr limits of an axis must differ, as their
// difference is a divisor.
void recompute_clip_words() {
    float *w = bgrp();
    w[clip] = w[usr] * w[x_scale] + w[x_offset];
    w[clip + 1] = w[usr + 1] * w[x_scale] + w[x_offset];
    w[clip + 2] = w[usr + 2] * w[y_scale] + w[y_offset];
    w[clip + 3] = w[usr + 3] * w[y_scale] + w[y_offset];
    w[uin] = (w[clip + 1] - w[clip]) * w[raster_x] / (w[usr + 1] - w[usr]);
    w[uin + 1] = (w[clip + 3] - w[clip + 2]) * w[raster_y] / (w[usr + 3] - w[usr + 2]);
}

// Carries one row of the picture state into the plotting words. v must point at the whole row,
// even when only some of its values changed.
void apply_row(const picture_row &row, const float *v) {
    float *w = bgrp();
    switch (row.kind) {
    case PK_PLAIN:
        std::copy(v, v + row.count, w + row.word);
        break;
    case PK_CEX:
    case PK_SRT:
    case PK_CRT: {
        // The enumerator's own number is the code handed to zgrspz_, so renumbering these kinds
        // would change what is set.
        const int32_t code = row.kind;
        zgrspz_(&code, v);
        break;
    }
    case PK_TRANSFORM:
        // Only elements 0, 3, 4 and 5 are used; 1 and 2 have no effect on the words. With raster_x
        // 8 the divisor is 576, so v[0] = 5.76 gives a scale of 0.01 and v[4] = 144 an offset of
        // 0.25.
        w[x_scale] = v[0] / (72 * w[raster_x]);
        w[y_scale] = v[3] / (72 * w[raster_y]);
        w[x_offset] = v[4] / (72 * w[raster_x]);
        w[y_offset] = v[5] / (72 * w[raster_y]);
        recompute_clip_words();
        break;
    case PK_CLIP:
        // The row runs x, y, x, y but usr runs x, x, y, y, so 0, 10, 50, 90 becomes 0, 50, 10, 90.
        w[usr] = v[0];
        w[usr + 2] = v[1];
        w[usr + 1] = v[2];
        w[usr + 3] = v[3];
        w[xpd] = 0;
        recompute_clip_words();
        break;
    // A box value lives in the picture state alone; no plotting word follows it.
    case PK_BOX:
        break;
    }
}

// Handles one parameter, asking when query is nonzero and setting otherwise. Either way the answer
// is the value held on entry, and a name outside the table gives S_void rather than an error.
s_object *set_one(s_object *object, long query, evaluator_record *ev) {
    std::string name;
    if (query) {
        // When asking, the parameter is named by the object's name or, failing that, by its string
        // value.
        name = object->name && *object->name ? object->name : string_value(object, ev);
    } else {
        if (!object->name || !*object->name) return S_void;  // unnamed: matches no row
        name = object->name;
    }
    const picture_row *row = row_named(name.c_str());
    if (!row) return S_void;
    float *state = pic().picture_state;
    s_object *values = nullptr;
    long n = row->count;
    if (!query) {
        // A "missing" object has no values to set.
        if (object->mode == S_MODE_MISSING) s_error(ev, "Missing value for graphics parameter %s", row->name);
        values = coevec(object, S_MODE_REAL, 1, 63, ev);
        // Fewer values than the row holds replace just its start: 2 values for a row of 4 leave
        // the last two as they were. Surplus values are dropped.
        n = std::min<long>(n, values->length);
    }
    // Must come before the copy below, which overwrites the state these former values are read
    // from.
    s_object *result = named_reals(row->name, state + row->position, n, ev);
    if (!query && n > 0) {
        std::copy(values->value.Float, values->value.Float + n, state + row->position);
        apply_row(*row, state + row->position);
    }
    return result;
}

}  // namespace

s_object *picture_par_set(s_object *object, long query, evaluator_record *ev) {
    if (!object) return S_void;
    // A list or picture of settings is taken apart recursively, and the former values come back as
    // a graphics object, which can itself be passed in again to undo the change. When asking, a
    // list is not taken apart.
    if (!query && (object->mode == S_MODE_LIST || object->mode == TOK_GRAPHICS)) {
        s_object *out = alcvec(TOK_GRAPHICS, 0, ev);
        for (long i = 0; i < object->length; i++)
            append_el(out, -1, picture_par_set(object->value.tree[i], 0, ev), ev);
        return out;
    }
    // An unnamed language object raises an error here, whereas unnamed plain data goes on to
    // set_one and is ignored with S_void.
    if (!query && object->mode != S_MODE_MISSING && object->mode >= S_MODE_FIRST_LANGUAGE &&
        (!object->name || !*object->name))
        s_error_call(object, ev, "Un-named graphics parameter ignored");
    return set_one(object, query, ev);
}

// A null values means the defaults.
void picture_par_restore(const float *values, evaluator_record *) {
    const float *target = values ? values : picture_defaults;
    float *state = pic().picture_state;
    for (const picture_row &row : picture_par_table) {
        bool changed = false;
        for (int k = 0; k < row.count; k++) {
            float a = state[row.position + k], b = target[row.position + k];
            // Neither comparison holds for a NaN, so a NaN on either side counts as no change.
            changed |= a < b || a > b;
        }
        // Rows that already agree are not applied again, so a plotting word altered without its
        // state row is not put right here.
        if (!changed) continue;
        std::copy(target + row.position, target + row.position + row.count, state + row.position);
        apply_row(row, state + row.position);
    }
}

extern "C" {

s_object *S_gr_things(s_object *call, s_object *args, evaluator_record *ev) {
    long index = ev->internal_index;
    if (!usable_or_quiet(index, call, ev)) return S_void;
    // The scaling is brought up to date before any operation that would draw with it.
    if (bgrp()[scaled] < 2.5f) zscalz_();
    if (index < 0 || index >= 30) s_error_call(call, ev, "Invalid index for graphics primitive");
    return run_operation(index, call, args, false, ev);
}

// Internal index 1 opens a picture and any other index closes it. In drawing mode nothing is
// recorded: opening does nothing and closing hands back its first argument.
s_object *S_cur_pic(s_object *call, s_object *args, evaluator_record *ev) {
    picture_recorder &p = pic();
    bool drawing = drawing_mode(ev);
    if (ev->internal_index == 1) {
        if (drawing) return S_void;
        p.begun = true;
        p.current = nullptr;
        // The new picture starts from the parameters the last closed one ended with, if there are
        // any.
        if (p.saved_valid) picture_par_restore(p.saved_picture_state, ev);
        return S_void;
    }
    if (drawing) return nargs(args) > 0 ? args->value.tree[0] : S_void;
    if (!p.begun) s_error_call(call, ev, ".Begin.pic() should have been called earlier");
    if (p.current) {
        long saved = set_alloc(0, ev);
        // Changes not yet recorded are appended to the picture, one by one when they come as a
        // list, so that a replay sees them. The allocation setting is switched around this and
        // must be put back.
        s_object *changes = picture_par_changes(ev);
        if (changes) {
            if (changes->mode == S_MODE_LIST)
                for (long i = 0; i < changes->length; i++) append_el(p.current, -1, changes->value.tree[i], ev);
            else
                append_el(p.current, -1, changes, ev);
        }
        set_alloc(saved, ev);
    } else {
        picture_par_changes(ev);
    }
    // Kept for the next opening call, which restores from it.
    std::copy(p.picture_state, p.picture_state + PICTURE_STATE_SIZE, p.saved_picture_state);
    p.saved_valid = true;
    // Taken before current is cleared; a picture in which nothing was recorded gives S_void.
    s_object *result = p.current ? p.current : S_void;
    p.current = nullptr;
    p.begun = false;
    return result;
}

// The internal index doubles as the query flag: 0 sets parameters, other values ask for them, and
// 3 resets.
s_object *S_gr_set(s_object *call, s_object *args, evaluator_record *ev) {
    long index = ev->internal_index;
    if (!device_usable()) s_error_call(call, ev, "No active graphics device");
    picture_recorder &p = pic();
    // A reset fills both the current and the saved state, so the next picture also opens with the
    // defaults. It copies state only and does not call apply_row.
    if (index == 3) {
        std::copy(picture_defaults, picture_defaults + PICTURE_STATE_SIZE, p.picture_state);
        std::copy(picture_defaults, picture_defaults + PICTURE_STATE_SIZE, p.saved_picture_state);
        p.saved_valid = true;
        return S_void;
    }
    picture_par_changes(ev);
    long n = nargs(args);
    // A single argument gives its bare result; several give a list in argument order.
    if (n == 1) return picture_par_set(args->value.tree[0], index, ev);
    s_object *out = alcvec(S_MODE_LIST, 0, ev);
    // Asking with no arguments lists the current value of every row in the table.
    if (n == 0 && index == 1) {
        for (const picture_row &row : picture_par_table)
            append_el(out, -1, named_reals(row.name, p.picture_state + row.position, row.count, ev), ev);
        return out;
    }
    for (long i = 0; i < n; i++) append_el(out, -1, picture_par_set(args->value.tree[i], index, ev), ev);
    return out;
}

}  // extern "C"

namespace {

// Draws a picture's elements in order, so a parameter setting affects the elements after it up to
// the end of this picture. Null, missing and empty objects draw nothing.
void show_picture(s_object *object, evaluator_record *ev) {
    if (ev->options && ev->options->check) Sanity(object, "picture object to be displayed", ev);
    if (!object || object == S_void || object->mode == S_MODE_MISSING || object->length == 0) return;
    if (object->mode != TOK_GRAPHICS) s_error_call(object, ev, "Cannot display non-graphics data");
    float copy[PICTURE_STATE_SIZE];
    // Each level of nesting has its own copy, so settings inside an inner picture do not leak into
    // the outer one.
    std::copy(pic().picture_state, pic().picture_state + PICTURE_STATE_SIZE, copy);
    for (long i = 0; i < object->length; i++) {
        s_object *e = object->value.tree[i];
        if (!e) continue;
        if (e->mode == S_MODE_FUN_CALL) {
            s_object *head = e->length > 0 ? e->value.tree[0] : nullptr;
            if (!head || head->mode != S_MODE_NAME)
                s_error_call(e, ev, "Invalid mode for picture function name");
            int index = picture_call_index(head->value.Char);
            // A call to a function that is not a drawing primitive is evaluated as ordinary code,
            // and its value is dropped.
            if (index < 0) {
                picture_eval(e, ev);
                continue;
            }
            if (index == 23) continue;
            // run_operation expects arguments without the function name, so element k moves to k -
            // 1. The elements themselves are shared with the picture, not copied.
            s_object *rest = alcvec(S_MODE_LIST, e->length - 1, ev);
            for (long k = 1; k < e->length; k++) rest->value.tree[k - 1] = e->value.tree[k];
            // The true flag marks the call as coming from a picture, which makes a menu operation
            // an error.
            run_operation(index, e, rest, true, ev);
        } else if (e->mode == TOK_GRAPHICS) {
            show_picture(e, ev);
        } else {
            // Anything that is neither a call nor a picture is taken as a parameter setting.
            picture_par_set(e, 0, ev);
        }
    }
    picture_par_restore(copy, ev);
}

}  // namespace

extern "C" s_object *S_gr_disp(s_object *call, s_object *args, evaluator_record *ev) {
    if (!device_usable()) s_error_call(call, ev, "No active graphics device");
    // Pending parameter changes are collected before the first picture takes its copy of the
    // state.
    picture_par_changes(ev);
    for (long i = 0; i < nargs(args); i++) show_picture(args->value.tree[i], ev);
    return S_void;
}
