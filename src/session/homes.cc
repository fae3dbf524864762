// Home directories and chapters: the environment variables that name the
// installation and project homes, finding the installation home from the
// program's location, and checking and creating chapters.  Failures here do
// not stop start-up; the entry functions decide what an invalid home means.
#include "session/homes.h"

#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Forward slashes, without a trailing double quote and one trailing slash.
std::string clean_path(const char *path) {
    // The quote goes before the slash because a quote at the very end hides the slash in front of
    // it: for C:\s\" the slash is last only once the quote is gone.
    std::string p = path;
    QvStrRemoveLastDoubleQuotePath(p.data());
    // The helper shortens the text in place, which std::string does not notice; the resize brings
    // the length back in step with the terminator before the next call.
    p.resize(std::strlen(p.c_str()));
    QvStrRemoveLastSlashPath(p.data());
    p.resize(std::strlen(p.c_str()));
    QvStrDos2UnixPath(p.data());
    return p;
}

void put_env(const char *name, const std::string &value) {
    std::string pair = std::string(name) + "=" + value;
    QvPutenv(pair.c_str());
}

std::string current_directory() {
    std::string buffer(PATH_MAX, '\0');
    if (!QvGetcwd(buffer.data(), buffer.size())) return std::string();
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::string absolute(const std::string &path) {
    // Joins without tidying: "bin/S" in /home/p gives "/home/p/bin/S". When the current directory
    // can't be read the path comes back still relative.
    if (path.empty() || path[0] == '/') return path;
    std::string cwd = current_directory();
    return cwd.empty() ? path : cwd + "/" + path;
}

bool exists(const std::string &path) { return QvAccess(path.c_str(), 0) == 0; }
bool is_directory(const std::string &path) {
    struct stat st {};
    return QvStat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void show_last_error(const std::string &what) {
    // Takes errno as it stands, so call it straight after the failing call, before another library
    // call can change it.
    std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(errno));
}

// The directory part of a path ("" for none).
std::string directory_of(const std::string &path) {
    // "/opt/s" gives "/opt", "/opt" gives "/" and "S" gives "". The root gives itself again, so a
    // loop climbing with this function needs its own stop there.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string program_path(int argc, char **argv) {
    std::string exe(PATH_MAX, '\0');
    // readlink writes no terminator, so the returned count sets the length of the result. Where
    // the link can't be read, argv[0] is taken instead, relative to the current directory.
    ptrdiff_t n = QvReadlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n > 0) return exe.substr(0, static_cast<size_t>(n));
    return argc > 0 && argv && argv[0] ? absolute(argv[0]) : std::string();
}

}  // namespace

bool is_installation_home(const char *home) {
    return home && *home && exists(std::string(home) + "/" + HOME_MARKER);
}

