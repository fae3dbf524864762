// Parse entry points and parse input: S_parse, do_parse_lines and the shared
// step do_parse; the input buffer that feeds the lexer from the source
// connection (or from an in-memory text), collects the lines read in line
// mode and hands unread text back; and the current-state switch that lets a
// parse run while another one is under way.
#include "language/parse.h"

#include "storage/storage.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "io/io.h"
#include "language/builders.h"
#include "language/deparse.h"
#include "language/language_state.h"
#include "language/lexer.h"
#include "language/parse_state.h"
#include "language/parser.h"

#include <cstring>
#include <string>

// ---- the current state -------------------------------------------------------

namespace {

// Dereferences the current state without a check, so a parse_state_scope must be alive whenever
// the input functions run.
parse_input &IN() { return current_parse_state()->input; }

}  // namespace

parse_state *current_parse_state() { return language_st().current_parse; }

// Links the new state to the one it displaces, which makes the states a stack. A nested parse
// therefore has its own input and pushback and leaves the outer parse's untouched.
parse_state_scope::parse_state_scope() {
    parse_state *&current = language_st().current_parse;
    state_.outer = current;
    current = &state_;
}

// Puts the displaced state back. Scopes have to end in the reverse order of their creation, or the
// current pointer would name a state that is gone.
parse_state_scope::~parse_state_scope() { language_st().current_parse = state_.outer; }

// ---- the parse input ---------------------------------------------------------

namespace {

// The lexer's bytes read ahead and the unread rest of the current line, which
// both leave the parse.
std::string take_unread() {
    parse_state *ps = current_parse_state();
    parse_input &in = ps->input;
    std::string rest;
    // The byte pushed back last is the next to be read, so taking from the end restores reading
    // order. Negative entries stand for no byte and are dropped.
    while (!ps->lex.pushback.empty()) {
        int b = ps->lex.pushback.back();
        ps->lex.pushback.pop_back();
        if (b >= 0) rest.push_back(static_cast<char>(b));
    }
    if (in.have_line && in.pos < in.line.size()) rest.append(in.line, in.pos, std::string::npos);
    // Marks the line as used up, so that a second call does not return the same text again.
    in.pos = in.line.size();
    return rest;
}

// Unread text waiting in the source itself.
bool source_has_waiting_text() {
    parse_input &in = IN();
    // For a connection only pushed-back text counts; lines still unread in the underlying file or
    // stream do not show here.
    if (in.con) return in.con->back_count > 0;
    return in.memory_pos < in.memory.size();
}

// Gives text back to the front of the source's input.
void hand_back(const std::string &text, evaluator_record *ev) {
    if (text.empty()) return;
    parse_input &in = IN();
    if (in.con) {
        push_back_text(text.c_str(), in.con, 0, 1, ev);
        save_connection(in.con, ev);
    } else {
        // Inserting at memory_pos without moving it makes the returned text the next to be read.
        in.memory.insert(in.memory_pos, text);
    }
}

// The next line of the source (with its newline), or false at the end.
bool read_source_line(std::string &out, evaluator_record *ev) {
    parse_input &in = IN();
    if (!in.con) {
        if (in.memory_pos >= in.memory.size()) return false;
        size_t nl = in.memory.find('\n', in.memory_pos);
        // A last line without a newline gets one, so every line leaves here terminated. With
        // memory "a\nb" the calls give "a\n", then "b\n", then false.
        if (nl == std::string::npos) {
            out.assign(in.memory, in.memory_pos, std::string::npos);
            out.push_back('\n');
            in.memory_pos = in.memory.size();
        } else {
            out.assign(in.memory, in.memory_pos, nl + 1 - in.memory_pos);
            in.memory_pos = nl + 1;
        }
        return true;
    }
    // The connection is looked up again before each read, and in.con follows the record found.
    // Code that runs after a read should use in.con, not a pointer saved earlier.
    if (s_connection *live = lookup_connection(in.con, ev)) in.con = live;
    // Past the supplied lines, the next prompt is a continuation prompt.
    if (in.supplied > 0 && in.read_index == in.supplied) lex_set_last_token(TOK_CONTINUE);
    prompt_for_lex(in.con, ev);
    char *line = con_get_line(in.con, 0, ev);
    // Once a line has been read the prompt counts as used, and the state goes back to ready for
    // the next one.
    if (in.con->prompt_state == PROMPT_PROMPTED) {
        in.con->prompt_state = PROMPT_READY;
        save_connection(in.con, ev);
    }
    if (!line) return false;
    out.assign(line);
    if (out.empty() || out.back() != '\n') out.push_back('\n');
    return true;
}

}  // namespace

