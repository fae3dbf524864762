// Services of other subsystems that the session calls.  Those whose owners
// declare them are taken from their headers; the rest are declared here,
// weak, with the signatures the session expects: a missing one is skipped
// (or reported where start-up cannot do without it) until it lands.  Move
// each to its owner's header once it exists there.
#pragma once

#include <S.h>

#include "db/attach.h"
#include "db/commit.h"
#include "db/dbread.h"
#include "db/dbtable.h"
#include "db/search.h"
#include "eval/frames.h"
#include "eval/reload.h"
#include "io/clipboard.h"
#include "language/deparse.h"
#include "storage/engine_heap.h"

struct evaluator_record;

#define KELB_WEAK __attribute__((weak))

// ---- compiled-code interface ----
void ld_init(evaluator_record *ev) KELB_WEAK;
void version2_init(evaluator_record *ev) KELB_WEAK;
void init_interface(evaluator_record *ev) KELB_WEAK;
void init_interfaceCleanup() KELB_WEAK;
extern "C" S_EXPORT int DLL_Unload(int count, char **names) KELB_WEAK;

// ---- language front end ----
void deparse_initCleanup() KELB_WEAK;
void set_indent_posCleanup() KELB_WEAK;

// ---- clean-ups of other modules (SCleanup) ----
void expand_f_tableCleanup(evaluator_record *ev) KELB_WEAK;
void path_infoCleanup() KELB_WEAK;
void classes_initCleanup(evaluator_record *ev) KELB_WEAK;

// ---- front-end services ----
extern "C" S_EXPORT void S_FreeHelpMask(int count, char **names) KELB_WEAK;

// ---- POSIX layer: the library search list ----
int QvDllSearchList_Set(const char *const *names, int flag) KELB_WEAK;
int QvDllSearchList_Add(const char *name, int flag) KELB_WEAK;
int QvDllSearchList_Remove(const char *name, int flag) KELB_WEAK;
int QvDllSearchList_RemoveAll(int flag) KELB_WEAK;
