// The row-filter language, compiled by recursive descent into a tree that
// is evaluated once per record.  A comparison with a missing value is false;
// the sampling words keep their counts in their nodes, so one compiled filter
// belongs to one read.
#include "data/transfer/filter_language.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"

namespace {

// Turns a filter text into a tree of nodes and decides from it whether a record is kept.
// compile_filter runs the parser, whose functions call each other from the loosest operator to the
// tightest: or, and, not, comparison, sum, product, sign, operand. filter_keeps then walks the
// tree with eval, and truth turns the result into a yes or no. Variables are bound at compile time
// to their positions in env.vars, so evaluation needs an env with the variables in the same order.
// Evaluation changes the sampling nodes, so a record should be evaluated once, in reading order.
enum class op { num, str, var, rownum, neg, nott, add, sub, mul, div, eq, ne, lt, le, gt, ge, andd, orr,
                samp_rand, samp_fixed, samp_syst };

struct node {
    op kind;
    double num = 0;
    std::string text;
    int var = -1;
    std::unique_ptr<node> a, b;
    // For samp_fixed, count is the number of rows to choose from, seen the rows offered so far and
    // start the rows taken so far. For samp_syst, start is the first row to keep, with 0 meaning
    // not drawn yet.
    long count = 0, seen = 0, start = 0;  // sampling state
    int height = 1;                       // levels of the tree below and with this node
};

// The parser, the evaluation and the tree's release recurse once per level:
// parentheses, negations and signs may nest this deep, and the tree (long
// chains of operators, such as many alternatives joined by or) be this high.
constexpr int kFilterNestingMost = 256;
constexpr int kFilterHeightMost = 5000;

// A value under evaluation: a number, a text or missing.
struct val {
    bool missing = false, is_text = false;
    double num = 0;
    std::string text;
};

struct parser {
    const std::string &s;
    const st_env &env;
    size_t p = 0;
    std::string error;
    int nesting = 0;  // open parentheses, negations and signs

    void skip() { while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p; }
    // Skips blanks first, even when the token then does not match; beyond those blanks, p moves
    // only on a match.
    bool eat(const char *t) {
        skip();
        size_t n = std::char_traits<char>::length(t);
        if (s.compare(p, n, t) != 0) return false;
        p += n;
        return true;
    }
    // Matches a whole word only: the check of the following character keeps "or" from matching the
    // start of a name such as "order".
    bool eat_word(const char *w) {
        skip();
        size_t n = std::char_traits<char>::length(w);
        if (p + n > s.size() || !prefix_nocase(s.c_str() + p, w, n)) return false;
        if (p + n < s.size() && (std::isalnum(static_cast<unsigned char>(s[p + n])) || s[p + n] == '_')) return false;
        p += n;
        return true;
    }
    // Keeps the first error, which is nearest the cause; later failures on the way out do not
    // overwrite it. The null result lets a parsing function report and return in one statement.
    std::unique_ptr<node> fail(const std::string &why) {
        if (error.empty()) error = why;
        return nullptr;
    }
    // A node over its operands; null (with the error) where the tree would grow too high.
    std::unique_ptr<node> make(op k, std::unique_ptr<node> a = nullptr, std::unique_ptr<node> b = nullptr) {
        // Operators of equal rank chain to the left, so each one adds a level: 1+2+3 has height 3.
        // A leaf has height 1 and cannot fail here, which is why some callers use a new leaf
        // without a null check.
        const int height = 1 + std::max(a ? a->height : 0, b ? b->height : 0);
        if (height > kFilterHeightMost)
            return fail("the filter has more than " + std::to_string(kFilterHeightMost) + " operators in a chain");
        auto n = std::make_unique<node>();
        n->kind = k;
        n->a = std::move(a);
        n->b = std::move(b);
        n->height = height;
        return n;
    }
    // One more level of nesting for the life of the object; false (with the
    // error) beyond the most.
    struct level {
        parser &ps;
        bool ok;
        // The count goes up even when the level is refused, because the destructor takes it down
        // in either case. The 256th level still passes and the 257th fails.
        explicit level(parser &p) : ps(p), ok(++p.nesting <= kFilterNestingMost) {
            if (!ok) ps.fail("the filter nests more than " + std::to_string(kFilterNestingMost) + " levels deep");
        }
        ~level() { --ps.nesting; }
    };

