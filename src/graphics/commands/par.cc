// The par command: graphical parameters of the current device set from its
// arguments and from lists of parameters, and kept.  grzset_ takes the
// drawing parameters; setpar_ here the layout parameters.
#include <algorithm>
#include <cstring>
#include <string>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"

namespace {

using namespace bgrp_word;

// Applies the parameters of a directory in two passes: grzset_ goes first, then setpar_ looks up
// the remaining names in the table below and hands the coerced values to apply. An entry's name
// word doubles as its mark: setpar_ writes 1 there for a parameter it recognises, and the check
// for leftovers runs after both passes. zpar_ handles list arguments before the directly named
// ones, so a direct argument is applied after a list that sets the same parameter.
enum class kind { character, real, integer };

struct layout_parameter {
    const char *name;
    int32_t values;  // how many the parameter needs
    kind mode;
};

// Each name here has its branch in apply. A new parameter needs both: without a row setpar_ passes
// it over, and without a branch apply does nothing.
constexpr layout_parameter layout_parameters[] = {
    {"pty", 1, kind::character}, {"mar", 4, kind::real},     {"omd", 4, kind::real},
    {"omi", 4, kind::real},      {"oma", 4, kind::real},     {"mai", 4, kind::real},
    {"mfrow", 2, kind::integer}, {"mfcol", 2, kind::integer}, {"csm", 1, kind::character},
    {"fty", 1, kind::character}, {"fig", 4, kind::real},     {"plt", 4, kind::real},
    {"mfg", 4, kind::integer},   {"mex", 1, kind::real},     {"usr", 4, kind::real},
    {"pin", 2, kind::real},      {"fin", 2, kind::real},     {"new", 1, kind::integer},
};

void line(const std::string &text) { rtl_line(2, text.data(), static_cast<long>(text.size())); }

// Character and margin expansion for a layout of k figures a side.
void reduce_characters(int32_t k) {
    // k is held to 1 through 5, so the entry at index 0 is not used: 3 gives 0.6667, and 7 gives
    // 0.3333 like 5.
    static constexpr float factors[] = {1.0f, 1.0f, 0.75f, 0.6667f, 0.5f, 0.3333f};
    const float f = factors[std::clamp(k, 1, 5)];
    spcexz_(&f);
    spmexz_(&f);
}

// The layout divides by its counts: a count below 1, or a current figure
// outside the layout, would leave the block unusable.
bool layout_usable(const std::string &name, const int32_t *v) {
    // For mfg the first two values are the current position and the last two the counts: 2, 1, 2,
    // 2 passes, while 3, 1, 2, 2 is refused.
    if (name == "mfg") return v[2] >= 1 && v[3] >= 1 && v[0] >= 1 && v[0] <= v[2] && v[1] >= 1 && v[1] <= v[3];
    return v[0] >= 1 && v[1] >= 1;
}

// The entry must already be coerced to p.mode and hold at least p.values values, as setpar_
// ensures. r and v view the same data, and the mode decides which of them is meaningful.
void apply(const layout_parameter &p, int32_t entry) {
    const std::string name = p.name;
    const float *r = real_values(entry);
    const int32_t *v = item_address(item_address(entry)[3]);
    const char *s = p.mode == kind::character ? char_address(v[0]) : "";
    float *w = bgrp();
    if (name == "pty") {
        // strchr also finds the terminating zero, so the extra test is what turns an empty string
        // into m. A letter outside the four becomes m as well.
        const char t = std::strchr("adis", s[0]) && s[0] ? s[0] : 'm';
        spptyz_(&t, 1);
    } else if (name == "mar") {
        spmarz_(&r[0], &r[1], &r[2], &r[3]);
    } else if (name == "omd") {
        // The used word is put back after zzfigz_, so setting omd leaves it as it was.
        const float used_before = w[used];
        std::copy(r, r + 4, w + omd);
        zzfigz_();
        bgrp()[used] = used_before;
    } else if (name == "omi") {
        spomiz_(&r[0], &r[1], &r[2], &r[3]);
    } else if (name == "oma") {
        spomaz_(&r[0], &r[1], &r[2], &r[3]);
    } else if (name == "mai") {
        std::copy(r, r + 4, w + mai);
        zzpltz_();
    } else if (name == "mfrow" || name == "mfcol") {
        if (!layout_usable(name, v)) return line("Parameter " + name + " not set: counts must be at least 1");
        // The larger count decides the reduction, so 2 by 3 uses the factor for 3. It is applied
        // before the layout call; for a single figure the factor 1 is applied after it instead.
        const int32_t k = std::max(v[0], v[1]);
        if (k >= 2) reduce_characters(k);
        if (name == "mfrow") mfrowz_(&v[0], &v[1]);
        else mfcolz_(&v[0], &v[1]);
        if (k < 2) reduce_characters(1);
    } else if (name == "csm") {
        const int32_t mode = s[0] == 'a' ? 0 : 1;
        zzcsmz_(&mode);
        zzpltz_();
    } else if (name == "fty") {
        // The letter is kept as its character code in a float word, so a is stored as 97.
        w[fty] = static_cast<float>(static_cast<unsigned char>(s[0]));
        zzfigz_();
    } else if (name == "fig") {
        drfigz_(&r[0], &r[1], &r[2], &r[3]);
    } else if (name == "plt") {
        drpltz_(&r[0], &r[1], &r[2], &r[3]);
    } else if (name == "mfg") {
        if (!layout_usable(name, v)) return line("Parameter mfg not set: no such figure in the layout");
        for (int i = 0; i < 4; i++) w[mfg + i] = static_cast<float>(v[i]);
        zzfigz_();
    } else if (name == "mex") {
        spmexz_(&r[0]);
    } else if (name == "usr") {
        std::copy(r, r + 4, w + usr);
        zscalz_();
    } else if (name == "pin") {
        inpltz_(&r[0], &r[1]);
    } else if (name == "fin") {
        infigz_(&r[0], &r[1]);
    } else if (name == "new") {
        // The word has the opposite sense of the parameter: new = 0 sets used to 1, any other
        // value clears it.
        w[used] = v[0] == 0 ? 1.0f : 0.0f;
    }
}

}  // namespace

