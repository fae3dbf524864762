// The grammar: a hand-written operator-precedence parser over the tokens
// S_lex hands out, building each production's node through the tree
// builders.  It reads one token ahead, exactly as an LR(1) parser would, so
// a syntax error is found at the first token no production can take, and
// that token is the one Syyerror names.
//
// Binding powers (tightest last): = 1 right, <- 2 right, <<- 3 right,
// -> 4 left, ~ 5 non-associative, &| 6, prefix ! 7, comparisons 8,
// + - ? 9, * / 10, %op% 11, : 12, prefix + - ? 13, ^ 14 right, postfix 15.
// The bodies of if, else, while, for, repeat and function take every binary
// operator, = included.
#include "language/parser.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "language/builders.h"
#include "language/lexer.h"
#include "language/parse_state.h"
#include "language/language.h"
#include "storage/storage.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

// Turns the tokens of one statement into a parse tree and leaves it in the current parse state's
// result slot. Syyparse clears the slot, makes a parser and calls statement(), which mostly works
// through expr(): prefix() builds the left operand, then operators() extends it while the next
// token binds tightly enough. Tokens come from S_lex one at a time through peek() and take(), and
// checked() runs the parse check on a finished node and records its depth. A syntax error leaves
// by a thrown syntax_error that Syyparse catches, so the productions need no error returns. The
// nesting count lives in parse_state, while the lookahead and the depth table belong to the parser
// object.
s_object *parse_result() { return current_parse_state()->result; }
void set_parse_result(s_object *tree) { current_parse_state()->result = tree; }

namespace {

// Unwinds the parser to Syyparse; the message is composed there.
struct syntax_error {
    // False for a token that fits no production, true when PARSE_MAX_DEPTH was passed; it selects
    // the message in Syyparse.
    bool too_deep;
};

// The values are compared with a strict "greater than min_power", and a right-associative operator
// passes its own power less one. The order and the whole-number steps therefore both carry
// meaning. 0 is kept free: as a token's power it means "not an operator", and as min_power it lets
// every operator in.
enum : int {
    BP_EQ = 1,
    BP_ASSIGN = 2,
    BP_SUPER = 3,
    BP_RIGHT = 4,
    BP_TILDE = 5,
    BP_LOGIC = 6,
    BP_NOT = 7,
    BP_COMPARE = 8,
    BP_ADD = 9,
    BP_MUL = 10,
    BP_SPECIAL = 11,
    BP_COLON = 12,
    BP_UNARY = 13,
    BP_POWER = 14,
    BP_POSTFIX = 15,
};

// Binding power of a token in operator position; 0 when it is none.
int infix_power(int32_t code) {
    switch (code) {
        case TOK_EQ_ASSIGN: return BP_EQ;
        case TOK_ASSIGN: return BP_ASSIGN;
        case TOK_SUPER_ASSIGN: return BP_SUPER;
        case TOK_RIGHT_ASSIGN: return BP_RIGHT;
        case TOK_TILDE: return BP_TILDE;
        case TOK_LOGOP: return BP_LOGIC;
        case TOK_COMPARE: return BP_COMPARE;
        case TOK_ADDOP: return BP_ADD;
        case TOK_MULOP: return BP_MUL;
        case TOK_SPECIAL: return BP_SPECIAL;
        case TOK_COLON: return BP_COLON;
        case TOK_POWER: return BP_POWER;
        case TOK_LPAREN:
        case TOK_LBRACKET:
        case TOK_LBB:
        case TOK_DOLLAR:
        case TOK_AT: return BP_POSTFIX;
        default: return 0;
    }
}

// -> is not in this set although it assigns: in a -> b -> c the first arrow is completed before
// the second is looked at.
bool right_associative(int power) {
    return power == BP_EQ || power == BP_ASSIGN || power == BP_SUPER || power == BP_POWER;
}

// Tokens an expression can start with.
bool starts_expression(int32_t code) {
    // Decides between a real right-hand side and a missing one, so that a=, inside an argument
    // list is accepted. The keywords in and else are listed because prefix() takes them as
    // argument names when = follows.
    switch (code) {
        case TOK_NAME:
        case TOK_STRING:
        case TOK_LITERAL:
        case TOK_LPAREN:
        case TOK_LBRACE:
        case TOK_REPEAT:
        case TOK_WHILE:
        case TOK_FOR:
        case TOK_IF:
        case TOK_BREAK:
        case TOK_NEXT:
        case TOK_RETURN:
        case TOK_FUNCTION:
        case TOK_ADDOP:
        case TOK_NOT:
        case TOK_TILDE:
        case TOK_QUESTION:
        case TOK_IN:
        case TOK_ELSE:
            return true;
        default:
            return false;
    }
}

class parser {
  public:
    // The parse state is fetched once, so every level guard of this parser raises and lowers the
    // same depth counter.
    explicit parser(evaluator_record *ev) : ev_(ev), ps_(current_parse_state()) {}

