// Programs and shell commands.  A command line is split into its words and
// run without a shell unless a shell is asked for; the files of an emulated
// pipe are opened for the child as its standard input or output, so their
// names (and S_TMP) never become part of a command.
#include "frontend/services/processes.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "frontend/services/frontend_state.h"
#include "frontend/services/paths.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The words of a command line; double quotes group, and are dropped.
std::vector<std::string> split_words(const char *line) {
    std::vector<std::string> words;
    const char *p = line ? line : "";
    while (*p) {
        while (white(*p)) p++;
        if (!*p) break;
        std::string word;
        bool quoted = false;
        for (; *p && (quoted || !white(*p)); p++) {
            if (*p == '"') quoted = !quoted;
            else word += *p;
        }
        words.push_back(word);
    }
    return words;
}

void reap_unwaited() {
    auto &pending = frontend_st().unwaited;
    for (size_t i = 0; i < pending.size();) {
        int status = 0;
        if (QvWaitpid(static_cast<pid_t>(pending[i]), &status, 1 /* WNOHANG */) != 0) pending.erase(pending.begin() + static_cast<long>(i));
        else i++;
    }
}

char *copy_message(const std::string &text) {
    char *m = static_cast<char *>(std::malloc(text.size() + 1));
    if (m) std::memcpy(m, text.c_str(), text.size() + 1);
    return m;
}

