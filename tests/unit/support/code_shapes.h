// Language objects the evaluator cannot run: for each mode, the fewest
// elements it reads.  Every shorter object of the mode must be refused by
// the readers and be an S error in eval, never a read past its end.
#pragma once

#include "core/core.h"

namespace kelb_test {

struct code_shape {
    long mode;
    int least;
};

inline constexpr code_shape short_code_shapes[] = {
    {TOK_CALL, 1},     {TOK_FOR, 3},       {TOK_WHILE, 2},      {TOK_IF, 2},
    {TOK_REPEAT, 1},   {TOK_DOT_CALL, 1},  {TOK_ARGUMENT, 2},   {TOK_ASSIGN, 2},
    {TOK_SUPER_ASSIGN, 2}, {TOK_FUNCTION, 1}, {TOK_DOTS_CALL, 1}, {TOK_EVAL_FRAME, 3},
};

}  // namespace kelb_test
