// The stream modes and mapping settings of database files, and the
// default long width.
#include "db/store_format.h"
#include "db/db_state.h"

#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "storage/storage.h"

// ---- modes and mapping settings ------------------------------------------------------

const char *db_read_mode() { return db_st().read_mode; }

// The first call takes the snapshot that db_restore_map_settings goes back to. Later calls change
// the settings again but leave the snapshot alone, so one restore undoes them all. A negative
// protection or type, or a null mode, keeps that setting as it is.
void db_save_map_settings(int32_t protection, int32_t type, const char *new_read,
                          const char *new_write, int set_threshold, long threshold) {
    if (!db_st().saved.present) {
        db_st().saved = {true,       s_switches.map_protection, s_switches.map_read_type, db_st().read_mode,
                 db_st().write_mode, false,            s_switches.map_threshold};
    }
    if (protection >= 0) s_switches.map_protection = protection;
    if (type >= 0) s_switches.map_read_type = type;
    // Only the pointer is kept, so the mode text must outlive its use here and in a snapshot.
    if (new_read) db_st().read_mode = new_read;
    if (new_write) db_st().write_mode = new_write;
    if (set_threshold) {
        // The old threshold is saved by the first call that sets one, which may come after the
        // call that took the snapshot.
        if (!db_st().saved.threshold_saved) {
            db_st().saved.threshold_saved = true;
            db_st().saved.threshold = s_switches.map_threshold;
        }
        s_switches.map_threshold = threshold;
    }
}

void db_restore_map_settings(evaluator_record *) {
    if (!db_st().saved.present) return;
    s_switches.map_protection = db_st().saved.protection;
    s_switches.map_read_type = db_st().saved.type;
    db_st().read_mode = db_st().saved.read_mode;
    db_st().write_mode = db_st().saved.write_mode;
    if (db_st().saved.threshold_saved) s_switches.map_threshold = db_st().saved.threshold;
    // Clearing the record makes a second restore do nothing and lets the next save take a new
    // snapshot.
    db_st().saved = {false, 0, 0, nullptr, nullptr, false, 0};
}

// ---- the default long width -----------------------------------------------------------

long s_default_sizeofLongInFile(int32_t *size) {
    // A stored size of 0 means undecided, so the environment is consulted once. *size goes in as
    // the wanted default and comes out as the former one: with a default of 4, passing 8 leaves 4
    // in *size and returns 8.
    evaluator_record *ev = S_evaluator;
    if (db_st().default_long_size == 0) {
        db_st().default_long_size = 4;
        if (const char *text = std::getenv("S_SIZEOFLONGINFILE")) {
            char *end = nullptr;
            long n = std::strtol(text, &end, 10);
            // The whole text must be the number, so "8x" keeps the 4 set above.
            if (end != text && (n == 4 || n == 8) && *end == '\0')
                db_st().default_long_size = n;
            else if (ev)
                s_warning(ev, "S_SIZEOFLONGINFILE is not 4 or 8, ignored");
        }
    }
    if (size) {
        int32_t wanted = *size;
        *size = static_cast<int32_t>(db_st().default_long_size);
        if (wanted == 4 || wanted == 8)
            db_st().default_long_size = wanted;
        else if (ev)
            s_warning(ev, "must be 4 or 8 bytes/long");
    }
    return db_st().default_long_size;
}

void store_format_init() { s_default_sizeofLongInFile(nullptr); }

void store_formatCleanup() {
    db_st().reader = nullptr;
    db_st().object_name = nullptr;
    db_st().header_error = nullptr;
    // Zero makes the next s_default_sizeofLongInFile consult the environment again.
    db_st().default_long_size = 0;
    db_st().saved = {false, 0, 0, nullptr, nullptr, false, 0};
    db_st().read_mode = "rb";
    db_st().write_mode = "wb";
}
