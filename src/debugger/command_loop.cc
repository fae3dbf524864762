// The debugger's command loop at the "d> " prompt, its S interface (the
// nine-object call), the stop decision the instrumented functions ask at
// every stopping point, and the small entries of the S side.
#include "debugger/command_loop.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "debugger/debugger_state.h"
#include "debugger/grammar.h"
#include "debugger/marks.h"
#include "debugger/scanner.h"
#include "io/io.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace {

// One size serves both buffers in read_line, and both reads pass LINE_SIZE - 1, which leaves a
// spare byte for the newline that read_line may have to add itself.
constexpr int LINE_SIZE = 256;  // the line buffer; at most 254 characters and the newline

// Only with line does buf hold a whole instruction ending in a newline; the other two results mean
// there is nothing to parse.
enum class line_read { line, too_long, end_of_input };

// Reads one instruction line into buf.  A line longer than the buffer is
// read to its end and refused whole.
line_read read_line(char *buf) {
    if (!S_newio_fgets(buf, LINE_SIZE - 1, S_newio_stdin)) return line_read::end_of_input;
    size_t n = std::strlen(buf);
    // A newline at the end shows that the whole line arrived. Without it, either the buffer filled
    // up or the input ended in mid-line, and the reads below tell which.
    if (n > 0 && buf[n - 1] == '\n') return line_read::line;
    char rest[LINE_SIZE];
    bool more = false;
    // Consumes the tail of the long line, so that the next prompt does not take it for a new
    // instruction.
    while (S_newio_fgets(rest, LINE_SIZE - 1, S_newio_stdin)) {
        more = true;
        size_t k = std::strlen(rest);
        if (k > 0 && rest[k - 1] == '\n') break;
    }
    // A final line that fills the buffer is refused even if nothing follows it. A shorter one is
    // kept: "step" at the end of input has n = 4, so the newline goes to buf[4] and the terminator
    // to buf[5].
    if (more || n >= static_cast<size_t>(LINE_SIZE - 2)) return line_read::too_long;
    // The last line of the input, without its newline.
    buf[n] = '\n';
    buf[n + 1] = 0;
    return line_read::line;
}

// End of input at the prompt: at a terminal the first is reported and
// ignored; a second in a row, or any when the input is not a terminal,
// leaves the debugger as quit would.
bool leave_at_end_of_input(debugger_state &st) {
    // The end-of-file state is cleared first, since it could otherwise make the next read fail at
    // once.
    S_newio_clearerr(S_newio_stdin);
    // The counter moves only at a terminal: the first end of input makes it 1 and the prompt
    // returns, the second makes it 2 and falls through. It lives in the debugger state, so a run
    // can span two calls of S_debugger.
    if (QvIsATerminal(0) && ++st.eof_in_a_row < 2) {
        S_newio_printf("end-of-file ignored; use `quit' to quit\n");
        return false;
    }
    S_newio_printf("end of input: leaving the debugger\n");
    // S_debugger breaks out of its loop on a true result and hands this text to its caller like
    // any other instruction.
    st.instruction = "quit";
    st.instruction_set = true;
    return true;
}

s_object *string_vector(const std::vector<std::string> &words, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(words.size()), ev);
    for (size_t i = 0; i < words.size(); i++) v->value.String[i] = c_s_cpy(words[i].c_str(), ev);
    return v;
}

s_object *integer_scalar(int32_t value, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_INT, 1, ev);
    v->value.Long[0] = value;
    return v;
}

}  // namespace

