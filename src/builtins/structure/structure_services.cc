// The one installer of the structure entries of the upcall table
// (builtins/structure/structure_services.h).
#include "builtins/structure/structure_services.h"

#include "builtins/strings/string_class.h"
#include "builtins/subscripts/subscript.h"
#include "core/upcalls.h"

void builtins_install_structure_services(s_upcalls &up) {
    subscript_install_services(up);
    string_class_install_services(up);
}
