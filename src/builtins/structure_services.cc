// The one installer of the structure services (builtins/structure_services.h).
#include "builtins/structure_services.h"

#include "builtins/string_class.h"
#include "builtins/subscript.h"

void builtins_install_structure_services() {
    structure_services services{};
    subscript_install_services(services);
    string_class_install_services(services);
    set_structure_services(&services);
}
