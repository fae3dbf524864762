// The evaluator's frame layer set up and taken down: the frame lists and
// markers made at start-up, the services the evaluator gives the error and
// frame layers, and the clean-ups of the frame records.
#include "eval/eval_frames.h"

#include "core/core.h"
#include "db/db.h"
#include "eval/assign.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"
#include "eval/internal_symbol.h"
#include "eval/replace.h"
#include "storage/storage.h"
#include "language/language.h"

s_object *blt_in_Dots = nullptr;

namespace {

// ---- the frames as the error layer unwinds them, and the filing of warnings ----

// The frame lists are the evaluator's own (made by frames_init); records
// with frame lists of another making have plain frames.
bool own_lists(evaluator_record *ev) {
    return ev->Frames && ev->Frames->value.tree && ev->Frames->nalloc > 0 && ev->parents &&
           ev->calls;
}

// Files the queued warnings as "last.warning" in the working database.
void save_last_warning(evaluator_record *ev) {
    if (ev->n_search < 1) return;
    db_list_lock held(ev);
    put_data("last.warning", 1, warnings_list(ev), ev);
}

}  // namespace

void set_unwound_frame(long f, evaluator_record *ev) {
    if (own_lists(ev) && frame_active(f, ev)) set_frame(f, ev);
    else ev->cur_frame = f;
}

int unwound_frame_active(long f, evaluator_record *ev) { return own_lists(ev) ? frame_active(f, ev) : 1; }

void unwound_frame_exit(long f, evaluator_record *ev) {
    if (own_lists(ev)) frame_exit(f, ev);
    else do_C_stop(f, ev);
}

void clear_unwound_frame(long f, evaluator_record *ev) {
    if (own_lists(ev)) clear_frame_entries(f, ev);
}

const char *reported_fun_name(long f, int deparse, evaluator_record *ev) {
    if (own_lists(ev)) return cur_fun_name(f, deparse, ev);
    if (f <= 1 || !ev->fun_names || f > frames_in_use(ev)) return nullptr;
    return ev->fun_names[f];
}

void eval_install_services(s_upcalls &s) {
    s.eval = &eval;
    s.eval_at = &Eval;
    s.find_local = &find_local;
    s.find_in_frame = &find_in_frame;
    s.assign = &assign_obj;
    s.find_function = &find_function;
    s.internal_symbol = &s_internal_symbol;
}

void eval_install_error_hooks(s_upcalls &h) {
    h.save_last_warning = save_last_warning;
}

// ---- start-up ---------------------------------------------------------------------

void frames_init(evaluator_record *record, evaluator_record *parent) {
    evaluator_record *ev = record;
    {
        scoped_alloc_frame in_session(ev->session_frame, ev);
        if (!parent) {
            make_frame_markers(ev);
            blt_in_Dots = make_name("...", ev);
        }
        long capacity = ev->n_storage_frames > 0 ? ev->n_storage_frames : 16;
        if (!ev->Frames) {
            ev->Frames = new_frame_list(S_MODE_LIST, capacity, ev);
            for (long i = 0; i < capacity; i++) ev->Frames->value.tree[i] = empty_frame_object(ev);
            ev->calls = new_frame_list(S_MODE_LIST, capacity, ev);
            ev->return_values = new_frame_list(S_MODE_LIST, capacity, ev);
            ev->on_exit = new_frame_list(S_MODE_LIST, capacity, ev);
            ev->fun_stack = new_frame_list(S_MODE_LIST, capacity, ev);
            ev->f_args = new_frame_list(S_MODE_LIST, capacity, ev);
            ev->matched_names = new_frame_list(S_MODE_LIST, capacity, ev);
            ev->internal_exit_actions = new_frame_list(S_MODE_LIST, capacity, ev);
            ev->special_names = new_frame_list(S_MODE_LIST, capacity, ev);
            ev->parents = new_frame_list(S_MODE_INT, capacity, ev);
            ev->break_flags = new_frame_list(S_MODE_INT, capacity, ev);
            ev->next_flags = new_frame_list(S_MODE_INT, capacity, ev);
            ev->arg_slots = new_frame_list(S_MODE_INT, capacity, ev);
            ev->full_buckets = new_frame_list(S_MODE_INT, capacity, ev);
            ev->fun_names = grow_array<char *>(nullptr, 0, capacity + 1);
            for (long i = 0; i <= capacity; i++) ev->fun_names[i] = const_cast<char *>(frame_empty_text);
            ev->restart_points = grow_array<restart_point *>(nullptr, 0, capacity + 1);
            ev->f_tables = grow_array<name_table *>(ev->f_tables, 0, capacity + 1);
            ev->parents_view = grow_array<int32_t>(nullptr, 0, capacity + 1);
            // The 1-based views of the record are not kept: the lists are read
            // through the accessors of frames.h.
            ev->f_args_view = nullptr;
            ev->return_values_view = nullptr;
            ev->break_flags_view = nullptr;
            ev->next_flags_view = nullptr;
            ev->special_names_view = ev->special_names->value.tree;
        }
        if (!parent) {
            for (long i = 1; i <= 16; i++) dot_name(i, ev);
            init_replace(ev);
            for (const char *n : {".Generic", ".Method", ".GroupsList", ".Class", ".Group", ".Signature",
                                  ".Frame.attrs", ".Options", ".First", ".First.Sys", ".Last", ".Last.Sys",
                                  ".Last.value", ".Auto.print", ".Last.expr"})
                make_name(n, ev);
        }
        native_stack_limit_init();
    }
    if (parent) ev->alloc_frame = 1;
    ev->cur_frame = 1;
    ev->Frames->length = 1;
}

void frames_initCleanup(evaluator_record *record) {
    if (!record) return;
    std::free(record->fun_names);
    std::free(record->restart_points);
    std::free(record->parents_view);
    record->fun_names = nullptr;
    record->restart_points = nullptr;
    record->parents_view = nullptr;
    // The markers live in the session's storage, which the clean-up frees.
    unset_variable() = missing_arg() = blt_in_empty() = blt_in_Dots = nullptr;
}

void EvalCleanup(evaluator_record *record) {
    if (!record) return;
    if (record->replace_functions) name_tableDelete(record->replace_functions, record);
    record->replace_functions = nullptr;
    std::free(record->match_scratch);
    record->match_scratch = nullptr;
    frame_poolCleanup(record);
    record->match_scratch_size = 0;
    dot_namesCleanup();
}
