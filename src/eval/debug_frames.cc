// Frame inquiry: S_debug, the one .Internal routine behind the S functions
// that look at the evaluation frames (calls, functions, frame objects,
// parents, exit expressions and the error level), by the .Internal index.
// Results are moved out of frames newer than the current one.
#include <utility>
#include <vector>

#include "core/core.h"
#include "db/db.h"
#include "eval/argvalues.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "storage/storage.h"

namespace {

// A one-element integer vector in new storage from alcvec; v is narrowed to 32 bits.
s_object *integer_value(long v, evaluator_record *ev) {
    s_object *r = alcvec(S_MODE_INT, 1, ev);
    r->value.Long[0] = static_cast<int32_t>(v);
    return r;
}

// Frames being set up (frame object still NULL) get placeholders while the
// result is computed.
struct placeholders {
    evaluator_record *ev;
    std::vector<std::pair<long, s_object *>> frames;  // frame, its own frame object
    // Frames count from 1, so frame n is included. A frame whose object pointer is null is passed
    // over; one whose object has mode S_MODE_NULL is noted with that object, so the destructor can
    // put it back.
    explicit placeholders(evaluator_record *e) : ev(e) {
        long n = frames_in_use(ev);
        for (long f = 1; f <= n; f++) {
            s_object *fo = frame_object_of(f, ev);
            if (fo && fo->mode == S_MODE_NULL) {
                frames.emplace_back(f, fo);
                // Only empty entries are filled, and the destructor leaves these S_void values in
                // place: it restores the frame objects alone.
                for (s_object *list : {ev->calls, ev->f_args, ev->fun_stack, ev->matched_names,
                                       ev->on_exit, ev->internal_exit_actions, ev->special_names,
                                       ev->return_values})
                    if (!frame_list_entry(list, f)) set_frame_list_entry(list, f, S_void);
                // This shared object doubles as the mark the destructor looks for, and frame_copy
                // hands it on uncopied.
                set_frame_list_entry(ev->Frames, f, blt_in_empty());
            }
        }
    }
    // Runs as S_debug returns, after the result has been computed and moved. A slot that no longer
    // holds the placeholder keeps whatever was put there meanwhile.
    ~placeholders() {
        for (auto &[f, fo] : frames)
            if (frame_list_entry(ev->Frames, f) == blt_in_empty()) set_frame_list_entry(ev->Frames, f, fo);
    }
};

// The number in the first argument, or dflt when the list is null, empty or starts with something
// that is not a real value. The number is not checked here; each caller applies its own limits.
long frame_argument(s_object *arglist, long dflt, evaluator_record *ev) {
    if (arglist && arglist->length >= 1 && is_real_value(arglist->value.tree[0]))
        return long_value(arglist->value.tree[0], nullptr, ev);
    return dflt;
}

// Both ends are allowed: with n = 4, frames 1 to 4 pass while 0 and 5 are errors. Callers go on to
// use k as a frame number, so they rely on s_error not returning.
void check_range(long k, long n, evaluator_record *ev) {
    if (k < 1 || k > n) s_error(ev, "Illegal frame number (%ld), should be between 1 and %ld", k, n);
}

// A frame object with its attributes, as a copy: the frame's own list and
// its elements go when the frame is popped, the value asked for may not.
s_object *frame_copy(long k, evaluator_record *ev) {
    s_object *x = frame_with_attrs(k, ev);
    return x && x != blt_in_empty() ? copy_data(x, nullptr, ev) : x;
}

}  // namespace

