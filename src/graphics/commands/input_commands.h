// The command routines of graphics input (rdpen), the interactive brush and
// spin plots, printgraph and the device modes (textmode, graphicsmode,
// redraw and the argument-free printgraph), and what brush and spin share:
// their copy of the data scaled per column, and labels given or generated.
#pragma once
#ifndef KELB_IN_GRAPHICS_COMMANDS
#error "graphics/commands/input_commands.h is private to src/graphics/commands/: include graphics/commands/commands.h"
#endif

#include <S.h>

#include <cstdint>
#include <vector>

extern "C" {
S_EXPORT int32_t zrdpen_(const int32_t *code);
S_EXPORT int32_t zbrush_(const int32_t *code);
S_EXPORT int32_t zspin_(const int32_t *code);
S_EXPORT int32_t zprint_(const int32_t *code);
S_EXPORT int32_t ztextm_(const int32_t *code);
// 1 when the current device can print or save its picture itself.
S_EXPORT void S_device_saves(int32_t *answer);
}

struct matrix_arg;

// The matrix copied in column order, each column centred on the middle of
// its finite range; scale[j] is 2 over that range (a constant column counts
// as the range 2).  A column without a finite value is narang_'s S error.
std::vector<float> centred_columns(const matrix_arg &m, std::vector<float> &scale);
// The string indices of a character entry, or "Var 1", "Var 2" ... (the
// stem and the number) when the entry is 0.
std::vector<int32_t> labels_or(int32_t entry, int32_t n, const char *stem);

// The error mode and the character size of the interactive plots: err is
// -1 and the size labex while the device runs; both are back when the scope
// ends, also when the device call raises an S error.
class interactive_page {
public:
    explicit interactive_page(float labex);
    ~interactive_page();
    interactive_page(const interactive_page &) = delete;
    interactive_page &operator=(const interactive_page &) = delete;

private:
    float err_, relative_cex_;
    void restore();
};