    std::unique_ptr<node> expr() {
        auto left = conj();
        // The doubled sign is tried before the single one; otherwise "||" would be eaten as "|"
        // and the second bar taken for the start of an operand.
        while (left && (eat("||") || eat("|") || eat_word("or"))) {
            auto right = conj();
            if (!right) return nullptr;
            left = make(op::orr, std::move(left), std::move(right));
        }
        return left;
    }
    std::unique_ptr<node> conj() {
        auto left = negation();
        while (left && (eat("&&") || eat("&") || eat_word("and"))) {
            auto right = negation();
            if (!right) return nullptr;
            left = make(op::andd, std::move(left), std::move(right));
        }
        return left;
    }
    std::unique_ptr<node> negation() {
        skip();
        // A '!' directly before '=' is left alone, since "!=" is a comparison. Negation binds more
        // loosely than comparison, so !a = b means !(a = b).
        if ((p < s.size() && s[p] == '!' && (p + 1 >= s.size() || s[p + 1] != '=')) ) {
            ++p;
            level deeper(*this);
            if (!deeper.ok) return nullptr;
            auto a = negation();
            return a ? make(op::nott, std::move(a)) : nullptr;
        }
        if (eat_word("not")) {
            level deeper(*this);
            if (!deeper.ok) return nullptr;
            auto a = negation();
            return a ? make(op::nott, std::move(a)) : nullptr;
        }
        return comparison();
    }
    std::unique_ptr<node> comparison() {
        auto left = sum();
        if (!left) return nullptr;
        // The two-character operators come first, or "<=" would be read as "<" followed by a stray
        // "=". Only one comparison is taken: in a < b < c the second "<" stays unread, and the
        // caller reports it.
        static const struct { const char *t; op k; } ops[] = {
            {"==", op::eq}, {"!=", op::ne}, {"<>", op::ne}, {"<=", op::le}, {">=", op::ge},
            {"<", op::lt}, {">", op::gt}, {"=", op::eq}};
        for (const auto &o : ops)
            if (eat(o.t)) {
                auto right = sum();
                return right ? make(o.k, std::move(left), std::move(right)) : nullptr;
            }
        return left;
    }
    std::unique_ptr<node> sum() {
        auto left = product();
        for (;;) {
            if (!left) return nullptr;
            if (eat("+")) left = make(op::add, std::move(left), product());
            else if (eat("-")) left = make(op::sub, std::move(left), product());
            else return left;
            // When the right operand failed to parse, make still built a node, but one with an
            // empty b. Dropping it here keeps eval, which follows both operands unchecked, from
            // meeting a null.
            if (!left || !left->b) return nullptr;
        }
    }
    std::unique_ptr<node> product() {
        auto left = unary();
        for (;;) {
            if (!left) return nullptr;
            if (eat("*")) left = make(op::mul, std::move(left), unary());
            else if (eat("/")) left = make(op::div, std::move(left), unary());
            else return left;
            if (!left || !left->b) return nullptr;
        }
    }
    std::unique_ptr<node> unary() {
        // The sign applies to the operand alone, before any product: -a*b is (-a)*b. Number
        // literals in an expression therefore carry no sign of their own.
        if (eat("-")) {
            level deeper(*this);
            if (!deeper.ok) return nullptr;
            auto a = unary();
            return a ? make(op::neg, std::move(a)) : nullptr;
        }
        return primary();
    }
    // Arguments of a sampling word: numbers only.
    bool numbers(std::vector<double> &out) {
        if (!eat("(")) return false;
        if (eat(")")) return true;
        do {
            skip();
            char *end = nullptr;
            double v = std::strtod(s.c_str() + p, &end);
            if (end == s.c_str() + p) return false;
            p = end - s.c_str();
            out.push_back(v);
        } while (eat(","));
        return eat(")");
    }
    std::unique_ptr<node> primary() {
        skip();
        if (p >= s.size()) return fail("unexpected end of the filter");
        char ch = s[p];
        if (eat("(")) {
            level deeper(*this);
            if (!deeper.ok) return nullptr;
            auto e = expr();
            if (!e) return nullptr;
            return eat(")") ? std::move(e) : fail("missing ')' in the filter");
        }
        if (ch == '"' || ch == '\'') {
            std::string text;
            ++p;
            for (;;) {
                if (p >= s.size()) return fail("unterminated string in the filter");
                if (s[p] == ch) {
                    // A doubled quote stands for one quote within the text: 'it''s' gives it's.
                    // The other kind of quote needs no doubling.
                    if (p + 1 < s.size() && s[p + 1] == ch) { text += ch; p += 2; continue; }
                    ++p;
                    break;
                }
                text += s[p++];
            }
            auto n = make(op::str);
            n->text = text;
            return n;
        }
        if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.') {
            char *end = nullptr;
            double v = std::strtod(s.c_str() + p, &end);
            if (end == s.c_str() + p) return fail("bad number in the filter");
            p = end - s.c_str();
            auto n = make(op::num);
            n->num = v;
            return n;
        }
        if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
            size_t q = p;
            while (q < s.size() && (std::isalnum(static_cast<unsigned char>(s[q])) || s[q] == '_' || s[q] == '.')) ++q;
            std::string word = s.substr(p, q - p);
            p = q;
            static const struct { const char *w; op k; size_t nargs; } samplers[] = {
                {"samp_rand", op::samp_rand, 1}, {"samp_fixed", op::samp_fixed, 2}, {"samp_syst", op::samp_syst, 1}};
            // The sampling words and _rownum are looked up before the variables, so a variable of
            // the same name cannot be reached from a filter.
            for (const auto &sm : samplers)
                if (strcmpi(word.c_str(), sm.w) == 0) {
                    std::vector<double> args;
                    if (!numbers(args) || args.size() != sm.nargs)
                        return fail(word + " takes " + std::to_string(sm.nargs) + " numeric argument(s)");
                    // Counts are whole numbers of rows a long can hold.
                    constexpr double kCountMost = 1e15;
                    // The ranges are negated tests so that a NaN, which strtod can read, fails
                    // them too. The argument count has been checked already, so args[1] exists
                    // where samp_fixed looks at it.
                    if ((sm.k == op::samp_rand && !(args[0] >= 0 && args[0] <= 1)) ||
                        (sm.k == op::samp_fixed && !(args[0] >= 0 && args[1] >= args[0] && args[1] <= kCountMost)) ||
                        (sm.k == op::samp_syst && !(args[0] >= 1 && args[0] <= kCountMost)))
                        return fail("bad argument of " + word);
                    auto n = make(sm.k);
                    if (!n) return nullptr;
                    n->num = args[0];
                    n->count = sm.nargs > 1 ? static_cast<long>(args[1]) : 0;
                    return n;
                }
            if (strcmpi(word.c_str(), "_rownum") == 0) return make(op::rownum);
            // Case is ignored, and of several names that differ only in case the first one wins.
            for (size_t i = 0; i < env.vars.size(); ++i)
                if (strcmpi(env.vars[i].name.c_str(), word.c_str()) == 0) {
                    auto n = make(op::var);
                    n->var = static_cast<int>(i);
                    return n;
                }
            return fail("unknown variable '" + word + "' in the filter");
        }
        return fail(std::string("unexpected '") + ch + "' in the filter");
    }
};

