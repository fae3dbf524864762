// The debugger's instruction grammar, parsed by recursive descent with one
// token of look-ahead.  It gives the messages of a table-driven parser with
// an error form per instruction: the message is chosen by the look-ahead at
// the error; after an instruction keyword the rest of the line is dropped
// and the instruction's syntax lines printed; an error before any keyword
// gives up the line.
#include "debugger/grammar.h"

#include <cstdint>
#include <string>
#include <vector>

#include "debugger/debugger_state.h"
#include "debugger/help_texts.h"
#include "debugger/marks.h"
#include "debugger/scanner.h"
#include "io/io.h"

namespace {

// Raised inside the parse when the look-ahead cannot be accepted; its
// message has been printed.
struct syntax_fault {};

// Reads the tokens of a line through S_dbg_yylex and carries out each instruction once its syntax
// has been accepted. parse() picks the instruction by its first token; instruction() reads the
// arguments and then resumes evaluation, leaves a word for the S side, or acts at once on marks,
// options and help. Results travel in debugger_state, which the scanner also works on. A fault
// throws back to parse(), so the syntax checks come before any change to the counters, options or
// instruction slot.
class line_parser {
  public:
    explicit line_parser(debugger_state &st) : st_(st) {}

    // 0 when the line was accepted (an error inside an instruction
    // included, after its recovery), 1 when the parse gave up.
    int parse() {
        for (;;) {
            int t = peek();
            if (t == DBG_END) return 0;
            if (t == DBG_NEWLINE) {
                take();
                continue;
            }
            // With a name or a number here, as in "sort 3", no instruction is known whose syntax
            // could be shown, so the whole parse ends.
            if (!starts_instruction(t)) {
                S_dbg_yyerror("syntax error");
                return 1;
            }
            take();
            try {
                instruction(t);
            } catch (const syntax_fault &) {
                // Drop tokens up to the newline, then the error form's action.
                for (int u = peek(); u != DBG_NEWLINE; u = peek()) {
                    // Text that ends without a newline gives up here, and no syntax lines are
                    // printed for it.
                    if (u == DBG_END) return 1;
                    take();
                }
                take();
                // help has no row in the topics table, so a faulty help line gets the overview.
                // For "do x" the message names x, x and the newline are dropped, and "syntax: do
                // [n]" follows.
                if (t == DBG_HELP) dbg_help_overview();
                else dbg_help_syntax(t);
            }
        }
    }

  private:
    // Relies on the codes from DBG_COMPLETE to DBG_FUNDEF being consecutive. names and keywords
    // lie between fundef and debug.options and are topics of help only, so the range stops before
    // them and debug.options is tested apart.
    static bool starts_instruction(int t) {
        return (t >= DBG_COMPLETE && t <= DBG_FUNDEF) || t == DBG_DEBUG_OPTIONS || t == DBG_HELP;
    }

    int peek() {
        if (!have_) {
            la_ = S_dbg_yylex();
            have_ = true;
        }
        return la_;
    }
    // Only marks the look-ahead as used; the next token is scanned at the next peek(). This delay
    // lets S_dbg_rest_of_line start directly behind the token just taken.
    void take() { have_ = false; }
    // The peek makes sure that last_token is the token at fault and not the one before it. Because
    // this does not return, location() and print_setting() can end in it without a value.
    [[noreturn]] void fault() {
        peek();
        S_dbg_yyerror("syntax error");
        throw syntax_fault{};
    }
    void expect(int t) {
        if (peek() != t) fault();
        take();
    }
    std::string name() {
        if (peek() != DBG_NAME) fault();
        std::string s = dbg_token_text();
        take();
        return s;
    }
    std::vector<std::string> names() {
        std::vector<std::string> v{name()};
        while (peek() == DBG_NAME) v.push_back(name());
        return v;
    }
    // [INTEGER]; absent reads as 1.
    long count() {
        if (peek() != DBG_INTEGER) return 1;
        long v = dbg_token_number();
        take();
        return v;
    }
    // [at entry | at exit]
    std::string location() {
        if (peek() != DBG_AT) return "at.default";
        take();
        if (peek() == DBG_ENTRY) {
            take();
            return "entry";
        }
        if (peek() == DBG_EXIT) {
            take();
            return "exit";
        }
        fault();
    }
    // [print = T | print = F]
    std::string print_setting() {
        if (peek() != DBG_PRINT) return "print.default";
        take();
        expect(DBG_EQUALS);
        if (peek() == DBG_TRUE) {
            take();
            return "TRUE";
        }
        if (peek() == DBG_FALSE) {
            take();
            return "FALSE";
        }
        fault();
    }
    // NEWLINE, or with and the rest of the line (read before any further
    // token).
    std::string with_part() {
        if (peek() == DBG_NEWLINE) {
            take();
            return "default.expression";
        }
        if (peek() != DBG_WITH) fault();
        // No peek() may come between this and the call below: it would scan the first word of the
        // expression as a token and the text would lack it.
        take();
        char *rest = S_dbg_rest_of_line();
        return rest ? rest : " ";
    }

