// The password file: one entry a line, the name and the password separated
// by a tab, with backslash escapes for backslash, tab, line feed and carriage
// return.  A link is refused, and the mode and owner are checked on the
// open descriptor, so the file checked is the file read.
#include "data/import/credential_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/platform.h"

namespace {

std::string escape(const std::string &s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
    return out;
}

std::string unescape(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char ch = s[++i];
        out += ch == 't' ? '\t' : ch == 'n' ? '\n' : ch == 'r' ? '\r' : ch;
    }
    return out;
}

void set_error(std::string *error, std::string why) {
    if (error) *error = std::move(why);
}

// The directory of the file, made (mode 0700) when missing.
bool make_parent(const std::string &path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string dir = path.substr(0, at);
        if (QvMkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Reads the entries: 1 read, 0 no file, -1 refused or unreadable.
int read_entries(const std::string &path, std::map<std::string, std::string> *entries, std::string *error) {
    struct stat st;
    if (QvLstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return 0;
        set_error(error, "Cannot read the password file " + path + ": " + std::strerror(errno));
        return -1;
    }
    const int fd = S_ISLNK(st.st_mode) ? -1 : QvOpenAs(path.c_str(), qv_open::read);
    if (fd < 0 || QvFstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != QvGeteuid() ||
        (st.st_mode & 077) != 0) {
        if (fd >= 0) QvCloseFile(fd);
        set_error(error, "The password file " + path +
                             " is refused: it must be a plain file of yours that only you may read or write (mode 0600)");
        return -1;
    }
    std::string text;
    char buf[4096];
    long n;
    while ((n = QvReadSome(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    QvCloseFile(fd);
    if (n < 0) {
        set_error(error, "Cannot read the password file " + path);
        return -1;
    }
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) (*entries)[unescape(line.substr(0, tab))] = unescape(line.substr(tab + 1));
        at = end + 1;
    }
    return 1;
}

bool write_all(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        const long n = QvWriteSome(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string credential_store_path() {
    if (const char *p = std::getenv("KELB_CREDENTIALS"); p && *p) return p;
    if (const char *x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/kelb/datasource-passwords";
    if (const char *h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/kelb/datasource-passwords";
    return "";
}

int credential_get(const std::string &name, std::string *password, std::string *error) {
    const std::string path = credential_store_path();
    if (path.empty()) return 0;
    std::map<std::string, std::string> entries;
    const int rc = read_entries(path, &entries, error);
    if (rc <= 0) return rc;
    auto it = entries.find(name);
    if (it == entries.end()) return 0;
    if (password) *password = it->second;
    return 1;
}

int credential_put(const std::string &name, const std::string &password, std::string *error) {
    const std::string path = credential_store_path();
    if (path.empty()) {
        set_error(error, "No place for the password file: neither HOME nor XDG_CONFIG_HOME is set");
        return 0;
    }
    std::map<std::string, std::string> entries;
    const int rc = read_entries(path, &entries, error);
    if (rc < 0) return 0;
    if (password.empty()) {
        if (rc == 0 || !entries.erase(name)) return 1;
    } else {
        entries[name] = password;
    }
    if (!make_parent(path)) {
        set_error(error, "Cannot make the directory of the password file " + path);
        return 0;
    }
    std::string text;
    for (const auto &[key, value] : entries) text += escape(key) + '\t' + escape(value) + '\n';
    // A new file beside the old one, created exclusively (O_EXCL) with mode
    // 0600, then renamed over it: a reader never sees half a file, and no
    // moment exists where the passwords lie in a file others may read.
    const std::string dir = path.substr(0, path.rfind('/'));
    char *fresh = nullptr;
    const int fd = QvMakeTempFile(dir.c_str(), "datasource-passwords.", &fresh);
    if (fd < 0) {
        set_error(error, "Cannot create the password file in " + dir + ": " + std::strerror(errno));
        return 0;
    }
    const std::string made = fresh;
    std::free(fresh);
    const bool ok = write_all(fd, text) && QvSyncFile(fd) == 0;
    if (QvCloseFile(fd) != 0 || !ok || QvRename(made.c_str(), path.c_str()) != 0) {
        QvUnlink(made.c_str());
        set_error(error, "Cannot write the password file " + path);
        return 0;
    }
    return 1;
}