double uniform(std::mt19937 &rng) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

// Missing values and texts count as false, so a filter that is just a text variable keeps no row.
bool truth(const val &v) { return !v.missing && !v.is_text && v.num != 0; }

val number(double x) { val v; v.num = x; return v; }
val missing() { val v; v.missing = true; return v; }

val eval(node &n, const st_env &env, std::mt19937 &rng) {
    switch (n.kind) {
    case op::num: return number(n.num);
    case op::str: { val v; v.is_text = true; v.text = n.text; return v; }
    case op::rownum: return number(static_cast<double>(env.rownum));
    case op::var: {
        const st_value &x = env.values[n.var];
        if (x.missing) return missing();
        if (env.vars[n.var].type == 2) { val v; v.is_text = true; v.text = x.text; return v; }
        return number(x.num);
    }
    case op::neg: { val a = eval(*n.a, env, rng); return a.missing || a.is_text ? missing() : number(-a.num); }
    // The negation of a missing value stays missing: with x missing, both x > 3 and !(x > 3) drop
    // the row.
    case op::nott: { val a = eval(*n.a, env, rng); return a.missing ? missing() : number(!truth(a)); }
    // The right side is evaluated only when the left is true. In x > 3 & samp_fixed(10, 100) the
    // sampler thus counts only the rows where x > 3. The result is 0 or 1, not missing.
    case op::andd: { if (!truth(eval(*n.a, env, rng))) return number(0); return number(truth(eval(*n.b, env, rng))); }
    case op::orr: { if (truth(eval(*n.a, env, rng))) return number(1); return number(truth(eval(*n.b, env, rng))); }
    case op::samp_rand: return number(uniform(rng) < n.num);
    case op::samp_fixed: {
        // Selection sampling: n.num of the first n.count rows, each subset alike.
        const long want = static_cast<long>(n.num);
        if (n.seen >= n.count) return number(0);
        // The chance is the rows still wanted over the rows still to come. For 2 of 5 the first
        // row has 2/5; if it is taken, the second has 1/4. Once as many are wanted as remain,
        // every draw passes, so the full number is reached if all count rows are offered.
        const bool take = (n.count - n.seen) * uniform(rng) < (want - n.start);
        ++n.seen;
        if (take) ++n.start;
        return number(take);
    }
    case op::samp_syst: {
        const long k = static_cast<long>(n.num);
        // Drawn once, at the first evaluation, from 1 to k. With k = 10 and a draw of 0.37 the
        // start is 1 + 3 = 4, which keeps rows 4, 14, 24 and so on. Unlike samp_fixed, this goes
        // by the record number and not by the rows offered.
        if (n.start == 0) n.start = 1 + static_cast<long>(uniform(rng) * k) % k;
        const long r = env.rownum;
        return number(r >= n.start && (r - n.start) % k == 0);
    }
    default: break;
    }
    val a = eval(*n.a, env, rng), b = eval(*n.b, env, rng);
    if (a.missing || b.missing) return missing();
    if (a.is_text || b.is_text) {
        // A text against a number is missing under every operator, so even != between them keeps
        // no row.
        if (!(a.is_text && b.is_text)) return missing();
        // Texts compare byte by byte, so case matters here though it does not in names: 'Z' is
        // less than 'a'.
        int c = a.text.compare(b.text);
        switch (n.kind) {
        case op::eq: return number(c == 0);
        case op::ne: return number(c != 0);
        case op::lt: return number(c < 0);
        case op::le: return number(c <= 0);
        case op::gt: return number(c > 0);
        case op::ge: return number(c >= 0);
        default: return missing();
        }
    }
    switch (n.kind) {
    case op::add: return number(a.num + b.num);
    case op::sub: return number(a.num - b.num);
    case op::mul: return number(a.num * b.num);
    case op::div: return number(a.num / b.num);
    case op::eq: return number(a.num == b.num);
    case op::ne: return number(a.num != b.num);
    case op::lt: return number(a.num < b.num);
    case op::le: return number(a.num <= b.num);
    case op::gt: return number(a.num > b.num);
    case op::ge: return number(a.num >= b.num);
    default: return missing();
    }
}

}  // namespace

struct st_filter {
    std::unique_ptr<node> root;
};

std::shared_ptr<st_filter> compile_filter(const std::string &text, const st_env &env, std::string *error) {
    parser ps{text, env, 0, std::string(), 0};
    auto root = ps.expr();
    ps.skip();
    // expr stops at the first thing it cannot use, so leftover text is an error and not silently
    // ignored. A blank filter fails earlier, in primary, for want of an operand.
    if (root && ps.p != text.size()) root = ps.fail("unexpected text '" + text.substr(ps.p) + "' in the filter");
    if (!root) {
        *error = "Bad filter: " + ps.error;
        return nullptr;
    }
    auto f = std::make_shared<st_filter>();
    f->root = std::move(root);
    return f;
}

// The filter is not const because the sampling nodes advance their counts as they are evaluated.
bool filter_keeps(st_filter &filter, const st_env &env, std::mt19937 &rng) {
    return truth(eval(*filter.root, env, rng));
}
