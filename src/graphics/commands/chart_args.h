// Argument helpers of the chart commands (legend, boxplot, bxp, barplot,
// mulbar, pie): lookups in a copied list given as one argument, first
// values of coerced arguments, vectors recycled to a length, and new
// vectors and lists of the storage stack for results.
#pragma once
#ifndef KELB_IN_GRAPHICS_COMMANDS
#error "graphics/commands/chart_args.h is private to src/graphics/commands/: include graphics/commands/commands.h"
#endif

#include <cstdint>
#include <vector>

#include "graphics/commands/command_frame.h"

// For its lifetime the frame's lookups search a copy of the list that the
// entry designates (a plain vector is first wrapped as the list's "Data").
class list_place {
public:
    list_place(command_frame &frame, int32_t &entry);
    ~list_place() { frame_.args = saved_; }
    list_place(const list_place &) = delete;
    list_place &operator=(const list_place &) = delete;
    int32_t directory() const { return copy_; }

private:
    command_frame &frame_;
    int32_t saved_, copy_;
};

// The argument coerced without NA, or absent (0).
int32_t real_arg(command_frame &f, const char *name, lookup how = lookup::partial);
// The first value of an argument coerced without NA, or the default.
float first_real(command_frame &f, const char *name, float otherwise, lookup how = lookup::partial);
bool first_logical(command_frame &f, const char *name, bool otherwise, lookup how = lookup::partial);
int32_t first_integer(command_frame &f, const char *name, int32_t otherwise, lookup how = lookup::partial);
// The values of a real entry recycled to n, or n copies of otherwise when
// the entry is 0 or empty.
std::vector<float> recycled(int32_t entry, int32_t n, float otherwise);


// New result vectors and lists.
int32_t new_reals(const float *values, int32_t n);
int32_t new_integers(const int32_t *values, int32_t n);
int32_t new_strings(const int32_t *values, int32_t n);
// A reference entry to a new list that collects components.
class new_list {
public:
    new_list();
    void add(int32_t entry, const char *component);
    int32_t reference();  // the entry that designates the list

private:
    int32_t dir_ = 0, count_ = 0;
};
