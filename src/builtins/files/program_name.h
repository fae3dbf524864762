// The program's name for compiled code.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/files/program_name.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

extern "C" {
// .C: the name the program was started with.
S_EXPORT void S_ProgName(char **text_out);
}
