// System queries.  INI files are read and written as text: "[section]"
// lines, then "key=value" lines; a write goes to a new file beside the old
// one and replaces it, so a failed write leaves the old file whole.
#include "frontend/services/system_queries.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "frontend/services/system_clipboard.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// All blanks gives an empty text before b is used. Otherwise "  a b\r" has a = 2 and b = 4 and
// gives the 3 characters "a b"; dropping "\r" lets files with carriage returns match too.
std::string trimmed(const std::string &s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool same_word(const std::string &a, const std::string &b) { return QvStrcasecmp(a.c_str(), b.c_str()) == 0; }

// Lines lose their line feed but are otherwise untouched, so WriteINIValue can put back those it
// does not change. *ok tells a file that did not open from an empty one.
std::vector<std::string> read_lines(const char *file, bool *ok) {
    std::vector<std::string> lines;
    FILE *f = QvFopen(file, "r");
    *ok = f != nullptr;
    if (!f) return lines;
    char buffer[4096];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, f)) {
        // fgets stops after 4095 characters, so a longer line arrives in pieces and is gathered
        // until one ends in a line feed.
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(f);
    return lines;
}

// The copy, terminator included, is allocated through S_alloc on the evaluator, so it outlives the
// std::string and callers here do not free it.
char *frame_copy(const std::string &text) {
    char *c = static_cast<char *>(S_alloc(static_cast<long>(text.size() + 1), 1, S_evaluator));
    std::memcpy(c, text.c_str(), text.size() + 1);
    return c;
}

}  // namespace

// The first matching key wins, also when the section appears more than once. "key=" gives 0 with
// an empty buffer, unlike the -1 of a key that is not found.
long GetINIValue(char *buffer, long size, const char *key, const char *section, const char *file) {
    if (!buffer || size < 1) return -1;
    // Emptied before the other checks, because S_GetINIValue copies the buffer out even after -1.
    buffer[0] = 0;
    if (!key || !*key || !section || !*section || !file || !*file) return -1;
    bool ok = false;
    std::vector<std::string> lines = read_lines(file, &ok);
    if (!ok) return -1;
    bool inside = false;
    for (const std::string &raw : lines) {
        std::string line = trimmed(raw);
        if (!line.empty() && line[0] == '[') {
            size_t close = line.find(']');
            // For "[a]" close is 2 and substr(1, 1) is "a". A header without "]" matches no
            // section, so the keys under it are skipped.
            inside = close != std::string::npos && same_word(trimmed(line.substr(1, close - 1)), section);
            continue;
        }
        size_t eq = line.find('=');
        if (!inside || eq == std::string::npos || !same_word(trimmed(line.substr(0, eq)), key)) continue;
        std::string value = trimmed(line.substr(eq + 1));
        if (same_word(value, "<null>")) return -1;
        // One place is kept for the terminator: the 261 bytes of S_GetINIValue take at most 260
        // characters.
        size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, value.data(), n);
        buffer[n] = 0;
        return static_cast<long>(n);
    }
    return -1;
}

// Builds the new contents in out, then writes them. done is set once the entry is placed or the
// key removed, so the entry is written at most once and further lines with that key in the section
// are dropped. A missing file gives no lines and is created.
int WriteINIValue(const char *value, const char *key, const char *section, const char *file) {
    if (!key || !*key || !section || !*section || !file || !*file) return 0;
    bool ok = false;
    std::vector<std::string> lines = read_lines(file, &ok);
    std::vector<std::string> out;
    bool inside = false, done = false, seen_section = false;
    // An empty value still writes "key=", while a null one removes the key, so the tests below
    // look at value and not at entry.
    std::string entry = value ? std::string(key) + "=" + value : "";
    for (const std::string &raw : lines) {
        std::string line = trimmed(raw);
        if (!line.empty() && line[0] == '[') {
            // The wanted section ends without the key, so the entry goes in before the next
            // header. This must be tested before inside is updated for that header.
            if (inside && !done && value) {
                out.push_back(entry);
                done = true;
            }
            size_t close = line.find(']');
            inside = close != std::string::npos && same_word(trimmed(line.substr(1, close - 1)), section);
            seen_section = seen_section || inside;
            out.push_back(raw);
            continue;
        }
        size_t eq = line.find('=');
        if (inside && eq != std::string::npos && same_word(trimmed(line.substr(0, eq)), key)) {
            if (value && !done) out.push_back(entry);
            done = true;
            continue;
        }
        out.push_back(raw);
    }
    // If seen_section is set here, the wanted section is the last in the file, since leaving it
    // earlier would have set done; the entry can simply be appended.
    if (value && !done) {
        if (!seen_section) out.push_back("[" + std::string(section) + "]");
        out.push_back(entry);
    }
    std::string fresh = std::string(file) + ".new";
    FILE *f = QvFopen(fresh.c_str(), "w");
    if (!f) return 0;
    bool written = true;
    for (const std::string &line : out) written = written && std::fprintf(f, "%s\n", line.c_str()) >= 0;
    // fclose comes first so that the file is closed even after a failed write. Its result counts
    // too, as buffered text may fail to be written only then.
    written = std::fclose(f) == 0 && written;
    if (!written || std::rename(fresh.c_str(), file) != 0) {
        QvUnlink(fresh.c_str());
        return 0;
    }
    return 1;
}

