// Running programs and shell commands for the front-end services: one
// starter (NewProcess) for programs, shell commands, documents opened with
// the desktop's opener and requests to the graphical front end; the exit
// status of a program waited for is returned, never dropped; emulated pipes
// through temporary files handed to the command as its redirected streams.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/processes.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <S.h>

#include <cstdio>

#include "frontend/services/services.h"

// The command through /bin/sh with START_SHELL, else as it is; the error
// code plus the exit status.
int System(const char *command, int flags);
int dos_system(const char *command, int keep_open, int minimized);
// A stream reading the output of the command ("r") or collecting its input
// ("w"), through a temporary file; null with errno set (EMFILE when the
// eight emulated pipes are all open).
FILE *redir_popen(const char *command, const char *mode);
// Finishes it: the command's exit status, -1 for a stream redir_popen did
// not open.
int redir_pclose(FILE *stream);
// The offsets of the command and of its arguments in a command line, or -1.
int QvFindCommandAndArgsInLine(const char *line, long *command_at, long *args_at);
// The full path of the command shell that runs START_SHELL commands.
const char *GetSystemCmdPath();
// The system's text for an error number, malloc'd (release with free).
char *GetSystemMessage(int code);
// The executable type of a file: 2 (a console program: an executable ELF
// file or script, the only kind here), 0 for anything else.
int QvGetExeFileType(const char *path);
// The full path of a program (a path with a "/" as it is, else searched
// along PATH) into buffer, cut to size - 1 characters: its length with the
// terminating zero, 0 (buffer untouched) when it is not found.
long QvGetExeFullPath(const char *name, char *buffer, size_t size);

extern "C" {
S_EXPORT void S_dos_system(char **command, int *keep_open, int *minimized, int *result);
S_EXPORT long S_GetCommandFromLine(char **line, char **command);
S_EXPORT long S_GetCmdArgsFromLine(char **line, char **arguments);
S_EXPORT void S_GetExeFileType(char **path, int *numeric, char **type);
S_EXPORT long S_GetExeFullPath(char **name, char **path);
}