    // ---- actions ----
    void resumes() {
        // The counters count in the function stopped in, so go_frame is set afresh at each
        // resumption. The caller has set its own counter or flag before; plain resume sets none.
        st_.go_frame = st_.nframe;
        st_.resume = true;
    }
    void returns(const char *word, std::vector<std::string> words = {}) {
        st_.instruction = word;
        st_.instruction_set = true;
        // Without words the slot keeps what it held before, as with where or quit.
        if (!words.empty()) st_.words = std::move(words);
    }
    void returns_number(const char *word, int32_t number) {
        st_.number = number;
        st_.number_set = true;
        returns(word);
    }
    bool at_function_end() const { return st_.what == 3 || st_.what == 4; }
    // In error processing only the instructions that do not move
    // evaluation run; the refusal comes before every other message.
    bool refused(const char *word) {
        // Asked after the syntax was accepted, so a malformed step still gets its syntax message
        // in error processing. True means the refusal is printed and the caller must leave the
        // state alone.
        if (st_.what != 5) return false;
        S_newio_printf("cannot `%s' in error processing.\n", word);
        S_newio_printf("instructions available at this point include:\n");
        S_newio_printf("\tobjects, fundef, where, find, up, down, quit, eval, ");
        S_newio_printf("return.value,\n\ton.exit, help\n");
        return true;
    }
    void complete_function() {
        if (at_function_end()) {
            S_newio_printf("already completed %s, use step or resume to get out\n", st_.fname.c_str());
            return;
        }
        st_.complete_fun_flag = true;
        resumes();
    }
    int32_t loop_depth() { return S_dbg_loops_drvr(2, st_.fname.c_str(), st_.nframe); }
    int32_t mark_here(int32_t op) { return S_dbg_marks_drvr(op, st_.fname.c_str(), st_.index_len, st_.index); }
    // For up, down, do and step: a count below 1 is refused.
    bool positive(long n, const char *word) {
        if (n >= 1) return true;
        std::string m = std::string("integer argument to `") + word + "' must be positive";
        S_newio_puts(m.c_str());
        return false;
    }

