// The stream hooks and the diagnostic writer over them.
#include "core/streams_hooks.h"

#include "core/errors.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

s_stream_hooks hooks{};

}  // namespace

s_stream_hooks *stream_hooks() { return &hooks; }

void s_diagnostic(evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    if (hooks.write_error)
        hooks.write_error(text.c_str(), ev);
    else
        std::fputs(text.c_str(), stderr);
}
