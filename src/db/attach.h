// Attaching and detaching databases: the .Internal S_database, the making
// of a record from an S value (chapter path, named list, "database" object,
// table), its meta-data database, the objects of class "attached", the
// databases attached on the fly for one frame, and the method-table upkeep
// that attaching and detaching require.
#pragma once

#include <S.h>
#include <vector>
#include <string>

struct evaluator_record;
struct db_record;
struct S_newio_stream;

// The storage-trace stream (S_MEM_CHECK), null while closed: the session
// opens and closes it; the frame lines of attached databases and the
// evaluator's per-step checks write to it.
extern S_newio_stream *storage_trace;

// The library initialiser that keeps a chapter's library closed.
inline constexpr const char NO_LIBRARY_INITIALISER[] = "*";

// Attaches what and, for a chapter with __Meta, its meta data: pair_out
// gets (regular, meta or -3); (-3, -3) on a quiet failure.
void attach_with_meta(s_object *what, const char *name, long hint, const char *initialiser,
                      int quiet, s_object *names, long *pair_out, evaluator_record *ev);
// One database; 1 on success (index in *index_out), 0 on a quiet failure.
int attach_database(s_object *what, const char *name, long hint, int quiet,
                    const char *regular_name, const char *initialiser, long purpose,
                    s_object *names, long *index_out, evaluator_record *ev);
long attach_db(s_object *what, const char *name, int quiet, long hint, s_object *names,
               long *index_out, long purpose, evaluator_record *ev);
s_object *read_directory_db(const char *name, db_record *record, s_object *names,
                            long *index_out, evaluator_record *ev);
void after_attach(db_record *record, long db, const char *initialiser, evaluator_record *ev);
void detach_db(long db, evaluator_record *ev);
void release_db_slot(long db, evaluator_record *ev);
void db_detach_actions(db_record *record, long db, evaluator_record *ev);
long attached_db_position(s_object *object, int quiet, evaluator_record *ev);
s_object *make_attached_object(long db, evaluator_record *ev);
void add_temp_db(long db, evaluator_record *ev);
void detach_temp_dbs(evaluator_record *ev);
// A database detach_data_frame took off the search list, as it was before:
// enough to put the same record back in the same place.
struct detached_data_frame {
    long position;              // its search position before any went
    long pair[2];               // the regular and the meta database there
    char *name;                 // the record's name, status and counts then
    int32_t status;
    int32_t search_refs[2];
    bool named, identified;     // found by its name, by its identity
    bool off_list = false;      // taken off the list (else its detach stopped midway)
};
// Detaches every database whose attached object is a data frame.  Each is
// noted in *taken before it goes, so that when a detach fails midway the
// list holds all that reattach_data_frames must put back.
void detach_data_frame(evaluator_record *ev, std::vector<detached_data_frame> *taken = nullptr);
// Puts the databases of a detach_data_frame back as they were, in the same
// positions, with the same records and objects.
void reattach_data_frames(const std::vector<detached_data_frame> &taken, evaluator_record *ev);
// 1 when db was attached on the fly and is still listed.
int S_is_temp_db(long db, evaluator_record *ev);

// Method tables after attach and detach.
void db_adjust_methods(long meta_db, int attaching, evaluator_record *ev);
// The warnings of the last attach of meta data that found a damaged list
// of generics or classes (each also given as a warning of that task).
const std::vector<std::string> &meta_list_repairs();
void set_groups_list(evaluator_record *ev);
void reset_generic(s_object *names, evaluator_record *ev);
void detach_generics(s_object *names, long meta_db, evaluator_record *ev);
void set_genericsCleanup();

// The text with $NAME and ${NAME} replaced by environment values.
const char *name_from_shell(const char *text, evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_database(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_module(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *s_unset_generics(s_object *names, s_object *where);
S_EXPORT s_object *S_message_box(s_object *text, s_object *title, s_object *type,
                                 s_object *severity);
}
