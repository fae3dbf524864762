// The inspection debugger's compiled side: tokens of typed lines, the
// instructions and their messages, the marks and loop tables, the stop
// decision under the counters and both kinds of marks, and the checks of
// the nine-object call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debugger/command_loop.h"
#include "debugger/debugger_state.h"
#include "debugger/grammar.h"
#include "debugger/marks.h"
#include "debugger/scanner.h"
#include "layer_fixture.h"
#include "io/io.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;

// What fn prints on standard output.
template <typename F>
std::string output_of(F fn) {
    // The stream pointer is swapped for a temporary file while fn runs, so what it prints through
    // S_newio_stdout lands there; the old pointer is back in place before the text is read.
    S_newio_stream *saved = S_newio_stdout;
    S_newio_stream *t = S_newio_tmpfile();
    S_newio_stdout = t;
    fn();
    S_newio_fflush(t);
    S_newio_stdout = saved;
    S_newio_fseek(t, 0, 0);
    std::string text;
    // The text comes back in pieces of at most 511 characters; appending joins a longer line
    // again.
    char buf[512];
    while (S_newio_fgets(buf, sizeof buf, t)) text += buf;
    S_newio_fclose(t);
    return text;
}

// Each test begins at the same stop: function f, frame 4, index {2}, what 0. The helpers either
// parse a line at the current stop or put a place to the stop decision.
class Debugger : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        S_dbg_init();
        stop("f", 4, {2}, 0);
    }
    void TearDown() override {
        // The debugger's state is dropped through S_engine, so this has to come before the base
        // class takes the layer down.
        drop_debugger_state(*S_engine);
        LayerTest::TearDown();
    }
    // Stands the debugger at a stop, as the command loop does on entry.
    void stop(const char *fname, int32_t frame, std::vector<int32_t> index, int32_t what) {
        debugger_state &st = debugger_st();
        // st.index is a bare pointer into this vector, so the vector is a member that outlives the
        // call; pointer and length are set again after each move.
        index_ = std::move(index);
        st.what = what;
        // When parse calls, fname points into st.fname's own text; std::string allows assignment
        // from its own characters.
        st.fname = fname;
        st.nframe = frame;
        st.index = index_.data();
        st.index_len = static_cast<int32_t>(index_.size());
        st.words.assign(1, "<no args>");
        // With the flags cleared, a test can tell what the line just parsed has set from what an
        // earlier line left.
        st.resume = st.instruction_set = st.number_set = false;
    }
    struct parsed {
        int result;
        std::string output;
    };
    parsed parse(const std::string &line) {
        // Stands at the same place again, index_ being passed as a copy, so that the words and
        // flags of the previous line are gone.
        stop(debugger_st().fname.c_str(), debugger_st().nframe, index_, debugger_st().what);
        // The lexer is handed a plain pointer, so the text is kept in a member and not in a
        // temporary.
        line_ = line;
        int r = 0;
        std::string out = output_of([&] {
            S_dbg_init_lexer(line_.c_str());
            r = S_dbg_yyparse();
        });
        return {r, out};
    }
    std::vector<int> tokens(const std::string &line) {
        line_ = line;
        S_dbg_init_lexer(line_.c_str());
        std::vector<int> t;
        // A token of 0 is the end of the input, not of the line: DBG_NEWLINE is collected like the
        // others, and input without a token gives an empty vector.
        for (int k = S_dbg_yylex(); k != 0; k = S_dbg_yylex()) t.push_back(k);
        return t;
    }
    int32_t halts(int32_t kind, const char *fname, int32_t frame, std::vector<int32_t> index) {
        char *name = const_cast<char *>(fname);
        // S_dbg_stop takes its arguments by address and reports a halt as 0. Starting from -1, a
        // result left unwritten does not count as a halt.
        int32_t len = static_cast<int32_t>(index.size()), result = -1;
        S_dbg_stop(&kind, &name, &frame, index.data(), &len, &result);
        return result == 0;
    }
    std::vector<int32_t> index_;
    std::string line_;
};

