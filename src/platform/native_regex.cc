// POSIX regular expressions of the C library: the compiled pattern lives in
// a heap record that owns the library's regex_t.
#include "platform/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <regex.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Compiles, runs and frees POSIX patterns; a long search can be moved to a forked child so that it
// can be abandoned. A record from QvRegexCompile serves any number of matches and must go to
// QvRegexFree once.
struct QvRegex {
    regex_t compiled;
};

QvRegex *QvRegexCompile(const char *pattern, bool extended, bool positions, std::string *message) {
    auto *regex = new QvRegex;
    // With REG_NOSUB the library records no offsets, so a pattern compiled without positions must
    // not be asked for them.
    int flags = (extended ? REG_EXTENDED : 0) | (positions ? 0 : REG_NOSUB);
    int code = regcomp(&regex->compiled, pattern, flags);
    if (code == 0) return regex;
    if (message) {
        // The size counts the terminating null, which is dropped again below.
        size_t need = regerror(code, &regex->compiled, nullptr, 0);
        message->assign(need, '\0');
        regerror(code, &regex->compiled, message->data(), need);
        if (!message->empty() && message->back() == '\0') message->pop_back();
    }
    delete regex;  // a failed regcomp leaves nothing to free
    return nullptr;
}

// Offsets are in bytes with the end exclusive: b+ in "abbc" gives 1 and 3. On a miss start and end
// stay untouched, and any regexec error counts as a miss.
bool QvRegexMatch(const QvRegex *regex, const char *text, long *start, long *end) {
    regmatch_t where[1];
    bool want = start && end;
    bool hit = regexec(&regex->compiled, text, want ? 1 : 0, want ? where : nullptr, 0) == 0;
    if (hit && want) {
        *start = static_cast<long>(where[0].rm_so);
        *end = static_cast<long>(where[0].rm_eo);
    }
    return hit;
}

namespace {

// What the child sends back: whether it matched, and where.
struct apart_answer {
    int hit;
    long start, end;
};

constexpr int kPollMilliseconds = 20;

}  // namespace

// regexec cannot be interrupted from within, so the child searches while the parent polls its pipe
// and asks stop. Where no child can be had, the search runs here and cannot be stopped.
QvRegexResult QvRegexMatchStoppable(const QvRegex *regex, const char *text, bool (*stop)(void *), void *data,
                                    long *start, long *end) {
    auto here = [&] { return QvRegexMatch(regex, text, start, end) ? QvRegexResult::hit : QvRegexResult::miss; };
    if (!stop || std::strlen(text) < kQvRegexApartLeast) return here();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0) return here();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return here();
    }
    // The child leaves by _exit, so the parent's exit handlers and buffered output are not run
    // twice.
    if (pid == 0) {
        // The child only searches: an interrupt is the parent's to act on.
        ::signal(SIGINT, SIG_IGN);
        ::close(fds[0]);
        apart_answer a{0, 0, 0};
        a.hit = QvRegexMatch(regex, text, &a.start, &a.end);
        // Without REG_NOSUB off, the offsets may be unset, so they are cleared when the caller
        // wants none.
        if (!(start && end)) a.start = a.end = 0;
        const ssize_t n = ::write(fds[1], &a, sizeof a);
        ::_exit(n == static_cast<ssize_t>(sizeof a) ? 0 : 1);
    }
    ::close(fds[1]);
    apart_answer a{0, 0, 0};
    size_t got = 0;
    bool stopped = false, broken = false;
    // Reads may come in pieces, so bytes are gathered until the whole record is in; stop is asked
    // after each incomplete round, about every 20 ms.
    while (got < sizeof a) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMilliseconds);
        if (ready > 0) {
            const ssize_t n = ::read(fds[0], reinterpret_cast<char *>(&a) + got, sizeof a - got);
            if (n > 0) got += static_cast<size_t>(n);
            else if (n == 0 || errno != EINTR) {
                broken = true;  // the child ended without an answer
                break;
            }
        } else if (ready < 0 && errno != EINTR) {
            broken = true;
            break;
        }
        if (got < sizeof a && stop(data)) {
            stopped = true;
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(fds[0]);
    // Reaps the child on every path, killed or not, so that no zombie stays.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (stopped) return QvRegexResult::stopped;
    // A lost answer is not a miss: unless stop now says so, the search is repeated in this
    // process.
    if (broken) return stop(data) ? QvRegexResult::stopped : here();
    if (a.hit && start && end) {
        *start = a.start;
        *end = a.end;
    }
    return a.hit ? QvRegexResult::hit : QvRegexResult::miss;
}

void QvRegexFree(QvRegex *regex) {
    if (!regex) return;
    regfree(&regex->compiled);
    delete regex;
}