    s_object *statement() {
        int32_t t = peek();
        s_object *tree;
        // Code 0 ends the token list, so an empty statement becomes a TOK_MISSING leaf rather than
        // an error.
        if (t == 0) {
            tree = leaf(TOK_MISSING);
        } else if (t == TOK_END_OF_FILE) {
            take();
            tree = leaf(TOK_END_OF_FILE);
        } else if (t == TOK_SYSTEM) {
            const token_record *r = take();
            tree = alcf(".System", alcchar(text_of(r), ev_), ev_);
        } else {
            tree = expr(0);
        }
        // expr() stops quietly at a token it cannot use, so leftovers such as the ) in "a )" are
        // caught only here. The empty, end-of-file and .System trees get their first check on the
        // way out.
        if (peek() != 0) fail();
        return checked(tree);
    }

  private:
    evaluator_record *ev_;
    parse_state *ps_;
    int32_t la_ = -1;                // lookahead code, -1 when not yet read
    // Record behind la_. take() only marks la_ as unread, so this pointer still names the taken
    // token until the next peek() replaces it.
    const token_record *la_rec_ = nullptr;

    [[noreturn]] void fail() { throw syntax_error{false}; }

    int32_t peek() {
        // A negative value means "nothing read", because 0 is a real code, the end of the
        // statement. Repeated calls do not advance the lexer.
        if (la_ < 0) {
            la_ = static_cast<int32_t>(S_lex(ev_));
            la_rec_ = S_lex_value();
        }
        return la_;
    }
    const token_record *take() {
        // Loads the lookahead first, so it also works when nobody has peeked. Callers use the
        // record, or copy from it, before they read further tokens.
        peek();
        la_ = -1;
        return la_rec_;
    }
    void expect(int32_t code) {
        if (peek() != code) fail();
        take();
    }
    // Gives "" for a missing record or text, so callers can build a std::string from the result.
    static const char *text_of(const token_record *r) { return r && r->text ? r->text : ""; }

    s_object *leaf(long mode) { return alcvec(mode, 0, ev_); }
    // A node given another language mode keeps the class of its mode.
    s_object *set_mode(s_object *x, long mode) {
        x->mode = static_cast<int32_t>(mode);
        x->Class = token_class(mode, ev_);
        return x;
    }
    s_object *checked(s_object *x) {
        do_check_parse(x, ev_);
        note_depth(x);
        return x;
    }

    // Depth of every node made so far, keyed by its values block (tagged
    // arguments are header copies that share it).  Left-associative chains
    // such as 1+1+...+1 or x[1][1]... nest the tree without nesting the
    // parser's own calls, so the tree's depth is bounded here too: the
    // walkers over finished trees need not cope with unbounded depth.
    std::unordered_map<const void *, long> depths_;

    static bool has_elements(const s_object *x) {
        // Null pointers, atomic vectors and empty lists all count as leaves. The other depth
        // helpers rely on this test before they touch value.tree.
        return x && mode_is_recursive(x->mode) && x->length > 0 && x->value.tree;
    }
    // 0 means "not measured", which cannot be mistaken for a depth since recorded depths are at
    // least 2.
    long known_depth(const s_object *x) const {
        auto it = depths_.find(x->value.Ptr);
        return it == depths_.end() ? 0 : it->second;
    }
    // A node the builders made without passing here (a wrapper or an
    // argument list) is measured one level down.
    long depth_of(const s_object *x) const {
        if (!has_elements(x)) return 1;
        // A recorded node answers at once, which keeps the cost of a long chain proportional to
        // the direct children of each new node instead of the whole subtree.
        if (long d = known_depth(x)) return d;
        long d = 0;
        for (int32_t i = 0; i < x->length; i++) {
            const s_object *c = x->value.tree[i];
            d = std::max(d, has_elements(c) ? std::max(known_depth(c), 1L) : 1L);
        }
        return d + 1;
    }
    void note_depth(const s_object *x) {
        if (!has_elements(x)) return;
        long d = 0;
        // Works from the children's recorded depths, so children must have gone through checked()
        // before their parent. In 1+1+1 the literals count 1, the inner call 2 and the outer call
        // 3; a chain of 2501 such terms reaches 2501 and is refused.
        for (int32_t i = 0; i < x->length; i++) d = std::max(d, depth_of(x->value.tree[i]));
        if (++d > PARSE_MAX_DEPTH) throw syntax_error{true};
        depths_[x->value.Ptr] = d;
    }