TEST_F(Debugger, LinesAreCutIntoTokens) {
    // Keywords match in full and by case: Step and TRUEx are plain names, and so is 2x, which
    // starts with a digit. Operators such as <- and ( come out as names too, while a lone
    // backslash is a stray token.
    struct {
        const char *line;
        std::vector<int> tokens;
    } cases[] = {
        {"mark \"objects\" at entry\n", {DBG_MARK, DBG_NAME, DBG_AT, DBG_ENTRY, DBG_NEWLINE}},
        {"step -2\n", {DBG_STEP, DBG_INTEGER, DBG_NEWLINE}},
        {"step 2x\n", {DBG_STEP, DBG_NAME, DBG_NEWLINE}},
        {"echo=T\n", {DBG_ECHO, DBG_EQUALS, DBG_TRUE, DBG_NEWLINE}},
        {"Step TRUEx do.it <- (\n", {DBG_NAME, DBG_NAME, DBG_NAME, DBG_NAME, DBG_NAME, DBG_NEWLINE}},
        {"\\\n", {DBG_STRAY, DBG_NEWLINE}},
        {"names keyword DisableD_edit DisableD\n", {DBG_NAMES, DBG_KEYWORDS, DBG_EDIT, DBG_DISABLED, DBG_NEWLINE}},
    };
    for (auto &c : cases) EXPECT_EQ(tokens(c.line), c.tokens) << c.line;
    // The minus sign belongs to the integer token, so the number read after the second token is -2
    // and not 2.
    S_dbg_init_lexer("step -2\n");
    S_dbg_yylex();
    S_dbg_yylex();
    EXPECT_EQ(dbg_token_number(), -2);
    // Quoted names with their escapes; a line ending inside one leaves it open.
    EXPECT_EQ(tokens("\"a\\tb\"\n"), (std::vector<int>{DBG_NAME, DBG_NEWLINE}));
    // The escapes are decoded in the token's text: \t is a tab, octal \101 is A, and \" is a quote
    // that does not end the name.
    S_dbg_init_lexer("\"a\\tb\\101\\\"\"");
    EXPECT_EQ(S_dbg_yylex(), DBG_NAME);
    EXPECT_EQ(dbg_token_text(), "a\tbA\"");
    // These two calls depend on their order: the open name gives no token but is kept across
    // S_dbg_init_lexer, and the next line's ed" completes it to "opened".
    EXPECT_EQ(tokens("\"open"), std::vector<int>{});
    EXPECT_EQ(tokens("ed\"\n"), (std::vector<int>{DBG_NAME, DBG_NEWLINE}));
    EXPECT_EQ(dbg_token_text(), "opened");
}

TEST_F(Debugger, TheRestOfTheLineIsTakenAsItStands) {
    line_ = "eval  x <- 1  \n";
    S_dbg_init_lexer(line_.c_str());
    EXPECT_EQ(S_dbg_yylex(), DBG_EVAL);
    // Blanks before the rest and the line's newline are dropped, but the two trailing blanks stay.
    // A rest of blanks alone gives a null pointer, not an empty string.
    EXPECT_STREQ(S_dbg_rest_of_line(), "x <- 1  ");
    S_dbg_init_lexer("eval   \n");
    S_dbg_yylex();
    EXPECT_EQ(S_dbg_rest_of_line(), nullptr);
}

