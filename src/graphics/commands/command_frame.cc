// The old-S command frame: lookups, the PAR protocol and its guard, the
// leftover check, messages and result directories (see command_frame.h).
#include "graphics/commands/command_frame.h"

#include <cstring>
#include <string>
#include <vector>

#include "ffi/ffi.h"
#include "graphics/commands/commands_state.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "stats/classic/classic.h"

namespace {

constexpr int32_t unit_errors = 2;

using found_argument = commands_state::found_argument;

// Matches by entry number alone and returns a pointer into the vector, which a later find() can
// invalidate by growing it.
const found_argument *found_as(int32_t entry) {
    for (const found_argument &f : commands_st().found_arguments)
        if (f.entry == entry) return &f;
    return nullptr;
}

// The line buffer holds 256 characters: encs00_ stops at its end, so a long
// name is cut rather than written past it.
void print_line(std::string_view head, int32_t name, std::string_view tail) {
    const int32_t no_quote = 0;
    // Indices 0 and 1 are no printable names: directories use them for an unnamed and a taken
    // entry.
    const char *n = name > 1 ? char_address(name) : "";
    // Trailing blanks go, so a clean-up call before any named command prints "Error in" without
    // its last space.
    std::string text = std::string(head) + n + std::string(tail);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const int32_t len = static_cast<int32_t>(text.size());
    encs00_(text.data(), &len, &no_quote, text.size());
    prtfil_(&unit_errors);
}

}  // namespace

// The word is a float holding a character code: 108.0 gives 'l', and so does 364.0, because 364 -
// 256 = 108.
char axis_letter(int word) { return static_cast<char>(static_cast<int32_t>(bgrp()[word]) & 0xff); }

// Word 3 of an entry is the index of its data, so two address steps are needed. The mode is not
// checked: the entry must already be real.
float *real_values(int32_t entry) { return reinterpret_cast<float *>(item_address(item_address(entry)[3])); }

int32_t coerced(int32_t entry, int32_t mode, bool na_ok) {
    const int32_t naok = na_ok ? 1 : 0;
    // Only entries recorded by find() have a name to report. For them the mode is checked before
    // the coercion, which overwrites the entry number through its address.
    if (const found_argument *f = found_as(entry)) {
        const int32_t name = f->name;
        refuse_impossible_mode(entry, mode, f->text.c_str());
        coevesex_(&entry, &entry, &mode, &naok, &name);
    } else {
        ssrclangcoeves_(&entry, &entry, &mode, &naok);
    }
    return entry;
}

const char *first_string_of(int32_t entry) {
    entry = coerced(entry, OLD_S_CHARACTER, false);
    return entry_length(entry) > 0 ? char_address(item_address(item_address(entry)[3])[0]) : "";
}

bool command_frame::open(const int32_t *code, int32_t &saved, std::initializer_list<const char *> keywords) {
    // Clean-up calls return before args or par_ is set, so the destructor of such a frame puts no
    // parameters back.
    if (*code == 1) {
        print_line("Error in ", saved, "");
        return false;
    }
    if (*code == 2) return false;
    args = *code;
    // Records are matched by entry number, so one left from an earlier command could lend its name
    // to an unrelated entry in this one.
    commands_st().found_arguments.clear();
    name = saved = item_address(args)[DIR_NAME];
    line_buffer_clear();
    empty_ = old_s_string("");
    for (const char *k : keywords) keywords_.push_back(old_s_string(k));
    const int32_t capacity = 5, plain = 10;
    result_ = alcdir_(&capacity, &empty_, &plain);
    item_address(result_)[DIR_COUNT] = 0;
    return true;
}

command_frame::~command_frame() {
    // Reached with par_ still set only when an S error unwinds the command;
    // a second error here would end the engine, so none may leave.
    try {
        commands_st().found_arguments.clear();
        restore();
    } catch (...) {
    }
}

int32_t command_frame::find(const char *argument, lookup how) {
    const int32_t n = static_cast<int32_t>(keywords_.size()), partial = how == lookup::partial ? 1 : 0;
    const int32_t wanted = old_s_string(argument);
    const int32_t e = fndarg_(&args, &wanted, keywords_.data(), &n, &partial);
    // A NULL argument leaves here without a record, so callers can treat it exactly like one not
    // given.
    if (e == 0 || item_address(e)[1] == OLD_S_NULL) return 0;
    commands_st().found_arguments.push_back({e, wanted, argument});
    return e;
}

