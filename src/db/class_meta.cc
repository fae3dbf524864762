// The meta-database entries of the upcall table for the class-definition
// reader: reading and testing meta-objects of one meta database and naming
// it (installed by wire_engine).
#include "classes/classes.h"
#include "core/evaluator.h"
#include "core/core.h"
#include "db/dbtable.h"
#include "db/frame_names.h"

namespace {

s_object *read_meta(const char *name, long meta_db, evaluator_record *ev) {
    return read_data(name, 0, 1, ev->alloc_frame, meta_db, 1, nullptr, ev, 1);
}

int exists_meta(const char *name, long meta_db, evaluator_record *ev) {
    return read_data(name, 0, 0, ev->alloc_frame, meta_db, 1, nullptr, ev, 1) ? 1 : 0;
}

class_meta_db describe_meta(long meta_db, evaluator_record *) {
    class_meta_db out{"", 0, {0, 0}};
    db_record *r = db_at(meta_db);
    if (!r) return out;
    out.name = r->regular_name ? r->regular_name : (r->name ? r->name : "");
    out.is_library = r->kind == DB_DIRECTORY && r->required ? 1 : 0;
    out.identity[0] = r->identity[0];
    out.identity[1] = r->identity[1];
    return out;
}

}  // namespace

void class_meta_install_upcalls(s_upcalls &up) {
    up.meta_read = read_meta;
    up.meta_exists = exists_meta;
    up.meta_describe = describe_meta;
}
