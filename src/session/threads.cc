// Evaluator creation: the main evaluator_record and its options_record,
// records for further threads, the evaluator's message stream, and the
// release of the main record at the end of the session.
#include "session/threads.h"

#include "core/evaluator.h"
#include "eval/eval.h"
#include "session/session_neighbours.h"
#include "session/session_state.h"
#include "io/io.h"
#include "storage/storage.h"

#include <cstdlib>
#include <cstring>

namespace {

// Uses calloc, so a new buffer reads as an empty C string and must be released with std::free, as
// both cleanup functions do. Callers use the result unchecked because failure goes to S_terminate.
char *zeroed_buffer(size_t n) {
    char *p = static_cast<char *>(std::calloc(n, 1));
    if (!p) S_terminate("Unable to obtain requested dynamic memory");
    return p;
}

}  // namespace

// A null record selects the session's main record, and parent is then ignored. Otherwise the
// caller supplies the record, and parent must be a working evaluator: it serves as the context for
// the allocations and errors here.
evaluator_record *thread_init(evaluator_record *record, evaluator_record *parent) {
    if (!record) {
        evaluator_record *ev = &session_st().main_record;
        // Allocation happens once. A repeated call keeps the buffers and options and only resets
        // the counters below; thread_initCleanup clears the flag so that a later call allocates
        // again.
        if (!session_st().main_made) {
            session_st().main_made = true;
            S_newio_initialize();
            ev->error_message_stream = S_newio_stderr;  // replaced by new_message_stream
            ev->error_buf = zeroed_buffer(256);
            ev->message_buf = zeroed_buffer(256);
            ev->error_buf_length = 256;
            ev->options = static_cast<options_record *>(std::calloc(1, sizeof(options_record)));
            if (!ev->options) S_terminate("Unable to obtain requested dynamic memory");
        }
        ev->session_frame = -2;
        // run_task lowers this on each failed task and ends the session when the value before
        // lowering is negative. Starting from 20 with no reset, failures 1 to 21 see 20 down to 0,
        // and the 22nd sees -1 and terminates.
        ev->errors_in_a_row = 20;
        ev->idle_tasks = 1;  // the session opens a task around an idle evaluation
        if (!ev->thread_globals) ev->thread_globals = name_table_alloc(50, 1.5, ev->session_frame, ev);
        return ev;
    }

    // Another thread: its own databases, copies of the parent's options and
    // search list, the parent's standard streams.
    evaluator_record *ev = record;
    init_thread_db(ev, parent);
    // Raised on the parent because this record's options and message stream are only set up
    // further down.
    if (ev->session_frame >= 0)
        s_error(parent, "invalid thread pointer (storage_frame %ld, should be < 0)", ev->session_frame);
    {
        // Directs the parent's allocations into the new record's session frame. The options
        // therefore belong to that frame, unlike the main record's, which come from calloc and go
        // back through std::free.
        scoped_alloc_frame in_session(ev->session_frame, parent);
        ev->options = static_cast<options_record *>(S_alloc(1, sizeof(options_record), parent));
        std::memcpy(ev->options, parent->options, sizeof(options_record));

        ev->n_search = parent->n_search;
        ev->search_capacity = parent->search_capacity;
        // A zero or negative capacity gives 0 words, which leaves both index arrays null and skips
        // the copies. Otherwise the whole capacity is copied, not just the n_search entries in
        // use.
        size_t words = static_cast<size_t>(parent->search_capacity > 0 ? parent->search_capacity : 0);
        ev->db_index = words ? static_cast<long *>(std::calloc(words, sizeof(long))) : nullptr;
        ev->meta_db_index = words ? static_cast<long *>(std::calloc(words, sizeof(long))) : nullptr;
        if (words && parent->db_index) std::memcpy(ev->db_index, parent->db_index, words * sizeof(long));
        if (words && parent->meta_db_index)
            std::memcpy(ev->meta_db_index, parent->meta_db_index, words * sizeof(long));
        if (index_table *from = parent->db_index_table) {
            // A new table of the parent's size holding the parent's entries,
            // in place of the one init_thread_db made.
            index_tableDelete(ev->db_index_table, parent);
            ev->db_index_table = index_table_alloc(-from->size, 1.5, ev->session_frame, parent);
            for (int32_t i = 0; i < from->size; i++) {
                const index_entry &e = from->entries[i];
                // Slots with key 0 or the deleted marker hold no entry, so only live ones are
                // entered again.
                if (e.key != 0 && e.key != INDEX_DELETED_KEY)
                    index_enter_extra(e.key, ev->db_index_table, -1, e.value, e.extra, parent);
            }
        }

        ev->error_buf = zeroed_buffer(256);
        ev->message_buf = zeroed_buffer(256);
        ev->error_buf_length = 256;

        // Only pointers are copied: both records refer to the same streams, connections and sinks.
        ev->stdin_stream = parent->stdin_stream;
        ev->stdout_stream = parent->stdout_stream;
        ev->stderr_stream = parent->stderr_stream;
        ev->stdin_connection = parent->stdin_connection;
        ev->stdout_connection = parent->stdout_connection;
        ev->stderr_connection = parent->stderr_connection;
        ev->stdin_sinks = parent->stdin_sinks;
        ev->stdout_sinks = parent->stdout_sinks;
        ev->stderr_sinks = parent->stderr_sinks;

        ev->replace_functions = name_table_alloc(100, 1.5, -2, parent);
        // Unlike the standard streams, the message stream is the thread's own;
        // free_thread_evaluator closes it.
        ev->error_message_stream = s_make_temp_file(parent);

    }
    ev->errors_in_a_row = 20;
    ev->idle_tasks = 1;
    frames_init(ev, parent);
    ev->thread_globals = name_table_alloc(50, 1.5, ev->session_frame, parent);
    return ev;
}