void WaitCursor(int) {}

std::string S_lf_to_crlf(const char *text) {
    std::string out;
    for (const char *p = text ? text : ""; *p; p++) {
        if (*p == '\n') out += '\r';
        out += *p;
    }
    return out;
}

std::string S_crlf_to_lf(const char *text) {
    std::string out;
    for (const char *p = text ? text : ""; *p; p++) {
        // A lone carriage return stays: "a\r\nb\rc" gives "a\nb\rc". At the last character p[1] is
        // the terminator.
        if (*p == '\r' && p[1] == '\n') continue;
        out += *p;
    }
    return out;
}

int S_copy_text_to_clip(const char *file, const char *text, int add_line_end) {
    std::string data;
    if (file && *file) {
        struct stat st;
        if (QvStat(file, &st) != 0) return 70;
        FILE *f = QvFopen(file, "rb");
        if (!f) return 71;
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
        std::fclose(f);
        // The size was taken before the file was opened, so fewer bytes mean a short read; a file
        // that has grown since is accepted.
        if (data.size() < static_cast<size_t>(st.st_size)) return 72;
        add_line_end = 1;
    } else {
        data = text ? text : "";
    }
    // Files here end their lines with a line feed alone: they are converted
    // as texts are.
    if (add_line_end && (data.empty() || data.back() != '\n')) data += '\n';
    // The line feed is added before the conversion so that it gets its carriage return: "a"
    // becomes "a\r\n", and 4 bytes go out with the terminator.
    std::string block = S_lf_to_crlf(data.c_str());
    return CopyToClipboard(block.c_str(), block.size() + 1, CLIP_FORMAT_TEXT, CLIP_HAND_OVER);
}

extern "C" {

S_EXPORT long S_GetTickCount(int *result) {
    using namespace std::chrono;
    long ms = static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    // The mask keeps *result from going negative; it starts again at 0 every 2^31 milliseconds, a
    // little under 25 days. The returned long is not masked.
    if (result) *result = static_cast<int>(ms & 0x7fffffff);
    return ms;
}

S_EXPORT void S_getVersionPlatform(char **name) { name[0] = frame_copy("Unknown"); }

S_EXPORT int GetVersionPlatform(void) { return -1; }

S_EXPORT int S_IsWin9x(int *flag) { return *flag = GetVersionPlatform() == 1; }

S_EXPORT int S_IsWinNT(int *flag) { return *flag = GetVersionPlatform() == 2; }

S_EXPORT int GetOpSys(void) { return 0; }

S_EXPORT int S_QueryPerformanceCounter(void *counter) {
    if (!counter) return 0;
    using namespace std::chrono;
    int64_t ns = static_cast<int64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
    // The 8 bytes need not be aligned for a 64-bit integer.
    std::memcpy(counter, &ns, sizeof ns);
    return 1;
}

}  // extern "C"

extern char **environ;

extern "C" {

S_EXPORT void S_getdosenv_byname(char **names, int *count, char **values) {
    for (int i = 0; i < *count; i++) {
        std::string wanted = names[i] ? names[i] : "", found;
        for (char **e = environ; e && *e; e++) {
            const char *eq = std::strchr(*e, '=');
            if (!eq) continue;
            size_t n = static_cast<size_t>(eq - *e);
            // The lengths must agree as well, so "HOME" does not match an entry "HOMEPAGE=x". A
            // name that is not found gives an empty text, as a variable set to nothing does.
            if (n == wanted.size() && QvStrncasecmp(*e, wanted.c_str(), n) == 0) {
                found = eq + 1;
                break;
            }
        }
        values[i] = frame_copy(found);
    }
}

S_EXPORT void S_getdosenv_all(char **names, int *n_names, char **values, int *n_values) {
    int room = std::max(std::min(*n_names, *n_values), 0), count = 0;
    for (char **e = environ; e && *e; e++, count++) {
        // Goes on counting without storing, so the caller learns the full number: with room for 10
        // and 40 entries, 10 are filled and both counts become 40.
        if (count >= room) continue;
        const char *eq = std::strchr(*e, '=');
        names[count] = frame_copy(eq ? std::string(*e, static_cast<size_t>(eq - *e)) : std::string(*e));
        values[count] = frame_copy(eq ? eq + 1 : "");
    }
    *n_names = *n_values = count;
}

S_EXPORT long dos_date(char **text) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    // The day, month and time follow the current locale. strftime returns 0 when the text does not
    // fit, which gives an empty text and a length of 0.
    size_t n = std::strftime(buffer, sizeof buffer, "%a %b %d %X %Y", &local);
    text[0] = frame_copy(std::string(buffer, n));
    return static_cast<long>(n);
}

