// The class tests' fixture: the language tests' (language_fixture.h) with
// the class system's entries of the upcall table, the meta databases
// answered as empty until a test stands in for them (meta_fixture.h), and
// the built-in classes completed as at start-up; LayerStructureTest gives
// the structure tests' helpers on it.
#pragma once

#include "../builtins/structure_objects.h"
#include "../language/language_fixture.h"

#include "classes/classes.h"

namespace classes_test {

inline void fill_class_entries(s_upcalls &table) {
    classes_install_upcalls(table);
    table.meta_read = [](const char *, long, evaluator_record *) -> s_object * { return nullptr; };
    table.meta_exists = [](const char *, long, evaluator_record *) { return 0; };
    table.meta_describe = [](long, evaluator_record *) { return class_meta_db{}; };
}

inline const bool classes_added = kelb_test::layer_fixture_adds(fill_class_entries, reset_builtin_classes);

}  // namespace classes_test

namespace structure_test {

class LayerStructureTest : public StructureTestOn<kelb_test::LayerTest> {};

}  // namespace structure_test
