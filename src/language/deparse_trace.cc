// The deparsed traces: an object's deparsed lines written to the trace
// output beside storage's dump of its tree (storage/tracing.h).
#include "language/deparse.h"

#include <cstring>
#include <string>

#include "core/evaluator.h"
#include "platform/platform.h"
#include "storage/storage.h"

// Prints an object for tracing: the object is deparsed to a character vector whose lines go out
// one by one, and the fuller form first dumps the storage tree and then passes the same object to
// the line printer.
s_object *QvTraceDeparse(s_object *x) {
    evaluator_record *ev = S_evaluator;
    s_object *lines = deparse(x, nullptr, ev);
    if (lines && lines->mode == S_MODE_CHAR) {
        for (long i = 0; i < lines->length; i++) {
            const char *text = lines->value.String[i];
            if (!text) {
                QvTrace0("Invalid Adress");
            } else if (std::strlen(text) >= 512) {
                std::string cut = "Trancated: ";
                cut.append(text, 255);
                QvTrace0(cut.c_str());
            } else {
                QvTrace0(text);
            }
            QvTrace0("\n");
        }
        try_to_free(lines, 1, ev->cur_frame, ev);
    }
    return blt_in_NULL;
}

s_object *QvTraceObj(s_object *x) {
    s_object *r = S_TraceTree(x);
    // A NULL object from the tree dump ends the trace here, without any deparsed lines.
    if (r == blt_in_NULL) return r;
    return QvTraceDeparse(x);
}
