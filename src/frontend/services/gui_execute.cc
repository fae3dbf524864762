// GUI execution texts.  A text already collected is not added again, and
// the texts are raised as they stand, never as format strings.
#include "frontend/services/gui_execute.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "frontend/services/frontend_state.h"
#include "platform/platform.h"

#include <ctime>

namespace {

void collect(std::string &into, bool &has, const char *text) {
    std::string t = text ? text : "";
    if (has && into.find(t) != std::string::npos) return;
    if (has && !into.empty()) into += '\n';
    into += t;
    has = true;
}

}  // namespace

extern "C" {

S_EXPORT s_object *S_BeginGUIExecute(void) {
    frontend_state &st = frontend_st();
    st.gui_error.clear();
    st.gui_warning.clear();
    st.gui_has_error = st.gui_has_warning = false;
    st.gui_executing = true;
    return blt_in_NULL;
}

S_EXPORT void S_AddGUIErrorString(char **text, int *is_error) {
    frontend_state &st = frontend_st();
    if (!st.gui_executing || !text) return;
    if (*is_error) collect(st.gui_error, st.gui_has_error, text[0]);
    else collect(st.gui_warning, st.gui_has_warning, text[0]);
}

S_EXPORT s_object *S_EndGUIExecute(void) {
    evaluator_record *ev = S_evaluator;
    frontend_state &st = frontend_st();
    st.gui_executing = false;
    if (st.gui_has_warning) {
        std::string w;
        w.swap(st.gui_warning);
        st.gui_has_warning = false;
        s_warning(ev, "%s", w.c_str());
    }
    // The error text is kept until the next begin.
    if (st.gui_has_error) s_error(ev, "%s", st.gui_error.c_str());
    return blt_in_NULL;
}

S_EXPORT long S_get_time(int *result) {
    long now = static_cast<long>(std::time(nullptr));
    if (result) *result = static_cast<int>(now);
    return now;
}

}  // extern "C"
