// Home directories and chapters at start-up: the installation home (SHOME,
// S_HOME), the project home (S_PROJ, S_WORK, S_MYSWORK) and the chapters
// (a directory with .Data, .Data/__Meta, .Data/__Hhelp, .Data/___nonfi).
#pragma once
#ifndef KELB_IN_SESSION
#error "session/homes.h is private to src/session/: include session/session.h"
#endif

#include <S.h>
#include "session/session.h"

// The file every installation home holds.
inline constexpr const char *HOME_MARKER = "library/main/.Data/__Objects";

extern "C" {
// Sets S_HOME and SHOME (forward slashes, no trailing quote or slash).
S_EXPORT void QvSetSHOMEEnvars(const char *path);
// Sets S_PROJ (and S_WORK, S_MYSWORK with also_work); HOME only when the
// environment has none, so child processes keep the user's own HOME.
S_EXPORT void QvSetHOMEEnvars(const char *path, int also_work);
// Finds the installation home from the program's directory upwards; null
// when no directory there holds HOME_MARKER.
S_EXPORT const char *QvSetSHOME(int argc, char **argv);
S_EXPORT const char *QvGetSHOME(void);
// Makes path (created when missing), or the current directory, the project
// home; returns it (the value of S_PROJ).
S_EXPORT const char *QvSetHOME(const char *path);
// The project home: S_PROJ, else HOME.
S_EXPORT const char *QvGetHOME(void);
// A drive root loses its trailing separator (D:/ becomes D:).  With null,
// works on SHOME in the environment.
S_EXPORT void fixup_SHOMEenv(char *path);
}

// True when home/HOME_MARKER exists.
bool is_installation_home(const char *home);
