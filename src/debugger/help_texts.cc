// The debugger's help: the overview of the instructions, the syntax lines
// of each instruction and the long description of each topic, printed
// line by line on standard output.
#include "debugger/help_texts.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "debugger/scanner.h"
#include "io/io.h"

namespace {

// Holds the help as null-ended arrays of lines and prints them for three calls: the overview, the
// syntax lines shown after a faulty instruction, and the full description of a topic. A token code
// from complete to debug.options selects its row of topics through topic_of(), and put_lines()
// prints the lists of that row in turn. The overview and the table of reserved words are laid out
// from lists of their own, so a new instruction has to be entered in those as well as in topics.
struct topic_text {
    const char *const *syntax;  // null-ended; may be empty
    const char *const *text;    // null-ended; may be empty
    const char *const *shared = nullptr;  // a passage two topics share, then
    const char *const *end = nullptr;     // the rest of the text
};

// The empty list: its first element is already the ending null. Rows without syntax lines or text
// point here and not to a null pointer, because put_lines() reads the first element without a
// test.
constexpr const char *none[] = {nullptr};

// ---- syntax lines ----
constexpr const char *syn_complete[] = {"syntax: complete [loop | function]", nullptr};
// The brackets mark an optional argument; count() in the grammar reads a missing number as 1. The
// same holds for down, step and up.
constexpr const char *syn_do[] = {"syntax: do [n]", nullptr};
constexpr const char *syn_down[] = {"syntax: down [n]", nullptr};
constexpr const char *syn_enter[] = {"syntax: enter", nullptr};
// The dots stand for the raw rest of the line, which the grammar takes without scanning it into
// tokens.
constexpr const char *syn_eval[] = {"syntax: eval ...", nullptr};
constexpr const char *syn_find[] = {"syntax: find name", nullptr};
// A second form goes on a line of its own, indented by eight blanks so that it stands under the
// text after "syntax: ". The grammar tells the two forms apart by whether a newline follows the
// keyword.
constexpr const char *syn_mark[] = {"syntax: mark name1 [name2 ...] [at entry|exit]", "        mark", nullptr};
constexpr const char *syn_objects[] = {"syntax: objects", nullptr};
constexpr const char *syn_on_exit[] = {"syntax: on.exit", nullptr};
constexpr const char *syn_quit[] = {"syntax: quit", nullptr};
constexpr const char *syn_resume[] = {"syntax: resume", nullptr};
constexpr const char *syn_return_value[] = {"syntax: return.value", nullptr};
// The parser is a little wider than these lines: it takes mark and track in the singular too, in
// either order, and a bare show means the same as show all.
constexpr const char *syn_show[] = {"syntax: show [tracks] [marks]", "        show all", nullptr};
constexpr const char *syn_step[] = {"syntax: step [n]", nullptr};
// The order shown is binding: the parser looks for at, then print, then with. "track f print = F
// at exit" is a syntax error, because only with or the newline may follow the print setting.
constexpr const char *syn_track[] = {"syntax: track name1 [name2 ...] [at entry|exit] [print = T|F] [with ...]", nullptr};
// Four forms, told apart by the token after unmark: a name, an integer, all, or the newline. The
// list takes names or numbers, not both.
constexpr const char *syn_unmark[] = {"syntax: unmark name1 [name2 ...] [at entry|exit]", "        unmark n1 [n2 ...]",
                                      "        unmark all", "        unmark", nullptr};
constexpr const char *syn_untrack[] = {"syntax: untrack name1 [name2 ...]", nullptr};
constexpr const char *syn_up[] = {"syntax: up [n]", nullptr};
constexpr const char *syn_where[] = {"syntax: where", nullptr};
constexpr const char *syn_fundef[] = {"syntax: fundef [name]", nullptr};
// Here, unlike in track, the order of the options is free, as the parser loops over them until the
// newline. The equals sign is required in each.
constexpr const char *syn_debug_options[] = {"syntax: debug.options  [echo = T|F]  [marks = hard|soft]", nullptr};

// ---- long texts ----
constexpr const char *txt_complete[] = {
    "    Evaluates to the end of the smallest enclosing for, while or repeat",
    "    loop, or to the end of the function, as indicated.  By default the",
    "    loop when evaluation is in a loop, else the function.",
    "",
    "    After completing a function the evaluator stands after its return",
    "    expression, before the function's frame goes away.",
    nullptr};
// The level of nesting in this text is what the grammar stores as do_ix_len, the index length at
// the moment do is given. The refusal at the end of a function matches the at_function_end() test
// there.
constexpr const char *txt_do[] = {
    "    Evaluates the next n expressions at the same level of nesting as the",
    "    upcoming one (default 1), each as a whole.  For example, stopped at",
    "",
    "        x <- 1",
    "        for(i in 1:10) { y <- x + i; x <- y * 2 }",
    "        x",
    "",
    "    do 2 evaluates the assignment and the whole loop and halts ahead of",
    "    the last x.  To do one iteration of a loop per instruction, step to",
    "    the brace of its body and then give do 1.",
    "",
    "    do neither descends into the functions that the expressions call nor",
    "    goes past the end of the current function: at the end of the",
    "    function it halts.  Marks halt it on the way when marks are hard",
    "    (see debug.options).",
    "",
    nullptr};
// What up and down share, between their first and last paragraphs.
constexpr const char *txt_local_frame[] = {
    "",
    "    After each halt the local frame is the frame of the function",
    "    stopped in.  The instructions objects, return.value, on.exit, find,",
    "    fundef and eval work in the local frame; mark does not, it always",
    "    refers to the deepest call.",
    "",
    "    Evaluation can be resumed from any local frame: step, do, complete",
    "    and resume count from the function stopped in, not from the local",
    "    frame.",
    "",
    nullptr};
// First part of a text in three pieces: this, then txt_local_frame, then txt_down_end. The shared
// passage opens and closes with a blank line, so neither this list nor the last one needs one at
// the join.
constexpr const char *txt_down[] = {
    "    Makes the local frame the one n frames deeper (default 1).  Legal",
    "    destinations include the expression frame (1) but no frame of the",
    "    debugger itself.",
    nullptr};
constexpr const char *txt_down_end[] = {"    See also up and where.", nullptr};
// The conditions on the next expression are not tested by the grammar, which checks only that
// nothing follows the keyword and then hands the word enter to the S side.
constexpr const char *txt_enter[] = {
    "    Descends into the function called in the next expression and halts",
    "    ahead of its first expression.  The next expression must be a call,",
    "    a call in parentheses, or a call to the right of an assignment",
    "    arrow.",
    "",
    "    Otherwise move closer to the call first, with step or do.",
    nullptr};
// The statement that keywords need no quoting rests on the grammar: it fetches the rest of the
// line before any token of it is scanned. A change there would make this text wrong.
constexpr const char *txt_eval[] = {
    "    Evaluates the rest of the line as VEXAL text in the local frame.",
    "    The text is parsed as it would be at the top-level prompt:",
    "",
    "      - names equal to debugger keywords need no quoting;",
    "      - several expressions may be separated by semicolons;",
    "      - a leading \"!\" is a shell escape;",
    "      - an expression cannot be continued on another line.",
    "",
    "    Assignments create or replace objects in the local frame, so they",
    "    change what the function under inspection sees.",
    "",
    "    eval recovers from errors in the evaluation and prompts again,",
    "    unless an error has already happened in this session outside eval;",
    "    after such an error, an error in eval ends the inspection.",
    "",
    "    For the evaluation eval sets the option error to the value it had",
    "    before the inspection began, and restores the session's value",
    "    afterwards.",
    "",
    "    Example:  eval x[1:3]; length(x)",
    "",
    nullptr};
// Describes a search that the grammar has no part in; it passes on the single name that was typed.
// More than one name is a syntax error.
constexpr const char *txt_find[] = {
    "    Reports where an object of the given name would be found from the",
    "    local frame, whatever its mode.  The places are searched in this",
    "    order:",
    "",
    "        the local frame,",
    "        the expression frame (1),",
    "        the session frame (0),",
    "        then the databases of the search list.",
    "",
    "    See also up, down and where.",
    nullptr};
// The two cases take different routes: a bare mark goes straight into the marks table with the
// current function and index, whereas names are sent to the S side with a location word,
// at.default when at is missing.
constexpr const char *txt_mark[] = {
    "    Without arguments, marks the current expression of the deepest",
    "    call: evaluation halts there when it comes back to it (see soft",
    "    marks under debug.options).",
    "",
    "    With function names, marks the location given by at in each",
    "    function:",
    "",
    "        at entry   the first expression of the function;",
    "        at exit    each return expression of the function;",
    "        (default)  both.",
    "",
    "    Marking a function also switches on its entry and exit messages.",
    "    See also unmark and show.",
    nullptr};
constexpr const char *txt_objects[] = {"    Prints the names of the objects in the local frame.", nullptr};
constexpr const char *txt_on_exit[] = {"    Shows the on.exit expressions scheduled for the local frame.", nullptr};
// quit takes no argument and is also offered in error processing, where step, do, complete and
// resume are refused.
constexpr const char *txt_quit[] = {
    "    Abandons the evaluation and returns to the top-level prompt; the",
    "    inspected expression is not completed.",
    nullptr};
constexpr const char *txt_resume[] = {
    "    Continues evaluation to the next mark.  Without marks evaluation",
    "    goes on to the end of the inspected expression, where the debugger",
    "    exits.",
    nullptr};
// Like objects and on.exit, this instruction passes only its own word on. It is among those listed
// as available in error processing.
constexpr const char *txt_return_value[] = {
    "    Prints the value that the local function will return.  A return",
    "    expression must have been evaluated already, and the function's",
    "    frame must still exist: after complete function, or at the exit",
    "    mark of the function.",
    "",
    "    The value is bound to the name .ret.val. in the local frame, so it",
    "    can be used in eval:",
    "",
    "        eval .ret.val.[1:3]",
    "",
    "    return.value is the same as eval print(.ret.val.).",
    "",
    "    The name .ret.val. is not a stable feature of the debugger.",
    nullptr};
constexpr const char *txt_show[] = {
    "    Shows the tracked functions with their tracking settings, and",
    "    all marked expressions.  By default everything is shown.",
    nullptr};
// The default of 1 comes from count() in the grammar, and a count below 1 is refused there. The
// number becomes step_counter, counted from the frame in go_frame.
constexpr const char *txt_step[] = {
    "    Walks through the expressions, descending into subexpressions",
    "    (default n 1): step n halts at the n-th location from here.  For",
    "    example, stopped ahead of the loop in",
    "",
    "        for(i in 1:2) { x <- x + i; y <- x }",
    "        z <- y",
    "",
    "    step visits the loop, its body's brace, x <- x + i, y <- x, the",
    "    brace again for the second value of i, and so on, then z <- y.",
    "",
    "    Loop conditions and the tests of if are not visited, and calls are",
    "    not descended into (use enter).  Stepping past a subexpression does",
    "    not mean that it was evaluated: a branch of if not taken is passed",
    "    over.",
    "",
    "    Stepping off the end of a function continues in its caller.",
    "",
    "    Subexpressions count only in functions that are tracked, marked or",
    "    entered; marks halt a step on the way when marks are hard (see",
    "    debug.options).",
    "",
    nullptr};
// The defaults named here are not filled in by the grammar: a missing at or print goes out as
// at.default or print.default, and a missing with as default.expression. The words therefore still
// show what was left out.
constexpr const char *txt_track[] = {
    "    Installs reporting of calls to the named functions, or changes how",
    "    they are reported:",
    "",
    "        at entry|exit   report at entry or at exit only (default both);",
    "        print = T|F     print the call (default T);",
    "        with ...        evaluate the rest of the line at the report.",
    "",
    "    Tracking a function does not halt evaluation; mark it for that.",
    "    See also untrack and show.",
    nullptr};
// The numbers are those of mark_no, which start at 1 in order of creation. A removed mark's number
// is not given out again until the tables are reset, so the numbers on show may have gaps.
constexpr const char *txt_unmark[] = {
    "    Removes marks:",
    "",
    "        unmark               the mark at the current expression;",
    "        unmark n1 n2 ...     the marks with these numbers (see show);",
    "        unmark name1 ...     the marks of the functions, at the",
    "                             location given by at (default both);",
    "        unmark all           every mark.",
    nullptr};
// The instruction itself carries nothing but the function names; the grammar accepts no location
// or print setting after them.
constexpr const char *txt_untrack[] = {
    "    Removes the tracking of the named functions together with their",
    "    tracking settings, and clears their marks.",
    "",
    "    To change the settings without removing the tracking, give",
    "    track again with the new settings.",
    "",
    nullptr};
// Joined with txt_local_frame and txt_up_end in the same way as the text of down. A change to the
// shared passage shows under both topics.
constexpr const char *txt_up[] = {
    "    Makes the local frame the one n frames higher (default 1).  Legal",
    "    destinations include the session frame (0) and the expression",
    "    frame (1).",
    nullptr};
constexpr const char *txt_up_end[] = {"    See also down and where.", nullptr};
// where hands over its word alone and is not refused in error processing, which is why this text
// can speak of the state after an error.
constexpr const char *txt_where[] = {
    "    Shows the current calls with their frame numbers, and the next",
    "    expression of the function stopped in.  When the local frame is",
    "    not that function's frame (after up or down), it is shown too.",
    "",
    "    The frames of the debugger itself are shown as well.",
    "",
    "    After an error, where reports the error's message and the name and",
    "    frame number of the function in which it happened.",
    "",
    nullptr};
// The name is optional in the grammar as well: without one a single word is still sent, and the
// instruction is the same.
constexpr const char *txt_fundef[] = {
    "    Prints the stored definition of the named function (by default of",
    "    the local function).",
    "",
    "    Tracking, marking or entering a function installs a modified",
    "    version of it on the expression frame, which masks the stored one",
    "    while the inspection lasts; fundef shows the definition as it was",
    "    before.",
    "",
    "    fundef works for any function, inspected or not.",
    "",
    nullptr};
// The text of help names, which is a topic and not an instruction, so its row has no syntax lines.
// Backslashes are doubled in the source: the user sees \n and \033 as they are to be typed, not
// the characters they stand for.
constexpr const char *txt_names[] = {
    "    What is typed at the \"d>\" prompt is a sequence of keywords,",
    "    integers and names.  Anything that is neither a keyword nor an",
    "    integer is a name:",
    "",
    "        mark sort          sort is a name",
    "        mark [.data.frame  so is [.data.frame",
    "",
    "    Keywords are case-sensitive and match only as whole words: Step,",
    "    do.it and TRUEx are names.",
    "",
    "    Double quotes force a name, and quoting a name is never an error:",
    "",
    "        mark \"do\"          marks the function do",
    "",
    "    Quotes also build names with special characters, with the escapes",
    "    of VEXAL string literals: \\n, \\t, \\b, \\r, \\\" and octal codes",
    "    such as \\033.  Blanks, equals signs and backslashes can only be in",
    "    quoted names.",
    "",
    "    The text after eval and after with is not scanned for keywords: it",
    "    is VEXAL text and is taken as it stands.",
    "",
    nullptr};
// The keywords topic is laid out from this list: eight lines of up to five
// columns after an indent of four, the first four columns 14, 16, 14 and
// 14 wide.
constexpr const char *reserved_words[] = {
    "=",       "F, FALSE", "T, TRUE",  "all",        "at",      "complete", "debug.options", "do",
    "down",    "echo",     "enter",    "entry",      "eval",    "exit",     "find",          "function",
    "fundef",  "hard",     "help",     "keyword[s]", "loop",    "mark[s]",  "name[s]",       "objects",
    "on.exit", "print",    "quit",     "resume",     "return.value", "show", "soft",         "step",
    "track[s]", "unmark",  "untrack",  "up",         "where",   "with",
};

// Fills the table row by row from reserved_words. The 38 words make eight rows of five columns,
// the last with three words: up, where and with. Adding a word moves the ones after it, so the
// widths must be checked again.
void put_reserved_words() {
    // The last width is not read, because the fifth column always counts as last in its row. The
    // word in each other column must be shorter than the width, or it touches its neighbour.
    constexpr int widths[] = {14, 16, 14, 14, 0};
    constexpr size_t n = sizeof reserved_words / sizeof reserved_words[0];
    S_newio_puts("Reserved words in the inspect debugger:");
    S_newio_puts("");
    for (size_t row = 0; row * 5 < n; row++) {
        std::string line = "    ";
        for (size_t col = 0; col < 5 && row * 5 + col < n; col++) {
            std::string word = reserved_words[row * 5 + col];
            // The final word of a row gets no padding, so lines carry no trailing blanks. The
            // second condition covers the short last row: with row 7 and column 2, 35 + 2 + 1
            // equals 38.
            bool last = col == 4 || row * 5 + col + 1 == n;
            // Pads but does not cut: resize() runs only for a word shorter than its column. "="
            // grows to 14 characters, so with the indent of four the second column starts after
            // 18.
            if (!last && word.size() < static_cast<size_t>(widths[col])) word.resize(widths[col], ' ');
            line += word;
        }
        S_newio_puts(line.c_str());
    }
    S_newio_puts("");
}

// The defaults stated here repeat the initial values of echo_on and marks_hard in debugger_state;
// whoever changes those must change this text too.
constexpr const char *txt_debug_options[] = {
    "    Changes the named options of the debugger, or shows them all when",
    "    none is named.  They belong to the debugger, not to the global",
    "    options.",
    "",
    "    echo = T   prints each expression of the functions under debugging",
    "               before it is evaluated (not the entry and exit",
    "               messages).",
    "    echo = F   does not (the default).",
    "",
    "    marks = hard   halts at every marked expression (the default).",
    "    marks = soft   halts at marked expressions only during resume;",
    "                   marks are hidden during do, complete and a step",
    "                   over a call.",
    "",
    "    The defaults are echo = F and marks = hard.  The global options are",
    "    changed with eval, for example:",
    "",
    "        eval options(digits = 4)",
    "",
    "",
    nullptr};

// By token code from 260 (complete) to 283 (debug.options).
constexpr topic_text topics[] = {
    {syn_complete, txt_complete}, {syn_do, txt_do},
    {syn_down, txt_down, txt_local_frame, txt_down_end},         {none, none},  // edit
    {syn_enter, txt_enter},       {syn_eval, txt_eval},
    {syn_find, txt_find},         {syn_mark, txt_mark},
    {syn_objects, txt_objects},   {syn_on_exit, txt_on_exit},
    {syn_quit, txt_quit},         {syn_resume, txt_resume},
    {syn_return_value, txt_return_value}, {syn_show, txt_show},
    {syn_step, txt_step},         {syn_track, txt_track},
    {syn_unmark, txt_unmark},     {syn_untrack, txt_untrack},
    {syn_up, txt_up, txt_local_frame, txt_up_end},             {syn_where, txt_where},
    {syn_fundef, txt_fundef},     {none, txt_names},
    {none, none},  // keywords: put_reserved_words
    {syn_debug_options, txt_debug_options},
};
// The codes 260 to 283 need 24 rows. This catches a missing or extra row but not two rows in the
// wrong order, which would silently show one topic's help under another's name.
static_assert(sizeof topics / sizeof topics[0] == DBG_DEBUG_OPTIONS - DBG_COMPLETE + 1);

// One printed line of the overview, which runs in two independent columns; entries side by side
// need not belong together.
struct overview_row {
    const char *left;
    const char *right;
};
// Headings stand at the margin; entries are indented by two blanks on the
// left and three on the right, continuations on the right by eleven.
constexpr overview_row overview_rows[] = {
    {"Advance evaluation:", "Halt evaluation; track functions:"},
    {"  step - walk through expressions", "   mark, unmark - arrange to stop in a"},
    {"  do - do expressions atomically", "           function or at an expression"},
    {"  complete - a loop or function", "   track, untrack - install or change"},
    {"  resume - continue to next mark", "           function call reporting"},
    {"  enter - descend into a function call", ""},
    {"  quit - abandon evaluation", "Examine other current frames:"},
    {"", "   up, down"},
    {"Display:", ""},
    {"  where - current calls and expr'n", "Miscellaneous:"},
    {"  objects - local frame objects", "   eval - VEXAL expressions you type in"},
    {"  show - installed tracks and marks", "   help - syntax and description"},
    {"  find - location of an VEXAL object", "   debug.options - option settings"},
    {"  return.value - function return value", ""},
    {"  on.exit - scheduled on.exit expr'ns", "Informational help entries:"},
    {"  fundef - function definition", "   names - when to quote"},
    {"", "   keywords - list of reserved words"},
};

// Stops at the null element, so an array without one would be read past its end. The pointer
// itself must not be null; the callers test the optional lists first.
void put_lines(const char *const *lines) {
    for (; *lines; lines++) S_newio_puts(*lines);
}

// Returns null for codes outside the table, help among them, and otherwise a pointer into constant
// data that nobody has to release. DBG_DO, 261, gives row 1.
const topic_text *topic_of(int code) {
    if (code < DBG_COMPLETE || code > DBG_DEBUG_OPTIONS) return nullptr;
    return &topics[code - DBG_COMPLETE];
}

}  // namespace