    // Nesting guard: the parser recurses once per level.
    struct level {
        parse_state *ps;
        explicit level(parse_state *p) : ps(p) {
            if (++ps->depth > PARSE_MAX_DEPTH) {
                // The destructor does not run for an object whose constructor throws, so the count
                // has to be taken back by hand.
                ps->depth--;
                throw syntax_error{true};
            }
        }
        ~level() { ps->depth--; }
    };

    // name_seq: adjacent names joined by one blank.
    std::string name_seq() {
        // Both appends copy the text before the next token is read. The loop ends with the
        // following token already in the lookahead, so a b(1) parses as a call of the name "a b".
        std::string text = text_of(take());
        while (peek() == TOK_NAME) {
            text.push_back(' ');
            text += text_of(take());
        }
        return text;
    }

    // Parses one operand and then the operators that bind more tightly than min_power. The guard
    // lives until the operators are done, so right-hand sides parsed inside count as deeper
    // levels.
    s_object *expr(int min_power) {
        level guard(ps_);
        s_object *lhs = prefix();
        return operators(lhs, min_power);
    }

    // ~ does not associate: its operand may not be followed by another ~.
    void no_tilde_after() {
        if (peek() == TOK_TILDE) fail();
    }

    // The postfix and binary operators that follow lhs.
    s_object *operators(s_object *lhs, int min_power) {
        for (;;) {
            int32_t t = peek();
            int power = infix_power(t);
            // The caller's level takes over at an equal or weaker operator. For a-b*c the right
            // side of - runs with 9: * (10) is taken inside it. For a-b-c the second - (9) is not,
            // so the outer loop builds (a-b)-c.
            if (power == 0 || power <= min_power) return lhs;
            // No caller passes a min_power above 13, so a postfix operator attaches to the operand
            // just parsed: -x[1] negates x[1].
            if (power == BP_POSTFIX) {
                lhs = postfix(lhs);
                continue;
            }
            const token_record *op = take();
            // The text is copied because parsing the right operand reads more tokens before the
            // operator's name is used.
            std::string optext = text_of(op);
            if (t == TOK_EQ_ASSIGN) {
                // BP_EQ - 1 is 0, so the right side takes every operator, a further = included: a
                // = b = c groups as a = (b = c). With nothing that can start an expression, the
                // value is a missing leaf.
                s_object *rhs = starts_expression(peek()) ? expr(BP_EQ - 1) : leaf(TOK_MISSING);
                lhs = checked(do_assign(TOK_EQ_ASSIGN, lhs, rhs, ev_));
                continue;
            }
            // a <- b <- c parses its right side with 1, so the second <- (2) is taken inside it. a
            // ^ b ^ c uses 13 against 14 in the same way.
            s_object *rhs = expr(right_associative(power) ? power - 1 : power);
            // The right side stopped at any second ~, since 5 is not above 5; without this test a
            // ~ b ~ c would be accepted as a left-associative chain.
            if (t == TOK_TILDE) no_tilde_after();
            switch (t) {
                case TOK_ASSIGN:
                    lhs = do_assign(TOK_ASSIGN, lhs, rhs, ev_);
                    break;
                case TOK_SUPER_ASSIGN:
                    lhs = do_assign(TOK_SUPER_ASSIGN, lhs, rhs, ev_);
                    break;
                case TOK_RIGHT_ASSIGN:
                    // The operands are swapped, so a -> b yields the same kind of node as b <- a.
                    lhs = do_assign(TOK_ASSIGN, rhs, lhs, ev_);
                    break;
                default: {
                    s_object *folded = nullptr;
                    // Adding or subtracting a complex right operand, as in 1+2i, is offered to
                    // cmpx_op first. A null answer means no folding, and the ordinary two-argument
                    // call is built instead.
                    if (t == TOK_ADDOP && rhs && rhs->mode == S_MODE_COMPLEX)
                        folded = cmpx_op(lhs, optext.c_str(), rhs, ev_);
                    if (folded) {
                        lhs = folded;
                    } else {
                        s_object *call = alcf(optext.c_str(), lhs, ev_);
                        lhs = append_el(call, -1, rhs, ev_);
                    }
                }
            }
            lhs = checked(lhs);
        }
    }

