// The vocabulary of mathematical annotation: glyph codes of the Symbol
// encoding by name, and the binary operators, accents, large operators,
// relations, group delimiters and extensible pieces the layout recognises.
#pragma once
#ifndef KELB_IN_GRAPHICS_ENGINE
#error "graphics/engine/mathtext/math_tables.h is private to src/graphics/engine/: include graphics/engine/engine.h"
#endif

#include <S.h>

namespace math {

// Codes of the first row whose name is the text of the name object e; 0
// when e is not a name or no row matches.
int symbol_code(s_object *e);
int binary_operator_code(s_object *e);
int accent_code(s_object *e);
int operator_code(s_object *e);
int relation_code(s_object *e);
// A group delimiter by name or first string; otherwise the warning
// "invalid group delimiter" and 0.
int delimiter_code(s_object *e);
// Whether a symbol-table code is drawn as its glyph (letters and a few signs).
bool glyph_drawn(int code);
// Text operators (lim, sup, ...) carry codes above this.
constexpr int text_operator_base = 1000;

// The glyphs of a delimiter built to a size; false for a code with none.
struct extensible {
    int top, extension, bottom, middle;  // middle 0: none
};
bool extensible_pieces(int code, extensible &pieces);

// The names of the symbol table in code order, for tests (count rows).
int symbol_table_size();
const char *symbol_table_name(int row, int *code);

}  // namespace math
