// The error-message package of numerical code and i1mach_.
#include "ffi/error_package.h"
#include "ffi/ffi_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/encoders.h"
#include "ffi/line_output.h"
#include "ffi/message_breaks.h"
#include "io/io.h"

namespace {

constexpr int32_t initial_params[10] = {0, 0, 2, 0, 10, 1, 0, 0, 0, 0};
int32_t *xerror_params() { return ffi_st().xerror_params; }  // see ffi_state for the words

error_summary_entry (&summary())[error_summary_entries] { return ffi_st().summary; }
int32_t &overflow_count() { return ffi_st().overflow_count; }

constexpr int32_t i1mach_table[16] = {0,  1,  1,    2,   32,   1,     2,   31,
                                      2147483647, 2, 24, -125, 128, 53, -1021, 1024};
constexpr int32_t error_unit = 2;  // i1mach_(4)

int32_t get(int32_t which) {
    const int32_t no = 0;
    return j4save_(&which, &no, &no);
}

void set(int32_t which, int32_t value) {
    const int32_t yes = -1;
    j4save_(&which, &value, &yes);
}

// The descriptor of the engine's standard output, as the last sink change
// left it.
int32_t sink_unit() {
    if (S_newio_stdout) {
        int fd = S_newio_fileno(S_newio_stdout);
        if (fd >= 0) standard_output_unit = fd;
    }
    return standard_output_unit;
}

int32_t map_unit(int32_t unit) { return unit == 0 ? error_unit : unit == 1 ? sink_unit() : unit; }

void print(const char *text) {
    int32_t n = static_cast<int32_t>(std::strlen(text));
    xerprt_(text, &n, static_cast<size_t>(n));
}

void summary_table(bool clear) {
    int32_t width = message_width();
    if (summary()[0].count == 0) return;
    int32_t units[5], n;
    xgetua_(units, &n);
    static constexpr char header[] = "message start                                 nerr     level     count";
    for (int32_t u = 0; u < n; u++) {
        int32_t unit = map_unit(units[u]);
        write_broken(unit, "           error message summary", 32, width);
        write_broken(unit, header, static_cast<long>(sizeof header - 1), width);
        for (auto &e : summary()) {
            if (e.count == 0) break;
            int32_t len = 40, tab = 40, three = 3, ten = 10;
            xertbl_(&unit, e.start, &len, &tab, &three, &ten, &e.nerr, &e.level, &e.count, 40);
        }
        static const char other[] = " other errors not individually tabulated = ";
        int32_t len = 43, tab = 43, one = 1, left_ten = -10, zero = 0;
        xertbl_(&unit, other, &len, &tab, &one, &left_ten, &overflow_count(), &zero, &zero, 43);
        rtl_line(unit, "", 0);
    }
    if (clear) {
        for (auto &e : summary()) e.count = 0;
        overflow_count() = 0;
    }
}

}  // namespace

void error_package_reset() {
    std::copy(std::begin(initial_params), std::end(initial_params), xerror_params());
    for (auto &e : summary()) e = {};
    overflow_count() = 0;
}

