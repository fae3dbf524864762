// Requests to a graphical front end and the objects it answers with.  The
// reply word is pointer-sized end to end, so an object address above 4 GiB
// comes back whole; the object stays the front end's until it is released.
#include "frontend/commands/requests.h"

#include "core/core.h"
#include "io/io.h"
#include "storage/storage.h"

#include <cstdarg>
#include <vector>

namespace {

// Deeper than this a front end's answer is taken for a cycle.
constexpr int max_reply_depth = 64;

bool known_mode(int32_t mode) {
    switch (mode) {
    case S_MODE_NULL: case S_MODE_LGL: case S_MODE_INT: case S_MODE_REAL:
    case S_MODE_DOUBLE: case S_MODE_CHAR: case S_MODE_LIST: case S_MODE_COMPLEX:
    case S_MODE_RAW:
        return true;
    default:
        return false;
    }
}

// Why the object cannot be taken, or null when it can.
const char *reply_fault(const s_object *x, int depth) {
    if (depth > max_reply_depth) return "is nested too deeply";
    if (x->Type != S_TYPE_OBJECT) return "is not a live object";
    if (!known_mode(x->mode)) return "has an unknown mode";
    if (x->length < 0 || x->length > x->nalloc) return "has a length beyond its storage";
    if (x->length > 0 && !x->value.Ptr) return "has no values";
    if (x->mode == S_MODE_CHAR)
        for (int32_t i = 0; i < x->length; i++)
            if (!x->value.String[i]) return "has a missing string";
    if (x->mode == S_MODE_LIST)
        for (int32_t i = 0; i < x->length; i++) {
            const s_object *e = x->value.tree[i];
            if (!e) return "has a missing element";
            if (const char *why = reply_fault(e, depth + 1)) return why;
        }
    return nullptr;
}

}  // namespace

bool gui_application() { return io_is_ui_app("v+gui") != 0; }

intptr_t gui_request(int32_t code, int32_t count, ...) {
    std::vector<intptr_t> words(count > 0 ? static_cast<size_t>(count) : 0);
    va_list ap;
    va_start(ap, count);
    for (int32_t i = 0; i < count; i++) words[static_cast<size_t>(i)] = va_arg(ap, intptr_t);
    va_end(ap);
    return S_SendClientRequest(code, count, words.empty() ? nullptr : words.data());
}

void SGUIFreeZarnObject(s_object *object) {
    if (object && gui_application())
        gui_request(GUI_RELEASE_OBJECT, 1, reinterpret_cast<intptr_t>(object));
}

s_object *gui_take_object(intptr_t reply, evaluator_record *ev) {
    if (reply == 0) return nullptr;
    // A small word is a status, not an address.
    if (reply > 0 && reply < 65536) s_error(ev, "The front end's answer is not an object");
    s_object *theirs = reinterpret_cast<s_object *>(reply);
    if (const char *why = reply_fault(theirs, 0)) {
        SGUIFreeZarnObject(theirs);
        s_error(ev, "The front end's answer %s", why);
    }
    s_object *ours = copy_lev(theirs, 1, nullptr, ev);
    SGUIFreeZarnObject(theirs);
    return ours;
}