TEST_F(Debugger, InstructionsForTheSSideFillTheSlots) {
    // In mark, unmark and track an empty word ends the list of names, so "mark f g at exit" gives
    // f, g, "", exit. Parts not typed get placeholder words such as at.default, whereas a bare
    // "with" gives a single blank instead of default.expression.
    struct {
        const char *line;
        const char *instruction;
        std::vector<std::string> words;
    } cases[] = {
        {"where\n", "where", {"<no args>"}},
        {"mark f g at exit\n", "mark", {"f", "g", "", "exit"}},
        {"mark f\n", "mark", {"f", "", "at.default"}},
        {"track f print=F with cat(x)\n", "track", {"f", "", "at.default", "FALSE", "cat(x)"}},
        {"track f\n", "track", {"f", "", "at.default", "print.default", "default.expression"}},
        {"track f with\n", "track", {"f", "", "at.default", "print.default", " "}},
        {"show tracks mark\n", "show", {"tracks", "marks"}},
        {"show\n", "show", {"all"}},
        {"fundef\n", "fundef", {""}},
        {"find \"do\"\n", "find", {"do"}},
        {"unmark f at entry\n", "unmark", {"f", "", "entry"}},
        {"DisableD_edit f DisableD\n", "edit", {"f"}},
    };
    for (auto &c : cases) {
        parsed p = parse(c.line);
        EXPECT_EQ(p.result, 0) << c.line;
        EXPECT_EQ(p.output, "") << c.line;
        EXPECT_TRUE(debugger_st().instruction_set) << c.line;
        EXPECT_EQ(debugger_st().instruction, c.instruction) << c.line;
        EXPECT_EQ(debugger_st().words, c.words) << c.line;
    }
    parse("up 2\n");
    EXPECT_EQ(debugger_st().instruction, "up");
    EXPECT_EQ(debugger_st().number, 2);
    // For debug.options the number slot carries the echo setting, so echo=T gives 1; the marks
    // setting goes straight into marks_hard.
    parse("debug.options echo=T marks=soft\n");
    EXPECT_EQ(debugger_st().instruction, "debug.options");
    EXPECT_EQ(debugger_st().number, 1);
    EXPECT_FALSE(debugger_st().marks_hard);
    parse("resume\n");
    EXPECT_TRUE(debugger_st().resume);
    // The resume line is handled without an instruction for the S side: it sets resume and leaves
    // instruction_set cleared.
    EXPECT_FALSE(debugger_st().instruction_set);
}

TEST_F(Debugger, FaultyLinesGiveTheirMessages) {
    // A known instruction with bad arguments prints its syntax and still returns 0; an unknown
    // first word, a stray character or a line without its newline returns 1. A null output means
    // the text is not compared.
    struct {
        const char *line;
        int result;
        const char *output;
    } cases[] = {
        {"find\n", 0, "incomplete instruction\nsyntax: find name\n"},
        {"step x\n", 0, "\"x\" inappropriate/not understood\nsyntax: step [n]\n"},
        {"foo\n", 1, "\"foo\" inappropriate/not understood\n"},
        {"step 2 3\n", 0, "integer (3) unexpected\nsyntax: step [n]\n"},
        {"mark f at foo\n", 0,
         "\"foo\" inappropriate/not understood\nsyntax: mark name1 [name2 ...] [at entry|exit]\n        mark\n"},
        {"complete step\n", 0, "keyword \"step\" unexpected\nsyntax: complete [loop | function]\n"},
        {"step", 1, "inappropriate/not understood\n"},
        {"\\\n", 1, "\"\\\" inappropriate/not understood\n"},
        {"up 0\n", 0, "integer argument to `up' must be positive\n"},
        {"eval\n", 0, "nothing to eval\n"},
        {"\n", 0, ""},
        {"debug.options\n", 0, "echo = F,  marks = hard\n"},
        {"help DisableD_edit\n", 0, ""},
        {"help do\n", 0, nullptr},
    };
    for (auto &c : cases) {
        parsed p = parse(c.line);
        EXPECT_EQ(p.result, c.result) << c.line;
        if (c.output) {
            EXPECT_EQ(p.output, c.output) << c.line;
        }
        // Faulty lines, and those answered on the spot like help, must leave nothing for the S
        // side to carry out.
        EXPECT_FALSE(debugger_st().instruction_set) << c.line;
    }
    std::string step = parse("help step\n").output;
    EXPECT_EQ(step.substr(0, 17), "syntax: step [n]\n");
    EXPECT_EQ(std::count(step.begin(), step.end(), '\n'), 22);
    std::string marks = parse("help marks\n").output;
    // The plural is refused as a help topic, but the general help text follows the message.
    EXPECT_NE(marks.find("keyword \"marks\" unexpected\n\n         Individual help entries"), std::string::npos);
    std::string keywords = parse("help keywords\n").output;
    EXPECT_EQ(keywords.substr(0, 41), "Reserved words in the inspect debugger:\n\n");
    EXPECT_NE(keywords.find("\n    =             F, FALSE        T, TRUE       all           at\n"), std::string::npos);
    EXPECT_NE(keywords.find("\n    up            where           with\n"), std::string::npos);
}