extern "C" {

int32_t j4save_(const int32_t *iwhich, const int32_t *ivalue, const int32_t *iset) {
    int32_t which = *iwhich;
    if (which < 1 || which > 9) return 0;
    if (!(xerror_params()[0] & 1) && which == 2) {
        evaluator_record *ev = S_evaluator;
        if (ev && ev->options) xerror_params()[2] = ev->options->warn;
    }
    int32_t old = xerror_params()[which];
    if (*iset & 1) {
        xerror_params()[which] = *ivalue;
        if (which == 2) xerror_params()[0] = -1;
    }
    return old;
}

void xerror_(const char *messg, const int32_t *nmessg, const int32_t *nerr, const int32_t *level,
             size_t messg_len) {
    const int32_t zero = 0;
    const float none = 0.0f;
    xerrwv_(messg, nmessg, nerr, level, &zero, &zero, &zero, &zero, &none, &none, messg_len);
}

void XERROR(const char *messg, const int32_t *nmessg, const int32_t *nerr, const int32_t *level,
            size_t messg_len) {
    xerror_(messg, nmessg, nerr, level, messg_len);
}

void xerrwv_(const char *messg, const int32_t *nmessg, const int32_t *nerr, const int32_t *level,
             const int32_t *ni, const int32_t *i1, const int32_t *i2, const int32_t *nr,
             const float *r1, const float *r2, size_t messg_len) {
    int32_t k = get(2), maxmes = get(4);
    int32_t lev = *level;
    // The message is read no further than its hidden length.
    int32_t length = static_cast<int32_t>(std::min<long>(*nmessg, static_cast<long>(messg_len)));
    if (lev > 2 || lev < -1 || *nerr == 0 || *nmessg <= 0) {
        if (k > 0) print("fatal error in...");
        print("xerror -- invalid input");
        if (k > 0) {
            print("abort due to fatal error.");
            summary_table(true);
        }
        const int32_t n = 23;
        xerabt_("xerror -- invalid input", &n, 23);
    }
    set(1, *nerr);
    int32_t kount = 1;
    xersav_(messg, &length, nerr, level, &kount, messg_len);
    char copy[40];
    std::memset(copy, ' ', sizeof copy);
    std::memcpy(copy, messg, static_cast<size_t>(std::min(length, 40)));
    xerctl_(copy, nmessg, nerr, level, &k, sizeof copy);
    int32_t clamped = std::clamp(k, -2, 2);
    if (clamped != k) set(2, clamped);
    k = clamped;
    int32_t m = std::abs(k);
    int32_t limit = std::max(1, maxmes);
    bool output;
    if (lev < 2 && k < 0) {
        output = false;
    } else if (lev < 2 && k == 0) {
        output = true;
    } else {
        bool silent = (lev == 2 && kount > limit) || (lev == 1 && kount > maxmes && m == 1) ||
                      (lev == 0 && kount > maxmes) || (lev == -1 && kount > std::min(1, maxmes));
        output = !silent;
        if (output && k > 0) {
            print(" ");
            static const char *const headings[4] = {
                "warning message...this message will only be printed once.", "warning in...",
                "recoverable error in...", "fatal error in..."};
            print(headings[lev + 1]);
        }
    }
    if (output) {
        xerprt_(messg, &length, messg_len);
        char line[512];
        int32_t pos = 0, buflen = 512;
        line[0] = '\0';
        const int32_t no = 0;
        auto trim = [&] {
            int32_t first, last;
            lastword_(line, &pos, &first, &no, &last, sizeof line);
            pos = last;
        };
        const int32_t isizei = static_cast<int32_t>(std::log10(double{i1mach_table[8]}) + 1);
        const int32_t isizef = static_cast<int32_t>(
            std::log10(std::pow(double{i1mach_table[9]}, double{i1mach_table[10]})) + 1);
        const int32_t *ints[2] = {i1, i2};
        for (int32_t j = 0; j < std::min(*ni, 2); j++) {
            const char *label = j == 0 ? "      in message above, i1 = " : ", i2 = ";
            int32_t labellen = static_cast<int32_t>(std::strlen(label)), width = -isizei;
            xerfmti_(line, &pos, &buflen, label, &labellen, &width, ints[j], sizeof line, std::strlen(label));
            trim();
        }
        const float *reals[2] = {r1, r2};
        for (int32_t j = 0; j < std::min(*nr, 2); j++) {
            if (j == 0 && pos > 0) line[pos++] = '\n';
            const char *label = j == 0 ? "      in message above, r1 = " : ", r2 = ";
            int32_t labellen = static_cast<int32_t>(std::strlen(label)), width = -(isizef + 10);
            xerfmtr_(line, &pos, &buflen, label, &labellen, &width, &isizef, reals[j], sizeof line,
                     std::strlen(label));
            trim();
        }
        if (k > 0) {
            if (pos > 0) line[pos++] = '\n';
            const char *label = " error number = ";
            int32_t labellen = static_cast<int32_t>(std::strlen(label)), width = -6;
            xerfmti_(line, &pos, &buflen, label, &labellen, &width, nerr, sizeof line, std::strlen(label));
        }
        if (pos > 0) xerprt_(line, &pos, sizeof line);
    }
    bool fatal = lev == 2 || (lev == 1 && m == 2);
    if (!fatal) return;
    if (k > 0 && kount <= limit) {
        print(lev == 1 ? "abort due to unrecovered error." : "abort due to fatal error.");
        summary_table(false);
    }
    int32_t shown = (lev == 2 && kount > limit) ? 0 : length;
    xerabt_(messg, &shown, messg_len);
}

void xersav_(const char *messg, const int32_t *nmessg, const int32_t *nerr, const int32_t *level,
             int32_t *icount, size_t messg_len) {
    if (*nmessg <= 0) {
        summary_table(*nmessg == 0);
        return;
    }
    char start[40];
    std::memset(start, ' ', sizeof start);
    std::memcpy(start, messg, std::min<size_t>(40, messg_len));
    for (auto &e : summary()) {
        if (e.count == 0) {
            std::memcpy(e.start, start, sizeof start);
            e.nerr = *nerr;
            e.level = *level;
            e.count = *icount = 1;
            return;
        }
        if (std::memcmp(e.start, start, sizeof start) == 0 && e.nerr == *nerr && e.level == *level) {
            *icount = ++e.count;
            return;
        }
    }
    overflow_count()++;
    *icount = 1;
}

void xerprt_(const char *messg, const int32_t *nmessg, size_t messg_len) {
    int32_t units[5], n;
    xgetua_(units, &n);
    if (n < 1) return;
    int32_t width = std::min(message_width(), 4096);
    int32_t k = get(2);
    long length = std::clamp<long>(*nmessg, 0, static_cast<long>(messg_len));
    for (int32_t u = 0; u < n; u++) {
        int32_t unit = map_unit(units[u]);
        if (k > 0 || unit != error_unit)
            write_broken(unit, messg, length, width);
        else if (k == 0)
            s_warning(S_evaluator, "%.*s", static_cast<int>(length), messg);
    }
}

void xerabt_(const char *messg, const int32_t *nmessg, size_t messg_len) {
    long length = std::clamp<long>(*nmessg, 0, 255);
    length = std::min<long>(length, static_cast<long>(messg_len));
    std::string text(messg, static_cast<size_t>(length));
    text.resize(std::strlen(text.c_str()));
    s_error(S_evaluator, "%s", text.c_str());
}

void xerctl_(const char *, const int32_t *, const int32_t *, const int32_t *, int32_t *, size_t) {}

void xerclr_() { set(1, 0); }

void xerdmp_() {
    const int32_t zero = 0;
    int32_t kount = 0;
    xersav_(" ", &zero, &zero, &zero, &kount, 1);
}

void xermax_(const int32_t *max) { set(4, *max); }

void xgetf_(int32_t *kontrl) { *kontrl = get(2); }

void xsetf_(const int32_t *kontrl) {
    if (*kontrl < -2 || *kontrl > 2) {
        static const char text[] = "xsetf  -- invalid value of kontrl (i1).";
        const int32_t n = 39, one = 1, two = 2, zero = 0;
        const float none = 0.0f;
        xerrwv_(text, &n, &one, &two, &one, kontrl, &zero, &zero, &none, &none, n);
        return;
    }
    set(2, *kontrl);
}

void xgetua_(int32_t *iunita, int32_t *n) {
    static const int32_t slots[5] = {3, 6, 7, 8, 9};
    *n = std::clamp(get(5), 0, 5);
    int32_t sink = sink_unit();
    bool replaced = false;
    for (int32_t j = 0; j < *n; j++) {
        iunita[j] = get(slots[j]);
        if (!replaced && iunita[j] == error_unit) {
            replaced = true;
            if (sink != error_unit) iunita[j] = sink;
        }
    }
}

void xsetua_(const int32_t *iunita, const int32_t *n) {
    if (*n < 1 || *n > 5) {
        static const char text[] = "xsetua -- invalid value of n (i1).";
        const int32_t length = 34, one = 1, two = 2, zero = 0;
        const float none = 0.0f;
        xerrwv_(text, &length, &one, &two, &one, n, &zero, &zero, &none, &none, length);
        return;
    }
    static const int32_t slots[5] = {3, 6, 7, 8, 9};
    for (int32_t j = 0; j < *n; j++) set(slots[j], iunita[j]);
    set(5, *n);
}

void xgetun_(int32_t *iunit) { *iunit = get(3); }

void xsetun_(const int32_t *iunit) {
    set(3, *iunit);
    set(5, 1);
}

int32_t i1mach_(const int32_t *i) {
    if (*i >= 1 && *i <= 16) return i1mach_table[*i - 1];
    static const char text[] = " i1mach - i out of bounds";
    const int32_t n = 25, nerr = 998, two = 2, one = 1, zero = 0;
    const float none = 0.0f;
    xerrwv_(text, &n, &nerr, &two, &one, i, &zero, &zero, &none, &none, n);
    return 0;
}

}  // extern "C"
