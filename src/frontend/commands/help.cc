// Help requests 540 to 542.  Without a front end that shows help, the
// keyword is unmasked through the help file's mask and handed back to S,
// which shows the topic's text on the console.
#include "frontend/commands/help.h"

#include "frontend/commands/requests.h"
#include "core/evaluator.h"
#include "frontend/services/services.h"
#include "storage/storage.h"

#include <string>

int MapWinHelpCmdToHtmlHelpCmd(int command, const char *keyword, long number, html_help_request *out) {
    html_help_request r;
    r.keyword = keyword ? keyword : "";
    r.number = number;
    switch (command) {
    case WINHELP_CONTEXT: r.command = HH_HELP_CONTEXT; break;
    case WINHELP_QUIT: r.command = HH_CLOSE_ALL; r.number = 0; r.keyword.clear(); break;
    case WINHELP_CONTENTS: r.command = HH_DISPLAY_INDEX; break;
    case WINHELP_FINDER: r.command = number == 0 && r.keyword.empty() ? HH_DISPLAY_TOC : HH_DISPLAY_TOPIC; break;
    case WINHELP_KEY: r.command = HH_KEYWORD_LOOKUP; break;
    case WINHELP_PARTIALKEY: r.command = HH_DISPLAY_SEARCH; break;
    case WINHELP_MULTIKEY: r.command = HH_ALINK_LOOKUP; break;
    default: return 0;
    }
    if (out) *out = r;
    return 1;
}

int ConvertWinHelpCmdToHtmlHelpCmd(int command, const char *keyword, long number, html_help_request *out) {
    if (command == WINHELP_CONTENTS) {
        if (out) *out = html_help_request{HH_DISPLAY_INDEX, keyword ? keyword : "", number};
        return 1;
    }
    if (keyword && *keyword) command = WINHELP_MULTIKEY;
    return MapWinHelpCmdToHtmlHelpCmd(command, keyword, number, out);
}

void CleanupHelpInfo(html_help_request *request) {
    if (request) *request = html_help_request{};
}

namespace {

// The file, or the default one, and the keyword unmasked through its mask.
std::string unmasked(const char *file, const char *keyword, std::string *help_file, bool *known = nullptr) {
    *help_file = file && *file ? file : default_help_file();
    std::string real;
    bool found = keyword && HelpUnmaskKeyword(help_file->c_str(), keyword, real);
    if (known) *known = found;
    return found ? real : keyword ? keyword : "";
}

}  // namespace

int CallWinHelp(int command, const char *file, const char *data, std::string *topic) {
    std::string help_file;
    std::string keyword = unmasked(file, data, &help_file);
    html_help_request request;
    if (!ConvertWinHelpCmdToHtmlHelpCmd(command, keyword.c_str(), 0, &request)) return 0;
    if (topic) *topic = request.keyword;
    CleanupHelpInfo(&request);
    return 1;
}

int QueryWinHelp(const char *file, const char *keyword, int query, int partial, QUERY_MODE_RESULTS *results) {
    std::string help_file;
    bool known = false;
    std::string real = unmasked(file, keyword, &help_file, &known);
    html_help_request request;
    ConvertWinHelpCmdToHtmlHelpCmd(partial ? WINHELP_PARTIALKEY : WINHELP_KEY, real.c_str(), 0, &request);
    if (results) results->query = query;
    CleanupHelpInfo(&request);
    return known ? 1 : 0;
}

extern "C" {

S_EXPORT void S_call_for_help(int *command, char **file, char **data, int *shown) {
    int code = *command == 0 ? 261 : *command;
    std::string help_file = file[0] && file[0][0] ? file[0] : default_help_file();
    *shown = 0;
    if (gui_application() &&
        gui_request(540, 3, static_cast<intptr_t>(code), reinterpret_cast<intptr_t>(help_file.c_str()),
                    reinterpret_cast<intptr_t>(data[0])) != 0) {
        *shown = 1;
        return;
    }
    std::string topic;
    if (data[0] && CallWinHelp(code, help_file.c_str(), data[0], &topic)) data[0] = c_s_cpy(topic.c_str(), S_evaluator);
}

S_EXPORT void S_query_for_help(char **file, char **keyword, int *query, int *result, int *partial) {
    std::string help_file = file[0] && file[0][0] ? file[0] : default_help_file();
    if (gui_application()) {
        intptr_t r = gui_request(541, 3, reinterpret_cast<intptr_t>(help_file.c_str()),
                                 reinterpret_cast<intptr_t>(keyword[0]), static_cast<intptr_t>(*query));
        if (r >= 0) {
            *result = static_cast<int>(r);
            return;
        }
    }
    *result = keyword[0] ? QueryWinHelp(help_file.c_str(), keyword[0], *query, *partial) : 0;
}

S_EXPORT void S_UpdateHelpIdList(int *a, int *b) {
    if (gui_application()) gui_request(542, 2, static_cast<intptr_t>(*a), static_cast<intptr_t>(*b));
}

}  // extern "C"