TEST_F(Debugger, CountersAndErrorProcessing) {
    // At the end of a function.
    stop("f", 4, {0}, 3);
    EXPECT_EQ(parse("complete\n").output, "already completed f, use step or resume to get out\n");
    EXPECT_EQ(parse("do 2\n").output, "at end of function f, cannot do anymore; use step or resume to get out\n");
    EXPECT_EQ(parse("complete loop\n").output, "not in or ahead of a loop in f\n");
    // In error processing the refusal comes first.
    stop("f", 4, {0}, 5);
    const char *refusal = "cannot `do' in error processing.\ninstructions available at this point include:\n"
                          "\tobjects, fundef, where, find, up, down, quit, eval, return.value,\n\ton.exit, help\n";
    // The count of 0 is itself not positive, yet the output is the refusal alone. The up below is
    // among the instructions still available, so it is accepted.
    EXPECT_EQ(parse("do 0\n").output, refusal);
    parse("up 2\n");
    EXPECT_EQ(debugger_st().instruction, "up");
    // Counting instructions set their counter in the frame stopped in.
    stop("f", 4, {2}, 0);
    parse("do 5\n");
    EXPECT_TRUE(debugger_st().resume);
    EXPECT_EQ(debugger_st().do_counter, 5);
    // The length comes from the index {2} of the stop, which has one element, and go_frame from
    // its frame 4.
    EXPECT_EQ(debugger_st().do_ix_len, 1);
    EXPECT_EQ(debugger_st().go_frame, 4);
}

// The dump of the marks table links every mark to its neighbours in its
// function's list (newest first) and in the sequence chain.
TEST_F(Debugger, TheMarksDumpShowsBothChains) {
    // The marks are made in the order f {1, 2}, f {3}, g {3}, so addr[0], addr[1] and addr[2]
    // below stand for them in that order.
    int32_t a[] = {1, 2}, c[] = {3};
    S_dbg_marks_drvr(2, "f", 2, a);
    S_dbg_marks_drvr(2, "f", 1, c);
    S_dbg_marks_drvr(2, "g", 1, c);
    // The dump goes to the error stream, which output_of does not capture, so the swap is done by
    // hand here.
    S_newio_stream *saved = S_newio_stderr;
    S_newio_stream *t = S_newio_tmpfile();
    S_newio_stderr = t;
    S_dbg_marks_drvr(9, "", 0, nullptr);
    S_newio_fflush(t);
    S_newio_stderr = saved;
    S_newio_fseek(t, 0, 0);
    std::map<std::string, std::vector<std::string>> field;
    char buf[512];
    // Fields are collected up to the heading of the hash table, so that lines printed after it
    // cannot add entries to the lists compared below.
    bool in_chain = true;
    while (S_newio_fgets(buf, sizeof buf, t)) {
        std::string line = buf;
        if (line.rfind("marks hash table", 0) == 0) in_chain = false;
        size_t eq = line.find(" = ");
        if (!in_chain || line[0] != '\t' || eq == std::string::npos) continue;
        // Cuts off the tab, the " = " and the newline. For a tab followed by "prev = (nil)" and a
        // newline, eq is 5 and the size 14, which gives the key "prev" and a value of 14 - 5 - 4 =
        // 5 characters.
        field[line.substr(1, eq - 1)].push_back(line.substr(eq + 3, line.size() - eq - 4));
    }
    S_newio_fclose(t);
    const auto &addr = field["addr"];
    // An assertion, not an expectation, because the lines below index addr up to 2.
    ASSERT_EQ(addr.size(), 3u);
    EXPECT_EQ(field["prev_seq"], (std::vector<std::string>{"(nil)", addr[0], addr[1]}));
    EXPECT_EQ(field["next_seq"], (std::vector<std::string>{addr[1], addr[2], "(nil)"}));
    // f holds its second mark first: the first mark's prev is the second.
    EXPECT_EQ(field["prev"], (std::vector<std::string>{addr[1], "(nil)", "(nil)"}));
    EXPECT_EQ(field["next"], (std::vector<std::string>{"(nil)", addr[0], "(nil)"}));
    S_dbg_marks_drvr(1, "", 0, nullptr);
}

