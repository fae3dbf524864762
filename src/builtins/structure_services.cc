// The one installer of the structure entries of the upcall table
// (builtins/structure_services.h).
#include "builtins/structure_services.h"

#include "builtins/string_class.h"
#include "builtins/subscript.h"
#include "core/upcalls.h"

void builtins_install_structure_services(s_upcalls &up) {
    subscript_install_services(up);
    string_class_install_services(up);
}