// Takes bytes from the current line, then from collected lines not yet read again, and only then
// from the source. The loop goes round after each refill, so the byte is always delivered by the
// first test.
int next_parse_char(evaluator_record *ev) {
    parse_input &in = IN();
    for (;;) {
        // The cast keeps bytes of 0x80 and above positive. Where char is signed, a byte 0xFF would
        // otherwise look like the -1 that means end of input.
        if (in.have_line && in.pos < in.line.size())
            return static_cast<unsigned char>(in.line[in.pos++]);
        if (in.line_mode && in.read_index < in.collected.size()) {
            in.line = in.collected[in.read_index++];
            in.pos = 0;
            in.have_line = true;
            continue;
        }
        std::string next;
        if (!read_source_line(next, ev)) {
            // The line is cleared at the end of input, so a further call asks the source again
            // instead of reading stale text.
            in.have_line = false;
            in.line.clear();
            in.pos = 0;
            return -1;
        }
        // Line mode keeps a copy of each line for the caller. Moving read_index past it stops the
        // test above from delivering the same line twice; the copy must be made before next is
        // moved from.
        if (in.line_mode) {
            in.collected.push_back(next);
            in.read_index = in.collected.size();
        }
        in.line = std::move(next);
        in.pos = 0;
        in.have_line = true;
    }
}

void push_back_parse(evaluator_record *ev) {
    parse_input &in = IN();
    if (!in.have_line || in.pos >= in.line.size()) return;
    // The rest is copied and the line marked as used up before the text goes back, so it cannot be
    // read both from here and from the source.
    std::string rest = in.line.substr(in.pos);
    in.pos = in.line.size();
    hand_back(rest, ev);
}

// The tests run from the nearest input outwards, and text waiting in the source counts only in
// mode 0. With 2 supplied lines, both read and nothing waiting, a connection gives 1, while a text
// source gives 2 because it cannot be read further.
int more_parse_input(int mode) {
    parse_input &in = IN();
    if (in.have_line && in.pos < in.line.size()) return 0;
    if (in.line_mode && in.read_index < in.collected.size() && in.read_index < in.supplied) return 0;
    if (mode == 0 && source_has_waiting_text()) return 0;
    if (in.supplied > 0 && !in.text_source && in.read_index >= in.supplied) return 1;
    return 2;
}

void clear_parse() { lex_drop_comment(); }

// Drops what is left of the line being parsed and returns it without its newline. Text still held
// by the parse comes first; the connection is consulted only when that is empty.
std::string parse_discard_line(evaluator_record *ev) {
    std::string rest = take_unread();
    parse_input &in = IN();
    // After a ; the rest of the line went back to the connection.
    if (rest.empty() && in.con && in.con->back_count > 0) {
        const char *back = get_back_text(in.con, ev);
        if (back) {
            const char *nl = std::strchr(back, '\n');
            // Counts the newline too, so it is removed from the connection. Pushed-back text "x
            // y\nz\n" gives n = 4: "x y" is returned and "z\n" stays.
            long n = nl ? static_cast<long>(nl - back) + 1 : static_cast<long>(std::strlen(back));
            rest.assign(back, static_cast<size_t>(n));
            pop_back_text(in.con, n, ev);
            save_connection(in.con, ev);
        }
    }
    if (!rest.empty() && rest.back() == '\n') rest.pop_back();
    return rest;
}