TEST_F(Debugger, MarksAreNumberedAndFound) {
    // The first argument selects the action: 2 sets a mark, 7 looks one up, 3 removes by place and
    // 4 by number, 8 asks whether the function has a record, 6 clears and 1 resets.
    int32_t a[] = {1, 2}, b[] = {2, 1}, c[] = {3};
    EXPECT_EQ(S_dbg_marks_drvr(2, "f", 2, a), 0);
    EXPECT_EQ(S_dbg_marks_drvr(2, "f", 2, a), 1);  // already marked: one mark
    EXPECT_EQ(debugger_st().nmarks, 1);
    EXPECT_EQ(S_dbg_marks_drvr(7, "f", 2, b), 0);  // same length and sum, another place
    S_dbg_marks_drvr(2, "f", 2, b);
    S_dbg_marks_drvr(2, "g", 1, c);
    // Number 2 is f's mark at {2, 1}, as the repeated mark used up no number. The mark set next
    // gets 4 and not the freed 2, hence the walk 1, 3, 4.
    int32_t two[] = {2};
    S_dbg_marks_drvr(4, "", 1, two);
    S_dbg_marks_drvr(2, "g", 2, a);
    std::vector<int32_t> walk;
    // The flag goes in as 1 to start the walk; it must come back 0 for each mark delivered, and a
    // nonzero value ends the loop.
    for (int32_t flag = 1;;) {
        int32_t number = 0, *vals = nullptr, len = 0;
        char *name = nullptr;
        S_dbg_get_marks(&number, &name, &vals, &len, &flag);
        if (flag) break;
        walk.push_back(number);
    }
    EXPECT_EQ(walk, (std::vector<int32_t>{1, 3, 4}));
    int32_t bad[] = {0, 7};
    EXPECT_EQ(output_of([&] { S_dbg_marks_drvr(4, "", 2, bad); }), "0: invalid mark number\n7: no such mark\n");
    // The last mark of a function takes its record with it.
    EXPECT_EQ(S_dbg_marks_drvr(3, "f", 2, a), 1);
    EXPECT_EQ(S_dbg_marks_drvr(8, "f", 0, nullptr), 0);
    // Clearing keeps the numbering; a reset restarts it.
    S_dbg_marks_drvr(6, "", 0, nullptr);
    S_dbg_marks_drvr(2, "f", 1, c);
    // Numbers 1 to 4 were given out before the clearing, so the next is 5.
    EXPECT_EQ(debugger_st().mark_chain.front().mark_no, 5);
    S_dbg_marks_drvr(1, "", 0, nullptr);
    S_dbg_marks_drvr(2, "f", 1, c);
    EXPECT_EQ(debugger_st().mark_chain.front().mark_no, 1);
    // The loop table: leaving a loop without a record makes none.
    EXPECT_EQ(S_dbg_loops_drvr(4, "f", 3), 0);
    EXPECT_EQ(S_dbg_loops_drvr(2, "f", 3), 0);
    // Action 3 counts a pass and returns the new count, 1 and then 2, while loop 4 of the same
    // function starts at 0 on its own.
    EXPECT_EQ(S_dbg_loops_drvr(3, "f", 3), 1);
    EXPECT_EQ(S_dbg_loops_drvr(3, "f", 3), 2);
    EXPECT_EQ(S_dbg_loops_drvr(2, "f", 4), 0);
    // Action 5 drops the record of loop 3, so entering it again starts from 0.
    S_dbg_loops_drvr(5, "f", 3);
    EXPECT_EQ(S_dbg_loops_drvr(2, "f", 3), 0);
}

