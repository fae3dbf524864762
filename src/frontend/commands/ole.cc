// Automation objects owned by the graphical front end: each entry checks its
// arguments and sends one request (0, 0, 10, the operation's name, an S
// object, 0); the front end's answer, copied, is the result.
#include "frontend/commands/ole.h"

#include "frontend/commands/requests.h"
#include "core/core.h"

namespace {

// What an entry sends: the argument itself, or the whole argument list.
enum ole_sends { SEND_ARGUMENT, SEND_LIST };

// Argument checks, by entry.
enum ole_check { CHECK_NAME, CHECK_INSTANCE, CHECK_METHOD, CHECK_GET, CHECK_SET, CHECK_NAMES, CHECK_NONE };

struct ole_entry {
    int32_t code;
    const char *operation;
    ole_check check;
    ole_sends sends;
};

bool given(const s_object *x) { return x && x->mode != S_MODE_MISSING; }

void check_instance(const s_object *x, evaluator_record *ev) {
    if (!given(x) || x->mode != S_MODE_INT || x->length != 1)
        s_error(ev, "Expected an integer argument of length 1 for the instance");
}

void check_arguments(ole_check check, s_object *args, evaluator_record *ev) {
    long n = args->length;
    s_object **a = args->value.tree;
    switch (check) {
    case CHECK_NAME:
        if (n > 1) s_error(ev, "Expected one argument");
        if (n < 1 || !given(a[0]) || a[0]->mode != S_MODE_CHAR || a[0]->length != 1)
            s_error(ev, "Expected a character argument");
        return;
    case CHECK_INSTANCE:
        if (n > 1) s_error(ev, "Expected one  argument");
        check_instance(n ? a[0] : nullptr, ev);
        return;
    case CHECK_METHOD:
        if (n < 2) s_error(ev, "Expected at least 2 arguments");
        check_instance(a[0], ev);
        if (!given(a[1]) || a[1]->mode != S_MODE_CHAR || a[1]->length != 1)
            s_error(ev, "Expected a character argument of length 1 for the method name");
        return;
    case CHECK_GET:
    case CHECK_SET:
        if (n != 2) s_error(ev, "Expected  2 arguments");
        check_instance(a[0], ev);
        if (check == CHECK_GET && (!given(a[1]) || a[1]->mode != S_MODE_CHAR))
            s_error(ev, "Expected a character argument for the property names");
        if (check == CHECK_SET && (!given(a[1]) || a[1]->mode != S_MODE_LIST))
            s_error(ev, "Expected a list argument for the property values");
        return;
    case CHECK_NAMES:
        if (n > 1) s_error(ev, "Expected only 1 argument");
        if (n < 1 || !given(a[0]) || a[0]->mode != S_MODE_CHAR)
            s_error(ev, "Expected  a character vector of function names");
        return;
    case CHECK_NONE:
        return;
    }
}

s_object *ole_request(const ole_entry &entry, s_object *args, evaluator_record *ev) {
    check_arguments(entry.check, args, ev);
    if (!gui_application()) s_error(ev, "Automation objects not supported in this application");
    s_object *sent = entry.sends == SEND_LIST || args->length == 0 ? args : args->value.tree[0];
    intptr_t reply = gui_request(entry.code, 6, intptr_t{0}, intptr_t{0}, intptr_t{10},
                                 reinterpret_cast<intptr_t>(entry.operation), reinterpret_cast<intptr_t>(sent),
                                 intptr_t{0});
    s_object *answer = gui_take_object(reply, ev);
    return answer ? answer : blt_in_NULL;
}

#define OLE_ENTRY(routine, code, operation, check, sends)                                   \
    extern "C" S_EXPORT s_object *routine(s_object *, s_object *args, evaluator_record *ev) { \
        static const ole_entry entry{code, operation, check, sends};                         \
        return ole_request(entry, args, ev);                                                 \
    }

}  // namespace

OLE_ENTRY(S_create_ole_object, 1050, "CreateOleObject", CHECK_NAME, SEND_ARGUMENT)
OLE_ENTRY(S_release_ole_object, 1051, "ReleaseOleObject", CHECK_INSTANCE, SEND_ARGUMENT)
OLE_ENTRY(S_add_ole_reference, 1052, "AddOleReference", CHECK_INSTANCE, SEND_ARGUMENT)
OLE_ENTRY(S_ole_reference_count, 1053, "OleReferenceCount", CHECK_INSTANCE, SEND_ARGUMENT)
OLE_ENTRY(S_call_ole_method, 1054, "CallOleMethod", CHECK_METHOD, SEND_LIST)
OLE_ENTRY(S_get_ole_property, 1055, "GetOleProperty", CHECK_GET, SEND_LIST)
OLE_ENTRY(S_set_ole_property, 1056, "SetOleProperty", CHECK_SET, SEND_LIST)
OLE_ENTRY(S_is_ole_object_valid, 1057, "IsOleObjectValid", CHECK_INSTANCE, SEND_ARGUMENT)
OLE_ENTRY(S_register_ole_object, 1058, "RegisterOleObject", CHECK_NAMES, SEND_ARGUMENT)
OLE_ENTRY(S_unregister_ole_object, 1059, "UnregisterOleObject", CHECK_NAMES, SEND_ARGUMENT)
OLE_ENTRY(S_register_all_ole_objects, 1060, "RegisterAllOleObjects", CHECK_NONE, SEND_LIST)
OLE_ENTRY(S_unregister_all_ole_objects, 1061, "UnregisterAllOleObjects", CHECK_NONE, SEND_LIST)
OLE_ENTRY(S_rebuild_type_library, 1062, "RebuildTypeLibrary", CHECK_NONE, SEND_LIST)
OLE_ENTRY(S_destroy_type_library, 1063, "DestroyTypeLibrary", CHECK_NONE, SEND_LIST)
OLE_ENTRY(S_rebuild_html_library, 1064, "RebuildHTMLLibrary", CHECK_NONE, SEND_LIST)
