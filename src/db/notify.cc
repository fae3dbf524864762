// Notification state and small database services: the state word that has
// the database code report its changes to the front end, file access tests,
// the start-up test, the number of search positions and sleeping.
#include "db/notify.h"

#include <cerrno>
#include <cstring>

#include "core/constants.h"
#include "eval/errors.h"
#include "platform/posix.h"
#include "storage/alloc.h"
#include "storage/coerce.h"
#include "storage/copy.h"
#include "storage/scalars.h"

int SNotifyState(int state, evaluator_record *ev) {
    int previous = ev->notify_state;
    if (state >= 0) ev->notify_state = state ? 1 : 0;
    return previous;
}

int S_NotificationState(int32_t *result, int32_t *state) {
    int previous = SNotifyState(state ? *state : -1, S_evaluator);
    if (result) *result = previous;
    return previous;
}

long SNotifyGetNDatabase(void) { return S_evaluator ? S_evaluator->n_search : 0; }

s_object *s_c_access_file(s_object *files, s_object *mode, s_object *message) {
    evaluator_record *ev = S_evaluator;
    const char *code = string_value(mode, ev);
    int mask = 0;
    for (const char *c = code; c && *c; c++) {
        switch (*c) {
        case 'r': mask |= 4; break;
        case 'w': mask |= 2; break;
        case 'x':
        case 's': mask |= 1; break;
        default: s_error(ev, "Don't understand code \"%s\", only r, w, x, or s recognized", code);
        }
    }
    s_object *paths = coevec(files, S_MODE_CHAR, 0, 0, ev);
    bool texts = !(message && message->length > 0 && logical_value(message, nullptr, ev) == 0);
    s_object *result = alcvec(texts ? S_MODE_CHAR : S_MODE_LGL, paths->length, ev);
    for (long i = 0; i < paths->length; i++) {
        errno = 0;
        bool ok = QvAccess(paths->value.String[i], mask) == 0;
        if (texts)
            result->value.String[i] = c_s_cpy(ok ? "" : std::strerror(errno), ev);
        else
            result->value.Long[i] = ok ? 1 : 0;
    }
    return result;
}

s_object *s_c_initialized(void) { return s_init_state ? blt_in_TRUE : blt_in_FALSE; }

int S_sleep(long seconds) { return Win32Sleep(seconds, 0); }