TEST_F(Debugger, TheStopDecisionFollowsCountersAndMarks) {
    int32_t here[] = {2};
    S_dbg_marks_drvr(2, "f", 1, here);
    // Soft marks: a step of 3 is not halted by the mark; the third stop is.
    debugger_st().marks_hard = false;
    // The counter belongs to frame 4: index {1} is the first stop and {2} the second, the call in
    // frame 5 is passed over, and {3} is the third, which halts.
    int32_t three = 3, frame = 4;
    S_dbg_set_step_ctr(&three, &frame);
    EXPECT_FALSE(halts(0, "f", 4, {1}));
    EXPECT_FALSE(halts(0, "f", 4, {2}));
    EXPECT_FALSE(halts(0, "g", 5, {1}));  // a function called from it does not count
    EXPECT_TRUE(halts(0, "f", 4, {3}));
    // During resume soft marks halt.
    debugger_st().go_frame = 4;
    EXPECT_TRUE(halts(0, "f", 4, {2}));
    EXPECT_FALSE(halts(0, "f", 4, {3}));
    // Hard marks halt a do and end it.
    debugger_st().marks_hard = true;
    debugger_st().do_counter = 5;
    // The do was given at an index of length 1, so statements at that depth count. The mark at {2}
    // halts with counts to spare, and the counter drops to 0.
    debugger_st().do_ix_len = 1;
    EXPECT_FALSE(halts(0, "f", 4, {1}));
    EXPECT_TRUE(halts(0, "f", 4, {2}));
    EXPECT_EQ(debugger_st().do_counter, 0);
    // complete loop: the exit of the loop at the depth below.
    EXPECT_FALSE(halts(1, "f", 4, {3}));
    EXPECT_FALSE(halts(1, "f", 4, {3, 2}));
    // The counter holds the index length at which to halt: a statement at depth 3 passes, and the
    // loop exit (kind 2) with index {3, 2} halts.
    debugger_st().complete_loop_ctr = 2;
    EXPECT_FALSE(halts(0, "f", 4, {3, 2, 1}));
    EXPECT_TRUE(halts(2, "f", 4, {3, 2}));
    // do stops at the end of the function.
    debugger_st().do_counter = 9;
    EXPECT_TRUE(halts(3, "f", 4, {0}));
    EXPECT_EQ(debugger_st().do_counter, 0);
}

TEST_F(Debugger, TheNineObjectCallChecksItsArguments) {
    // In the calls below i and c fit the places they are given, so each call has a single argument
    // that is wrong.
    s_object *i = alcvec(S_MODE_INT, 1, ev), *c = alcvec(S_MODE_CHAR, 1, ev), *d = alcvec(S_MODE_DOUBLE, 1, ev);
    c->value.String[0] = const_cast<char *>("f");
    // The double stands third, where an integer object is needed.
    EXPECT_EQ(error_of(ev, [&] { call_S_debugger(i, c, d, i, i, i, c, i, i); }),
              "Problem extracting integer data in c function call_S_debugger");
    // Here the second object, the function's name, is an integer.
    EXPECT_EQ(error_of(ev, [&] { call_S_debugger(i, i, i, i, i, i, c, i, i); }),
              "Problem extracting character data in c function call_S_debugger");
    // The fifth object claims an index of length 2, while the index passed has one value; the
    // check keeps the length from reaching past the data.
    s_object *two = alcvec(S_MODE_INT, 1, ev);
    two->value.Long[0] = 2;
    EXPECT_EQ(error_of(ev, [&] { call_S_debugger(i, c, i, i, two, i, c, i, i); }),
              "Index length 2 does not fit the 1 values of the index in c function call_S_debugger");
}

}  // namespace
