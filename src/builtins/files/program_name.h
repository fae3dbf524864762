// The program's name for compiled code.
#pragma once

#include <S.h>

extern "C" {
// .C: the name the program was started with.
S_EXPORT void S_ProgName(char **text_out);
}
