// The standard font table of the PDF device and the advance of a character,
// from the widths generated out of the URW AFM files.
#include "graphics/devices/pdf_fonts.h"

#include "graphics/devices/pdf_font_widths.h"

namespace {

// Font number k is row k - 1, and the same numbers index the session's used-font marks and appear
// in the plotting symbol table, so the rows cannot be reordered on their own.
constexpr pdf_font fonts[35] = {
    {"Helvetica", true, 718, 0},
    {"Courier", true, 629, 600},
    {"Times-Roman", true, 699, 0},
    {"Helvetica-Oblique", true, 718, 0},
    {"Helvetica-Bold", true, 718, 0},
    {"Helvetica-BoldOblique", true, 718, 0},
    {"Courier-Oblique", true, 629, 600},
    {"Courier-Bold", true, 626, 600},
    {"Courier-BoldOblique", true, 626, 600},
    {"Times-Italic", true, 699, 0},
    {"Times-Bold", true, 699, 0},
    {"Times-BoldItalic", true, 699, 0},
    {"Symbol", false, 629, 600},
    {"AvantGarde-Book", true, 740, 0},
    {"AvantGarde-BookOblique", true, 740, 0},
    {"AvantGarde-Demi", true, 740, 0},
    {"AvantGarde-DemiOblique", true, 740, 0},
    {"Bookman-Demi", true, 732, 0},
    {"Bookman-DemiItalic", true, 732, 0},
    {"Bookman-Light", true, 732, 0},
    {"Bookman-LightItalic", true, 732, 0},
    {"Helvetica-Narrow", true, 718, 0},
    {"Helvetica-Narrow-Bold", true, 718, 0},
    {"Helvetica-Narrow-BoldOblique", true, 718, 0},
    {"Helvetica-Narrow-Oblique", true, 718, 0},
    {"NewCenturySchlbk-Roman", true, 737, 0},
    {"NewCenturySchlbk-Bold", true, 737, 0},
    {"NewCenturySchlbk-Italic", true, 737, 0},
    {"NewCenturySchlbk-BoldItalic", true, 737, 0},
    {"Palatino-Roman", true, 733, 0},
    {"Palatino-Bold", true, 726, 0},
    {"Palatino-Italic", true, 733, 0},
    {"Palatino-BoldItalic", true, 726, 0},
    {"ZapfChancery-MediumItalic", true, 714, 0},
    {"ZapfDingbats", false, 629, 600},
};

// Font number -> row of the generated tables (-1 for the fixed fonts).
constexpr auto width_rows = [] {
    // Sized 36 so that font numbers 1 to 35 index it directly; slot 0 stays -1.
    struct rows { int row[36]; } r{};
    for (int &v : r.row) v = -1;
    // 29 is the 35 fonts less the six with a fixed advance: four Couriers, Symbol and
    // ZapfDingbats.
    for (int i = 0; i < 29; i++) r.row[pdf_proportional_widths[i].font] = i;
    return r;
}();

}  // namespace

// The number is not checked, so it must already lie in 1 to 35, as current_font guarantees.
const pdf_font &pdf_font_info(int number) { return fonts[number - 1]; }

int pdf_char_width(int number, unsigned char c) {
    const pdf_font &f = fonts[number - 1];
    // Has to come before the table lookup, since a fixed font's row is -1. Courier answers 600 for
    // any character.
    if (f.fixed) return f.fixed;
    return pdf_proportional_widths[width_rows.row[number]].width[c];
}
