// The console host: hands the command line to the engine.  With "/BATCH"
// files the engine runs them in one session and returns; the host then
// ends the session, with status 1 when a file could not be read or failed.
#include <S.h>

#include <cstdio>

extern "C" {
int KelbWin32(int argc, char **argv, const char *const *libraries);
S_NORETURN void Kelb_EndSession(void);
}

int main(int argc, char **argv) {
    int r = KelbWin32(argc, argv, nullptr);
    if (r == 0) return 1;  // start-up failed; the engine said why
    Kelb_EndSession();
}