    // lhs is already complete. Each bracket form reads its arguments up to its own closer, so f(a]
    // fails in arglist() rather than ending the list.
    s_object *postfix(s_object *lhs) {
        const token_record *op = take();
        switch (op->code) {
            case TOK_LPAREN: {
                s_object *args = clean_list(arglist(TOK_RPAREN), ev_);
                return checked(do_fcall(args, lhs, ev_));
            }
            case TOK_LBRACKET: {
                s_object *args = clean_list(arglist(TOK_RBRACKET), ev_);
                return checked(do_op_list("[", lhs, args, ev_));
            }
            case TOK_LBB: {
                s_object *args = clean_list(arglist(TOK_RBB), ev_);
                return checked(do_op_list("[[", lhs, args, ev_));
            }
            default: {  // $ and @
                const char *fname = op->code == TOK_DOLLAR ? "$" : "@";
                std::string component;
                // Only a name or a string may follow, and both become a string argument; x$(y) is
                // a syntax error. Adjacent names are joined, so x$a b selects "a b".
                if (peek() == TOK_NAME)
                    component = name_seq();
                else if (peek() == TOK_STRING)
                    component = text_of(take());
                else
                    fail();
                s_object *call = alcf(fname, lhs, ev_);
                return checked(append_el(call, -1, alcchar(component.c_str(), ev_), ev_));
            }
        }
    }

    // arglist: arg | arglist , arg, up to the closing token.
    s_object *arglist(int32_t closer) {
        s_object *args = nullptr;
        for (;;) {
            int32_t t = peek();
            // An empty place still yields an argument: f() gives one missing argument and f(a,)
            // gives two, the second missing. Callers that want such lists tidied pass the result
            // through clean_list().
            s_object *arg = (t == TOK_COMMA || t == closer) ? leaf(TOK_MISSING) : expr(0);
            if (!args)
                args = alcf(nullptr, arg, ev_);
            else
                args = append_el(args, -1, arg, ev_);
            t = peek();
            if (t == TOK_COMMA) {
                take();
                continue;
            }
            if (t != closer) fail();
            take();
            return args;
        }
    }

    // named: K = optexpr, the keyword's token just taken and `=` next.
    s_object *keyword_named(const char *name) {
        take();
        // Same rule as for = in operators(), so a keyword used as an argument name may also have
        // an empty value, as in f(if=).
        s_object *rhs = starts_expression(peek()) ? expr(BP_EQ - 1) : leaf(TOK_MISSING);
        return checked(do_assign(TOK_EQ_ASSIGN, alc_name(name, ev_), rhs, ev_));
    }

