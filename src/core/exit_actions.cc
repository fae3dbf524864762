/*
 * Keeps lists of callbacks in three scopes: per frame of an evaluator, for the session, and for
 * unwinding. The frame table hangs off the evaluator record and is made at the first registration,
 * while the other two lists live in the core state, whichever evaluator is passed. Registering a
 * callback already in its list changes nothing, not even its place. Frame and session lists are
 * emptied before they run, last registered first; the unwind list runs in registration order and
 * keeps its entries.
 */
#include "core/exit_actions.h"

#include "core/core_state.h"
#include "core/errors.h"

#include <algorithm>
#include <vector>

// The internal exit actions of one evaluator, per frame number.
struct exit_action_table {
    struct frame_list {
        // Stays true when del_error removes the last action, so an empty list differs from none:
        // del_error warns about an action missing from an existing list, but returns silently for
        // a frame without one.
        bool exists = false;  // a list was made for the frame (the "real list")
        std::vector<s_exit_action> actions;
    };
    std::vector<frame_list> frames;  // index = frame number
};

namespace {

exit_action_table *actions_of(evaluator_record *ev) {
    if (!ev->exit_actions) ev->exit_actions = new exit_action_table;
    return ev->exit_actions;
}

}  // namespace

void add_exit(s_exit_action action, long frame, evaluator_record *ev) {
    if (!action) return;
    // Must come before the range check, which would reject -2.
    if (frame == -2) {
        std::vector<s_exit_action> &session = core_st().session_actions;
        if (std::find(session.begin(), session.end(), action) == session.end()) session.push_back(action);
        return;
    }
    long n = frames_in_use(ev);
    if (frame < 1 || frame > n) {
        if (ev->running)
            s_error(ev, "internal error: trying to set internal exit action in frame %ld, must be "
                        "between 1 and %ld", frame, n);
        s_error(ev, "Trying to set internal exit action in frame %ld when the S evaluator is not "
                    "running", frame);
    }
    if (ev->options && ev->options->check && frame < ev->alloc_frame)
        s_warning(ev, "using storage frame %ld to set exit for frame %ld", ev->alloc_frame, frame);
    exit_action_table *table = actions_of(ev);
    // Slots are indexed by the frame number itself: frame 3 in an empty table gives four slots, 0
    // to 3. The resize may move the slots, so the reference below is taken after it.
    if (table->frames.size() <= static_cast<size_t>(frame))
        table->frames.resize(static_cast<size_t>(frame) + 1);
    auto &list = table->frames[static_cast<size_t>(frame)];
    list.exists = true;
    if (std::find(list.actions.begin(), list.actions.end(), action) == list.actions.end())
        list.actions.push_back(action);
}

void add_error(s_exit_action action, evaluator_record *ev) { add_exit(action, ev->cur_frame, ev); }

int has_error(s_exit_action action, evaluator_record *ev) {
    if (!ev->exit_actions || ev->cur_frame < 0) return 0;
    auto &frames = ev->exit_actions->frames;
    if (static_cast<size_t>(ev->cur_frame) >= frames.size()) return 0;
    auto &list = frames[static_cast<size_t>(ev->cur_frame)];
    return std::find(list.actions.begin(), list.actions.end(), action) != list.actions.end();
}

void del_error(s_exit_action action, evaluator_record *ev) {
    if (!ev->exit_actions || ev->cur_frame < 0) return;
    auto &frames = ev->exit_actions->frames;
    if (static_cast<size_t>(ev->cur_frame) >= frames.size()) return;
    auto &list = frames[static_cast<size_t>(ev->cur_frame)];
    if (!list.exists) return;
    auto it = std::find(list.actions.begin(), list.actions.end(), action);
    if (it == list.actions.end()) {
        s_warning(ev, "C error code to be deleted wasn't set");
        return;
    }
    list.actions.erase(it);
}

void do_C_stop(long frame, evaluator_record *ev) {
    if (frame == -2) {
        end_of_session_actions(ev);
        return;
    }
    if (ev->options && ev->options->check && (frame < 1 || frame > frames_in_use(ev)))
        s_error(ev, "Invalid frame number (%ld) given to do_C_stop", frame);
    if (!ev->exit_actions || frame < 0) return;
    auto &frames = ev->exit_actions->frames;
    if (static_cast<size_t>(frame) >= frames.size()) return;
    auto &list = frames[static_cast<size_t>(frame)];
    if (!list.exists) return;
    // Taken out first, so that each action runs exactly once even when one
    // of them raises an error.
    std::vector<s_exit_action> actions;
    actions.swap(list.actions);
    // The slot is not touched after this line, because an action may call add_exit and so move the
    // slots. What it adds for this same frame waits for a later do_C_stop.
    list.exists = false;
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) (*it)(ev);
}

void end_of_session_actions(evaluator_record *ev) {
    std::vector<s_exit_action> actions;
    actions.swap(core_st().session_actions);
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) (*it)(ev);
}

void add_unwind_action(s_exit_action action, evaluator_record *) {
    if (!action) return;
    std::vector<s_exit_action> &actions = core_st().unwind_actions;
    if (std::find(actions.begin(), actions.end(), action) == actions.end()) actions.push_back(action);
}

void run_unwind_actions(evaluator_record *ev) {
    // By index: an action may add another, which then runs too.
    std::vector<s_exit_action> &actions = core_st().unwind_actions;
    // Adding may move the elements, which would break an iterator but not an index. Nothing is
    // removed, so the next call runs the same actions again.
    for (size_t i = 0; i < actions.size(); i++) actions[i](ev);
}

void exit_actions_clear(evaluator_record *ev) {
    // Drops the lists without running their actions; the table itself stays for reuse.
    if (ev->exit_actions) ev->exit_actions->frames.clear();
}

void exit_actions_free(evaluator_record *ev) {
    delete ev->exit_actions;
    ev->exit_actions = nullptr;
}
