// History search: the front end counts the matches (510), fills arrays of
// their indices, lengths and group sizes (510 again) and, when it holds the
// history, gives each text (511).  Without a positive direction the groups
// are placed last first, each keeping its own order.
#include "frontend/commands/history.h"

#include "frontend/commands/requests.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The matches in the order the caller sees them.
std::vector<std::string> history_matches(char **lines, int *count, void *a, void *b, void *c, void *d,
                                         int *direction, evaluator_record *ev) {
    if (!gui_application()) s_error(ev, "Customizable S Dialogs not supported in this application");
    bool forward = *direction > 0, front_end_holds = *count < 0;
    auto ask = [&](int32_t *indices, int32_t *lengths, int32_t *groups) {
        return gui_request(510, 10, reinterpret_cast<intptr_t>(lines), static_cast<intptr_t>(*count),
                           reinterpret_cast<intptr_t>(a), reinterpret_cast<intptr_t>(b), reinterpret_cast<intptr_t>(c),
                           reinterpret_cast<intptr_t>(d), static_cast<intptr_t>(forward ? 1 : 0),
                           reinterpret_cast<intptr_t>(indices), reinterpret_cast<intptr_t>(lengths),
                           reinterpret_cast<intptr_t>(groups));
    };
    long n = static_cast<long>(ask(nullptr, nullptr, nullptr));
    if (n <= 0) return {};
    std::vector<int32_t> indices(static_cast<size_t>(n)), lengths(static_cast<size_t>(n)), groups(static_cast<size_t>(n));
    long m = static_cast<long>(ask(indices.data(), front_end_holds ? lengths.data() : nullptr, groups.data()));
    m = std::clamp(m, 0L, n);
    std::vector<std::string> texts;
    for (long i = 0; i < m; i++) {
        uint32_t index = static_cast<uint32_t>(indices[static_cast<size_t>(i)]);
        if (front_end_holds) {
            int32_t len = std::max(lengths[static_cast<size_t>(i)], 0);
            std::string buffer(static_cast<size_t>(len) + 1, '\0');
            gui_request(511, 3, reinterpret_cast<intptr_t>(buffer.data()), static_cast<intptr_t>(indices[static_cast<size_t>(i)]),
                        static_cast<intptr_t>(len));
            texts.push_back(buffer.c_str());
        } else if (index == 0x80000000u) {
            texts.push_back("#~");
        } else {
            texts.push_back(index < static_cast<uint32_t>(*count) ? lines[index] : "");
        }
    }
    std::vector<std::string> ordered;
    if (forward) {
        ordered = texts;
    } else {
        // Groups as runs: a non-zero size starts one of that many matches.
        std::vector<std::vector<std::string>> runs;
        for (long i = 0; i < m;) {
            long g = std::max<long>(groups[static_cast<size_t>(i)], 1);
            runs.emplace_back(texts.begin() + i, texts.begin() + std::min(m, i + g));
            i += g;
        }
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) ordered.insert(ordered.end(), run->begin(), run->end());
    }
    return ordered;
}

}  // namespace

extern "C" S_EXPORT void S_HistSearch(char **lines, int *count, void *a, void *b, void *c, void *d,
                                      int *direction, char **results, int *n_results, void *) {
    evaluator_record *ev = S_evaluator;
    int room = std::max(*n_results, 0);
    *n_results = 0;
    std::vector<std::string> ordered = history_matches(lines, count, a, b, c, d, direction, ev);
    int filled = static_cast<int>(std::min<long>(static_cast<long>(ordered.size()), room));
    for (int i = 0; i < filled; i++) results[i] = c_s_cpy(ordered[static_cast<size_t>(i)].c_str(), ev);
    *n_results = static_cast<int>(ordered.size());
}

extern "C" S_EXPORT s_object *S4_HistSearch(char **lines, int *count, void *a, void *b, void *c, void *d,
                                            int *direction) {
    evaluator_record *ev = S_evaluator;
    std::vector<std::string> ordered = history_matches(lines, count, a, b, c, d, direction, ev);
    s_object *result = alcvec(S_MODE_CHAR, static_cast<long>(ordered.size()), ev);
    for (size_t i = 0; i < ordered.size(); i++) result->value.String[i] = c_s_cpy(ordered[i].c_str(), ev);
    return result;
}