// Index 3 is answered at once; the others fill result in the switch and then share the storage
// step and the optional check at the end.
extern "C" S_EXPORT s_object *S_debug(s_object *call, s_object *arglist, evaluator_record *ev) {
    long index = ev->internal_index;
    long n = frames_in_use(ev);
    long f = caller_frame(ev);
    if (index == 3) {
        // Read before any change, so the caller gets the previous level even when a new one is
        // set.
        s_object *old = integer_value(error_nesting(), ev);
        if (arglist && arglist->length >= 1 && is_real_value(arglist->value.tree[0])) {
            long k = long_value(arglist->value.tree[0], call, ev);
            // At level 2, values 0 to 3 are accepted and 4 is an error.
            if (k < 0 || k > error_nesting() + 1)
                s_error(ev,
                        "Only meaningful to decrease error level or add 1 to it: n==%ld, error "
                        "level==%ld",
                        k, error_nesting());
            error_nesting() = k;
        }
        return old;
    }
    placeholders hold(ev);
    s_object *result = nullptr;
    // Used only by the check at the end; cases 1, 9 and 10 keep this text.
    const char *label = "internal value from sys.frames";
    switch (index) {
        case 0: s_error(ev, "defunct .Internal call; use the sys.status function");
        case 1: {
            // The newest frame, n, is left out: n = 4 gives three elements, for frames 1 to 3.
            // With no frames the list is empty, not of length -1.
            result = alcvec(S_MODE_LIST, n > 0 ? n - 1 : 0, ev);
            for (long k = 1; k < n; k++) result->value.tree[k - 1] = frame_copy(k, ev);
            break;
        }
        case 2: {
            label = "internal value from sys.on.exit";
            result = alcvec(S_MODE_LIST, n > 0 ? n - 1 : 0, ev);
            // Copies: an entry is the frame's own, counted only while it
            // runs, and a count the caller takes would free it.
            for (long k = 1; k < n; k++) {
                s_object *e = frame_list_entry(ev->on_exit, k);
                if (!e) e = S_void;
                result->value.tree[k - 1] = is_real_value(e) && e != blt_in_NULL ? copy_data(e, nullptr, ev) : e;
            }
            break;
        }
        case 4: {
            label = "internal value from sys.function.names";
            // Unlike the lists that stop before n, this one runs up to and including the caller's
            // frame.
            long last = f;
            result = alcvec(S_MODE_CHAR, last > 0 ? last : 0, ev);
            for (long k = 1; k <= last; k++) {
                const char *name = cur_fun_name(k, 0, ev);
                // A frame without a name gets an empty text, so no element is a null pointer.
                result->value.String[k - 1] = S_is_env_removable_char()
                                                  ? c_s_cpy(name ? name : "", ev)
                                                  : make_name(name ? name : "", ev)->value.Char;
            }
            break;
        }
        case 5: {
            label = "internal value from sys.call";
            long k = frame_argument(arglist, f, ev);
            check_range(k, n, ev);
            result = visible_call(cur_call(k, ev), ev);
            break;
        }
        case 6: {
            label = "internal value from sys.calls";
            result = alcvec(TOK_EXPRESSION, n > 0 ? n - 1 : 0, ev);
            for (long k = 1; k < n; k++) {
                // Must come before cur_call, so that the call read is the one left by this step.
                fix_frame_call(k, ev);
                s_object *c = visible_call(cur_call(k, ev), ev);
                result->value.tree[k - 1] = c ? c : S_void;
            }
            break;
        }
        case 8: {
            label = "internal value from sys.parents";
            // Without a number, the parents of all n frames; with one, the ancestor that many
            // generations above the caller's frame.
            if (!arglist || arglist->length < 1 || !is_real_value(arglist->value.tree[0])) {
                result = alcvec(S_MODE_INT, n, ev);
                for (long k = 1; k <= n; k++) result->value.Long[k - 1] = static_cast<int32_t>(frame_parent(k, ev));
                break;
            }
            long g = long_value(arglist->value.tree[0], call, ev);
            if (g < 0) s_error_call(call, ev, "Specified negative number of generations in");
            long k = f;
            for (long i = 0; i < g && k > 1; i++) {
                long p = frame_parent(k, ev);
                // Each step must reach a lower frame, so the walk ends however large g is. From f
                // = 5 with parents 3 and then 1, g = 2 gives 1, and so does g = 9; g = 0 gives 5.
                if (p < 1 || p >= k) break;
                k = p;
            }
            result = integer_value(k, ev);
            break;
        }
        case 9: result = integer_value(f, ev); break;
        case 10: {
            long k = frame_argument(arglist, f, ev);
            // Only the upper limit is tested: numbers below 1 are passed to frame_object instead
            // of frame_copy.
            if (k > n) s_error(ev, "Illegal frame number (%ld), should be <= %ld", k, n);
            result = k >= 1 ? frame_copy(k, ev) : frame_object(k, 0, ev);
            break;
        }
        case 11: {
            label = "internal value from sys.function";
            long k = frame_argument(arglist, f, ev);
            check_range(k, n, ev);
            s_object *fn = frame_function(k, ev);
            // S_void is also what the placeholders put in fun_stack, so a frame still being set up
            // can answer NULL here.
            result = !fn || fn == S_void || fn->mode == TOK_MISSING ? blt_in_NULL : fn;
            break;
        }
        default: s_error(ev, "Invalid .Internal code (%d) for system S_debug", static_cast<int>(index));
    }
    if (result && has_counted_values(result)) {
        long frame = get_storage_frame(result, ev);
        if (frame > ev->cur_frame) {
            result = move_data(result, frame, ev);
        } else if (is_recursive_object(result)) {
            // The list itself may stay where it is while an element belongs to a newer frame, so
            // each element is tested and moved separately.
            for (long i = 0; i < result->length; i++) {
                s_object *el = result->value.tree[i];
                if (el && has_counted_values(el) && get_storage_frame(el, ev) > ev->cur_frame)
                    result->value.tree[i] = move_data(el, get_storage_frame(el, ev), ev);
            }
        }
    }
    // Comes after the moves, so the value checked is the one handed back.
    if (s_check_on(ev) && result) Sanity(result, label, ev);
    return result;
}