int32_t command_frame::structure_name(int32_t entry) const {
    if (entry == 0 || item_address(entry)[1] != OLD_S_REFERENCE) return empty_;
    const int32_t n = item_address(item_address(entry)[3])[DIR_NAME];
    return n > 1 ? n : empty_;
}

void command_frame::take_par() {
    int32_t given = find("PAR", lookup::exact);
    if (given) {
        coehis_(&given, &given);
        par_ = given;
        return;
    }
    const int32_t reference = OLD_S_REFERENCE, zero = 0, save = 1;
    // The call applies the new values and returns a directory of the old ones. Wrapping that in a
    // reference entry gives par_ the same shape as a PAR handed in, so restore() finds the
    // directory in word 3 either way.
    const int32_t saved = grzset_(&args, &save);
    par_ = ientry_(&zero, &reference, &zero, &saved);
}

void command_frame::restore() {
    if (par_ == 0 || handed_on_) return;
    const int32_t values = item_address(par_)[3], keep = 0;
    // Cleared before the call: if grzset_ raises an error, the destructor's restore() then does
    // nothing instead of trying a second time.
    par_ = 0;
    grzset_(&values, &keep);
}

// Word 0 of an entry tells its state: 1 is taken, 0 unnamed, anything else the index of its name.
// The scan stops at the first offender, and it means something only after every find() of the
// command has run.
int32_t command_frame::check_leftovers_of(int32_t directory) {
    const int32_t count = item_address(directory)[DIR_COUNT];
    for (int32_t i = 1; i <= count; i++) {
        const int32_t *w = item_address(gtenty_(&directory, &i));
        if (w[0] == 1 || (w[0] == 0 && w[1] == OLD_S_OMITTED)) continue;
        if (w[0] == 0) return fail("too many arguments");
        print_line("Error in ", name, std::string(": Invalid argument name: ") + char_address(w[0]));
        restore();
        return 3;
    }
    return 0;
}

int32_t command_frame::fail(std::string_view text) {
    print_line("Error in ", name, std::string(": ") + std::string(text));
    restore();
    return 3;
}

void command_frame::warn(std::string_view text) const {
    print_line("Warning in ", name, std::string(": ") + std::string(text));
}

void command_frame::add(int32_t entry, const char *component) {
    const int32_t n = old_s_string(component);
    zzrtrn_(&result_, &count_, &entry, &n);
}

// Must follow the command's lookups, since an entry counts as taken only once its name word has
// become 1.
void command_frame::add_untaken() {
    const int32_t count = item_address(args)[DIR_COUNT];
    for (int32_t i = 1; i <= count; i++) {
        int32_t e = gtenty_(&args, &i);
        const int32_t n = item_address(e)[0];
        if (n == 1) continue;
        zzrtrn_(&result_, &count_, &e, &n);
    }
}

void command_frame::chain(const char *next) {
    // The code also tells finish() to return the directory even when it has no components, and to
    // leave the name of a single one alone.
    item_address(result_)[DIR_CODE] = OLD_S_CHAIN;
    item_address(result_)[DIR_NAME] = old_s_string(next);
}

void command_frame::hand_on_par() {
    if (par_) {
        add(par_, "PAR");
        // From here on restore() does nothing, so finish(), fail() and the destructor all leave
        // the parameters in force for the next command.
        handed_on_ = true;
    }
}

int32_t command_frame::finish() {
    restore();
    int32_t *r = item_address(result_);
    // The directory's count stays 0 until this point; add() advances only count_.
    r[DIR_COUNT] = count_;
    const bool chained = r[DIR_CODE] == OLD_S_CHAIN;
    if (count_ == 1 && !chained) {
        const int32_t first = 1;
        // A name word of 0 makes the entry unnamed. With two components both names stay; with none
        // and no chain the answer is 0.
        item_address(gtenty_(&result_, &first))[0] = 0;
    }
    return count_ == 0 && !chained ? 0 : result_;
}

// The old value is read in the initializer list, before the body overwrites the word. Guards on
// the same word must therefore end in reverse order, as nested scopes do.
bgrp_word_guard::bgrp_word_guard(int word, float value) : word_(word), old_(bgrp()[word]) { bgrp()[word] = value; }

bgrp_word_guard::~bgrp_word_guard() { bgrp()[word_] = old_; }
