// The console host: hands the command line to the engine.  With "/BATCH"
// files the engine runs them in one session and returns; the host then
// ends the session, with status 1 when a file could not be read or failed.
#include <Kelb.h>

#include <cstdlib>

int main(int argc, char **argv) {
    // The engine writes its scratch files under S_TMPDIR when the working
    // data is no directory; a console session gets the system's.
    if (!std::getenv("S_TMPDIR")) {
        const char *tmp = std::getenv("TMPDIR");
        setenv("S_TMPDIR", tmp && *tmp ? tmp : "/tmp", 1);
    }
    int r = KelbWin32(argc, argv, nullptr);
    if (r == 0) return 1;  // start-up failed; the engine said why
    Kelb_EndSession();
}
