// Checking .C and .Fortran arguments against the routines' declared
// signatures: the parse of a signature's text, the evaluation of its
// length expressions in 64 bits, and the messages users see.
#include "ffi/arg_signatures.h"

#include "ffi/ffi_state.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <S.h>

#include "core/core.h"
#include "storage/storage_types.h"

// The linker defines these around the section that KELB_ARG_SIGNATURES
// fills; they are weak so that a link without any table still works.
extern "C" {
extern const routine_signature __start_kelb_arg_signatures[] __attribute__((weak, visibility("hidden")));
extern const routine_signature __stop_kelb_arg_signatures[] __attribute__((weak, visibility("hidden")));
}

// The interface's own table, written from ffi/entries.table, names nothing
// that a program calls: this reference brings it along with the checks
// when they are linked from the layer's archive.
extern const char kelb_ffi_entries_linked;
[[gnu::used]] static const char *const ffi_entries_reference = &kelb_ffi_entries_linked;

constexpr int MAX_ARGS = 64;
constexpr int MAX_RANGES = 4;

struct arg_decl {
    std::string_view name;    // views into the declaration's static text
    int mode = S_MODE_ANY;
    std::string_view length;  // empty: no length rule
    // The ranges of an index argument's values, taken in turn by its
    // elements (one range for all, or one per place of a record); none: 0.
    std::string_view low[MAX_RANGES], high[MAX_RANGES];
    int ranges = 0;
};

struct parsed_signature {
    arg_decl args[MAX_ARGS];
    int n = 0;
    const char *fault = nullptr;
};

namespace {

// The mode of an argument that is a compiled function (a routine that
// calls back into its caller's code): no S data can stand in its place.
constexpr int compiled_function = -2;

struct mode_name {
    std::string_view code;
    int mode;            // S mode, or S_MODE_ANY
    const char *s_name;  // as S users name it
};
constexpr mode_name mode_names[] = {
    {"int", S_MODE_INT, "integer"},     {"lgl", S_MODE_LGL, "logical"},  {"real", S_MODE_REAL, "single"},
    {"dbl", S_MODE_DOUBLE, "double"},   {"cpx", S_MODE_COMPLEX, "complex"}, {"chr", S_MODE_CHAR, "character"},
    {"list", S_MODE_LIST, "list"},      {"any", S_MODE_ANY, "any"},
    {"fn", compiled_function, "compiled function"},
};

const char *s_mode_name(int mode) {
    for (const mode_name &m : mode_names)
        if (m.mode == mode) return m.s_name;
    return "other";
}

bool name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'; }

parsed_signature parse(const char *text) {
    parsed_signature p;
    std::string_view s(text ? text : "");
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ') { i++; continue; }
        if (p.n == MAX_ARGS) { p.fault = "too many arguments"; return p; }
        arg_decl &d = p.args[p.n++];
        size_t start = i;
        while (i < s.size() && name_char(s[i])) i++;
        d.name = s.substr(start, i - start);
        if (d.name.empty() || i >= s.size() || s[i] != ':') { p.fault = "an argument is not name:mode"; return p; }
        start = ++i;
        while (i < s.size() && s[i] >= 'a' && s[i] <= 'z') i++;
        std::string_view code = s.substr(start, i - start);
        bool known = false;
        for (const mode_name &m : mode_names)
            if (m.code == code) { d.mode = m.mode; known = true; }
        if (!known) { p.fault = "unknown mode"; return p; }
        if (i < s.size() && s[i] == '[') {
            size_t close = s.find(']', i);
            if (close == std::string_view::npos) { p.fault = "unclosed length"; return p; }
            d.length = s.substr(i + 1, close - i - 1);
            if (d.length.empty()) { p.fault = "empty length"; return p; }
            i = close + 1;
        }
        // {low:high}: the values (the first length of them) index from low
        // to high; {a:b,c:d,...}: element i within range i modulo the count.
        if (i < s.size() && s[i] == '{') {
            size_t close = s.find('}', i);
            if (close == std::string_view::npos) { p.fault = "unclosed range"; return p; }
            if (d.mode != S_MODE_INT) { p.fault = "a range on an argument that is not int"; return p; }
            std::string_view ranges = s.substr(i + 1, close - i - 1);
            for (;;) {
                size_t comma = ranges.find(',');
                std::string_view range = ranges.substr(0, comma);
                size_t colon = range.find(':');
                if (colon == std::string_view::npos || colon == 0 || colon + 1 == range.size()) {
                    p.fault = "a range is not low:high";
                    return p;
                }
                if (d.ranges == MAX_RANGES) { p.fault = "too many ranges"; return p; }
                d.low[d.ranges] = range.substr(0, colon);
                d.high[d.ranges++] = range.substr(colon + 1);
                if (comma == std::string_view::npos) break;
                ranges.remove_prefix(comma + 1);
            }
            i = close + 1;
        }
        if (i < s.size() && s[i] != ' ') { p.fault = "arguments must be separated by spaces"; return p; }
    }
    return p;
}

