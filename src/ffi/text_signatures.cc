// The declared signatures of the .C entries of the text routines (names,
// fields, matching) that builtins/ offers, which sits below the compiled-code
// interface and cannot declare its own.
#include "ffi/arg_signatures.h"

KELB_ARG_SIGNATURES(text_signatures) = {
    {"make_names", "strings:chr[n] n:int"},
    {"S_to_lower", "strings:chr[n] n:int"},
    {"S_cnt_flds_str", "strings:chr[n] n:int sep:chr[1] white:int[1] counts:int[n]"},
    {"S_unpaste", "strings:chr[n] n:int sep:chr[1] white:int[1] nfields:int fields:list[nfields]"},
    {"S_grep", "patterns:chr[1] strings:chr[n] n:int start:int[n] length:int[n]"},
    {"S_re_set_syntaxp", "bits:int[1]"},
};
