// The two passes of the formula expansion.  Pass 1 expands the operators of
// a formula into a flat term list; pass 2 walks each term for its variables
// and finishes the codes: cancellation of removed terms, dropped duplicates,
// and the contrast-or-indicator code of each variable by its margins.
#include "stats/models/terms.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/core.h"
#include "language/language.h"
#include "stats/models/formula_objects.h"

namespace {

// ---- pass 1 ---------------------------------------------------------------------

struct expansion {
    evaluator_record *ev;
    std::vector<s_object *> terms;                 // the term list being built
    // The size of this map is the variable count that pass 1 hands back, and pass 2 raises an
    // error when it meets more variables than that. So the variables of a term that is kept whole
    // must be entered here too.
    std::unordered_map<std::string, long> names;   // variable text -> number
    long response = 0;                             // terms before the right side of "~"

    void enter(s_object *x) {
        std::string text = term_text(x, ev);
        // The text is the key: two expressions that print alike are one variable, and the check
        // for a constant object runs once for each text.
        if (names.count(text)) return;
        names.emplace(text, static_cast<long>(names.size()) + 1);
        if (x->mode == S_MODE_NAME && cons_object(text.c_str(), ev))
            s_warning(ev, "\"%s\" is a constant object in S: you should choose a different variable name",
                      text.c_str());
    }

    // Appends the products L_i:R_j of the terms [l0, r0) and [r0, end), the
    // left term varying slowest; with replace the operands' terms go.
    void products(size_t l0, size_t r0, bool replace) {
        // Both operand lists are copied first, because appending to terms can move its storage and
        // the cut below drops the originals. For (a + b):(c + d) the result is a:c, a:d, b:c, b:d.
        std::vector<s_object *> left(terms.begin() + l0, terms.begin() + r0);
        std::vector<s_object *> right(terms.begin() + r0, terms.end());
        if (replace) terms.resize(l0);
        for (s_object *l : left)
            for (s_object *r : right) terms.push_back(formula_call(":", l, r, ev));
    }