S_EXPORT s_object *dos_sys_stat(void) {
    evaluator_record *ev = S_evaluator;
    static const char *const names[6] = {"vexalver", "vexalexe", "dosver", "stamp", "winver", "winmemfree"};
    s_object *list = alcvec(S_MODE_LIST, 6, ev);
    auto ints = [ev](std::initializer_list<double> v) {
        s_object *x = alcvec(S_MODE_DOUBLE, static_cast<long>(v.size()), ev);
        long i = 0;
        for (double d : v) x->value.Double[i++] = d;
        return x;
    };
    int major = std::atoi(S_RELEASE), minor = 0;
    const char *dash = std::strchr(S_RELEASE, '-');
    // A release "3-4" gives 3 and 4; without a digit after the dash the minor number stays 0.
    if (dash && std::isdigit(static_cast<unsigned char>(dash[1]))) minor = std::atoi(dash + 1);
    s_object *exe = alcvec(S_MODE_CHAR, 1, ev);
    exe->value.String[0] = c_s_cpy("kelb", ev);
    // Sizes are doubles: 64-bit byte counts do not fit the 32-bit integers.
    double free_bytes = static_cast<double>(QvPhysicalMemoryAvailable());
    // The order must match names above, as the loop pairs them by index.
    s_object *parts[6] = {ints({static_cast<double>(major), static_cast<double>(minor)}), exe, ints({0, 0}),
                          ints({static_cast<double>(std::time(nullptr))}), ints({0, 0}), ints({free_bytes})};
    for (int i = 0; i < 6; i++) {
        list->value.tree[i] = parts[i];
        parts[i]->name = make_name(names[i], ev)->value.Char;
    }
    return list;
}

S_EXPORT s_object *S_version_fields(void) {
    evaluator_record *ev = S_evaluator;
    std::string system, release, machine;
    // On failure the three platform fields become empty texts, so the list has its 5 named
    // elements either way.
    if (QvUname(&system, &release, &machine) != 0) system = release = machine = "";
    const char *names[5] = {"release", "version", "platform", "os.release", "machine"};
    std::string values[5] = {S_RELEASE, S_VERSION_TEXT, system, release, machine};
    s_object *list = alcvec(S_MODE_LIST, 5, ev);
    for (int i = 0; i < 5; i++) {
        s_object *x = alcvec(S_MODE_CHAR, 1, ev);
        x->value.String[0] = c_s_cpy(values[i].c_str(), ev);
        x->name = make_name(names[i], ev)->value.Char;
        list->value.tree[i] = x;
    }
    return list;
}

S_EXPORT void S_GetINIValue(char **key, char **section, char **file, char **value, int *length) {
    char buffer[261];
    long n = GetINIValue(buffer, sizeof buffer, key[0], section[0], file[0]);
    value[0] = frame_copy(buffer);
    *length = static_cast<int>(n);
}

// A null value vector or a null first element removes the key.
S_EXPORT void S_WriteINIValue(char **value, char **key, char **section, char **file, int *result) {
    *result = WriteINIValue(value ? value[0] : nullptr, key[0], section[0], file[0]);
}

S_EXPORT void S_write_text_to_clipboard(char **file, char **text, char **message) {
    int status = S_copy_text_to_clip(file ? file[0] : nullptr, text ? text[0] : nullptr, 1);
    const char *why = status == 0 ? ""
                    : status == 70 || status == 71 ? "Unable to open the file for the Clipboard"
                    : status == 72 ? "Unable to read the file for the Clipboard"
                                   : "Unable to put the text on the Clipboard";
    message[0] = frame_copy(why);
}

S_EXPORT void S_read_text_from_clipboard(char **file, char **text, char **message) {
    // Data on the clipboard, but none of it text.
    const int text_format = CLIP_FORMAT_TEXT;
    void *data = nullptr;
    size_t size = 0;
    int found = 0;
    // This call only tests for the format; its data is not used. Other statuses, an empty
    // clipboard among them, are left to the call below, which fetches the text again.
    if (CopyFromClipboard(&data, &size, &text_format, 1, &found) == CLIP_STATUS_NO_FORMAT) {
        message[0] = frame_copy("No text available in Clipboard");
        text[0] = frame_copy("");
        return;
    }
    char *got = nullptr;
    int status = S_safecopy_text_from_clip(&got);
    std::string t = got ? S_crlf_to_lf(got) : "";
    std::free(got);
    message[0] = frame_copy(status ? "Unable to read the Clipboard" : "");
    if (file && file[0] && file[0][0]) {
        FILE *f = QvFopen(file[0], "w");
        // A failure here replaces any message from reading the clipboard. The open is tested
        // first, so fwrite never gets a null file.
        if (!f || std::fwrite(t.data(), 1, t.size(), f) != t.size()) message[0] = frame_copy("Unable to write the file");
        if (f) std::fclose(f);
        text[0] = frame_copy("");
        return;
    }
    text[0] = frame_copy(t);
}

}  // extern "C"
