// Automation objects of the graphical front end: the .Internal entries of
// create.ole.object, get.ole.property, set.ole.property, call.ole.method,
// release.ole.object and the registration requests.
#pragma once

#include <S.h>

struct evaluator_record;

extern "C" {
S_EXPORT s_object *S_create_ole_object(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_release_ole_object(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_add_ole_reference(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_ole_reference_count(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_call_ole_method(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_get_ole_property(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_set_ole_property(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_is_ole_object_valid(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_register_ole_object(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_unregister_ole_object(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_register_all_ole_objects(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_unregister_all_ole_objects(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_rebuild_type_library(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_destroy_type_library(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_rebuild_html_library(s_object *call, s_object *args, evaluator_record *ev);
}
