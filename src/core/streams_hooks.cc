// The diagnostic writer over the stream layer's entry of the upcall table.
#include "core/streams_hooks.h"

#include "core/errors.h"
#include "core/upcalls.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void s_diagnostic(evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    if (const s_upcalls &up = upcalls(); up.write_error)
        up.write_error(text.c_str(), ev);
    else
        std::fputs(text.c_str(), stderr);
}
