// The entry functions the front end calls: console start-up (KelbWin32),
// the session start-ups (QvMain, QvConnect), running a file or a text as a
// task, the event loop, disconnecting, and the settings a front end makes
// before start-up.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/entry.h is private to src/session/: include session/session.h"
#endif

#include <Kelb.h>
#include <S.h>

#include <string>
#include <vector>

struct evaluator_record;

// The library search list: the defaults, then the caller's names from the
// last to the first, each only when not yet present.
std::vector<std::string> merge_library_list(const char *const *callers);
// True when arg spells key: the first character as given, the rest in any
// case, compared on the key's length.
bool argument_key_is(const char *arg, const char *key);

extern "C" {
S_EXPORT int Kelb(int argc, char **argv, const char *const *libraries);
S_EXPORT int QvWin32Init(int argc, char **argv, const char *const *libraries);
S_EXPORT void QvMain(int argc, char **argv);
S_EXPORT int QvConnect(int argc, char **argv);
S_EXPORT int QvSource(const char *path);
S_EXPORT int QvSyncParseEval(const char *text);
S_EXPORT S_NORETURN void QvNextEvent(void);
S_EXPORT S_NORETURN void QvLocalWhile(void);
S_EXPORT int QvDisconnect(void);
// Ends a console session after its batch files ran: the session-end
// functions, then the exit status 1 when a batch file could not be read or
// one of its tasks failed, else 0.

S_EXPORT void QvSetSilentStartup(int flag);
S_EXPORT int QvSetEventLoopFlag(int flag);
S_EXPORT int QvGetEventLoopFlag(void);
S_EXPORT int QvSetAuditFlag(int flag);
S_EXPORT int QvGetAuditFlag(void);
S_EXPORT int QvGetStdioConsoleStatus(int *status);

S_EXPORT void Kelb_DllSearchList_Set(const char *const *names);
S_EXPORT void Kelb_DllSearchList_Add(const char *name);
S_EXPORT void Kelb_DllSearchList_Remove(const char *name);
S_EXPORT void Kelb_DllSearchList_RemoveAll(void);
S_EXPORT long KelbReadFromPipe(int fd, void *buffer, size_t size);
S_EXPORT void KelbTrace0(const char *text);
S_EXPORT int KelbAssert(int condition);

S_EXPORT int QvInitArgs(int count, char **vector, int capacity, char **out);
S_EXPORT char **QvAddArg(int *count, char **vector, char *argument);
S_EXPORT int QvSetupTextOutputRouting(int out_target, int err_target);
S_EXPORT int QvWin32SetupTextOutputRouting(int out_target, int err_target);
S_EXPORT void S_MallocInfo(int *operation, int *heap, int *argument);
S_EXPORT void S_LocalCleanup(long frame);
}