extern "C" {

// Prompts until a line either resumes execution or sets an instruction for the caller. On resume
// only *end is written, as 1; otherwise *end is 0, *instruction gets the text, and *number changes
// only if a number was set. The flags are cleared on entry so that nothing carries over from the
// previous call.
S_EXPORT void S_debugger(int32_t *what, char **fname, int32_t *nframe, int32_t *index, int32_t *index_len,
                         int32_t *end, char **instruction, int32_t *number) {
    debugger_state &st = debugger_st();
    evaluator_record *ev = S_evaluator;
    st.words.assign(1, "<no args>");
    st.resume = false;
    st.instruction_set = false;
    st.instruction.clear();
    st.number_set = false;
    st.what = *what;
    st.fname = fname && fname[0] ? fname[0] : "";
    st.nframe = *nframe;
    st.index_len = std::max(*index_len, 0);
    // The state keeps the caller's pointer, not a copy, so the array must stay alive while the
    // index is in use.
    st.index = index;
    char buf[LINE_SIZE];
    for (;;) {
        command_prompt("d> ", S_newio_stdout, ev);
        line_read got = read_line(buf);
        if (got == line_read::end_of_input) {
            if (leave_at_end_of_input(st)) break;
            continue;
        }
        // Even a line that is too long or fails to parse breaks a run of ends of input.
        st.eof_in_a_row = 0;
        if (got == line_read::too_long) {
            S_newio_printf("instruction line too long (at most %d characters)\n", LINE_SIZE - 2);
            continue;
        }
        S_dbg_init_lexer(buf);
        if (S_dbg_yyparse() != 0) {
            S_newio_printf("syntax error\n");
            continue;
        }
        // Resume is tested first, so it wins if both flags are set. With neither set, the loop
        // prompts again.
        if (st.resume) {
            *end = 1;
            return;
        }
        if (st.instruction_set) break;
    }
    *end = 0;
    *instruction = c_s_cpy(st.instruction.c_str(), ev);
    if (st.number_set) *number = st.number;
}

// Unpacks the first eight arguments, runs S_debugger on local copies of the scalars and builds a
// new nine-element list. The ninth argument is ignored; its place in the result is filled from the
// words in the debugger state.
S_EXPORT s_object *call_S_debugger(s_object *what, s_object *fname, s_object *nframe, s_object *index,
                                   s_object *index_len, s_object *end, s_object *instruction, s_object *number,
                                   s_object *) {
    evaluator_record *ev = S_evaluator;
    s_object *args[] = {what, fname, nframe, index, index_len, end, instruction, number};
    long lengths[8];
    void *data[8];
    for (int i = 0; i < 8; i++) {
        bool text = i == 1 || i == 6;
        int ok = text ? S_extract_character(args[i], &lengths[i], reinterpret_cast<char ***>(&data[i]))
                      : S_extract_integer(args[i], &lengths[i], reinterpret_cast<int32_t **>(&data[i]));
        // Every argument needs at least one value, the index too, even when its length is given as
        // 0.
        if (!ok || lengths[i] < 1)
            s_error(ev, "Problem extracting %s data in c function call_S_debugger", text ? "character" : "integer");
    }
    // S_debugger gets only a pointer and a length, so the length is checked here: an index of 2
    // values with length 3 is an error, with length 0 it passes.
    int32_t len = static_cast<int32_t *>(data[4])[0];
    if (len < 0 || len > lengths[3])
        s_error(ev, "Index length %ld does not fit the %ld values of the index in c function call_S_debugger",
                static_cast<long>(len), lengths[3]);
    int32_t w = static_cast<int32_t *>(data[0])[0], nf = static_cast<int32_t *>(data[2])[0];
    int32_t done = 0, num = static_cast<int32_t *>(data[7])[0];
    // This text is returned if the debugger resumes. The cast is harmless because S_debugger
    // replaces the pointer and does not write to the characters.
    char *word = const_cast<char *>("unset");
    char **name = static_cast<char **>(data[1]);
    S_debugger(&w, name, &nf, static_cast<int32_t *>(data[3]), &len, &done, &word, &num);
    s_object *result = alcvec(S_MODE_LIST, 9, ev);
    for (int i = 0; i < 5; i++) s_set_element(result, i, args[i], ev);
    s_set_element(result, 5, done ? blt_in_TRUE : blt_in_FALSE, ev);
    s_set_element(result, 6, string_vector({word}, ev), ev);
    s_set_element(result, 7, integer_scalar(num, ev), ev);
    s_set_element(result, 8, string_vector(debugger_st().words, ev), ev);
    return result;
}

// Stores 0 in *result to stop and 1 to go on, and returns the same value. The order of the tests
// sets the priority: hard marks, step count, the pending complete and do requests, then soft
// marks.
S_EXPORT int32_t S_dbg_stop(int32_t *kind, char **fname, int32_t *frame, int32_t *index, int32_t *index_len,
                            int32_t *result) {
    debugger_state &st = debugger_st();
    const char *f = fname && fname[0] ? fname[0] : "";
    int32_t k = *kind, n = *frame, l = std::max(*index_len, 0);
    int32_t d = 0;
    auto halt = [&](bool h) { return *result = h ? 0 : 1; };
    // The loop records are updated before any return, so they stay in step even at points where
    // execution goes on.
    if (k == 1) S_dbg_loops_drvr(3, f, n);
    if (k == 2) d = S_dbg_loops_drvr(4, f, n);
    bool marked = S_dbg_marks_drvr(7, f, l, index) == 1;
    // A hard mark stops in any frame and cancels every pending request, so none of them fires
    // later.
    if (st.marks_hard && marked) {
        st.step_counter = st.do_counter = st.complete_loop_ctr = 0;
        st.complete_fun_flag = false;
        return halt(true);
    }
    // Only points in go_frame or a lower-numbered frame count. With step_counter 2 the first such
    // point leaves 1 and goes on, the second reaches 0 and stops.
    if (n <= st.go_frame && st.step_counter != 0) return halt(--st.step_counter == 0);
    if (n == st.go_frame) {
        if (st.complete_fun_flag) {
            if (k != 3) return halt(false);
            st.complete_fun_flag = false;
            return halt(true);
        }
        if (st.complete_loop_ctr != 0) {
            // With complete_loop_ctr 2, execution goes on until a point of kind 2 for which the
            // loop driver returned 1.
            if (k != 2 || d != st.complete_loop_ctr - 1) return halt(false);
            st.complete_loop_ctr = 0;
            return halt(true);
        }
        if (st.do_counter != 0) {
            // Points with a longer index than do_ix_len are not counted: with do_ix_len 1 and
            // do_counter 2, a point of index length 2 passes and the second of length 1 stops.
            // Kinds 3 and 4 end the count early.
            if (l <= st.do_ix_len && --st.do_counter == 0) return halt(true);
            if (k == 3 || k == 4) {
                st.do_counter = 0;
                return halt(true);
            }
            return halt(false);
        }
    }
    // A hard mark has already returned above, and a soft mark gives way to any request still
    // pending, even one tied to another frame.
    if (st.marks_hard || st.step_counter || st.complete_fun_flag || st.complete_loop_ctr || st.do_counter)
        return halt(false);
    return halt(marked);
}

// Leaves the per-call fields alone, since S_debugger sets them on entry; do_ix_len matters only
// while do_counter is non-zero.
S_EXPORT void S_dbg_init(void) {
    debugger_state &st = debugger_st();
    S_dbg_marks_drvr(1, "", 0, nullptr);
    S_dbg_loops_drvr(1, "", 0);
    st.echo_on = false;
    st.step_counter = st.do_counter = st.complete_loop_ctr = 0;
    st.complete_fun_flag = false;
    st.marks_hard = true;
    st.go_frame = 0;
    st.eof_in_a_row = 0;
    st.watched = 0;
    st.in_quoted = false;
}

// go_frame and marks_hard are left out because they cause no stop without a mark or a pending
// request.
S_EXPORT s_object *S_dbg_idle(void) {
    const debugger_state &st = debugger_st();
    bool idle = st.nmarks == 0 && st.step_counter == 0 && st.do_counter == 0 && st.complete_loop_ctr == 0 &&
                !st.complete_fun_flag && !st.echo_on && st.watched == 0;
    return idle ? blt_in_TRUE : blt_in_FALSE;
}

S_EXPORT void S_dbg_set_watched(int32_t *count) { debugger_st().watched = *count; }

// A count of 1 stops at the next point in this frame or a lower-numbered one; 0 turns stepping
// off. The frame also becomes the one that S_dbg_stop uses for the complete and do requests.
S_EXPORT void S_dbg_set_step_ctr(int32_t *count, int32_t *frame) {
    debugger_state &st = debugger_st();
    st.step_counter = *count;
    st.go_frame = *frame;
}

S_EXPORT void S_dbg_funexit(char **fname, int32_t *frame) { S_dbg_loops_drvr(5, fname[0], *frame); }

S_EXPORT void S_dbg_state_dump(void) {
    debugger_state &st = debugger_st();
    // Flushed first so that earlier output appears ahead of the dump, which goes to the other
    // stream.
    S_newio_fflush(S_newio_stdout);
    S_newio_stream *e = S_newio_stderr;
    S_newio_fprintf(e, "\nglobals static to parser module, excluding pointers:\n\n");
    S_newio_fprintf(e, "Index_len = %ld, NFrame = %ld, Resume = %ld, What = %ld,\n", static_cast<long>(st.index_len),
                    static_cast<long>(st.nframe), static_cast<long>(st.resume), static_cast<long>(st.what));
    S_newio_fprintf(e, "complete_fun_flag = %ld, complete_loop_ctr = %ld, do_counter = %ld,\n",
                    static_cast<long>(st.complete_fun_flag), static_cast<long>(st.complete_loop_ctr),
                    static_cast<long>(st.do_counter));
    S_newio_fprintf(e, "do_ix_len = %ld, echo_on = %ld, go_frame = %ld, marks_hard = %ld,\n", static_cast<long>(st.do_ix_len),
                    static_cast<long>(st.echo_on), static_cast<long>(st.go_frame), static_cast<long>(st.marks_hard));
    S_newio_fprintf(e, "step_counter = %ld\n", static_cast<long>(st.step_counter));
    S_newio_fprintf(e, "====================\n");
    S_dbg_marks_drvr(9, "", 0, nullptr);
    S_dbg_loops_drvr(6, "", 0);
}

// A null entry becomes an empty string, so the vector always has n strings.
S_EXPORT s_object *S_create_string_vec(char **strings, long n, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) v->value.String[i] = c_s_cpy(strings[i] ? strings[i] : "", ev);
    return v;
}

// The values are copied, so the caller keeps its array, which must hold at least n of them.
S_EXPORT s_object *S_create_long_vec(int32_t *values, long n, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_INT, n, ev);
    std::copy(values, values + n, v->value.Long);
    return v;
}

}  // extern "C"
