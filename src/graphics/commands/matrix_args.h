// Argument values the matrix-drawing commands share: an entry viewed as a
// single-precision matrix (a vector is one column), the first value of a
// scalar argument, and the user coordinates kept for the span of a scope.
#pragma once
#ifndef KELB_IN_GRAPHICS_COMMANDS
#error "graphics/commands/matrix_args.h is private to src/graphics/commands/: include graphics/commands/commands.h"
#endif

#include <cstdint>

struct matrix_arg {
    int32_t data = 0;           // real vector entry, column order
    int32_t nrow = 0, ncol = 0;
    float *values() const;
    float &at(int32_t i, int32_t j) const { return values()[static_cast<long>(j) * nrow + i]; }
};

// The entry viewed as a real matrix; NA allowed or refused by coercion.
matrix_arg matrix_of(int32_t entry, bool na_ok);
// The component of that name of the structure an argument designates; 0
// when the argument is no structure or has no such component.
int32_t component_of(int32_t entry, const char *name);
// The first value of an argument, coerced with NA refused.
int32_t first_integer(int32_t entry);
bool first_logical(int32_t entry);
float first_real(int32_t entry);

class command_frame;
// The x, y and z of a grid command: an x-y-z structure given as x, or the
// three arguments; x and y become real vectors (NA allowed in x), z is the
// entry found.  Returns 0, or the 3 of the command's error.
int32_t grid_arguments(command_frame &f, int32_t &xe, int32_t &ye, int32_t &ze);
// xlim and ylim (exact names) over the data limits: their first two values.
// Returns 0, or the 3 of the command's error when one holds fewer than two.
int32_t take_limits(command_frame &f, float &xlo, float &xhi, float &ylo, float &yhi);

// The user coordinates (and the scaling computed from them) are back when
// the scope ends, however it ends.
class usr_guard {
public:
    usr_guard();
    ~usr_guard();
    usr_guard(const usr_guard &) = delete;
    usr_guard &operator=(const usr_guard &) = delete;
    const float *kept() const { return u_; }

private:
    float u_[4];
};