    // With collect false the walk enters variables but appends no term. That serves operands whose
    // enclosing call becomes one term as it stands.
    void expand(s_object *x, bool collect);
    void operate(s_object *x, const char *op, bool collect);
};

// The operator name of a call that the expansion treats as an operator, else null.
const char *formula_operator(s_object *x) {
    const char *f = call_function_name(x);
    // A call without arguments is not an operator, so operate() can count on at least one
    // argument.
    if (!f || x->length < 2) return nullptr;
    static const char *const ops[] = {"~", "+", "-", "*", "/", ":", "%in%"};
    for (const char *op : ops)
        if (std::strcmp(f, op) == 0) return op;
    // Another call, such as log(x), ends here and is then taken whole as one variable.
    return nullptr;
}

void expansion::expand(s_object *x, bool collect) {
    if (!x) return;
    if (x->mode == TOK_BREAK || x->mode == TOK_NEXT) {
        const char *word = x->mode == TOK_BREAK ? "break" : "next";
        s_warning(ev, "\"%s\" is reserved in S, but will be used as a name in the formula", word);
        // From here on the reserved word is an ordinary name, entered and collected like one.
        x = make_name(word, ev);
    } else if (x->mode == TOK_MISSING) {
        s_error(ev, "Term in formula has mode or class \"missing\" (missing argument?)");
    } else if (x->mode != S_MODE_NAME && x->length == 0) {
        // An empty object that is not a name adds neither a term nor a variable.
        return;
    }
    // Parentheses go before the operator test, so (a + b) unfolds like a + b. The ":" case looks
    // at its operands before they get here, because there the parentheses matter.
    x = unparenthesised(x);
    if (is_numeric_constant(x)) {
        // A constant joins the term list but not the names: pass 2 turns it into a change of the
        // intercept.
        if (collect) terms.push_back(x);
        return;
    }
    if (const char *op = formula_operator(x)) return operate(x, op, collect);
    enter(x);
    if (collect) terms.push_back(x);
}

// Operands go back through expand(), so nested operators unfold from the inside out. The terms of
// an operand are known by position only: they run from the size of the list before its expansion
// to the size after it.
void expansion::operate(s_object *x, const char *op, bool collect) {
    const long nargs = x->length - 1;
    s_object **a = x->value.tree + 1;
    const bool one_or_two = !std::strcmp(op, "~") || !std::strcmp(op, "+") || !std::strcmp(op, "-");
    if (one_or_two ? nargs > 2 : nargs != 2)
        s_error(ev, "\"%s\" operator in formula given %ld arguments, requires %s", op, nargs,
                one_or_two ? "1 or 2" : "2");
    if (!collect) {
        if (!std::strcmp(op, "~")) {
            if (nargs == 1) {
                response = 0;
            } else {
                enter(unparenthesised(a[0]));
                response = static_cast<long>(terms.size());
            }
            return expand(a[nargs - 1], false);
        }
        // When nothing is collected the kind of operator no longer matters: a * b and a:b both
        // just enter a and b.
        for (long i = 0; i < nargs; i++) expand(a[i], false);
        return;
    }
    switch (op[0]) {
    case '~':
        if (nargs == 1) {
            response = 0;
            return expand(a[0], true);
        }
        // The left side stays one term and one variable whatever operators it holds, so log(y) - z
        // is not split. With nothing collected before it, response becomes 1.
        enter(a[0]);
        terms.push_back(a[0]);
        response = static_cast<long>(terms.size());
        return expand(a[1], true);
    case '+':
        expand(a[0], true);
        if (nargs == 2) expand(a[1], true);
        return;
    case '-': {
        // For a unary minus the range covers the terms of the sole operand; for a binary one it
        // moves past the left operand, so that only the right terms are negated.
        size_t from = terms.size();
        expand(a[0], true);
        if (nargs == 2) {
            from = terms.size();
            expand(a[1], true);
        }
        for (size_t i = from; i < terms.size(); i++) {
            const char *f = call_function_name(terms[i]);
            // A second minus cancels the first: in a - (b - c) the right side yields b and -c,
            // which become -b and c.
            if (f && !std::strcmp(f, "-") && terms[i]->length == 2) terms[i] = terms[i]->value.tree[1];
            else terms[i] = formula_call("-", terms[i], nullptr, ev);
        }
        return;
    }
    case '*': {
        // The start index keeps terms collected earlier out of the products. The operands stay and
        // the products follow: a * b * c first gives a, b, a:b, then adds c, a:c, b:c, (a:b):c.
        size_t l0 = terms.size();
        expand(a[0], true);
        size_t r0 = terms.size();
        expand(a[1], true);
        products(l0, r0, false);
        return;
    }
    case ':': {
        // Plain operands leave the call as a single term, so a:b:c stays whole and its names are
        // only entered. A parenthesised or "+" operand has to be multiplied out: (a + b):c becomes
        // a:c and b:c.
        auto simple = [](s_object *e) {
            const char *f = call_function_name(e);
            return e->mode != TOK_LPAREN && !(f && !std::strcmp(f, "+"));
        };
        if (simple(a[0]) && simple(a[1])) {
            expand(a[0], false);
            expand(a[1], false);
            terms.push_back(x);
            return;
        }
        size_t l0 = terms.size();
        expand(a[0], true);
        size_t r0 = terms.size();
        expand(a[1], true);
        products(l0, r0, true);
        return;
    }
    case '/': {
        // The terms of the left side stay, and each term of the right side is nested in the whole
        // left expression: (a + b) / c gives a, b and c %in% (a + b).
        expand(a[0], true);
        size_t r0 = terms.size();
        expand(a[1], true);
        for (size_t i = r0; i < terms.size(); i++) terms[i] = formula_call("%in%", terms[i], a[0], ev);
        return;
    }
    default:  // %in%
        expand(a[0], false);
        expand(a[1], false);
        terms.push_back(x);
        return;
    }
}

// ---- pass 2 ---------------------------------------------------------------------

struct term_walk {
    evaluator_record *ev;
    long nvar, nterms;
    int32_t *codes, *in_marks, *order, *special_index;
    s_object **variables;
    char **specials;
    long nspecials;
    std::unordered_map<std::string, long> names;  // variable text -> 0-based number
    long term = 0;                                // the term being walked

