/* The entry functions a console host calls: start-up with the command line
   (NAME=value words, "/BATCH" files) and the end of the session. */
#ifndef KELB_H
#define KELB_H

#include <S.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the engine; with "/BATCH" files it runs them in one session and
   returns, otherwise it runs the session.  0 when start-up failed. */
S_EXPORT int KelbWin32(int argc, char **argv, const char *const *libraries);
/* Ends the session (end-of-session actions, commit, status of a batch run). */
S_EXPORT S_NORETURN void Kelb_EndSession(void);

#ifdef __cplusplus
}
#endif

#endif
