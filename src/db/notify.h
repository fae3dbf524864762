// The notification state: the state that makes the database code report
// stores, removals, attaches, moves and detaches to the front end, and the
// search-list length.
#pragma once

#include <S.h>

#include <cstdint>

#include "core/evaluator.h"

// Client-message codes of the database notifications.
enum : int32_t {
    NOTIFY_STORED = 1,
    NOTIFY_REMOVED = 2,
    NOTIFY_ATTACHED = 3,
    NOTIFY_DETACHED = 4,
    NOTIFY_BEFORE_STORE = 6,
    NOTIFY_BEFORE_DROP = 7
};

int SNotifyState(int state, evaluator_record *ev);
inline bool notifications_on(const evaluator_record *ev) { return ev && ev->notify_state; }

extern "C" {
S_EXPORT int S_NotificationState(int32_t *result, int32_t *state);
S_EXPORT long SNotifyGetNDatabase(void);
}
