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
    {"win_system", "command:chr[1] synchronous:int[1] no_wait:int[1] minimized:int[1] error:int[1] "
                   "message:chr[1] status:int[1]"},
    {"win_assoc", "operation:chr[1] parameters:chr[1] file:chr[1] no_wait:int[1] minimized:int[1] error:int[1] "
                  "message:chr[1] status:int[1]"},
    {"S_dos_system", "command:chr[1] keep_open:int[1] minimized:int[1] result:int[1]"},
    {"S_GetCommandFromLine", "line:chr[1] command:chr[1]"},
    {"S_GetCmdArgsFromLine", "line:chr[1] arguments:chr[1]"},
    {"S_GetExeFileType", "path:chr[1] numeric:int[1] type:chr[1]"},
    {"S_GetExeFullPath", "name:chr[1] path:chr[1]"},
    {"S_GetTickCount", "result:int[1]"},
    {"S_getVersionPlatform", "name:chr[1]"},
    {"S_IsWin9x", "flag:int[1]"},
    {"S_IsWinNT", "flag:int[1]"},
    {"S_QueryPerformanceCounter", "counter:dbl[1]"},
    {"S_getdosenv_all", "names:chr[n] n:int[1] values:chr[m] m:int[1]"},
    {"S_getdosenv_byname", "names:chr[n] n:int[1] values:chr[n]"},
    {"dos_date", "text:chr[1]"},
    {"S_GetINIValue", "key:chr[1] section:chr[1] file:chr[1] value:chr[1] length:int[1]"},
    {"S_WriteINIValue", "value:chr[1] key:chr[1] section:chr[1] file:chr[1] result:int[1]"},
    {"S_write_text_to_clipboard", "file:chr[1] text:chr[1] message:chr[1]"},
    {"S_read_text_from_clipboard", "file:chr[1] text:chr[1] message:chr[1]"},
    {"S_AddGUIErrorString", "text:chr[1] is_error:int[1]"},
    {"S_get_time", "result:int[1]"},
    {"S_HistSearch", "lines:chr n:int[1] a:any b:any c:any d:any direction:int[1] results:chr[room] "
                     "room:int[1] unused:any"},
};
