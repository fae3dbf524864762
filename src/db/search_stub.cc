// Weak stand-ins for search-list services of the database layer that are
// declared but not defined yet: the search list holds no databases beyond
// the session database, so functions are found among the task's pending
// assignments, and the function-definition cache stays empty.  Each
// definition gives way to the database layer's own.
#include "db/search_stub.h"

#include "db/frames.h"
#include "eval/constants.h"
#include "eval/errors.h"
#include "eval/evaluator.h"
#include "eval/replace.h"
#include "storage/alloc.h"
#include "storage/helpers.h"
#include "storage/names.h"
#include "storage/tables.h"

#define KELB_STAND_IN __attribute__((weak))

KELB_STAND_IN s_object *read_fun(s_object *name, s_object **body, s_object **method,
                                 name_table **formals, evaluator_record *ev, int) {
    if (!name || !name->value.Char) return nullptr;
    long frame = ev->cur_frame < 1 ? 1 : ev->cur_frame;
    // Only the task's pending assignments stand for the working database.
    s_object *found = read_data(name->value.Char, 1, 1, frame, -2, 0, nullptr, ev, 0);
    if (!found) return nullptr;
    return function_and_body(found, body, method, formals, ev);
}

KELB_STAND_IN name_table *get_f_def_table(s_object *, evaluator_record *) { return nullptr; }

KELB_STAND_IN void put_f_def_in_table(s_object *, s_object *, s_object *, name_table *,
                                      long storage_frame, evaluator_record *ev) {
    if (s_check_on(ev))
        s_warning(ev,
                  "trying to put a function from storage frame %d in f_def table, but no database "
                  "has this storage frame",
                  static_cast<int>(storage_frame));
}

KELB_STAND_IN long search_position(s_object *what, int, evaluator_record *ev) {
    if (what && (what->mode == S_MODE_INT || what->mode == S_MODE_DOUBLE) && what->length > 0) {
        long k = what->mode == S_MODE_INT ? what->value.Long[0]
                                           : static_cast<long>(what->value.Double[0]);
        return k >= 1 && k <= ev->n_search ? k : 0;
    }
    return 0;
}

KELB_STAND_IN s_object *db_names(long index, evaluator_record *ev) {
    if (index == -1 || index == 0) return frame_object(index == -1 ? 0 : -1, 1, ev);
    return alcvec(S_MODE_CHAR, 0, ev);
}

KELB_STAND_IN void check_all_db(evaluator_record *) {}