    void instruction(int t) {
        switch (t) {
        case DBG_COMPLETE: {
            int kind = peek();
            // kind outlives the take because the choice below depends on what was typed. A bare
            // newline is left for expect().
            if (kind == DBG_LOOP || kind == DBG_FUNCTION) take();
            else if (kind != DBG_NEWLINE) fault();
            expect(DBG_NEWLINE);
            if (refused("complete")) return;
            if (kind == DBG_FUNCTION) return complete_function();
            // At depth 2, "complete" and "complete loop" both store 2 and resume. At depth 0,
            // "complete loop" only prints a message, while "complete" turns to the function.
            int32_t d = loop_depth();
            if (d > 0) {
                st_.complete_loop_ctr = d;
                return resumes();
            }
            if (kind == DBG_LOOP) {
                S_newio_printf("not in or ahead of a loop in %s\n", st_.fname.c_str());
                return;
            }
            return complete_function();
        }
        case DBG_DO: {
            long n = count();
            expect(DBG_NEWLINE);
            if (refused("do") || !positive(n, "do")) return;
            if (at_function_end()) {
                S_newio_printf("at end of function %s, cannot do anymore; ", st_.fname.c_str());
                S_newio_printf("use step or resume to get out\n");
                return;
            }
            st_.do_counter = static_cast<int32_t>(n);
            // The index length stands for the nesting level: "do 3" at an index of length 2 stores
            // the counter 3 and the length 2.
            st_.do_ix_len = st_.index_len;
            return resumes();
        }
        case DBG_UP:
        case DBG_DOWN: {
            const char *word = t == DBG_UP ? "up" : "down";
            long n = count();
            expect(DBG_NEWLINE);
            // "up 2" leaves the word up and the number 2 without resuming. It is not refused in
            // error processing, where up and down stay available.
            if (positive(n, word)) returns_number(word, static_cast<int32_t>(n));
            return;
        }
        case DBG_STEP: {
            long n = count();
            expect(DBG_NEWLINE);
            if (refused("step") || !positive(n, "step")) return;
            // No check for the end of the function here: step is one of the two ways out that do
            // and complete name in their messages.
            st_.step_counter = static_cast<int32_t>(n);
            return resumes();
        }
        case DBG_DEBUG_OPTIONS: return debug_options();
        case DBG_EDIT: {
            std::string f = name();
            // For "edit f" the look-ahead here is the newline, so "incomplete instruction" is
            // printed; no syntax lines follow, as the row for edit is empty.
            expect(DBG_DISABLED);
            expect(DBG_NEWLINE);
            return returns("edit", {f});
        }
        case DBG_ENTER:
            expect(DBG_NEWLINE);
            if (!refused("enter")) returns("enter");
            return;
        case DBG_EVAL: {
            char *rest = S_dbg_rest_of_line();
            if (!rest) {
                S_newio_printf("nothing to eval\n");
                return;
            }
            return returns("eval", {rest});
        }
        case DBG_FIND: {
            std::string f = name();
            expect(DBG_NEWLINE);
            return returns("find", {f});
        }
        case DBG_FUNDEF: {
            // One word is passed even when no name was typed, so returns() replaces the words of
            // an earlier instruction.
            std::string f = peek() == DBG_NAME ? name() : "";
            expect(DBG_NEWLINE);
            return returns("fundef", {f});
        }
        case DBG_MARK:
        case DBG_UNMARK: return mark_instruction(t == DBG_MARK);
        case DBG_TRACK: {
            // Whatever the number of names, the last three words are location, print and with.
            // "track f at exit" ends in exit, print.default and default.expression.
            std::vector<std::string> w = names();
            w.push_back("");
            w.push_back(location());
            w.push_back(print_setting());
            w.push_back(with_part());
            if (!refused("track")) returns("track", w);
            return;
        }
        case DBG_UNTRACK: {
            std::vector<std::string> w = names();
            expect(DBG_NEWLINE);
            if (!refused("untrack")) returns("untrack", w);
            return;
        }
        case DBG_SHOW: return show();
        case DBG_RESUME:
            expect(DBG_NEWLINE);
            if (!refused("resume")) resumes();
            return;
        case DBG_HELP: return help();
        default: {
            // objects, on.exit, quit, return.value, where
            static constexpr struct { int token; const char *word; } plain[] = {
                {DBG_OBJECTS, "objects"}, {DBG_ON_EXIT, "on.exit"}, {DBG_QUIT, "quit"},
                {DBG_RETURN_VALUE, "return.value"}, {DBG_WHERE, "where"},
            };
            expect(DBG_NEWLINE);
            for (auto &p : plain)
                if (p.token == t) returns(p.word);
            return;
        }
        }
    }

    void mark_instruction(bool mark) {
        const char *word = mark ? "mark" : "unmark";
        if (peek() == DBG_NEWLINE) {
            take();
            if (refused(word)) return;
            // The results 1 from operation 2 and 0 from operation 3 mean that nothing had to
            // change; otherwise the instruction is silent.
            if (mark && mark_here(2) == 1) S_newio_puts("already marked");
            if (!mark && mark_here(3) == 0) S_newio_puts("present location not marked");
            return;
        }
        if (!mark && peek() == DBG_ALL) {
            take();
            expect(DBG_NEWLINE);
            if (!refused(word)) S_dbg_marks_drvr(6, "", 0, nullptr);
            return;
        }
        // The numbers travel in the arguments that elsewhere carry an expression index: "unmark 3
        // 5" calls operation 4 with length 2 and the values 3 and 5. A name after them faults, so
        // the two forms cannot be mixed.
        if (!mark && peek() == DBG_INTEGER) {
            std::vector<int32_t> numbers;
            while (peek() == DBG_INTEGER) {
                numbers.push_back(static_cast<int32_t>(dbg_token_number()));
                take();
            }
            expect(DBG_NEWLINE);
            if (!refused(word)) S_dbg_marks_drvr(4, "", static_cast<int32_t>(numbers.size()), numbers.data());
            return;
        }
        // "mark 3" also arrives here and faults in names(). Marks by function name are handed to
        // the S side; the marks table is not touched here.
        std::vector<std::string> w = names();
        w.push_back("");
        w.push_back(location());
        expect(DBG_NEWLINE);
        if (!refused(word)) returns(word, w);
    }

