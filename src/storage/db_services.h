// What the storage layer asks of the database layer: frame objects of the
// database frames, the database table and the check of every database.
#pragma once

#include "core/evaluator.h"

// What the storage layer asks of the database layer.  Unset entries mean
// "no databases"; wire_engine installs the database layer's first.
struct storage_db_services {
    // ---- db ----
    // Frame object of a database storage frame (-3 and below), or null.
    s_object *(*frame_object)(long frame, evaluator_record *ev);
    // Storage frame of a database frame object, or UNKNOWN_FRAME_OBJECT.
    long (*frame_of_object)(const s_object *frame_object, evaluator_record *ev);
    // Records in the database table (indices -1 .. count-2).
    long (*count)(evaluator_record *ev);
    // Name and storage frame of record `index`; false for an empty slot.
    bool (*record)(long index, const char **name, long *frame, evaluator_record *ev);
    // Frame object of the session frame 0 or its meta-data frame -1, or null.
    s_object *(*session_frame_object)(long frame);
    // 0 or -1 for the session's two frame objects, else 1.
    long (*session_frame_number)(const s_object *frame_object);
    // The index check of every database (under options(check) > 1).
    void (*check_all)(evaluator_record *ev);
};
void set_storage_db_services(const storage_db_services *services);

// Name of the database whose storage frame this is, or null.
const char *s_db_frame_name(long frame, evaluator_record *ev);
