// Services of other subsystems that the session calls but whose owners have
// not declared them yet.  They are declared weak with the signatures the
// session expects: a missing one is skipped (or reported where start-up
// cannot do without it) until it lands.  Move each to its owner's header
// once it exists there.
#pragma once

#include <S.h>

struct evaluator_record;
struct s_connection;
struct name_table;

#define KELB_WEAK __attribute__((weak))

// ---- object databases (declared by their owner; weak until defined) ----
#include "db/attach.h"
#include "db/commit.h"
#include "db/dbread.h"
#include "db/dbtable.h"
#include "db/search.h"
void init_search(evaluator_record *ev) KELB_WEAK;
void set_groups_list(evaluator_record *ev) KELB_WEAK;
void set_genericsCleanup() KELB_WEAK;
void init_thread_db(evaluator_record *thread_ev, evaluator_record *ev) KELB_WEAK;
long data_clear(long error_code, evaluator_record *ev) KELB_WEAK;
void data_wrap(evaluator_record *ev) KELB_WEAK;
long working_db(evaluator_record *ev) KELB_WEAK;
db_record *db_at(long index) KELB_WEAK;
void SetBootingFlag(int on) KELB_WEAK;
extern "C" S_EXPORT int s_cached_objects_init(void) KELB_WEAK;
extern "C" S_EXPORT long s_unhashed_removeAll(void) KELB_WEAK;

// ---- compiled-code interface ----
void ld_init(evaluator_record *ev) KELB_WEAK;
void version2_init(evaluator_record *ev) KELB_WEAK;
void init_interface(evaluator_record *ev) KELB_WEAK;
void init_interfaceCleanup() KELB_WEAK;
extern "C" S_EXPORT int DLL_Unload(int count, char **names) KELB_WEAK;

// ---- language front end ----
void deparse_init(evaluator_record *ev) KELB_WEAK;
void deparse_initCleanup() KELB_WEAK;
void set_indent_posCleanup() KELB_WEAK;

// ---- clean-ups of other modules (SCleanup) ----
void EvalCleanup(evaluator_record *ev) KELB_WEAK;
void expand_f_tableCleanup(evaluator_record *ev) KELB_WEAK;
void path_infoCleanup() KELB_WEAK;
void insert_search_indexCleanup(evaluator_record *ev) KELB_WEAK;
void alloc_db_tableCleanup(evaluator_record *ev) KELB_WEAK;
void init_searchCleanup() KELB_WEAK;
void classes_initCleanup(evaluator_record *ev) KELB_WEAK;

// ---- reload files ----
void reload_data(evaluator_record *ev) KELB_WEAK;
void reload_connections(evaluator_record *ev) KELB_WEAK;
void reload_sinks(evaluator_record *ev) KELB_WEAK;
void reload_tasks(evaluator_record *ev) KELB_WEAK;
void dump_and_reload(evaluator_record *ev) KELB_WEAK;
int reload_requested() KELB_WEAK;

// ---- connections ----
void eval_init_clipboard(int users) KELB_WEAK;

// ---- front-end services ----
extern "C" S_EXPORT void S_FreeHelpMask(int count, char **names) KELB_WEAK;

// ---- POSIX layer: the library search list ----
int QvDllSearchList_Set(const char *const *names, int flag) KELB_WEAK;
int QvDllSearchList_Add(const char *name, int flag) KELB_WEAK;
int QvDllSearchList_Remove(const char *name, int flag) KELB_WEAK;
int QvDllSearchList_RemoveAll(int flag) KELB_WEAK;
int QvIsValidAddress(const void *address, long size) KELB_WEAK;
long QvMallocInfo(int operation, int heap, long argument) KELB_WEAK;
