// The stream hooks and the diagnostic writer over them.
#include "core/streams_hooks.h"

#include "core/core_state.h"
#include "core/errors.h"

#include <cstdarg>
#include <cstdio>
#include <string>

s_stream_hooks *stream_hooks() { return &core_st().stream_hooks; }

void s_diagnostic(evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    if (s_stream_hooks &hooks = core_st().stream_hooks; hooks.write_error)
        hooks.write_error(text.c_str(), ev);
    else
        std::fputs(text.c_str(), stderr);
}
