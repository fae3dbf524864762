// The constant name tables of mathematical annotation and their lookups.
// Every table ends with a row of code 0; lookups are linear from the first
// row, by exact (case-sensitive) text.
#include "graphics/engine/mathtext/math_tables.h"

#include <cstring>

#include "graphics/engine/mathtext/math_layout.h"

namespace math {
namespace {

// Turns the text of a parsed name or string into an integer code, and tells how some of those
// codes are drawn. Four row tables share one scan, while the symbol names and their codes sit in
// two parallel arrays with a loop of their own. A delimiter takes two steps: its text becomes a
// code, and that code then yields the pieces from which a tall one is stacked. A result of 0 means
// no match throughout, so no real row may carry it.
struct row {
    const char *name;
    int code;
};

// The glyphs of the Symbol encoding from 32 to 254 but logicalnot (216),
// in code order; the digits are named "0" to "9".
constexpr const char *symbol_names[] = {
    "space", "exclam", "universal", "numbersign", "existential", "percent", "ampersand", "suchthat",
    "parenleft", "parenright", "asteriskmath", "plus", "comma", "minus", "period", "slash", "0", "1", "2",
    "3", "4", "5", "6", "7", "8", "9", "colon", "semicolon", "less", "equal", "greater", "question",
    "congruent", "Alpha", "Beta", "Chi", "Delta", "Epsilon", "Phi", "Gamma", "Eta", "Iota", "theta1",
    "Kappa", "Lambda", "Mu", "Nu", "Omicron", "Pi", "Theta", "Rho", "Sigma", "Tau", "Upsilon", "sigma1",
    "Omega", "Xi", "Psi", "Zeta", "bracketleft", "therefore", "bracketright", "perpendicular",
    "underscore", "radicalex", "alpha", "beta", "chi", "delta", "epsilon", "phi", "gamma", "eta", "iota",
    "phi1", "kappa", "lambda", "mu", "nu", "omicron", "pi", "theta", "rho", "sigma", "tau", "upsilon",
    "omega1", "omega", "xi", "psi", "zeta", "braceleft", "bar", "braceright", "similar", "Upsilon1",
    "minute", "lessequal", "fraction", "infinity", "florin", "club", "diamond", "heart", "spade",
    "arrowboth", "arrowleft", "arrowup", "arrowright", "arrowdown", "degree", "plusminus", "second",
    "greaterequal", "multiply", "proportional", "partialdiff", "bullet", "divide", "notequal",
    "equivalence", "approxequal", "ellipsis", "arrowvertex", "arrowhorizex", "carriagereturn", "aleph",
    "Ifraktur", "Rfraktur", "weierstrass", "circlemultiply", "circleplus", "emptyset", "intersection",
    "union", "propersuperset", "reflexsuperset", "notsubset", "propersubset", "reflexsubset", "element",
    "notelement", "angle", "gradient", "registerserif", "copyrightserif", "trademarkserif", "product",
    "radical", "dotmath", "logicaland", "logicalor", "arrowdblboth", "arrowdblleft", "arrowdblup",
    "arrowdblright", "arrowdbldown", "lozenge", "angleleft", "registersans", "copyrightsans",
    "trademarksans", "summation", "parenlefttp", "parenleftex", "parenleftbt", "bracketlefttp",
    "bracketleftex", "bracketleftbt", "bracelefttp", "braceleftmid", "braceleftbt", "braceex",
    "angleright", "integral", "integraltp", "integralex", "integralbt", "parenrighttp", "parenrightex",
    "parenrightbt", "bracketrighttp", "bracketrightex", "bracketrightbt", "bracerighttp",
    "bracerightmid", "bracerightbt"};
// symbol_codes is paired with this array by index alone, so a name added, dropped or moved here
// needs the same change there. The asserts compare the counts but not the order: index 99 must be
// infinity here and 165 there.
constexpr int symbol_count = sizeof symbol_names / sizeof symbol_names[0];
// 95 codes from 32 to 126, 78 from 161 to 239 without 216, and 14 from 241 to 254 make 187.
static_assert(symbol_count == 187);

// Codes of the Symbol encoding that carry a glyph (from 32 on), in order;
// the positions 127-160 and 240 are empty in the encoding, 216 is left out.
constexpr int symbol_codes[] = {
    32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,
    52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,
    72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,
    92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 161, 162, 163, 164, 165,
    166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185,
    186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205,
    206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226,
    227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 241, 242, 243, 244, 245, 246, 247,
    248, 249, 250, 251, 252, 253, 254};
static_assert(sizeof symbol_codes / sizeof symbol_codes[0] == symbol_count);

constexpr row binary_operators[] = {{"*", 42},    {"+", 43},    {"-", 45},    {"/", 47},
                                    {":", 58},    {"%+-%", 177}, {"%*%", 180}, {"%/%", 184},
                                    {"%intersection%", 199},     {"%union%", 200}, {nullptr, 0}};

// 94 and 126 are the ASCII codes of ^ and ~. The symbol table gives the same numbers to
// perpendicular and similar, so an accent code cannot be turned back into its name there.
constexpr row accents[] = {{"hat", 94}, {"ring", 176}, {"tilde", 126}, {nullptr, 0}};

// Two kinds of code share this table: 199, 200, 213 and 229 also occur in symbol_codes, while 1001
// to 1007 lie above text_operator_base and stand for words, not glyphs.
constexpr row operators[] = {{"prod", 213},   {"sum", 229},    {"union", 200},  {"intersect", 199},
                             {"lim", 1001},   {"liminf", 1002}, {"limsup", 1003}, {"inf", 1004},
                             {"sup", 1005},   {"min", 1006},   {"max", 1007},   {nullptr, 0}};

constexpr row relations[] = {
    {"<", 60},       {"==", 61},          {">", 62},          {"%=~%", 64},        {"!=", 185},
    {"<=", 163},     {">=", 179},         {"%==%", 186},      {"%~~%", 187},       {"%<->%", 171},
    {"%<-%", 172},   {"%up%", 173},       {"%->%", 174},      {"%down%", 175},     {"%<=>%", 219},
    {"%<=%", 220},   {"%dblup%", 221},    {"%prop%", 181},    {"%=>%", 222},       {"%dbldown%", 223},
    {"%supset%", 201}, {"%supseteq%", 202}, {"%notsubset%", 203}, {"%subset%", 204}, {"%subseteq%", 205},
    {"%in%", 206},   {"%notin%", 207},    {nullptr, 0}};
static_assert(sizeof relations / sizeof relations[0] == 28);

int lookup(const row *table, s_object *e) {
    if (!e || e->mode != S_MODE_NAME || !e->value.Char) return 0;
    // The code is tested before the name is read, so strcmp never meets the null name of the
    // closing row.
    for (const row *r = table; r->code != 0; r++)
        if (std::strcmp(r->name, e->value.Char) == 0) return r->code;
    return 0;
}

}  // namespace

int symbol_code(s_object *e) {
    if (!e || e->mode != S_MODE_NAME || !e->value.Char) return 0;
    // The symbol names have no closing row, so lookup cannot scan them and the count bounds the
    // loop. For alpha it stops at index 65 and returns symbol_codes[65], which is 97.
    for (int i = 0; i < symbol_count; i++)
        if (std::strcmp(symbol_names[i], e->value.Char) == 0) return symbol_codes[i];
    return 0;
}
int binary_operator_code(s_object *e) { return lookup(binary_operators, e); }
int accent_code(s_object *e) { return lookup(accents, e); }
int operator_code(s_object *e) { return lookup(operators, e); }
int relation_code(s_object *e) { return lookup(relations, e); }

// The two ranges hold the Greek letters of this encoding; the single codes are Upsilon1, minute,
// infinity, degree and second. Others, such as 163 for lessequal, give false, and so does the 0 of
// a failed lookup.
bool glyph_drawn(int code) {
    return (code >= 65 && code <= 90) || (code >= 97 && code <= 122) || code == 161 || code == 162 ||
           code == 165 || code == 176 || code == 178;
}

// The object's mode picks the vocabulary: the floor and ceiling words count only as names, the
// bracket characters only as strings. A string "lfloor" therefore ends in the warning and 0.
int delimiter_code(s_object *e) {
    if (e && e->mode == S_MODE_NAME && e->value.Char) {
        const char *n = e->value.Char;
        // 235 is bracketleftbt, the bottom piece of a left bracket, which has the shape of a floor
        // sign. The ceilings use the top pieces 233 and 249 in the same way.
        if (std::strcmp(n, "lfloor") == 0) return 235;
        if (std::strcmp(n, "rfloor") == 0) return 251;
        if (std::strcmp(n, "lceil") == 0) return 233;
        if (std::strcmp(n, "rceil") == 0) return 249;
    } else if (e && e->mode == S_MODE_CHAR && e->length >= 1 && e->value.String[0]) {
        // This table has no closing row and is walked by its array bounds, so it must not be
        // handed to lookup. A period is a match with code 46 and raises no warning, unlike an
        // unknown string.
        static constexpr row strings[] = {{"|", 124}, {"||", 2}, {"(", 40}, {")", 41}, {"[", 91}, {"]", 93},
                                          {"{", 123}, {"}", 125}, {"", 46},  {".", 46}};
        for (const row &r : strings)
            if (std::strcmp(r.name, e->value.String[0]) == 0) return r.code;
    }
    warn_once("invalid group delimiter");
    return 0;
}

// p is written only when the result is true. The codes 46, 233, 235, 249 and 251 from
// delimiter_code have no pieces here and give false.
bool extensible_pieces(int code, extensible &p) {
    switch (code) {
    case 124:
    // The double bar, code 2, gets the same pieces as the single bar, so only the code tells a
    // caller that two are wanted.
    case 2: p = {239, 239, 239, 0}; return true;
    case 40: p = {230, 231, 232, 0}; return true;
    case 41: p = {246, 247, 248, 0}; return true;
    case 91: p = {233, 234, 235, 0}; return true;
    case 93: p = {249, 250, 251, 0}; return true;
    // The order is top, extension, bottom, middle, so the middle piece 237 comes last. Both braces
    // share the extension 239.
    case 123: p = {236, 239, 238, 237}; return true;
    case 125: p = {252, 239, 254, 253}; return true;
    default: return false;
    }
}

int symbol_table_size() { return symbol_count; }
// row indexes both arrays directly, so it must lie between 0 and symbol_table_size() - 1. Row 95
// gives Upsilon1 and 161, the first code after the gap that follows 126.
const char *symbol_table_name(int row, int *code) {
    *code = symbol_codes[row];
    return symbol_names[row];
}

}  // namespace math
