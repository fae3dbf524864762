// The name the program was started with, for compiled code (S_ProgName).
#include "builtins/files/program_name.h"

#include "core/core.h"

void S_ProgName(char **text_out) {
    const char *name = program_name();
    *text_out = const_cast<char *>(name ? name : "");
}