    void show() {
        std::vector<std::string> w;
        if (peek() == DBG_NEWLINE || peek() == DBG_ALL) {
            if (peek() == DBG_ALL) take();
            w.push_back("all");
        } else {
            // Words go out in the order typed, repeats included. The end of the text faults like
            // any other token, so the loop cannot run past it.
            for (int u = peek(); u != DBG_NEWLINE; u = peek()) {
                if (u == DBG_MARK || u == DBG_MARKS) w.push_back("marks");
                else if (u == DBG_TRACK || u == DBG_TRACKS) w.push_back("tracks");
                else fault();
                take();
            }
        }
        expect(DBG_NEWLINE);
        returns("show", w);
    }

    void debug_options() {
        if (peek() == DBG_NEWLINE) {
            take();
            S_newio_printf("echo = %s,  marks = %s\n", st_.echo_on ? "T" : "F", st_.marks_hard ? "hard" : "soft");
            return;
        }
        // Option words: bit 0 the value, 256 for echo, 512 for marks.
        std::vector<int> options;
        // Collected first and applied after the newline, so a fault in a later option leaves the
        // earlier ones without effect. "echo = T marks = soft" gives 257 and 512.
        do {
            int which = peek();
            if (which != DBG_ECHO && which != DBG_MARKS) fault();
            take();
            expect(DBG_EQUALS);
            int v = peek();
            bool ok = which == DBG_ECHO ? (v == DBG_TRUE || v == DBG_FALSE) : (v == DBG_HARD || v == DBG_SOFT);
            if (!ok) fault();
            take();
            options.push_back((which == DBG_ECHO ? 256 : 512) | ((v == DBG_TRUE || v == DBG_HARD) ? 1 : 0));
        } while (peek() != DBG_NEWLINE);
        take();
        bool echo_given = false;
        // Applied in the order typed: of two settings of one option the last wins.
        for (int o : options) {
            if (o & 256) {
                st_.echo_on = o & 1;
                echo_given = true;
            } else {
                st_.marks_hard = o & 1;
            }
        }
        // Only echo is reported to the S side; a line with marks alone changes marks_hard and
        // leaves the instruction slot as it was.
        if (echo_given) returns_number("debug.options", st_.echo_on ? 1 : 0);
    }

    void help() {
        int t = peek();
        if (t == DBG_NEWLINE) {
            take();
            return dbg_help_overview();
        }
        // This range is wider than that of starts_instruction(), so names and keywords are
        // accepted as topics.
        if (t == DBG_HELP || (t >= DBG_COMPLETE && t <= DBG_DEBUG_OPTIONS)) {
            take();
            expect(DBG_NEWLINE);
            if (t == DBG_HELP) dbg_help_overview();
            else dbg_help_topic(t);
            return;
        }
        fault();
    }

    debugger_state &st_;
    // Valid only while have_ is true; take() leaves the old code in it.
    int la_ = 0;
    bool have_ = false;
};

}  // namespace

extern "C" {

// Each call begins without a look-ahead, while the position in the line lives in debugger_state;
// the line must have been set before.
S_EXPORT int S_dbg_yyparse(void) {
    line_parser p(debugger_st());
    return p.parse();
}

S_EXPORT void S_dbg_yyerror(const char *) {
    // The look-ahead is always the last token scanned.
    int t = debugger_st().last_token;
    // For "up 2 3" the look-ahead is the second number, which gives "integer (3) unexpected".
    // DBG_DISABLED is kept out of the keyword case and gets the general message.
    if (t == DBG_NEWLINE) S_newio_printf("incomplete instruction\n");
    else if (t == DBG_INTEGER) S_newio_printf("integer (%ld) unexpected\n", dbg_token_number());
    else if (t == DBG_NAME || t == DBG_STRAY) S_newio_printf("\"%s\" inappropriate/not understood\n", dbg_token_text().c_str());
    else if (t >= DBG_COMPLETE && t <= DBG_WITH && t != DBG_DISABLED)
        S_newio_printf("keyword \"%s\" unexpected\n", dbg_token_display(t));
    else S_newio_printf("inappropriate/not understood\n");
}

}  // extern "C"
