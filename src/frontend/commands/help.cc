// Help requests 540 to 542.  Without a front end that shows help, the
// keyword is unmasked through the help file's mask and handed back to S,
// which shows the topic's text on the console.
#include "frontend/commands/help.h"

#include "frontend/commands/requests.h"
#include "core/evaluator.h"
#include "frontend/services/help_masks.h"
#include "storage/copy.h"

#include <string>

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
    std::string real;
    if (data[0] && HelpUnmaskKeyword(help_file.c_str(), data[0], real)) data[0] = c_s_cpy(real.c_str(), S_evaluator);
}

S_EXPORT void S_query_for_help(char **file, char **keyword, int *query, int *result, int *) {
    std::string help_file = file[0] && file[0][0] ? file[0] : default_help_file();
    if (gui_application()) {
        intptr_t r = gui_request(541, 3, reinterpret_cast<intptr_t>(help_file.c_str()),
                                 reinterpret_cast<intptr_t>(keyword[0]), static_cast<intptr_t>(*query));
        if (r >= 0) {
            *result = static_cast<int>(r);
            return;
        }
    }
    std::string real;
    *result = keyword[0] && HelpUnmaskKeyword(help_file.c_str(), keyword[0], real) ? 1 : 0;
}

S_EXPORT void S_UpdateHelpIdList(int *a, int *b) {
    if (gui_application()) gui_request(542, 2, static_cast<intptr_t>(*a), static_cast<intptr_t>(*b));
}

}  // extern "C"