// The value of one argument's data (a structure passes its first element).
const s_object *data_of(const s_object *x) {
    if (x && x->mode == S_MODE_STRUCTURE && x->length > 0) return x->value.tree[0];
    return x;
}

// Evaluates a length expression.  With args null it only checks the
// grammar and the names (for arg_signature_fault).
class length_expression {
  public:
    length_expression(std::string_view text, const parsed_signature &sig, s_object *const *args, const char *routine,
                      evaluator_record *ev)
        : s_(text), sig_(sig), args_(args), routine_(routine), ev_(ev) {}

    // The value, or sets fault() and returns 0.
    long long value() {
        long long v = sum();
        skip();
        if (!fault_ && pos_ != s_.size()) fault_ = "unexpected text in a length";
        return fault_ ? 0 : v;
    }
    const char *fault() const { return fault_; }
    // Whether the whole expression is one name (the message then speaks of
    // a count).
    bool single_name() const { return single_; }

  private:
    void skip() {
        while (pos_ < s_.size() && s_[pos_] == ' ') pos_++;
    }
    long long sum() {
        long long v = product();
        for (;;) {
            skip();
            if (fault_ || pos_ >= s_.size() || (s_[pos_] != '+' && s_[pos_] != '-')) return v;
            char op = s_[pos_++];
            single_ = false;
            long long w = product();
            if (op == '+' ? __builtin_add_overflow(v, w, &v) : __builtin_sub_overflow(v, w, &v)) overflow();
        }
    }
    long long product() {
        long long v = factor();
        for (;;) {
            skip();
            if (fault_ || pos_ >= s_.size() || (s_[pos_] != '*' && s_[pos_] != '/')) return v;
            char op = s_[pos_++];
            single_ = false;
            long long w = factor();
            if (op == '*') {
                if (__builtin_mul_overflow(v, w, &v)) overflow();
            } else if (w == 0) {
                if (!fault_) fault_ = "division by zero in a length";
            } else {
                v /= w;
            }
        }
    }
    long long factor() {
        skip();
        if (fault_) return 0;
        if (pos_ >= s_.size()) { fault_ = "a length ends early"; return 0; }
        char c = s_[pos_];
        if (c == '-') {  // a negative bound of a range
            pos_++;
            single_ = false;
            long long v = factor();
            return -v;
        }
        if (c == '(') {
            pos_++;
            long long v = sum();
            skip();
            if (pos_ >= s_.size() || s_[pos_] != ')') { if (!fault_) fault_ = "unbalanced parentheses in a length"; return 0; }
            pos_++;
            single_ = false;
            return v;
        }
        if (c >= '0' && c <= '9') {
            long long v = 0;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, s_[pos_++] - '0', &v)) overflow();
            single_ = false;
            return v;
        }
        size_t start = pos_;
        while (pos_ < s_.size() && name_char(s_[pos_])) pos_++;
        std::string_view name = s_.substr(start, pos_ - start);
        if (name.empty()) { fault_ = "unexpected character in a length"; return 0; }
        if (pos_ < s_.size() && s_[pos_] == '(') return function(name);
        // name@i: the i-th value (one-based) instead of the first
        long element = 1;
        if (pos_ < s_.size() && s_[pos_] == '@') {
            pos_++;
            element = 0;
            size_t digits = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9' && element < 1000000) element = 10 * element + (s_[pos_++] - '0');
            if (pos_ == digits || element < 1) { fault_ = "name@ needs an element number from 1"; return 0; }
            single_ = false;
        }
        // name@i:s: the sum of values i, i + s, i + 2s ... to the end
        long stride = 0;
        if (element >= 1 && pos_ < s_.size() && s_[pos_] == ':') {
            pos_++;
            size_t digits = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9' && stride < 1000000) stride = 10 * stride + (s_[pos_++] - '0');
            if (pos_ == digits || stride < 1) { fault_ = "name@i: needs a step from 1"; return 0; }
        }
        if (signed_ && stride != 0) {
            fault_ = magnitude_ ? "abs() takes one value, not a sum" : "pos() takes one value, not a sum";
            return 0;
        }
        for (int k = 0; k < sig_.n; k++) {
            if (sig_.args[k].name != name) continue;
            if (sig_.args[k].mode != S_MODE_INT) { fault_ = "a length names an argument that is not int"; return 0; }
            if (!args_) return 1;
            if (signed_) return positive_part(k, element);
            if (stride == 0) return count(k, element);
            long long total = 0;
            for (long e = element; e <= data_of(args_[k])->length; e += stride)
                if (__builtin_add_overflow(total, count(k, e), &total)) overflow();
            return total;
        }
        fault_ = "a length names no argument";
        return 0;
    }
    // max(a, b) of two lengths; pos(name) of an int argument that may hold
    // any integer but NA (a mode as well as a count): its value when
    // positive, else 0; abs(name) of one whose sign is a mode and whose
    // size is the count; len(name) the number of elements of any argument;
    // least(name) and prod(name) the smallest and the product of an int
    // argument's values, each a count (the extents of an array).
    long long function(std::string_view name) {
        pos_++;  // the '('
        single_ = false;
        long long v = 0;
        if (name == "max") {
            v = sum();
            skip();
            if (!fault_ && (pos_ >= s_.size() || s_[pos_] != ',')) fault_ = "max() takes two lengths";
            if (fault_) return 0;
            pos_++;
            long long w = sum();
            if (w > v) v = w;
        } else if (name == "least" || name == "prod") {
            const int k = argument_named();
            if (k < 0 || sig_.args[k].mode != S_MODE_INT) {
                fault_ = name == "least" ? "least() takes the name of an int argument"
                                         : "prod() takes the name of an int argument";
                return 0;
            }
            if (args_) {
                const long n = data_of(args_[k])->length;
                if (name == "least") {
                    v = n > 0 ? count(k, 1) : 0;
                    for (long e = 2; e <= n; e++) v = std::min(v, count(k, e));
                } else {
                    v = 1;
                    for (long e = 1; e <= n; e++)
                        if (__builtin_mul_overflow(v, count(k, e), &v)) overflow();
                }
            }
        } else if (name == "len") {
            const int k = argument_named();
            if (k < 0) {
                fault_ = "len() takes the name of an argument";
                return 0;
            }
            v = args_ ? data_of(args_[k])->length : 1;
        } else if (name == "pos" || name == "abs") {
            skip();
            size_t at = pos_;
            while (pos_ < s_.size() && name_char(s_[pos_])) pos_++;
            if (pos_ == at || (s_[at] >= '0' && s_[at] <= '9')) {
                fault_ = name == "pos" ? "pos() takes the name of an argument" : "abs() takes the name of an argument";
                return 0;
            }
            pos_ = at;
            signed_ = true;
            magnitude_ = name == "abs";
            v = factor();
            signed_ = false;
            magnitude_ = false;
        } else {
            fault_ = "a length calls no function but max(), pos(), abs(), len(), least() or prod()";
            return 0;
        }
        skip();
        if (!fault_ && (pos_ >= s_.size() || s_[pos_] != ')')) fault_ = "unbalanced parentheses in a length";
        if (fault_) return 0;
        pos_++;
        return v;
    }
    // The argument whose name comes next, or -1.
    int argument_named() {
        skip();
        size_t at = pos_;
        while (pos_ < s_.size() && name_char(s_[pos_])) pos_++;
        std::string_view arg = s_.substr(at, pos_ - at);
        for (int k = 0; k < sig_.n; k++)
            if (!arg.empty() && sig_.args[k].name == arg) return k;
        return -1;
    }
    long long positive_part(int k, long element) {
        const s_object *x = data_of(args_[k]);
        if (!x || x->mode != S_MODE_INT || x->length < element)
            s_error(ev_, "subroutine %s: argument %d must be an integer", routine_, k + 1);
        long v = x->value.Long[element - 1];
        if (v == INT_MIN)
            s_error(ev_, "subroutine %s: argument %d (%.*s) must be an integer, not NA", routine_, k + 1,
                    static_cast<int>(sig_.args[k].name.size()), sig_.args[k].name.data());
        if (magnitude_) return v < 0 ? -static_cast<long long>(v) : v;
        return v > 0 ? v : 0;
    }
    // Value number element (one-based) of argument k, which must be a count.
    long long count(int k, long element) {
        const s_object *x = data_of(args_[k]);
        if (!x || x->mode != S_MODE_INT || x->length < element)
            s_error(ev_, "subroutine %s: argument %d must be an integer count", routine_, k + 1);
        long v = x->value.Long[element - 1];
        if (v < 0)  // the NA pattern is the most negative integer
            s_error(ev_, "subroutine %s: argument %d (%.*s) must be a count of 0 or more, not %s", routine_, k + 1,
                    static_cast<int>(sig_.args[k].name.size()), sig_.args[k].name.data(),
                    v == INT_MIN ? "NA" : std::to_string(v).c_str());
        return v;
    }
    void overflow() {
        if (args_) s_error(ev_, "subroutine %s: a length of its arguments is too large", routine_);
        if (!fault_) fault_ = "overflow in a length";
    }

    std::string_view s_;
    size_t pos_ = 0;
    const parsed_signature &sig_;
    s_object *const *args_;
    const char *routine_;
    evaluator_record *ev_;
    const char *fault_ = nullptr;
    bool single_ = true;
    bool signed_ = false;     // inside pos() or abs(): the name read may be negative
    bool magnitude_ = false;  // inside abs(): a negative value counts by its size
};

}  // namespace

