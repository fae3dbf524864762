// The built-in routines' native file and process services.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>



// Creates files exclusively and turns wait statuses into shell-style exit numbers.
int QvCreateNewFile(const char *path) {
    // O_EXCL makes the existence test and the creation one step, so two processes cannot both
    // succeed.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    ::close(fd);
    return 0;
}

int QvWaitExitStatus(int wait_status) {
    if (wait_status == -1) return -1;
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    // A child killed by signal 9 gives 128 + 9 = 137.
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return -1;
}
