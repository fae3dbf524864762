// Setting graphical parameters by name from an old-S command's argument
// directory, optionally returning their former values so that the command
// can put them back when it is done.
#include <algorithm>
#include <cstring>
#include <string>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/layout.h"

namespace {

using namespace bgrp_word;

// Picks out of a command's argument directory the arguments whose names stand in a fixed table and
// writes their values into the shared bgrp() words. The code in the table tells grzset_ which word
// to write and which routine must then bring dependent state up to date. With save on, the former
// values first go into a new directory, and each argument used is marked so that a later pass
// skips it. Handing that directory back with save off restores the old settings.
struct named_parameter {
    const char *name;
    int values;
    int code;  // class * 1000 (+ 500 for a letter) + 1-based word, 0 when the class gives it
};

// Worked codes: lab is 57, class 0 and word 57, so its three values go to 0-based words 56 to 58.
// bty is 619, class 0 with the letter mark, so word 118. cex is 1000, class 1 without a word, so
// its class routine alone stores it.
constexpr named_parameter parameters[] = {
    {"pch", 1, 6015}, {"cex", 1, 1000}, {"bty", 1, 619},  {"lab", 3, 57},   {"csi", 1, 2000},
    {"srt", 1, 3000}, {"crt", 1, 4000}, {"adj", 1, 100},  {"smo", 1, 94},   {"las", 1, 115},
    {"lty", 1, 8},    {"lwd", 1, 9},    {"col", 1, 10},   {"xaxs", 1, 603}, {"yaxs", 1, 608},
    {"xaxt", 1, 602}, {"yaxt", 1, 607}, {"xaxp", 3, 104}, {"yaxp", 3, 109}, {"exp", 1, 131},
    {"tck", 1, 66},   {"mgp", 3, 112},  {"xpd", 1, 5000}, {"err", 1, 96},   {"mkh", 1, 128},
    {"blk", 1, 560},  {"font", 1, 79},  {"ask", 1, 7016},
};

// The word whose old value is saved for a class without its own word.
constexpr int class_word[] = {-1, cex_abs, cin + 1, srt, crt, xpd, pch, ask};

enum { NAME = 0, MODE = 1, LENGTH = 2, VALUE = 3 };

// The length is passed twice, once as an ordinary argument and once by value at the end, where a
// Fortran routine expects the hidden length of a character argument.
void message_line(const std::string &text) {
    const int32_t two = 2, n = static_cast<int32_t>(text.size());
    ptline_(&two, text.c_str(), &n, text.size());
}

const char *mode_word(int32_t mode) {
    switch (mode) {
    case 1: return "logical";
    case 2: case 3: return "numeric";
    case 5: return "character";
    default: return "";
    }
}

}  // namespace

// Aborts only when a number meets a wanted string or a string meets a wanted number; other pairs
// pass, so mode 11, wanted for pch, is never refused. A zero entry or an empty argument name is
// skipped.
void refuse_impossible_mode(int32_t entry, int32_t wanted, const char *argument) {
    if (entry == 0 || argument == nullptr || *argument == 0) return;
    const int32_t present = item_address(entry)[MODE];
    const bool number = present >= 1 && present <= 3, wants_number = wanted >= 1 && wanted <= 3;
    if (!(number && wanted == 5) && !(present == 5 && wants_number)) return;
    const char *target = wanted == 1 ? "logical (T or F)" : mode_word(wanted);
    rtl_abort((std::string("Error: ") + argument + " must be " + target + ", not " + mode_word(present)).c_str());
}