// Gives null when there is no description worth showing: an in-memory text, an empty description,
// or standard input, recognised by its stream or its connection. The pointer belongs to the
// connection and must not outlive it.
const char *parse_source_description(evaluator_record *ev) {
    parse_input &in = IN();
    if (!in.con || !in.con->description || !*in.con->description) return nullptr;
    if (in.con->read_stream && in.con->read_stream == S_newio_stdin) return nullptr;
    if (ev && in.con == ev->stdin_connection) return nullptr;
    return in.con->description;
}

void parse_cleanup(evaluator_record *ev) {
    parse_input &in = IN();
    // The flag makes a second call do nothing, so the destructor of parse_entry can run after an
    // explicit cleanup without closing the connection twice.
    if (in.cleaned) return;
    in.cleaned = true;
    in.line_mode = false;
    std::string rest = take_unread();
    if (in.con) {
        // A connection opened for this parse is closed and its unread text goes with it. One that
        // was open before gets the text back, so its next reader continues right after the last
        // statement.
        if (in.opened_here)
            close_connection(in.con, ev);
        else
            hand_back(rest, ev);
    }
    in.have_line = false;
    in.line.clear();
    in.pos = 0;
    // Only a parse that replaced the prompt has saved one; without this test an unset old_prompt
    // would overwrite the option.
    if (in.saved_prompt && ev && ev->options) {
        std::memcpy(ev->options->prompt, in.old_prompt, sizeof ev->options->prompt);
        in.saved_prompt = false;
    }
}

namespace {

// One entry point's hold on the parse: a fresh current state, and
// parse_cleanup however the entry point is left (an error unwinding it too).
class parse_entry {
  public:
    // The stream is saved here, before the entry point points parse_input_stream at its own
    // source.
    explicit parse_entry(evaluator_record *ev) : ev_(ev), saved_stream_(parse_input_stream) {}
    ~parse_entry() {
        try {
            parse_cleanup(ev_);
        } catch (...) {
            // A failing close must not escape while an error unwinds.
        }
        parse_input_stream = saved_stream_;
    }
    parse_entry(const parse_entry &) = delete;
    parse_entry &operator=(const parse_entry &) = delete;
    parse_state *state() { return scope_.get(); }

  private:
    // Members are destroyed after the destructor body has run, so this state is still the current
    // one while parse_cleanup works on it.
    parse_state_scope scope_;
    evaluator_record *ev_;
    S_newio_stream *saved_stream_;  // an outer parse's source stream
};

bool is_void_or_missing(s_object *x) {
    return !x || x == S_void || x->mode == TOK_MISSING;
}

bool at_top_of_task(evaluator_record *ev) { return ev->cur_frame == 1 && !ev->quick_name; }

void audit_tree(s_object *tree, evaluator_record *ev) {
    S_newio_fputs("#~\n", audit_stream);
    deparse(tree, audit_stream, ev);
    S_newio_fflush(audit_stream);
}

// The lexer mode of do_parse.
long lexer_mode(int mode, const parse_info *info) {
    // Mode 1 wins over info; test mode is reached only from line mode with an info record.
    if (mode == 1) return LEX_SOURCE_MODE;
    return info ? LEX_TEST_MODE : LEX_LINE_MODE;
}

// Finds a name for the error message: the first string of a character source, else the object's
// own name, else "".
const char *source_text(s_object *source, evaluator_record *ev) {
    if (source && source->mode == S_MODE_CHAR && source->length > 0 && source->value.String[0])
        return source->value.String[0];
    if (source && source->name && *source->name) return source->name;
    (void)ev;
    return "";
}

s_connection *open_source(s_object *source, bool *opened, evaluator_record *ev) {
    // open_connection reports through here whether it had to open the source. When *opened is
    // true, the caller has to see that the connection gets closed.
    int here = 0;
    s_connection *con = open_connection(nullptr, source, CON_READ, &here, ev->stdin_connection, ev);
    if (!con) s_error(ev, "Can't open source \"%s\"", source_text(source, ev));
    *opened = here != 0;
    return con;
}

bool is_text_connection(s_connection *con) {
    return con && con_is_class(con, "textConnection");
}

s_object *char_vector(const std::vector<std::string> &lines, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(lines.size()), ev);
    for (size_t i = 0; i < lines.size(); i++) v->value.String[i] = c_s_cpy(lines[i].c_str(), ev);
    return v;
}

}  // namespace

