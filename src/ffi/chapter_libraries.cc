// The load table's search of the compiled libraries of attached chapters:
// the search positions in order, each chapter's library answering only for
// the symbols it defines itself (do_dl_search of the database layer).
#include "ffi/chapter_libraries.h"

#include "core/evaluator.h"
#include "db/db.h"
#include "ffi/load_table.h"

void install_chapter_libraries() {
    set_database_library_search([](const char *symbol) { return do_dl_search(symbol, S_evaluator); });
}

void remove_chapter_libraries() { set_database_library_search(nullptr); }
