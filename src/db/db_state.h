// The database state: the mutable state of src/db/ that belongs to
// one engine, reached through db_st().  Every field carries its initial value;
// drop_db_state gives the record back (the next use makes it anew).
#pragma once

#include <string>
#include <vector>

#include "core/engine.h"
#include "db/dbtable.h"

struct db_state {
    // ---- commit.cc
    int commit_before_detach = 1;         // s_set_commit_assignments_before_detaching_working_db
    int remove_after_commit = 1;          // s_set_remove_from_frame1_after_commital
    std::vector<std::string> pending_meta;  // meta objects waiting for the task's commit
    long pending_meta_db = DB_NONE;       // their database
    std::string unwritable_working_data;  // the project's .Data that could not be written, or ""

    // ---- dbread.cc
    int use_asgn_table = 1;  // s_set_read_data_use_asgn_table
    int fix_bug27527 = 1;    // s_set_fix_bug27527
    int cache_switch = -1;   // -1 until S_DISABLE_CACHE is read
    int cache_enabled = -1;  // -1 until s_cached_objects_init

    // ---- store_read.cc
    int read_errno = 0;    // the system's error number of the last failed read (0: the file was short)
    bool probing = false;  // a probe of a file: a refused image is thrown, not reported
};

KELB_STATE_ACCESSOR(db_state, db, db_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_db_state(engine_record &engine);
