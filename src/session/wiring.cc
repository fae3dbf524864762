// The one wiring of the upward tables (session/wiring.h): each owner fills
// its entries through its installer, in the order of the tables' headers,
// and every table is checked before anything is made.
#include "session/wiring.h"

#include "builtins/components.h"
#include "builtins/structure_services.h"
#include "classes/classes.h"
#include "core/errors.h"
#include "core/eval_services.h"
#include "core/streams_hooks.h"
#include "db/dbtable.h"
#include "db/store_format.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval_frames.h"
#include "eval/session_services.h"
#include "ffi/chapter_libraries.h"
#include "ffi/load_table.h"
#include "io/connections.h"
#include "io/io_hooks.h"
#include "language/token_classes.h"
#include "session/audit.h"
#include "session/signals.h"
#include "session/task.h"
#include "storage/alloc.h"
#include "storage/class_hooks.h"

#include <cstddef>

void wire_engine(engine_kind kind) {
    // storage/class_hooks.h
    language_install_storage_hooks();
    classes_install_storage_hooks();
    builtins_install_storage_hooks();
    require_filled(storage_hooks, "storage hooks");
    // storage/alloc.h, classes/classes.h: the databases below the evaluator
    set_storage_db_services(&db_storage_services());
    require_filled(db_storage_services(), "storage database services");
    set_class_meta_services(&db_class_meta_services());
    require_filled(db_class_meta_services(), "class meta services");
    // db/dbtable.h
    install_chapter_library_services(chapter_library_services());
    require_filled(chapter_library_services(), "chapter library");
    // core/eval_services.h
    eval_install_services(eval_services());
    install_method_services(eval_services());
    install_load_table_services(eval_services());
    eval_services().storage_trace = &mem_check_stream;
    eval_services().process_signal = &process_signal;
    eval_services().program_name = &program_name;
    require_filled(eval_services(), "evaluator services");
    // eval/session_services.h: the session's services to the evaluator
    session_install_services(session_services());
    require_filled(session_services(), "session services");
    // core/errors.h
    eval_install_raise_hooks(*raise_hooks());
    require_filled(*raise_hooks(), "raise hooks");
    // core/streams_hooks.h
    install_stream_hooks(*stream_hooks());
    require_filled(*stream_hooks(), "stream hooks");
    // eval/errors.h and io/io_hooks.h: an engine alone leaves the session's
    // entries empty (the fallbacks serve), yet its filler must cover them.
    s_error_hooks errors = *error_hooks();
    s_io_hooks io = *io_hooks();
    eval_install_error_hooks(errors);
    io.map_data = &s_map_data;
    if (kind == engine_kind::alone) {
        *error_hooks() = errors;
        *io_hooks() = io;
    }
    session_install_hooks(errors, io);
    if (kind == engine_kind::session) {
        *error_hooks() = errors;
        *io_hooks() = io;
    }
    // No evaluator fills warning.expression's evaluation: the plain fallback.
    require_filled(errors, "error hooks", {offsetof(s_error_hooks, options_expression)});
    require_filled(io, "I/O hooks");
    // builtins/structure_services.h
    builtins_install_structure_services();
    require_filled(structure_service(), "structure services");
}
