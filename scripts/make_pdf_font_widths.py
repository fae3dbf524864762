#!/usr/bin/python3
"""Writes src/graphics/devices/pdf_font_widths.h: the advance widths (1/1000 em) of
the 29 proportional standard fonts, indexed by character code in the PDF
device's encoding (WinAnsi with the differences the device writes in its
encoding object), read from the AFM files of fonts-urw-base35, whose
metrics match the published ones of the standard fonts.

Run: /usr/bin/python3 scripts/make_pdf_font_widths.py [afm-dir]
"""
import os
import sys

AFM_DIR = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/type1/urw-base35"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "graphics", "devices",
                   "pdf_font_widths.h")

# Font number (1-35) -> (standard name, URW file); only the proportional ones.
FONTS = [
    (1, "Helvetica", "NimbusSans-Regular"),
    (3, "Times-Roman", "NimbusRoman-Regular"),
    (4, "Helvetica-Oblique", "NimbusSans-Italic"),
    (5, "Helvetica-Bold", "NimbusSans-Bold"),
    (6, "Helvetica-BoldOblique", "NimbusSans-BoldItalic"),
    (10, "Times-Italic", "NimbusRoman-Italic"),
    (11, "Times-Bold", "NimbusRoman-Bold"),
    (12, "Times-BoldItalic", "NimbusRoman-BoldItalic"),
    (14, "AvantGarde-Book", "URWGothic-Book"),
    (15, "AvantGarde-BookOblique", "URWGothic-BookOblique"),
    (16, "AvantGarde-Demi", "URWGothic-Demi"),
    (17, "AvantGarde-DemiOblique", "URWGothic-DemiOblique"),
    (18, "Bookman-Demi", "URWBookman-Demi"),
    (19, "Bookman-DemiItalic", "URWBookman-DemiItalic"),
    (20, "Bookman-Light", "URWBookman-Light"),
    (21, "Bookman-LightItalic", "URWBookman-LightItalic"),
    (22, "Helvetica-Narrow", "NimbusSansNarrow-Regular"),
    (23, "Helvetica-Narrow-Bold", "NimbusSansNarrow-Bold"),
    (24, "Helvetica-Narrow-BoldOblique", "NimbusSansNarrow-BoldOblique"),
    (25, "Helvetica-Narrow-Oblique", "NimbusSansNarrow-Oblique"),
    (26, "NewCenturySchlbk-Roman", "C059-Roman"),
    (27, "NewCenturySchlbk-Bold", "C059-Bold"),
    (28, "NewCenturySchlbk-Italic", "C059-Italic"),
    (29, "NewCenturySchlbk-BoldItalic", "C059-BdIta"),
    (30, "Palatino-Roman", "P052-Roman"),
    (31, "Palatino-Bold", "P052-Bold"),
    (32, "Palatino-Italic", "P052-Italic"),
    (33, "Palatino-BoldItalic", "P052-BoldItalic"),
    (34, "ZapfChancery-MediumItalic", "Z003-MediumItalic"),
]

ASCII = ("space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft "
         "parenright asterisk plus comma hyphen period slash zero one two three four five six "
         "seven eight nine colon semicolon less equal greater question at").split()
ASCII += [chr(c) for c in range(ord("A"), ord("Z") + 1)]
ASCII += "bracketleft backslash bracketright asciicircum underscore grave".split()
ASCII += [chr(c) for c in range(ord("a"), ord("z") + 1)]
ASCII += "braceleft bar braceright asciitilde".split()
assert len(ASCII) == 95

WIN_HIGH = {
    128: "Euro", 130: "quotesinglbase", 131: "florin", 132: "quotedblbase", 133: "ellipsis",
    134: "dagger", 135: "daggerdbl", 136: "circumflex", 137: "perthousand", 138: "Scaron",
    139: "guilsinglleft", 140: "OE", 142: "Zcaron", 145: "quoteleft", 146: "quoteright",
    147: "quotedblleft", 148: "quotedblright", 149: "bullet", 150: "endash", 151: "emdash",
    152: "tilde", 153: "trademark", 154: "scaron", 155: "guilsinglright", 156: "oe",
    158: "zcaron", 159: "Ydieresis", 160: "space",
}
LATIN1 = ("exclamdown cent sterling currency yen brokenbar section dieresis copyright "
          "ordfeminine guillemotleft logicalnot hyphen registered macron degree plusminus "
          "twosuperior threesuperior acute mu paragraph periodcentered cedilla onesuperior "
          "ordmasculine guillemotright onequarter onehalf threequarters questiondown Agrave "
          "Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex "
          "Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex "
          "Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn "
          "germandbls agrave aacute acircumflex atilde adieresis aring ae ccedilla egrave eacute "
          "ecircumflex edieresis igrave iacute icircumflex idieresis eth ntilde ograve oacute "
          "ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex udieresis yacute "
          "thorn ydieresis").split()
assert len(LATIN1) == 95

# The differences the encoding object lays over WinAnsi, as (first code, names).
DIFFERENCES = [
    (24, "breve caron circumflex dotaccent hungarumlaut ogonek ring tilde".split()),
    (128, ("bullet dagger daggerdbl ellipsis emdash endash florin fraction guilsinglleft "
           "guilsinglright minus perthousand quotedblbase quotedblleft quotedblright quoteleft "
           "quoteright quotesinglbase trademark fi fl Lslash OE Scaron Ydieresis Zcaron dotlessi "
           "lslash").split()),
    (157, "scaron zcaron".split()),
]


def encoding():
    names = [None] * 256
    for i, n in enumerate(ASCII):
        names[32 + i] = n
    for code, n in WIN_HIGH.items():
        names[code] = n
    for i, n in enumerate(LATIN1):
        names[161 + i] = n
    for first, run in DIFFERENCES:
        for i, n in enumerate(run):
            names[first + i] = n
    return names


def afm_widths(path):
    widths = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(p.strip().split(" ", 1) for p in line.split(";") if p.strip())
            widths[fields["N"].strip()] = int(round(float(fields["WX"])))
    return widths


def main():
    names = encoding()
    rows = []
    for number, std, urw in FONTS:
        w = afm_widths(os.path.join(AFM_DIR, urw + ".afm"))
        table = [w.get(n, 0) if n else 0 for n in names]
        rows.append((number, std, urw, table))
    out = []
    out.append("// Advance widths in 1/1000 em of the 29 proportional standard fonts, by")
    out.append("// character code in the PDF device's encoding (WinAnsi with its differences).")
    out.append("// Generated by scripts/make_pdf_font_widths.py from the fonts-urw-base35 AFM")
    out.append("// files; do not edit by hand.")
    out.append("#pragma once")
    out.append("")
    out.append("#include <cstdint>")
    out.append("")
    out.append("struct pdf_font_widths {")
    out.append("    int font;                // font number, 1-35")
    out.append("    int16_t width[256];      // 0 where the font has no glyph for the code")
    out.append("};")
    out.append("")
    out.append("inline constexpr pdf_font_widths pdf_proportional_widths[%d] = {" % len(rows))
    for number, std, urw, table in rows:
        out.append("    // %s (%s)" % (std, urw))
        out.append("    {%d, {" % number)
        for k in range(0, 256, 16):
            out.append("        " + ", ".join("%d" % v for v in table[k:k + 16]) + ",")
        out.append("    }},")
    out.append("};")
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