// Handles thread 0 only: any other number returns 1 with nothing released.
int thread_initCleanup(long thread, long) {
    if (thread != 0) return 1;
    evaluator_record *ev = &session_st().main_record;
    std::free(ev->error_buf);
    std::free(ev->message_buf);
    ev->error_buf = ev->message_buf = nullptr;
    ev->error_buf_length = 0;
    std::free(ev->options);
    ev->options = nullptr;
    name_tableDelete(ev->thread_globals, ev);
    // thread_init makes a table only when this is null, so a stale pointer here would be reused
    // after its table was deleted.
    ev->thread_globals = nullptr;
    session_st().main_made = false;
    return 0;
}

// Releases what the record holds but not the record itself, which the caller supplied to
// thread_init.
void free_thread_evaluator(evaluator_record *ev) {
    // Its frames' storage goes first: the frame lists and tables live there.
    release_evaluator_frames(ev);
    close_released_streams(ev);
    init_assignCleanup(ev);
    frame_poolCleanup(ev);
    std::free(ev->match_scratch);
    ev->match_scratch = nullptr;
    ev->match_scratch_size = 0;
    if (ev->replace_functions) name_tableDelete(ev->replace_functions, ev);
    ev->replace_functions = nullptr;
    std::free(ev->error_buf);
    std::free(ev->message_buf);
    ev->error_buf = ev->message_buf = nullptr;
    ev->error_buf_length = 0;
    std::free(ev->db_index);
    std::free(ev->meta_db_index);
    ev->db_index = ev->meta_db_index = nullptr;
    // The per-frame arrays frames_init made for this evaluator alone.
    std::free(ev->fun_names);
    std::free(ev->restart_points);
    std::free(ev->f_tables);
    std::free(ev->parents_view);
    ev->fun_names = nullptr;
    ev->restart_points = nullptr;
    ev->f_tables = nullptr;
    ev->parents_view = nullptr;
    // S_newio_stderr is shared by the process and may stand here as a placeholder, so it must not
    // be closed.
    if (ev->error_message_stream && ev->error_message_stream != S_newio_stderr)
        S_newio_fclose(ev->error_message_stream);
    ev->error_message_stream = nullptr;
}

// Closes the previous message stream, so a pointer returned by an earlier call is no longer
// usable.
S_newio_stream *new_message_stream(evaluator_record *ev) {
    if (ev->error_message_stream && ev->error_message_stream != S_newio_stderr)
        S_newio_fclose(ev->error_message_stream);
    // Cleared first so that, if making the temporary file unwinds with an error, the record does
    // not keep a closed stream that would be closed again later.
    ev->error_message_stream = nullptr;
    ev->error_message_stream = s_make_temp_file(ev);
    return ev->error_message_stream;
}

extern "C" S_EXPORT evaluator_record *Kelb_GetCurrentEvaluator(void) { return S_evaluator; }