// ---- do_parse ----------------------------------------------------------------

long do_parse(int mode, long max_lines, parse_info *info, evaluator_record *ev) {
    // Works in two stages: the lexer first collects the tokens of one whole statement, over as
    // many lines as needed, and only then does the parser run. An unfinished statement in line
    // mode therefore returns before any tree is built.
    parse_input &in = IN();
    bool text_con = in.text_source;
    bool top = at_top_of_task(ev);
    if (top && audit_stream) {
        S_newio_fputs("#~\n", audit_stream);
        S_newio_fflush(audit_stream);
    }
    // Clears the tree of the previous statement, so that a return before the parser has run leaves
    // a null result.
    set_parse_result(nullptr);
    long lmode = lexer_mode(mode, info);
    long count = 0;
    // Index 0 starts a new statement. The calls in the loop pass a count above 0, which continues
    // the same one.
    long r = get_token_list(lmode, count, ev);
    while (r != 0) {
        count++;
        if (mode != 1) {
            // count is the number of times the statement has been left unfinished. With max_lines
            // 2, the first 308 gives count 1 and another line is read; the second gives 2 and 308
            // is returned. A negative limit never stops the loop, but a text source with nothing
            // waiting does.
            if ((max_lines >= 0 && count >= max_lines) || (text_con && !source_has_waiting_text())) {
                if (info) {
                    info->expr_count = 0;
                    long back = in.con ? in.con->back_count : static_cast<long>(in.memory.size() - in.memory_pos);
                    info->chars_parsed = static_cast<int32_t>(back - 1);
                    info->completions = "";
                }
                return r;
            }
        }
        r = get_token_list(lmode, count, ev);
    }
    if (info) {
        info->expr_count = 0;
        long back = in.con ? in.con->back_count : static_cast<long>(in.memory.size() - in.memory_pos);
        info->chars_parsed = static_cast<int32_t>(back - 1);
        info->completions = "";
    }
    int status = Syyparse(ev);
    s_object *tree = parse_result();
    if (status == 0) {
        // Empty statements and the end of the file are not written to the audit stream.
        if (top && audit_stream && !is_void_or_missing(tree) && tree->mode != TOK_END_OF_FILE)
            deparse(tree, audit_stream, ev);
        return PARSE_OK;
    }
    // Line mode reports the error as a code and leaves its text in ev->error_buf, where
    // parse_lines_status picks it up.
    if (mode == 0) return PARSE_SYNTAX_ERROR;
    // Source mode raises the composed text as an error. No return follows, so control must not
    // come back from this call.
    s_error_text(ev->error_buf, ev);
}

// ---- whole sources -----------------------------------------------------------

namespace {

// Parses up to n statements (n < 0: all) of the current input into an
// expression object; the loop of S_parse.
s_object *parse_statements(long n, bool has_read_stream, evaluator_record *ev) {
    // Void and missing results are not stored, yet they count towards n: with n = 1, an empty
    // statement gives an expression of length 0.
    s_object *expr = alcvec(TOK_EXPRESSION, 0, ev);
    bool at_eof = false;
    for (long i = 0; n < 0 || i < n; i++) {
        do_parse(1, -1, nullptr, ev);
        s_object *tree = parse_result();
        if (tree && tree->mode == TOK_END_OF_FILE) {
            at_eof = true;
            break;
        }
        if (!is_void_or_missing(tree)) {
            append_el(expr, -1, tree, ev);
            // A comment on lines of its own waits for the next statement.
            clear_parse();
        }
    }
    // Reaching the end with nothing parsed must differ from an empty statement. A source with a
    // read stream and no pending comment gives a quit object; otherwise the expression holds a
    // single end-of-file element. The comment test has to come before the clear_parse below, which
    // drops the comment.
    if (at_eof && expr->length == 0) {
        if (has_read_stream && !lex_comment_pending()) {
            expr = alcvec(TOK_QUIT, 0, ev);
        } else {
            s_object *eof = alcvec(TOK_END_OF_FILE, 0, ev);
            append_el(expr, -1, eof, ev);
        }
    }
    clear_parse();
    return expr;
}

}  // namespace