extern "C" int32_t grzset_(const int32_t *args, const int32_t *save) {
    zinitz_();
    bool saving = *save & 1;
    int32_t count = item_address(*args)[DIR_COUNT];
    int32_t result = *args, saved = 0;
    if (saving) {
        const int32_t zero = 0;
        result = alcdir_(&count, &zero, &zero);
    }
    for (int32_t k = 1; k <= count; k++) {
        int32_t entry = gtenty_(args, &k);
        int32_t *e = item_address(entry);
        // A name word of 1 is the mark left by a saving call, not a string address, so it must be
        // caught before char_address.
        if (e[NAME] == 0 || e[NAME] == 1) continue;
        const char *name = char_address(e[NAME]);
        const named_parameter *p = nullptr;
        for (const named_parameter &q : parameters)
            if (std::strcmp(q.name, name) == 0) p = &q;
        if (!p) continue;
        if (e[MODE] == 6) {
            message_line(std::string("Graphical parameter ") + name + " has attributes");
            rtl_abort("Error: Remove attributes from graphical parameters with as.vector");
        }
        int32_t n = e[LENGTH];
        if (n > p->values) {
            message_line(std::string("Too many values for parameter ") + name + "; some ignored");
            n = p->values;
        }
        int cls = p->code / 1000, rest = p->code % 1000;
        bool is_letter = rest >= 500;
        int word = (is_letter ? rest - 500 : rest) - 1;  // -1: the class gives the word
        if (saving) {
            // Conversion happens only when saving. A letter parameter then refuses numbers, which
            // is why saved letters, kept as real character codes, must be handed back with save
            // off.
            const int32_t mode = is_letter ? 5 : cls == 6 ? 11 : 3, naok = 0;
            int32_t converted = 0;
            refuse_impossible_mode(entry, mode, name);
            coevesex_(&entry, &converted, &mode, &naok, &e[NAME]);
            entry = converted;
            e = item_address(entry);
            const int32_t real_mode = 3;
            int32_t values = jstkgt_(&n, &real_mode);
            float *old = reinterpret_cast<float *>(item_address(values));
            int from = word >= 0 ? word : class_word[cls];
            for (int32_t i = 0; i < n; i++) old[i] = bgrp()[from + i];
            // The word holds the absolute size, so the saved cex is its ratio to the base: 1.5
            // over a base of 0.5 is kept as 3.
            if (cls == 1) old[0] = bgrp()[cex_abs] / bgrp()[base_cex];
            int32_t kept = ientry_(&item_address(gtenty_(args, &k))[NAME], &real_mode, &n, &values);
            ++saved;
            putel_(&result, &saved, &kept);
            item_address(gtenty_(args, &k))[NAME] = 1;
        }
        // An empty argument has already been saved and marked by now, but it sets nothing.
        if (n < 1) continue;
        int mode = e[MODE];
        auto value_at = [&](int32_t i) -> float {
            int32_t *v = item_address(e[VALUE]);
            // Mode 3 holds float bits in integer words, so they are copied as bits; other modes
            // are converted as integers.
            if (mode == 3) {
                float f;
                std::memcpy(&f, &v[i], sizeof f);
                return f;
            }
            return static_cast<float>(v[i]);
        };
        auto first_char = [&]() -> float {
            return static_cast<float>(static_cast<unsigned char>(*char_address(item_address(e[VALUE])[0])));
        };
        if (word >= 0) {
            if (mode == 5)
                bgrp()[word] = first_char();
            else
                for (int32_t i = 0; i < n; i++) bgrp()[word + i] = value_at(i);
        }
        float v = mode == 5 ? 0 : value_at(0);
        switch (cls) {
        case 1: spcexz_(&v); break;
        case 2: spcsiz_(&v); break;
        // srt also overwrites crt, so a crt of its own lasts only if it comes after srt in the
        // directory.
        case 3: bgrp()[srt] = bgrp()[crt] = v; zcsizz_(); break;
        case 4: bgrp()[crt] = v; zcsizz_(); break;
        case 5: bgrp()[xpd] = v > 0.5f ? 1.0f : 0.0f; zscalz_(); break;
        case 6:
            if (mode == 5) bgrp()[pch] = first_char();
            else if (mode == 1 || mode == 2 || mode == 3) bgrp()[pch] = v;
            else rtl_abort("Error: Bad mode for pch parameter");
            break;
        case 7: bgrp()[ask] = v > 0.5f ? 1.0f : 0.0f; break;
        default: break;
        }
    }
    // The directory was allocated for all the arguments, so its count is cut to those saved.
    if (saving) item_address(result)[DIR_COUNT] = saved;
    return result;
}