    s_object *prefix() {
        int32_t t = peek();
        switch (t) {
            case TOK_NAME:
                // name_seq() has already read the token after the name, which operators() then
                // finds in the lookahead.
                return checked(alc_name(name_seq().c_str(), ev_));
            case TOK_STRING:
                return checked(alcchar(text_of(take()), ev_));
            case TOK_LITERAL: {
                const token_record *r = take();
                // The object carried by the token becomes the tree node itself; the parser makes
                // no copy.
                return checked(r->value);
            }
            case TOK_LPAREN: {
                take();
                s_object *inner = expr(0);
                expect(TOK_RPAREN);
                return checked(set_mode(alcf("(", inner, ev_), TOK_LPAREN));
            }
            case TOK_LBRACE:
                return braces();
            case TOK_REPEAT: {
                take();
                // A keyword followed by = is taken as a name. The test must come before the
                // keyword's own syntax is demanded, here and in the cases below.
                if (peek() == TOK_EQ_ASSIGN) return keyword_named("repeat");
                s_object *body = expr(0);
                return checked(alc1(TOK_REPEAT, body, ev_));
            }
            case TOK_WHILE: {
                take();
                if (peek() == TOK_EQ_ASSIGN) return keyword_named("while");
                expect(TOK_LPAREN);
                s_object *cond = expr(0);
                expect(TOK_RPAREN);
                s_object *body = expr(0);
                return checked(alc2(TOK_WHILE, cond, body, ev_));
            }
            case TOK_FOR: {
                take();
                if (peek() == TOK_EQ_ASSIGN) return keyword_named("for");
                expect(TOK_LPAREN);
                if (peek() != TOK_NAME) fail();
                // The joined name stops at the in keyword, which has a code of its own.
                std::string var = name_seq();
                expect(TOK_IN);
                s_object *seq = expr(0);
                expect(TOK_RPAREN);
                s_object *body = expr(0);
                // The loop variable is passed as a null-mode node that carries only a name, in the
                // first of the three elements.
                s_object *variable = alcvec(S_MODE_NULL, 0, ev_);
                variable->name = make_name(var.c_str(), ev_)->value.Char;
                return checked(alc3(TOK_FOR, variable, seq, body, ev_));
            }
            case TOK_IF: {
                take();
                if (peek() == TOK_EQ_ASSIGN) return keyword_named("if");
                expect(TOK_LPAREN);
                s_object *cond = expr(0);
                expect(TOK_RPAREN);
                s_object *then = expr(0);
                // The then branch has been parsed in full by now, including any if inside it, so
                // an else goes to the nearest if: if(a) if(b) x else y gives y to the inner one.
                if (peek() == TOK_ELSE) {
                    take();
                    s_object *otherwise = expr(0);
                    return checked(alc3(TOK_IF, cond, then, otherwise, ev_));
                }
                return checked(alc2(TOK_IF, cond, then, ev_));
            }
            case TOK_BREAK:
                take();
                if (peek() == TOK_EQ_ASSIGN) return keyword_named("break");
                return checked(leaf(TOK_BREAK));
            case TOK_NEXT:
                take();
                return checked(leaf(TOK_NEXT));
            case TOK_RETURN: {
                take();
                if (peek() == TOK_EQ_ASSIGN) return keyword_named("return");
                expect(TOK_LPAREN);
                s_object *args = arglist(TOK_RPAREN);
                return checked(do_return(args, ev_));
            }
            case TOK_FUNCTION:
                return function_def();
            case TOK_IN:
            case TOK_ELSE: {
                take();
                // Elsewhere these keywords are consumed by for, if and braced_statement(). One
                // that arrives here is valid only as a name before =.
                if (peek() != TOK_EQ_ASSIGN) fail();
                return keyword_named(t == TOK_IN ? "in" : "else");
            }
            case TOK_ADDOP: {
                std::string op = text_of(take());
                // The operand takes operators above 13: -a^b is -(a^b), while -a:b is (-a):b
                // because : has 12.
                s_object *x = expr(BP_UNARY);
                return checked(alcuny(op.c_str(), x, ev_));
            }
            case TOK_NOT: {
                std::string op = text_of(take());
                // !a==b negates the comparison (8 is above 7), while !a&b negates only a.
                s_object *x = expr(BP_NOT);
                return checked(alcuny(op.c_str(), x, ev_));
            }
            case TOK_TILDE: {
                std::string op = text_of(take());
                s_object *x = expr(BP_TILDE);
                no_tilde_after();
                return checked(alcuny(op.c_str(), x, ev_));
            }
            case TOK_QUESTION:
                take();
                return checked(leaf(TOK_QUESTION));
            default:
                fail();
        }
    }

    s_object *function_def() {
        // The comments hang on the keyword's token, so they are picked up before any further token
        // is read.
        const token_record *kw = take();
        s_object *comment = kw ? kw->comments : nullptr;
        if (peek() == TOK_EQ_ASSIGN) return keyword_named("function");
        expect(TOK_LPAREN);
        // The node is the list of formals with the body appended last, so function(x, y) x has
        // three elements and a function without formals has one. function_comments in quoting.cc
        // finds the body by that position.
        s_object *formals = alcvec(S_MODE_LIST, 0, ev_);
        if (peek() != TOK_RPAREN) {
            for (;;) {
                formals = append_el(formals, -1, formal(), ev_);
                if (peek() == TOK_COMMA) {
                    take();
                    continue;
                }
                break;
            }
        }
        expect(TOK_RPAREN);
        s_object *body = expr(0);
        body = check_function_body(body, comment, ev_);
        set_mode(formals, TOK_FUNCTION);
        return checked(append_el(formals, -1, body, ev_));
    }

