// Help keyword masks, cached per help file in the folder's state.
#include "frontend/services/help_masks.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "frontend/services/frontend_state.h"
#include "platform/platform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t max_field = 256;

std::string lowered(const char *text) {
    std::string s = text ? text : "";
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads the mask lines into keywords; warns and stops at the first bad one.
void read_mask(FILE *f, const std::string &path, std::unordered_map<std::string, std::string> &keywords) {
    char line[2 * max_field + 8];
    long number = 0;
    while (std::fgets(line, sizeof line, f)) {
        number++;
        size_t n = std::strlen(line);
        bool whole = n > 0 && line[n - 1] == '\n';
        if (whole) line[--n] = 0;
        else if (!std::feof(f)) n = sizeof line;  // longer than any sound entry
        const char *tab = std::strchr(line, '\t');
        bool sound = n < sizeof line && tab && tab != line && static_cast<size_t>(tab - line) <= max_field &&
                     std::strlen(tab + 1) <= max_field && tab[1];
        if (!sound) {
            if (S_evaluator) s_warning(S_evaluator, "Error reading line %ld of help mask file %s", number, path.c_str());
            return;
        }
        keywords[std::string(line, static_cast<size_t>(tab - line))] = tab + 1;
    }
    if (std::ferror(f) && S_evaluator)
        s_warning(S_evaluator, "Error reading line %ld of help mask file %s", number + 1, path.c_str());
}

}  // namespace

std::string default_help_file() {
    const char *home = std::getenv("S_HOME");
    std::string path = home ? home : ".";
    path.append("/cmd/vexal.chm", 14);
    return path;
}

std::string HelpMaskPath(const char *help_file) {
    std::string path = help_file ? help_file : "";
    size_t dot = path.rfind('.');
    size_t slash = path.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    path.append(".hmx", 4);
    return path;
}

bool HelpUnmaskKeyword(const char *help_file, const char *keyword, std::string &real) {
    auto &cache = frontend_st().help_masks;
    std::string key = lowered(help_file);
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::string mask = HelpMaskPath(help_file);
        if (QvAccess(mask.c_str(), 0) != 0) return false;
        auto &keywords = cache[key];
        FILE *f = QvFopen(mask.c_str(), "r");
        if (!f) {
            if (S_evaluator) s_warning(S_evaluator, "Unable to open help mask file %s", mask.c_str());
            return false;
        }
        read_mask(f, mask, keywords);
        std::fclose(f);
        it = cache.find(key);
    }
    auto found = it->second.find(keyword ? keyword : "");
    if (found == it->second.end()) return false;
    real = found->second;
    return true;
}

extern "C" S_EXPORT void S_FreeHelpMask(char **files, int *count) {
    auto &cache = frontend_st().help_masks;
    int n = files && count ? *count : 0;
    if (n <= 0) {
        std::unordered_map<std::string, std::unordered_map<std::string, std::string>>().swap(cache);
        return;
    }
    for (int i = 0; i < n; i++) cache.erase(lowered(files[i]));
}