// Also the answer to a bare help, to "help help" and to a faulty help line, so it must not depend
// on a topic.
void dbg_help_overview() {
    S_newio_puts("");
    S_newio_puts("         Individual help entries are available for the following.");
    S_newio_puts("");
    for (const overview_row &r : overview_rows) {
        char line[128];
        // The left side is padded to 39 characters so that the bars line up; its longest entry has
        // 38. The longest line comes to 79 characters, well within the buffer, and snprintf would
        // cut a longer one instead of overrunning it.
        std::snprintf(line, sizeof line, "%-39s|%s", r.left, r.right);
        S_newio_puts(line);
    }
    S_newio_puts("");
}

// Called by the parser after it has dropped a faulty line. A code without a row prints nothing,
// and so do rows whose syntax list is empty.
void dbg_help_syntax(int code) {
    if (const topic_text *t = topic_of(code)) put_lines(t->syntax);
}

void dbg_help_topic(int code) {
    const topic_text *t = topic_of(code);
    // A code without a row still gets an answer here, unlike in dbg_help_syntax().
    if (!t) {
        dbg_help_overview();
        return;
    }
    put_lines(t->syntax);
    // Both lists in the row for keywords are empty, so this table is all that the topic prints.
    if (code == DBG_KEYWORDS) put_reserved_words();
    put_lines(t->text);
    // Most rows leave shared and end at their null default, which put_lines() cannot take. Only up
    // and down set them, and the order of these calls puts the shared passage between their own
    // paragraphs.
    if (t->shared) put_lines(t->shared);
    if (t->end) put_lines(t->end);
}