bool has_display() {
    const char *x = std::getenv("DISPLAY"), *w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Waits for the child, polling it with the caller's callback in between.
int poll_child(pid_t pid, int *wait_status, process_wait_poll between_polls) {
    for (;;) {
        pid_t r = QvWaitpid(pid, wait_status, 1 /* WNOHANG */);
        if (r == pid) return 0;
        if (r < 0) return errno;
        if (between_polls()) {
            if (QvKill(pid, SIGKILL) != 0 && S_evaluator)
                s_warning(S_evaluator, "Attempt to terminate subprocess failed (TerminateProcess returned %lx).",
                          static_cast<unsigned long>(errno));
            QvWaitpid(pid, wait_status, 0);
            return START_INTERRUPTED;
        }
    }
}

// Runs the words; waits unless asked not to.  0 or the error number.
int run_words(const std::vector<std::string> &words, int flags, const char *input, const char *output,
              int *status, process_wait_poll between_polls = nullptr) {
    if (words.empty()) return ENOENT;
    std::vector<const char *> argv;
    for (const std::string &w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    pid_t pid = 0;
    std::fflush(stdout);
    int rc = QvSpawn(argv.data(), input, output, &pid);
    if (rc != 0) return rc;
    if (flags & START_NO_WAIT) {
        frontend_st().unwaited.push_back(static_cast<long>(pid));
        return 0;
    }
    int wait_status = 0;
    if (between_polls) {
        int rc = poll_child(pid, &wait_status, between_polls);
        if (rc == START_INTERRUPTED) *status = START_INTERRUPTED;
        if (rc != 0) return rc;
    } else if (QvWaitpid(pid, &wait_status, 0) < 0) {
        return errno;
    }
    int code = QvWaitExitStatus(wait_status);
    *status = code;
    return 0;
}

}  // namespace

int QvFindCommandAndArgsInLine(const char *line, long *command_at, long *args_at) {
    if (!line) return -1;
    const char *p = line;
    while (white(*p)) p++;
    if (!*p) return -1;
    *command_at = static_cast<long>(p - line);
    if (*p == '"') {
        const char *close = std::strchr(p + 1, '"');
        if (!close) return -1;
        p = close + 1;
    } else {
        while (*p && !white(*p)) p++;
    }
    while (white(*p)) p++;
    *args_at = static_cast<long>(p - line);
    return 0;
}

void NewProcess(const void *request, int flags, int *error, char **message, int *status,
                process_wait_poll between_polls) {
    evaluator_record *ev = S_evaluator;
    *error = 0;
    *status = 0;
    if (message) *message = nullptr;
    reap_unwaited();
    std::vector<std::string> words;
    std::string text;
    if (flags & START_ASSOCIATION) {
        const association_request *r = static_cast<const association_request *>(request);
        const char *file = r->file;
        while (file && white(*file)) file++;
        const char *target = file && *file ? file : r->parameters;
        // The desktop's opener, where there is a desktop; it knows one verb.
        if (!has_display()) {
            *error = ENOENT;
            if (message) *message = copy_message("No desktop to open documents with (DISPLAY is not set).");
            return;
        }
        words = {"xdg-open", target ? target : ""};
        text = words[1];
    } else {
        text = static_cast<const char *>(request);
        if (flags & START_SHELL) words = {GetSystemCmdPath(), "-c", text};
        else words = split_words(text.c_str());
    }
    if ((flags & START_SYNCHRONOUS) && !(flags & START_NO_WAIT) && ev)
        s_warning(ev, "Unable to run sub-process synchronously (%s); running asynchronously",
                  "synchspawn code not yet implemented");
    int rc = run_words(words, flags, nullptr, nullptr, status, between_polls);
    if (rc == 0) return;
    *error = rc;
    if (rc == START_INTERRUPTED) return;
    if (message) {
        char *text = GetSystemMessage(rc);
        std::string m = text ? text : "";
        std::free(text);
        if (rc == ENOENT) m += "  Full path needed?";
        *message = copy_message(m);
    }
}

const char *GetSystemCmdPath() { return "/bin/sh"; }

char *GetSystemMessage(int code) { return copy_message(std::strerror(code)); }

int QvGetExeFileType(const char *path) {
    int code = 0;
    if (FILE *f = path ? QvFopen(path, "rb") : nullptr) {
        unsigned char head[4] = {0, 0, 0, 0};
        size_t n = std::fread(head, 1, 4, f);
        std::fclose(f);
        bool elf = n == 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
        bool script = n >= 2 && head[0] == '#' && head[1] == '!';
        if ((elf || script) && QvAccess(path, 1) == 0) code = 2;
    }
    return code;
}

long QvGetExeFullPath(const char *name, char *buffer, size_t size) {
    std::string n = name ? name : "";
    std::string found;
    if (n.empty() || !buffer || size == 0) return 0;
    if (n.find('/') != std::string::npos) {
        if (QvAccess(n.c_str(), 1) == 0) found = n;
    } else if (const char *p = std::getenv("PATH")) {
        std::string list = p;
        size_t start = 0;
        while (found.empty() && start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            std::string dir = list.substr(start, end - start);
            std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + n;
            if (QvAccess(candidate.c_str(), 1) == 0) found = candidate;
            start = end + 1;
        }
    }
    if (found.empty()) return 0;
    size_t k = std::min(found.size(), size - 1);
    std::memcpy(buffer, found.data(), k);
    buffer[k] = 0;
    return static_cast<long>(k + 1);
}

int System(const char *command, int flags) {
    int error = 0, status = 0;
    NewProcess(command, flags, &error, nullptr, &status);
    return error + status;
}

int dos_system(const char *command, int keep_open, int minimized) {
    return System(command, START_SHELL | (keep_open ? START_NO_WAIT : 0) | (minimized ? START_MINIMIZED : 0));
}

FILE *redir_popen(const char *command, const char *mode) {
    frontend_state &st = frontend_st();
    if (!command || !mode || (mode[0] != 'r' && mode[0] != 'w')) {
        errno = EINVAL;
        return nullptr;
    }
    int slot = -1;
    for (int i = 0; i < 8 && slot < 0; i++)
        if (!st.pipes[i].stream) slot = i;
    if (slot < 0) {
        errno = EMFILE;
        return nullptr;
    }
    std::string templ = "/tmp/pipe" + std::to_string(slot) + "XXXXXX";
    char *made = S_mktemp(templ.c_str());
    if (!made) return nullptr;
    std::string path = made;
    std::free(made);
    FILE *stream = nullptr;
    if (mode[0] == 'r') {
        int status = 0;
        std::vector<std::string> words = {GetSystemCmdPath(), "-c", command};
        int rc = run_words(words, 0, nullptr, path.c_str(), &status);
        if (rc == 0) stream = QvFopen(path.c_str(), "r");
        if (rc != 0) errno = rc;
    } else {
        stream = QvFopen(path.c_str(), "w");
    }
    if (!stream) {
        int e = errno;
        QvUnlink(path.c_str());
        errno = e;
        return nullptr;
    }
    st.pipes[slot].stream = stream;
    st.pipes[slot].command = command;
    st.pipes[slot].path = path;
    st.pipes[slot].mode = mode[0];
    return stream;
}

int redir_pclose(FILE *stream) {
    frontend_state &st = frontend_st();
    for (auto &pipe : st.pipes) {
        if (!stream || pipe.stream != stream) continue;
        int r = std::fclose(stream);
        if (r == 0 && pipe.mode == 'w') {
            int status = 0;
            std::vector<std::string> words = {GetSystemCmdPath(), "-c", pipe.command};
            int rc = run_words(words, 0, pipe.path.c_str(), nullptr, &status);
            r = rc ? -1 : status;
        }
        QvUnlink(pipe.path.c_str());
        pipe = frontend_state::emulated_pipe{};
        return r;
    }
    return -1;
}

extern "C" {

S_EXPORT void S_dos_system(char **command, int *keep_open, int *minimized, int *result) {
    *result = dos_system(command[0], *keep_open, *minimized);
}

S_EXPORT long S_GetCommandFromLine(char **line, char **command) {
    long at = 0, args = 0;
    if (QvFindCommandAndArgsInLine(line[0], &at, &args) < 0) return -1;
    long end = args;
    while (end > at && white(line[0][end - 1])) end--;
    std::string c(line[0] + at, static_cast<size_t>(end - at));
    command[0] = static_cast<char *>(S_alloc(static_cast<long>(c.size() + 1), 1, S_evaluator));
    std::memcpy(command[0], c.c_str(), c.size() + 1);
    return static_cast<long>(c.size());
}

S_EXPORT long S_GetCmdArgsFromLine(char **line, char **arguments) {
    long at = 0, args = 0;
    if (QvFindCommandAndArgsInLine(line[0], &at, &args) < 0) return -1;
    std::string a(line[0] + args);
    arguments[0] = static_cast<char *>(S_alloc(static_cast<long>(a.size() + 1), 1, S_evaluator));
    std::memcpy(arguments[0], a.c_str(), a.size() + 1);
    return static_cast<long>(a.size());
}

S_EXPORT void S_GetExeFileType(char **path, int *numeric, char **type) {
    evaluator_record *ev = S_evaluator;
    int code = QvGetExeFileType(path[0]);
    static const char *const names[5] = {"", "DOS", "Console", "Win16", "Win32"};
    const char *name = code >= 1 && code <= 4 ? names[code] : "";
    if (*numeric) {
        type[0] = static_cast<char *>(S_alloc(12, 1, ev));
        std::snprintf(type[0], 12, "%d", code);
    } else {
        type[0] = static_cast<char *>(S_alloc(static_cast<long>(std::strlen(name) + 1), 1, ev));
        std::strcpy(type[0], name);
    }
}

S_EXPORT long S_GetExeFullPath(char **name, char **path) {
    char buffer[4096];
    long n = QvGetExeFullPath(name[0], buffer, sizeof buffer);
    if (n == 0) return 0;
    path[0] = static_cast<char *>(S_alloc(n, 1, S_evaluator));
    std::memcpy(path[0], buffer, static_cast<size_t>(n));
    return n;
}

}  // extern "C"