    // formal: name_seq | string | named.
    s_object *formal() {
        int32_t t = peek();
        s_object *x;
        std::string bare;
        bool plain = false;
        if (t == TOK_NAME) {
            bare = name_seq();
            plain = true;
            // Running the operators on the bare name turns x = 3 into an = node. Something like x
            // + 1 becomes a call, which the tests below refuse.
            x = operators(alc_name(bare.c_str(), ev_), 0);
        } else if (t == TOK_STRING) {
            bare = text_of(take());
            plain = true;
            x = operators(alcchar(bare.c_str(), ev_), 0);
        } else if (starts_expression(t)) {
            // Lets keywords through as formal names, as in function(in = 2). Whatever does not end
            // as an = node fails at the bottom, since plain stays false.
            x = expr(0);
        } else {
            fail();
        }
        int32_t next = peek();
        if (next != TOK_COMMA && next != TOK_RPAREN) fail();
        if (x && x->mode == TOK_EQ_ASSIGN) return formal_from_named(x);
        // A formal without a default becomes a missing leaf carrying its name. The mode test makes
        // sure that no operator was applied to the name or string.
        if (plain && x && (x->mode == TOK_NAME || x->mode == S_MODE_CHAR) && x->length <= 1) {
            s_object *m = leaf(TOK_MISSING);
            m->name = make_name(bare.c_str(), ev_)->value.Char;
            return m;
        }
        fail();
    }

    s_object *formal_from_named(s_object *named) {
        s_object *target = named->value.tree[0];
        if (!target || target->mode != TOK_NAME) parse_fault(ev_, "Invalid expression as formal argument");
        s_object *value = named->value.tree[1];
        // The name goes on a new header copied from the default value, so the value's own header
        // is not renamed. It is set after copy_header, which would otherwise overwrite it.
        s_object *f = New_vector(ev_);
        copy_header(f, value);
        f->name = target->value.Char;
        return f;
    }

    s_object *braces() {
        take();
        s_object *comments = nullptr;
        while (peek() == TOK_COMMENT_EXPR) comments = join_comments(comments, take()->comments, ev_);
        // The first statement is added even when missing, so {} still gives do_lbrace a block to
        // work on.
        s_object *block = add_statement(nullptr, nullptr, braced_statement(), ev_);
        for (;;) {
            int32_t t = peek();
            if (t == TOK_RBRACE) {
                take();
                return checked(do_lbrace(comments, block, ev_));
            }
            if (t != TOK_SEMICOLON) fail();
            take();
            s_object *semis = nullptr;
            while (peek() == TOK_COMMENT_EXPR) semis = join_comments(semis, take()->comments, ev_);
            s_object *stmt = braced_statement();
            // A missing statement after a separator, as in {a;}, adds nothing to the block.
            if (stmt && stmt->mode != TOK_MISSING) block = add_statement(block, semis, stmt, ev_);
        }
    }

    // braced_statement: optexpr | else expr.
    s_object *braced_statement() {
        int32_t t = peek();
        // Inside braces an else may begin a statement, apart from its if. It is wrapped in a
        // TOK_ELSE node and goes to add_statement together with the block so far.
        if (t == TOK_ELSE) {
            take();
            if (peek() == TOK_EQ_ASSIGN) return operators(keyword_named("else"), 0);
            s_object *e = expr(0);
            return checked(alc1(TOK_ELSE, e, ev_));
        }
        if (starts_expression(t)) return expr(0);
        return leaf(TOK_MISSING);
    }
};

}  // namespace

int Syyparse(evaluator_record *ev) {
    parse_state *ps = current_parse_state();
    // The state can outlast one statement, so the count and the slot are reset before anything is
    // read.
    ps->depth = 0;
    ps->result = nullptr;
    try {
        parser p(ev);
        // The slot is filled only when statement() returns, so it stays null after a syntax error.
        ps->result = p.statement();
        return 0;
    } catch (const syntax_error &e) {
        ps->depth = 0;
        if (e.too_deep) {
            char text[96];
            std::snprintf(text, sizeof text, "Expressions nested more than %ld levels deep",
                          static_cast<long>(PARSE_MAX_DEPTH));
            // The message is moved from the local array to the evaluator's error buffer, and
            // Syyerror is given that buffer.
            set_error_buf(text, ev);
            Syyerror(ev->error_buf, ev);
        } else {
            Syyerror("Syntax error", ev);
        }
        return 1;
    }
}
