// Argument rows found by id in the dialog's template; a row's value is the
// text of the control one id above its label.
#include "frontend/services/arg_dialog_rows.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr int FIRST_LABEL = 20;

std::map<int, std::string> texts_by_id(const dialog_template &t) {
    std::map<int, std::string> texts;
    for (size_t i = 0; i < t.control_at.size(); i++) {
        int id = template_control_id(t, i);
        if (id != 0xFFFF && !texts.count(id)) texts[id] = template_control_text(t, i);
    }
    return texts;
}

}  // namespace

arg_dialog_window arg_dialog_window_of(const dialog_template &layout) {
    arg_dialog_window w{layout, {}};
    std::map<int, std::string> texts = texts_by_id(layout);
    int largest = texts.empty() ? 0 : texts.rbegin()->first;
    for (int id = FIRST_LABEL; id <= largest; id += 2) {
        auto value = texts.find(id + 1);
        w.in_use.push_back(value != texts.end() && !value->second.empty());
    }
    return w;
}

long ForArgs(const arg_dialog_window &window, int operation, void *data) {
    std::map<int, std::string> texts = texts_by_id(window.layout);
    int largest = texts.empty() ? 0 : texts.rbegin()->first;
    long count = 0;
    std::string joined;
    for (int id = FIRST_LABEL, row = 0; id <= largest; id += 2, row++) {
        auto label = texts.find(id);
        if (label == texts.end()) continue;
        if (operation == FORARGS_FIND_LABEL) {
            if (data && label->second == static_cast<const char *>(data)) return id;
            continue;
        }
        bool used = static_cast<size_t>(row) < window.in_use.size() && window.in_use[static_cast<size_t>(row)];
        if (!used) continue;
        auto found = texts.find(id + 1);
        const std::string value = found == texts.end() ? "" : found->second;
        if (operation == FORARGS_WRITE) {
            std::string line = label->second + " " + value + "\n";
            if (std::fwrite(line.data(), 1, line.size(), static_cast<FILE *>(data)) != line.size()) return 0;
        } else if (operation == FORARGS_VALUES) {
            static_cast<std::vector<std::string> *>(data)->push_back(value);
            count++;
        } else if (operation == FORARGS_JOIN) {
            if (!joined.empty()) joined += ",";
            joined += label->second == "..." ? value : label->second + "=" + value;
        }
    }
    switch (operation) {
    case FORARGS_WRITE: return 1;
    case FORARGS_VALUES: return count;
    case FORARGS_JOIN:
        *static_cast<std::string *>(data) = joined;
        return static_cast<long>(joined.size());
    default: return 0;
    }
}

int GetArgID(const arg_dialog_window *window, const char *label) {
    if (!label) return 0;
    int fixed = std::strncmp(label, "&Assign results to:", 7) == 0          ? 10
                : std::strncmp(label, "&Save in Commands History", 5) == 0 ? 12
                : QvStrcasecmp(label, "OK") == 0                           ? 1
                : QvStrcasecmp(label, "Cancel") == 0                       ? 2
                : std::strncmp(label, "&Methods", 7) == 0                  ? 13
                : std::strncmp(label, "&Generic", 8) == 0                  ? 14
                                                                           : 0;
    if (!window) return fixed;
    if (fixed) {
        for (size_t i = 0; i < window->layout.control_at.size(); i++)
            if (template_control_id(window->layout, i) == fixed) return fixed;
        return 0;
    }
    return static_cast<int>(ForArgs(*window, FORARGS_FIND_LABEL, const_cast<char *>(label)));
}