    // Numbers follow the order of first meeting in this pass. The same number is the row in the
    // code matrix and the index into variables and special_index.
    void variable(s_object *x) {
        std::string text = term_text(x, ev);
        auto found = names.find(text);
        long v;
        if (found != names.end()) {
            v = found->second;
        } else {
            v = static_cast<long>(names.size());
            if (v >= nvar)
                s_error(ev, "variable count: expected %ld, found more (var. \"%s\")", nvar, text.c_str());
            names.emplace(text, v);
            variables[v] = x;
            special_index[v] = 0;
            if (const char *f = call_function_name(x))
                for (long s = 0; s < nspecials; s++)
                    if (specials[s] && !std::strcmp(specials[s], f)) {
                        // Specials count from 1 by their place in the list, which leaves 0 for a
                        // variable that is no special call.
                        special_index[v] = static_cast<int32_t>(s + 1);
                        break;
                    }
        }
        // Each term owns nvar consecutive codes: with nvar 3, variable 1 of term 2 is codes[7].
        // The 1 is only a mark here; finish_terms() settles the final code.
        codes[term * nvar + v] = 1;
        // The size of order counts mentions and its sign marks a removed term, so a negative order
        // has to grow downwards to keep its sign.
        if (order[term] >= 0) order[term]++;
        else order[term]--;
    }

    // Returns the change to the intercept counter, which comes from a constant 1 or -1 or its
    // negation; variables are recorded in codes and order instead.
    long rec_term(s_object *x) {
        if (!x) return 0;
        if (x->mode == TOK_LPAREN) {
            // The result is dropped, so a constant inside parentheses does not move the intercept.
            rec_term(unparenthesised(x));
            return 0;
        }
        if (x->mode == S_MODE_LGL && x->length >= 1) {
            variable(make_name(x->value.Long[0] ? "T" : "F", ev));
            return 0;
        }
        if (is_numeric_constant(x)) {
            // Order 0 keeps the constant out of the duplicate check and the coding in
            // finish_terms().
            order[term] = 0;
            long value = constant_value(x);
            if (value == 1 || value == -1) return value;
            s_warning(ev, "constant (%ld) ignored, only +1, -1 count", value);
            return 0;
        }
        const char *f = call_function_name(x);
        if (f && x->length >= 2) {
            s_object **a = x->value.tree + 1;
            const long nargs = x->length - 1;
            if (!std::strcmp(f, "%in%") && nargs == 2) {
                in_marks[term] = 1;
                // The enclosing side is walked first, so its new variables get the lower numbers.
                rec_term(a[1]);
                rec_term(a[0]);
                return 0;
            }
            if ((!std::strcmp(f, "*") || !std::strcmp(f, "+") || !std::strcmp(f, "/") || !std::strcmp(f, ":")) &&
                nargs <= 2) {
                rec_term(a[0]);
                if (nargs == 2) rec_term(a[1]);
                return 0;
            }
            if (!std::strcmp(f, "-") && nargs == 1) {
                long r = rec_term(a[0]);
                // Order 0 means that the operand was a constant: "- 1" returns -1 and takes the
                // counter from 1 to 0. Otherwise the flipped sign of order marks the term as
                // removed.
                if (order[term] == 0) return -r;
                order[term] = -order[term];
                return r;
            }
        }
        variable(x);
        return 0;
    }

    const int32_t *column(long t) const { return codes + t * nvar; }
    bool same_column(long i, long j) const {
        return std::memcmp(column(i), column(j), nvar * sizeof(int32_t)) == 0;
    }