arg_signature_span all_arg_signatures() {
    if (!__start_kelb_arg_signatures) return {nullptr, nullptr};
    return {__start_kelb_arg_signatures, __stop_kelb_arg_signatures};
}

const routine_signature *find_arg_signature(const char *routine) {
    // The tables are fixed once the library is loaded: each name is looked
    // up in an index of them made at the first call, not by a walk of
    // every declaration at every call.
    std::unordered_map<std::string_view, const routine_signature *> &index = ffi_st().signature_index;
    if (index.empty()) {
        arg_signature_span all = all_arg_signatures();
        for (const routine_signature *s = all.first; s != all.last; ++s) index.emplace(s->routine, s);
    }
    // The routine by its name, or a Fortran routine by its symbol (name
    // and "_"); the first declared when both are.
    auto found = index.find(routine);
    const routine_signature *plain = found == index.end() ? nullptr : found->second;
    // The symbol is built on the stack: this runs at every call.
    char symbol_text[128];
    size_t length = std::strlen(routine);
    const routine_signature *fortran = nullptr;
    if (length + 1 < sizeof symbol_text) {
        std::memcpy(symbol_text, routine, length);
        symbol_text[length] = '_';
        auto symbol = index.find(std::string_view(symbol_text, length + 1));
        fortran = symbol == index.end() ? nullptr : symbol->second;
    } else {
        auto symbol = index.find(std::string(routine) + "_");
        fortran = symbol == index.end() ? nullptr : symbol->second;
    }
    if (plain && fortran) return plain < fortran ? plain : fortran;
    return plain ? plain : fortran;
}

