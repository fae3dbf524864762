// The notification state: the word that has the database code report its
// changes to the front end, and the number of search positions it reports.
#include "db/notify.h"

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

long SNotifyGetNDatabase(void) {
    evaluator_record *ev = S_evaluator;
    return ev ? ev->n_search : 0;
}