extern "C" S_EXPORT s_object *S_parse(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    s_object *source = args && args->length > 0 ? args->value.tree[0] : nullptr;
    s_object *nobj = args && args->length > 1 ? args->value.tree[1] : nullptr;
    s_object *prompt = args && args->length > 2 ? args->value.tree[2] : nullptr;

    bool opened = false;
    // The source is opened before the parse state is created, so a failed open leaves an outer
    // parse's state alone.
    s_connection *con = open_source(source, &opened, ev);
    parse_entry entry(ev);
    parse_input &in = entry.state()->input;
    in.con = con;
    // From here on parse_cleanup knows whether to close the connection, also on the early return
    // for n == 0 and when an error unwinds.
    in.opened_here = opened;
    in.text_source = is_text_connection(con);
    parse_input_stream = con->read_stream;
    Slexinit(ev);

    long n;
    // Without a count, a connection that was already open and has a read stream yields one
    // statement, so the caller can go on from there; other sources are read to the end.
    if (!nobj || nobj->mode == S_MODE_NULL || nobj->length == 0)
        n = (!opened && con->read_stream) ? 1 : -1;
    else
        n = long_value(nobj, call, ev);
    if (n == 0) return alcvec(TOK_EXPRESSION, 0, ev);

    if (prompt && prompt->mode == S_MODE_CHAR && prompt->length > 0 && prompt->value.String[0] &&
        *prompt->value.String[0]) {
        // The old prompt has to be saved before the copy overwrites it; parse_cleanup puts it
        // back. A new prompt that is too long is cut, and the last byte is set to zero because
        // strncpy does not terminate a cut text.
        std::memcpy(in.old_prompt, ev->options->prompt, sizeof in.old_prompt);
        in.saved_prompt = true;
        std::strncpy(ev->options->prompt, prompt->value.String[0], sizeof ev->options->prompt - 1);
        ev->options->prompt[sizeof ev->options->prompt - 1] = '\0';
    }

    // Comparing descriptors also recognises standard input when it is reached through a different
    // stream object.
    bool terminal = con->read_stream && ev->stdin_stream &&
                    S_newio_fileno(con->read_stream) == S_newio_fileno(ev->stdin_stream);
    int32_t saved_prompt_state = con->prompt_state;
    bool prompt_changed = false;
    // With echo on, a connection that never prompts is made to prompt for the length of this
    // parse.
    if (terminal && ev->options->echo && con->prompt_state == PROMPT_NEVER) {
        con->prompt_state = PROMPT_READY;
        prompt_changed = true;
    }

    s_object *expr = parse_statements(n, con->read_stream != nullptr, ev);

    if (prompt_changed) {
        // Uses in.con because read_source_line may have replaced the record since con was fetched.
        in.con->prompt_state = saved_prompt_state;
        save_connection(in.con, ev);
    }
    return expr;
}

// Leaves in.con unset, which sends all reading and handing back to the memory buffer. All
// statements are parsed, and a syntax error is raised, not returned.
s_object *parse_text(std::string_view text, evaluator_record *ev) {
    parse_entry entry(ev);
    parse_input &in = entry.state()->input;
    in.memory.assign(text);
    in.text_source = true;
    Slexinit(ev);
    return parse_statements(-1, false, ev);
}

// ---- lines collected by a front end ------------------------------------------