extern "C" {

S_EXPORT void QvSetSHOMEEnvars(const char *path) {
    if (!path) return;
    // The copy is complete before the environment is changed, so path may itself point to the old
    // value of SHOME or S_HOME.
    std::string p = clean_path(path);
    put_env("S_HOME", p);
    put_env("SHOME", p);
}

S_EXPORT void QvSetHOMEEnvars(const char *path, int also_work) {
    if (!path) return;
    std::string p = clean_path(path);
    put_env("S_PROJ", p);
    const char *home = std::getenv("HOME");
    if (!home || !*home) put_env("HOME", p);
    if (also_work) {
        put_env("S_WORK", p);
        put_env("S_MYSWORK", p);
    }
}

S_EXPORT const char *QvSetSHOME(int argc, char **argv) {
    if (argc < 1 || !argv) return nullptr;
    std::string candidate = directory_of(program_path(argc, argv));
    // For a program /opt/s/bin/S the directories tested are /opt/s/bin, /opt/s, /opt and /, and
    // the nearest one with the marker wins.
    while (!candidate.empty()) {
        if (is_installation_home(candidate.c_str())) {
            QvSetSHOMEEnvars(candidate.c_str());
            return std::getenv("SHOME");
        }
        // The root has been tested by now and is its own parent, so without this stop the loop
        // would not end.
        if (candidate.size() <= 1) break;
        candidate = directory_of(candidate);
    }
    // No fallback to the file-system root: the caller reports the failure.
    return nullptr;
}

S_EXPORT const char *QvGetSHOME(void) { return std::getenv("SHOME"); }

S_EXPORT const char *QvSetHOME(const char *path) {
    std::string home;
    if (path && *path) {
        home = absolute(path);
        if (!exists(home)) {
            std::printf("%s does not exist, it is now created.\n", home.c_str());
            // Flushed at once so that the note comes before an error the next line may print on
            // stderr.
            std::fflush(stdout);
            // One level is created, so the parent must exist. A failure is reported and the
            // variables are set all the same.
            if (QvMkdir(home.c_str(), 0777) != 0) show_last_error(home);
        }
    } else {
        home = current_directory();
        if (home.empty()) show_last_error("current directory");
    }
    if (home.size() < 2 && home != "/") show_last_error(home);
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    QvSetHOMEEnvars(home.c_str(), 1);
    return std::getenv("S_PROJ");
}

S_EXPORT const char *QvGetHOME(void) {
    // An S_PROJ that is set but empty counts as unset. The result is null when HOME is missing
    // too.
    const char *proj = std::getenv("S_PROJ");
    return proj && *proj ? proj : std::getenv("HOME");
}

S_EXPORT void fixup_SHOMEenv(char *path) {
    std::string value;
    if (path) value = path;
    else if (const char *env = std::getenv("SHOME")) value = env;
    else return;
    size_t n = value.size();
    if (n >= 3 && value[n - 2] == ':' && (value[n - 1] == '/' || value[n - 1] == '\\'))
        value.pop_back();
    // The value can have lost a character but not gained one, so it fits back into the caller's
    // buffer.
    if (path) std::memcpy(path, value.c_str(), value.size() + 1);
    else put_env("SHOME", value);
}

S_EXPORT int QvIsValidChapter(const char *path, int need_writable) {
    // Null means the current directory, while an empty string is not a chapter.
    std::string dir = path ? std::string(path) : current_directory();
    if (dir.empty()) return 0;
    std::string data;
    size_t n = dir.size();
    // A path that already ends in a .Data component, in either letter case, is used as it is; the
    // length test keeps dir[n - 6] inside the string. "/p/.Data" stays, "/p/x.Data" becomes
    // "/p/x.Data/.Data".
    if (n >= 6 && QvStrncasecmp(dir.c_str() + n - 5, ".Data", 5) == 0 &&
        (dir[n - 6] == '/' || dir[n - 6] == '\\'))
        data = dir;
    else
        data = dir + (dir.back() == '/' || dir.back() == '\\' ? "" : "/") + ".Data";
    if (!need_writable) return is_directory(data) ? 1 : 0;
    // Mode 2 asks for write permission, and both .Data and its __Meta must grant it.
    return QvAccess(data.c_str(), 2) == 0 && QvAccess((data + "/__Meta").c_str(), 2) == 0 ? 1 : 0;
}

S_EXPORT int QvCreateChapter(const char *path) {
    std::string dir;
    if (path && *path) dir = path;
    else if (const char *home = QvGetHOME(); home && *home) dir = home;
    else dir = current_directory();
    if (dir.empty()) {
        show_last_error("chapter directory");
        return 0;
    }
    if (!exists(dir) && QvMkdir(dir.c_str(), 0777) != 0) show_last_error(dir);
    struct step {
        const char *note, *sub;
    };
    // Parents stand before children, since each mkdir makes one level. Parts that exist are left
    // alone, so a chapter that is partly there is completed by the same loop.
    const step steps[] = {{" Fixup .Data...\n", "/.Data"},
                          {" Fixup __Hhelp...\n", "/.Data/__Hhelp"},
                          {" Fixup __Meta...\n", "/.Data/__Meta"}};
    for (const step &s : steps) {
        QvTrace0(s.note);
        std::string sub = dir + s.sub;
        if (!exists(sub) && QvMkdir(sub.c_str(), 0777) != 0) show_last_error(sub);
    }
    QvTrace0(" Fixup ___nonfi...\n");
    std::string marker = dir + "/.Data/___nonfi";
    if (!exists(marker)) {
        // The mode "w+" would empty an existing file, hence the test before it.
        FILE *f = QvFopen(marker.c_str(), "w+");
        if (f) std::fclose(f);
        else show_last_error(marker);
    }
    return 0;
}

}  // extern "C"
