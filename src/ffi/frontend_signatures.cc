// The declared signatures of the .C entries of the front-end services (the
// paths, temporary names and dialog metrics of frontend/ and builtins/),
// which sit below the compiled-code interface and cannot declare their own.
#include "ffi/arg_signatures.h"

KELB_ARG_SIGNATURES(frontend_signatures) = {
    {"dos_tmpnam", "prefixes:chr[n] n:int[1] names:chr[n]"},
    {"S_paths_equal", "a:chr[1] b:chr[1] result:int[1]"},
    {"S_change_delim", "path:chr[1] to_backslash:int[1]"},
    {"S_GetShortPath", "path:chr[1] result:chr[1]"},
    {"S_DialogUnitWidth", "strings:chr[n] n:int[1] type:int[1] underline:int[1] result:int[1]"},
    {"S_SliderValues", "values:dbl[4] operation:int[1] argument:dbl[1] result:dbl[1]"},
    {"S_ArgDialog", "title:chr[1] result:chr[1] n:int[1] names:chr[n] values:chr[n] a:any history:int[1] "
                    "default:chr[1] methods:int[1] pressed:chr[1] b:any"},
    {"S_simulate_keystrokes", "keys:chr[1]"},
    {"S_call_for_help", "command:int[1] file:chr[1] data:chr[1] shown:int[1]"},
    {"S_query_for_help", "file:chr[1] keyword:chr[1] query:int[1] result:int[1] partial:int[1]"},
    {"S_UpdateHelpIdList", "a:int[1] b:int[1]"},
    {"S_FreeHelpMask", "files:chr[n] n:int[1]"},
    {"S_AddGUIErrorString", "text:chr[1] is_error:int[1]"},
    {"S_get_time", "result:int[1]"},
    {"S_HistSearch", "lines:chr n:int[1] a:any b:any c:any d:any direction:int[1] results:chr[room] "
                     "room:int[1] unused:any"},
};