parse_lines_result parse_lines_status(s_connection *con, const std::vector<std::string> *text,
                                      long n, bool test, evaluator_record *ev) {
    parse_lines_result out;
    parse_entry entry(ev);
    parse_input &in = entry.state()->input;
    in.con = con;
    in.text_source = con ? is_text_connection(con) : true;
    Slexinit(ev);
    if (text) {
        // The supplied lines go to the front of the source's input, so they are read first and the
        // connection carries on after them. in.con must be set by now, since hand_back chooses its
        // target by it.
        std::string joined;
        for (const std::string &line : *text) {
            joined += line;
            joined.push_back('\n');
        }
        hand_back(joined, ev);
        in.supplied = text->size();
        // n counts the lines allowed beyond the supplied ones: 2 supplied lines and n = 0 give a
        // limit of 2. A negative n stays negative and means no limit.
        if (n >= 0) n += static_cast<long>(text->size());
    }
    if (test) n = -1;
    in.line_mode = true;
    parse_info info{0, 0, ""};
    long code = do_parse(0, n, test ? &info : nullptr, ev);
    out.code = code;
    // The tree is passed on only for a complete statement; for any other code out.tree keeps its
    // initial value.
    s_object *tree = parse_result();
    if (code == PARSE_OK && tree) {
        out.tree = tree;
        if (audit_stream && !is_void_or_missing(tree) && tree->mode != TOK_END_OF_FILE) audit_tree(tree, ev);
    }
    if (code == PARSE_SYNTAX_ERROR) out.message = ev->error_buf ? ev->error_buf : "";
    // Returns every line read, including those taken from the source after the supplied ones, so a
    // caller can hand them in again together with the next line.
    for (size_t i = 0; i < in.collected.size(); i++) {
        std::string line = in.collected[i];
        if (i >= in.supplied && !line.empty() && line.back() == '\n') line.pop_back();
        // The supplied lines were handed in without their newlines.
        if (i < in.supplied && !line.empty() && line.back() == '\n') line.pop_back();
        out.text.push_back(std::move(line));
    }
    out.info = info;
    switch (code) {
        case PARSE_OK: out.status = "complete"; break;
        case PARSE_SYNTAX_ERROR: out.status = "error"; break;
        case PARSE_CONTINUE_STRING: out.status = "continue string"; break;
        default: out.status = "incomplete"; break;
    }
    return out;
}

namespace {

// Slot positions of the result classes, read from their definitions when
// they have slots; otherwise the objects are lists in this order.
const char *const parse_slots[] = {"expr", "text", "message"};
const char *const parse_test_slots[] = {"expr", "text", "message", "expr.count", "chars.parsed",
                                        "results", "completions"};

long slot_position(class_record *cl, const char *slot, long fallback, evaluator_record *ev) {
    if (class_has_slots(cl)) {
        int32_t where = -1;
        // name_lookup counts from 1, so a result of 3 means index 2. A slot that is not found, or
        // a class without slots, uses the fallback position.
        long pos = name_lookup(make_name(slot, ev), cl->slot_table, &where);
        if (pos > 0) return pos - 1;
    }
    return fallback;
}

s_object *one_string(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = c_s_cpy(text, ev);
    return v;
}

s_object *one_integer(long value, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_INT, 1, ev);
    v->value.Long[0] = static_cast<int32_t>(value);
    return v;
}

void put_slot(s_object *obj, class_record *cl, const char *slot, long fallback, s_object *value,
              evaluator_record *ev) {
    long pos = slot_position(cl, slot, fallback, ev);
    // The slot name is set on what copy_lev returns, not directly on the argument.
    s_object *el = copy_lev(value, 0, nullptr, ev);
    el->name = make_name(slot, ev)->value.Char;
    // Lists allocated with enough elements are filled by position; append_el serves only positions
    // past the end.
    if (pos < obj->length)
        obj->value.tree[pos] = el;
    else
        append_el(obj, pos, el, ev);
}

