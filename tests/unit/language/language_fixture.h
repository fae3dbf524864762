// The language tests' fixture: the layer fixture with the layers between
// storage and the language up as well: the I/O layer (io_layer.h) and the
// connection table, the language's own answers in the upcall table (the
// class of a token code, the deparser) and the classes of the language's
// modes.  The parser's internal symbols (.Call, .Internal)
// are made without a routine's address: the load table is above.
#pragma once

#include "../io/io_layer.h"

#include "core/core.h"

#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

namespace language_test {

// The symbol of a routine named by a name or a string.
inline s_object *internal_symbol(s_object *x, long, evaluator_record *ev) {
    const char *text = "";
    if (x && x->mode == S_MODE_NAME) text = x->value.Char;
    else if (x && x->mode == S_MODE_CHAR && x->length > 0) text = x->value.String[0];
    s_object *symbol = New_vector(ev);
    symbol->mode = S_MODE_NULL;
    symbol->length = 0;
    symbol->Class = s_internal_symbol_class();
    symbol->value.Ptr = nullptr;
    symbol->name = make_name(text, ev)->value.Char;
    return symbol;
}

inline void fill_language_entries(s_upcalls &table) {
    language_install_upcalls(table);
    table.internal_symbol = internal_symbol;
}

inline void start_language(evaluator_record *ev) { token_classes_init(ev); }

inline const bool language_added = kelb_test::layer_fixture_adds(fill_language_entries, start_language);

class LanguageTest : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        // The table the last test emptied, made anew with the standard connections.
        if (!ev->stdout_connection) connection_init(ev);
        kelb_test::queued_warnings();
    }
    void TearDown() override {
        // Connections a test opened go.
        connection_initCleanup();
        LayerTest::TearDown();
    }
};

}  // namespace language_test