const char *arg_signature_fault(const routine_signature &sig) {
    parsed_signature p = parse(sig.args);
    if (p.fault) return p.fault;
    for (int k = 0; k < p.n; k++) {
        for (int j = 0; j < k; j++)
            if (p.args[j].name == p.args[k].name) return "two arguments of one name";
        const arg_decl &d = p.args[k];
        std::vector<std::string_view> texts{d.length};
        for (int r = 0; r < d.ranges; r++) texts.insert(texts.end(), {d.low[r], d.high[r]});
        for (std::string_view text : texts) {
            if (text.empty()) continue;
            length_expression e(text, p, nullptr, sig.routine, nullptr);
            e.value();
            if (e.fault()) return e.fault();
        }
    }
    return nullptr;
}

void check_arg_signature(const char *routine, s_object *const *args, long n, evaluator_record *ev) {
    const routine_signature *sig = find_arg_signature(routine);
    if (!sig) return;
    // Parsed at the routine's first call: the text is fixed.
    std::shared_ptr<const parsed_signature> &parsed = ffi_st().parsed_signatures[sig];
    if (!parsed) parsed = std::make_shared<const parsed_signature>(parse(sig->args));
    const parsed_signature &p = *parsed;
    if (p.fault) s_error(ev, "subroutine %s: its declared arguments are malformed (%s)", routine, p.fault);
    if (n != p.n) s_error(ev, "subroutine %s takes %d arguments, not %ld", routine, p.n, n);
    for (int k = 0; k < p.n; k++) {
        const s_object *x = data_of(args[k]);
        const arg_decl &d = p.args[k];
        if (d.mode == compiled_function)
            s_error(ev, "subroutine %s: argument %d (%.*s) is a compiled function, which S cannot pass", routine, k + 1,
                    static_cast<int>(d.name.size()), d.name.data());
        if (d.mode != S_MODE_ANY && x->mode != d.mode)
            s_error(ev, "subroutine %s: argument %d (%.*s) must be of mode \"%s\", not \"%s\"", routine, k + 1,
                    static_cast<int>(d.name.size()), d.name.data(), s_mode_name(d.mode), s_mode_name(static_cast<int>(x->mode)));
    }
    for (int k = 0; k < p.n; k++) {
        const arg_decl &d = p.args[k];
        if (d.length.empty()) continue;
        length_expression e(d.length, p, args, routine, ev);
        long long need = e.value();
        if (e.fault()) s_error(ev, "subroutine %s: argument %d (%.*s): %s", routine, k + 1, static_cast<int>(d.name.size()),
                               d.name.data(), e.fault());
        long have = data_of(args[k])->length;
        if (have >= need) continue;
        if (e.single_name())
            s_error(ev, "subroutine %s: count %lld is more than the %ld elements of argument %d", routine, need, have, k + 1);
        s_error(ev, "subroutine %s: argument %d (%.*s) has %ld elements; %.*s needs %lld", routine, k + 1,
                static_cast<int>(d.name.size()), d.name.data(), have, static_cast<int>(d.length.size()), d.length.data(), need);
    }
    // Index arguments, once every length holds: a value outside its range
    // would make the routine read or write outside another argument.
    for (int k = 0; k < p.n; k++) {
        const arg_decl &d = p.args[k];
        if (d.ranges == 0) continue;
        auto bound = [&](std::string_view text) {
            length_expression e(text, p, args, routine, ev);
            long long v = e.value();
            if (e.fault()) s_error(ev, "subroutine %s: argument %d (%.*s): %s", routine, k + 1,
                                   static_cast<int>(d.name.size()), d.name.data(), e.fault());
            return v;
        };
        long long low[MAX_RANGES], high[MAX_RANGES];
        for (int r = 0; r < d.ranges; r++) low[r] = bound(d.low[r]), high[r] = bound(d.high[r]);
        const s_object *x = data_of(args[k]);
        long n = x->length;
        if (!d.length.empty()) {
            length_expression e(d.length, p, args, routine, ev);
            long long declared = e.value();
            if (declared < n) n = static_cast<long>(declared);
        }
        for (long i = 0, r = 0; i < n; i++, r = r + 1 == d.ranges ? 0 : r + 1) {
            const long long v = x->value.Long[i];
            if (v >= low[r] && v <= high[r] && v != INT_MIN) continue;
            std::string shown = v == INT_MIN ? "NA" : std::to_string(v);
            s_error(ev, "subroutine %s: argument %d (%.*s) has %s at element %ld, outside %.*s:%.*s (%lld to %lld)",
                    routine, k + 1, static_cast<int>(d.name.size()), d.name.data(), shown.c_str(), i + 1,
                    static_cast<int>(d.low[r].size()), d.low[r].data(), static_cast<int>(d.high[r].size()),
                    d.high[r].data(), low[r], high[r]);
        }
    }
}
