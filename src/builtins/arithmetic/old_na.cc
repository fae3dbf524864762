// The conversion of missing values of an older bit pattern to today's NA,
// and the build stamp of the engine.
#include "builtins/arithmetic/old_na.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/core.h"

extern "C" {

void oldNA_newNA(void *data, int32_t *n, char **mode, char **old) {
    evaluator_record *ev = S_evaluator;
    int pattern = 0;
    if (std::sscanf(old[0], "%d", &pattern) != 1) return;
    struct layout {
        const char *name;
        int mode, words;
    } const layouts[] = {{"logical", S_MODE_LGL, 1}, {"integer", S_MODE_INT, 1}, {"single", S_MODE_REAL, 1},
                         {"double", S_MODE_DOUBLE, 2}, {"complex", S_MODE_COMPLEX, 4}};
    const layout *l = nullptr;
    for (const layout &candidate : layouts)
        if (std::strcmp(mode[0], candidate.name) == 0) l = &candidate;
    if (!l) return;
    auto *words = static_cast<uint32_t *>(data);
    for (int32_t i = 0; i < *n; i++) {
        uint32_t *element = words + static_cast<long>(i) * l->words;
        bool old_na = *element == static_cast<uint32_t>(pattern);
        if (l->mode == S_MODE_REAL && !old_na) old_na = test_na(element, S_MODE_REAL, ev) == NA_CODE_NAN;
        if (old_na) set_na(element, l->mode, ev);
    }
}

void S_LoadDate(char **text_out) {
    // "S ", then the build time in the C library's date layout (weekday,
    // month, day, time, year), made once from the compiler's stamp.
    static char stamp[40] = "";
    if (!stamp[0]) {
        std::tm t{};
        char month[4] = "";
        std::sscanf(__DATE__ " " __TIME__, "%3s %d %d %d:%d:%d", month, &t.tm_mday, &t.tm_year, &t.tm_hour,
                    &t.tm_min, &t.tm_sec);
        const char *months = "JanFebMarAprMayJunJulAugSepOctNovDec";
        const char *found = std::strstr(months, month);
        t.tm_mon = found ? static_cast<int>(found - months) / 3 : 0;
        t.tm_year -= 1900;
        t.tm_isdst = -1;
        std::mktime(&t);
        std::strftime(stamp, sizeof stamp, "S %a %b %e %H:%M:%S %Y", &t);
    }
    *text_out = std::strchr(stamp, ' ') + 1;
}

}  // extern "C"