// The lines of a text argument: a "parse" object gives its "text" slot.
std::vector<std::string> text_lines(s_object *text, evaluator_record *ev) {
    std::vector<std::string> lines;
    if (!text) return lines;
    s_object *strings = text;
    if (text->mode != S_MODE_CHAR && text->Class && text->Class->name &&
        (std::strcmp(text->Class->name, "parse") == 0 || std::strcmp(text->Class->name, "parseTest") == 0)) {
        class_record *cl = text->Class;
        long pos = slot_position(cl, "text", 1, ev);
        // A text position beyond the object's length gives null, and so no lines.
        strings = pos < text->length ? text->value.tree[pos] : nullptr;
    }
    if (strings && strings->mode != S_MODE_CHAR) strings = coevec(strings, S_MODE_CHAR, 0, 0, ev);
    if (!strings) return lines;
    // Null strings become empty lines, which keeps the number and order of the lines.
    for (long i = 0; i < strings->length; i++)
        lines.emplace_back(strings->value.String[i] ? strings->value.String[i] : "");
    return lines;
}

}  // namespace

extern "C" S_EXPORT s_object *do_parse_lines(s_object *source, s_object *text, s_object *n,
                                             s_object *reserved, s_object *test,
                                             evaluator_record *ev) {
    (void)reserved;
    bool testing = test && test->length > 0 && logical_value(test, nullptr, ev) != 0;
    bool opened = false;
    s_connection *con = open_source(source, &opened, ev);
    // Without n the limit is 0: no line beyond the supplied ones is asked for.
    long lines = (n && n->length > 0 && n->mode != S_MODE_NULL) ? long_value(n, nullptr, ev) : 0;
    std::vector<std::string> supplied;
    bool have_text = text && text->mode != S_MODE_NULL;
    if (have_text) supplied = text_lines(text, ev);

    parse_lines_result r;
    {
        // The connection opened here is closed however the parse ends.
        struct closer {
            s_connection *con;
            bool opened;
            evaluator_record *ev;
            // parse_lines_status does not set opened_here, so its own cleanup hands unread text
            // back and leaves the connection open. Closing it is left to this destructor, which
            // runs after that cleanup.
            ~closer() {
                try {
                    if (opened) close_connection(con, ev);
                } catch (...) {
                }
            }
        } close_it{con, opened, ev};
        r = parse_lines_status(con, have_text ? &supplied : nullptr, lines, testing, ev);
    }

    class_record *cl = make_s_class(testing ? "parseTest" : "parse", 1, ev);
    // The counts must match the slots filled below: three for "parse" and four more for
    // "parseTest".
    long nslots = testing ? 7 : 3;
    s_object *obj = alcvec(S_MODE_LIST, nslots, ev);
    obj->Class = cl;
    // The slot holds an expression object in either case, with one statement or with none, so
    // readers need no null test.
    if (r.tree) {
        s_object *expr = alcvec(TOK_EXPRESSION, 0, ev);
        append_el(expr, -1, r.tree, ev);
        put_slot(obj, cl, "expr", 0, expr, ev);
    } else {
        put_slot(obj, cl, "expr", 0, alcvec(TOK_EXPRESSION, 0, ev), ev);
    }
    put_slot(obj, cl, "text", 1, char_vector(r.text, ev), ev);
    // The message is the error text, or else the status.
    put_slot(obj, cl, "message", 2,
             one_string(r.code == PARSE_SYNTAX_ERROR ? r.message.c_str() : r.status, ev), ev);
    if (testing) {
        put_slot(obj, cl, "expr.count", 3, one_integer(r.info.expr_count, ev), ev);
        put_slot(obj, cl, "chars.parsed", 4, one_integer(r.info.chars_parsed, ev), ev);
        // The status has its own slot because message gives it up on a syntax error: there message
        // holds the error text and results holds "error".
        put_slot(obj, cl, "results", 5, one_string(r.status, ev), ev);
        put_slot(obj, cl, "completions", 6, one_string(r.info.completions ? r.info.completions : "", ev), ev);
    }
    (void)parse_slots;
    (void)parse_test_slots;
    return obj;
}