    // Needs the marks of all terms. The first loop must end before a code becomes 2, since
    // same_column() compares the marks exactly.
    void finish_terms(bool cancel, long intercept) {
        for (long i = 0; i < nterms; i++) {
            if (cancel && order[i] < 0) {
                // A removed term looks both before and after itself and takes out one match: in a
                // + b - a, terms 0 and 2 both drop to order 0.
                for (long j = 0; j < nterms; j++)
                    if (j != i && order[j] > 0 && same_column(i, j)) {
                        order[i] = order[j] = 0;
                        break;
                    }
            } else if (order[i] > 0) {
                // The marks carry no order of variables, so b:a after a:b counts as a duplicate.
                for (long j = 0; j < i; j++)
                    if (same_column(i, j)) {
                        order[i] = 0;
                        break;
                    }
            }
        }
        long first = -1;
        for (long i = 0; i < nterms; i++) {
            if (order[i] <= 0) continue;
            if (first < 0) first = i;
            int32_t *col = codes + i * nvar;
            // The walk counted mentions, so a:a came out as 2; the number of distinct variables
            // replaces it.
            if (order[i] > 1) {
                long k = 0;
                for (long r = 0; r < nvar; r++) k += col[r] != 0;
                order[i] = static_cast<int32_t>(k);
            }
            for (long r = 0; r < nvar; r++) {
                if (!col[r]) continue;
                if (order[i] == 1) {
                    col[r] = i == first && intercept <= 0 ? 2 : 1;
                    continue;
                }
                // Variable r gets code 1 when an earlier term holds all the other variables of
                // this term. In a + a:b, b gets 1 because a came before, while a gets 2 because no
                // earlier term holds b.
                bool margin = false;
                for (long j = 0; j < i && !margin; j++) {
                    if (order[j] < 0) continue;
                    const int32_t *cj = column(j);
                    margin = true;
                    for (long s = 0; s < nvar; s++)
                        if (s != r && col[s] && !cj[s]) {
                            margin = false;
                            break;
                        }
                }
                col[r] = margin ? 1 : 2;
            }
        }
    }
};

}  // namespace

extern "C" {

// On entry nvar is only a size hint for the map; on return n and nvar are the counts of terms and
// variables. The whole term list goes back as one expression vector in the first element.
void terms_pass1(s_object **expressions, int32_t *n, int32_t *nvar, int32_t *response) {
    evaluator_record *ev = S_evaluator;
    expansion e{ev, {}, {}, 0};
    e.names.reserve(*nvar > 0 ? static_cast<size_t>(*nvar) : 8);
    for (long i = 0; i < *n; i++) e.expand(strip_formula_class(expressions[i]), true);
    s_object *list = alcvec(TOK_EXPRESSION, static_cast<long>(e.terms.size()), ev);
    for (size_t i = 0; i < e.terms.size(); i++) list->value.tree[i] = e.terms[i];
    if (*n >= 1) expressions[0] = list;
    *n = static_cast<int32_t>(e.terms.size());
    *nvar = static_cast<int32_t>(e.names.size());
    *response = static_cast<int32_t>(e.response);
}

// The walk writes ones into codes and in_marks and counts order up from its present value, so the
// caller must pass all three filled with zeros.
void terms_pass2(s_object **terms, int32_t *nterms, int32_t *nvar, int32_t *codes, int32_t *in_marks,
                 int32_t *order, s_object **variables, char **labels, int32_t *intercept, char **specials,
                 int32_t *nspecials, int32_t *special_index, int32_t *response_index, int32_t *cancel) {
    evaluator_record *ev = S_evaluator;
    if (*response_index < 0 || *response_index > *nterms)
        s_error(ev, "response index %d is outside 0 .. %d", static_cast<int>(*response_index),
                static_cast<int>(*nterms));
    term_walk w{ev, *nvar, *nterms, codes, in_marks, order, special_index, variables, specials,
                *nspecials, {}, 0};
    w.names.reserve(2 * static_cast<size_t>(*nvar > 0 ? *nvar : 1));
    // Starts at 1 for the implied intercept. In y ~ x - 1 it ends at 0 and the intercept is
    // reported as 0; an explicit + 1 ends at 2 and is reported as 1.
    long counter = 1;
    for (long t = 0; t < *nterms; t++) {
        w.term = t;
        s_object *x = terms[t];
        // The response is recorded whole as one variable, matching the single name that pass 1
        // entered for it.
        if (t + 1 == *response_index) w.variable(x);
        else counter += w.rec_term(x);
        labels[t] = c_s_cpy(term_text(x, ev).c_str(), ev);
    }
    w.finish_terms(*cancel != 0, counter);
    *intercept = counter > 0 ? 1 : 0;
    *cancel = 0;
}

}  // extern "C"
