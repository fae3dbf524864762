// Argument helpers of the chart commands (see chart_args.h).
#include "graphics/commands/chart_args.h"

#include "ffi/ffi.h"

// Nested places have to end in the reverse order of their making, since each destructor puts back
// the args it found. Until then check_leftovers() and add_untaken() also work on the copy, because
// they read frame.args.
list_place::list_place(command_frame &frame, int32_t &entry) : frame_(frame), saved_(frame.args) {
    // The caller's entry is itself rewritten here; word 3 is read only afterwards, when it holds
    // the index of a directory.
    coehis_(&entry, &entry);
    const int32_t d = item_address(entry)[3];
    copy_ = cpdir_(&d);
    frame_.args = copy_;
}

int32_t real_arg(command_frame &f, const char *name, lookup how) {
    const int32_t e = f.find(name, how);
    return e ? coerced(e, OLD_S_REAL, false) : 0;
}

float first_real(command_frame &f, const char *name, float otherwise, lookup how) {
    const int32_t e = real_arg(f, name, how);
    // The length test keeps an empty vector from being read; it gives the default, like an absent
    // argument.
    return e && entry_length(e) > 0 ? real_values(e)[0] : otherwise;
}

bool first_logical(command_frame &f, const char *name, bool otherwise, lookup how) {
    int32_t e = f.find(name, how);
    if (!e) return otherwise;
    e = coerced(e, OLD_S_LOGICAL, false);
    // Only the lowest bit decides: a stored 3 reads as true, a stored 2 as false.
    return entry_length(e) > 0 ? (item_address(item_address(e)[3])[0] & 1) != 0 : otherwise;
}

int32_t first_integer(command_frame &f, const char *name, int32_t otherwise, lookup how) {
    int32_t e = f.find(name, how);
    if (!e) return otherwise;
    e = coerced(e, OLD_S_INTEGER, false);
    return entry_length(e) > 0 ? item_address(item_address(e)[3])[0] : otherwise;
}

std::vector<float> recycled(int32_t entry, int32_t n, float otherwise) {
    // A negative n gives an empty vector. The values 1, 2, 3 recycled to n = 5 give 1, 2, 3, 1, 2;
    // the test of m also keeps i % m from dividing by zero.
    std::vector<float> out(static_cast<size_t>(n > 0 ? n : 0), otherwise);
    const int32_t m = entry ? entry_length(entry) : 0;
    if (m > 0) {
        const float *v = real_values(entry);
        for (int32_t i = 0; i < n; i++) out[static_cast<size_t>(i)] = v[i % m];
    }
    return out;
}

int32_t new_reals(const float *values, int32_t n) {
    // With null values the copy flag is 0 and the caller fills the vector afterwards, as zclord_
    // does with its order.
    const int32_t mode = OLD_S_REAL, copy = values ? 1 : 0;
    return alcvesr_(&mode, &n, values, &copy);
}

int32_t new_integers(const int32_t *values, int32_t n) {
    const int32_t mode = OLD_S_INTEGER, copy = values ? 1 : 0;
    return alcvesi_(&mode, &n, values, &copy);
}

int32_t new_strings(const int32_t *values, int32_t n) {
    const int32_t mode = OLD_S_CHARACTER, copy = values ? 1 : 0;
    return alcvesc_(&mode, &n, values, &copy);
}

new_list::new_list() {
    const int32_t capacity = 5, plain = 10, empty = old_s_string("");
    dir_ = alcdir_(&capacity, &empty, &plain);
    item_address(dir_)[DIR_COUNT] = 0;
}

void new_list::add(int32_t entry, const char *component) {
    const int32_t n = old_s_string(component);
    zzrtrn_(&dir_, &count_, &entry, &n);
}

int32_t new_list::reference() {
    // The running count lives in count_ and reaches the directory only here, so a component added
    // later stays uncounted until the next call.
    item_address(dir_)[DIR_COUNT] = count_;
    const int32_t reference = OLD_S_REFERENCE, zero = 0;
    return ientry_(&zero, &reference, &zero, &dir_);
}