// Entries whose name word is 1 or less are skipped, and unknown names keep theirs so that the
// check for leftovers can still see them.
void setpar_(const int32_t *args) {
    const int32_t count = item_address(*args)[DIR_COUNT];
    for (int32_t i = 1; i <= count; i++) {
        int32_t e = gtenty_(args, &i);
        const int32_t n = item_address(e)[0];
        if (n <= 1) continue;
        const layout_parameter *p = nullptr;
        for (const layout_parameter &q : layout_parameters)
            if (std::strcmp(q.name, char_address(n)) == 0) p = &q;
        if (!p) continue;
        // Marked before the values are checked, so a parameter with too few values gets its own
        // message and is not left over too. n keeps the name for the coercion below.
        item_address(e)[0] = 1;
        const int32_t mode = p->mode == kind::character ? OLD_S_CHARACTER
                             : p->mode == kind::real    ? OLD_S_REAL
                                                        : OLD_S_INTEGER;
        // Coerced under the parameter's name, which its messages give.
        refuse_impossible_mode(e, mode, p->name);
        int32_t converted = e;
        const int32_t no_na = 0;
        coevesex_(&e, &converted, &mode, &no_na, &n);
        const int32_t have = entry_length(converted);
        // For mar, three values change nothing, while five set it from the first four; both give a
        // message and the loop goes on.
        if (have < p->values) {
            line(std::string("Parameter ") + p->name + " not set: too few values");
            continue;
        }
        if (have > p->values) line(std::string("Too many values for parameter ") + p->name + "; some ignored");
        apply(*p, converted);
    }
}

namespace {

// A reference whose directory has a Data component is an ordinary value, not a list of parameters.
bool is_list(int32_t entry) {
    if (item_address(entry)[1] != OLD_S_REFERENCE) return false;
    int32_t d = item_address(entry)[3];
    return dirfnd_(&d, "Data") == 0;
}

}  // namespace

int32_t zpar_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().par_name, {})) return 3;
    zinitz_();
    const int32_t save = 1, count = item_address(f.args)[DIR_COUNT];
    for (int32_t i = 1; i <= count; i++) {
        const int32_t e = gtenty_(&f.args, &i);
        // Entries already taken and plain values are passed over here; the plain ones are handled
        // after the loop.
        if (item_address(e)[0] == 1 || !is_list(e)) continue;
        const int32_t source = item_address(e)[3];
        // setpar_ overwrites name words in the directory it is given, so it works on a copy of the
        // list's directory.
        const int32_t copy = cpdir_(&source);
        grzset_(&copy, &save);
        setpar_(&copy);
        // A bad list ends the command here, but parameters already applied stay set.
        if (int32_t bad = f.check_leftovers_of(copy)) return bad;
        // Takes the list argument itself, so the passes over the direct arguments skip it.
        item_address(e)[0] = 1;
    }
    grzset_(&f.args, &save);
    setpar_(&f.args);
    if (int32_t bad = f.check_leftovers()) return bad;
    return f.finish();
}
