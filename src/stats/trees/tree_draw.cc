// Presenting a grown tree to people: split labels with level names in place
// of level letters (prlab) and the one-page PostScript drawing (post), laid
// out on a 72-point grid, scaled to the page, inner nodes as ellipses and
// leaves as rectangles.  Every text written into the drawing is a
// PostScript string with its delimiters and escapes quoted, so no label,
// title or node text can add operators to the page.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "io/io.h"
#include "stats/trees/tree.h"
#include "stats/trees/tree_table.h"

KELB_ARG_SIGNATURES(smooth_tree_draw_signatures) = {
    {"prlab", "out:chr[2*nrow] left_label:chr[nrow] right_label:chr[nrow] level_names:chr[nnames] "
              "split_var:int[nrow] nlevels:int[nvar] nrow:int nvar:int nnames:int"},
    {"post", "split_var:int[nrow] left_label:chr[nrow] right_label:chr[nrow] centre:chr[nrow] "
             "lower:chr[nrow] unused:any nrow:int title:chr[1] file:chr[1] font_size:dbl[1] "
             "xpos:dbl[nrow] ypos:dbl[nrow]"},
};

namespace {

char *stored(const std::string &text) {
    char *s = static_cast<char *>(S_alloc(static_cast<long>(text.size()) + 1, 1, S_evaluator));
    std::memcpy(s, text.c_str(), text.size() + 1);
    return s;
}

// Deepest level below the root a drawn tree may have: node numbers of a
// deeper one would not fit the table's integers.
constexpr long deepest_level = 30;

// The rows of a tree given by its split rows alone (preorder: a split row,
// its left subtree, its right subtree): per row its depth and the row of its
// right child.  Raises "corrupt tree" unless the rows form exactly one tree.
struct shape {
    std::vector<long> depth, right;

    shape(const int32_t *split_var, long nrow) : depth(nrow, 0), right(nrow, -1) {
        if (nrow < 1) tree_error("corrupt tree");
        // Rows whose right subtree is still to come, by their left child's end.
        std::vector<long> open;
        long row = 0;
        for (long d = 0;; row++) {
            if (row >= nrow) tree_error("corrupt tree");
            depth[row] = d;
            if (split_var[row] < 0) tree_error("corrupt tree");
            if (split_var[row] > 0) {
                if (++d > deepest_level) tree_error("corrupt tree");
                open.push_back(row);
                continue;
            }
            // A leaf ends the left subtree of the nearest open row.
            if (open.empty()) break;
            const long parent = open.back();
            open.pop_back();
            right[parent] = row + 1;
            d = depth[parent] + 1;
        }
        if (row + 1 != nrow) tree_error("corrupt tree");
    }
};

// A PostScript string body: "(", ")" and "\" quoted, bytes outside the
// printing ASCII range as three-digit octal escapes.
std::string ps_string(const char *text) {
    std::string out;
    if (text) append_ps_string(out, text, std::strlen(text));
    return out;
}

// Places the subtree at row (depth d) on the grid; returns the row after it.
struct layout {
    const shape &tree;
    double *x, *y;
    std::vector<double> next_free;  // per depth, the next free horizontal position

    long place(long row) {
        const long d = tree.depth[row];
        y[row] = 0.0 - 72.0 * static_cast<double>(d);  // the root at 0, not -0
        if (tree.right[row] < 0) {
            x[row] = next_free[d];
            next_free[d] += 72;
            return row + 1;
        }
        const long right = tree.right[row];
        place(row + 1);
        const long end = place(right);
        x[row] = (x[row + 1] + x[right]) / 2;
        if (x[row] >= next_free[d]) {
            next_free[d] = x[row] + 72;
        } else {
            const double shift = next_free[d] - x[row];
            for (long r = row; r < end; r++) {
                x[r] += shift;
                next_free[tree.depth[r]] = std::max(next_free[tree.depth[r]], x[r] + 72);
            }
        }
        return end;
    }
};

// Closes the drawing's stream on every way out.
struct drawing_file {
    S_newio_stream *stream;
    ~drawing_file() {
        if (stream) S_newio_fclose(stream);
    }
};

} // namespace

extern "C" {

void prlab(char **out, char **left_label, char **right_label, char **level_names, const int32_t *split_var,
           const int32_t *nlevels, const int32_t *nrow, const int32_t *nvar, const int32_t *nnames) {
    evaluator_record *ev = S_evaluator;
    const long rows = *nrow, p = *nvar;
    std::vector<long> first_name(p + 1, 0);
    for (long j = 0; j < p; j++) {
        if (nlevels[j] < 0) tree_error("negative number of levels");
        first_name[j + 1] = first_name[j] + nlevels[j];
    }
    if (first_name[p] > *nnames) tree_error("fewer level names than levels");
    for (long r = 0; r < rows; r++)
        if (split_var[r] < 0 || split_var[r] > p || (split_var[r] && (!left_label[r] || !right_label[r])))
            tree_error("corrupt tree");
    for (long r = 0; r < rows; r++) {
        const long j = split_var[r] - 1;
        if (j < 0) continue;
        const char *sides[2] = {left_label[r], right_label[r]};
        if (nlevels[j] == 0 || sides[0][0] != ':' || sides[1][0] != ':') {
            if (nlevels[j] != 0)
                s_warning(ev, "Bad labels \"%s\" and \"%s\" for split %ld (split variable is a factor)",
                          sides[0], sides[1], r + 1);
            out[r] = stored(sides[0]);
            out[rows + r] = stored(sides[1]);
            continue;
        }
        for (int side = 0; side < 2; side++) {
            std::string text = ":";
            for (const unsigned char *c = reinterpret_cast<const unsigned char *>(sides[side]) + 1; *c; c++) {
                if (text.size() > 1) text += ',';
                const long v = static_cast<long>(*c) - 96;
                if (v < 1 || v > nlevels[j]) {
                    s_warning(ev, "Label for %s split %ld out of bounds", side ? "right" : "left", r + 1);
                    text += static_cast<char>(*c);
                } else {
                    const char *name = level_names[first_name[j] + v - 1];
                    text += name ? name : "";
                }
            }
            out[side * rows + r] = stored(text);
        }
    }
}

void post(const int32_t *split_var, char **left_label, char **right_label, char **centre, char **lower,
          const void *, const int32_t *nrow, char **title, char **file, const double *font_size, double *xpos,
          double *ypos) {
    const long rows = *nrow;
    const shape tree(split_var, rows);
    const double font = *font_size;
    if (!(font > 0 && font < 1000)) tree_error("the font size must be a positive number below 1000");
    const char *path = file[0] ? file[0] : "";

    layout lay{tree, xpos, ypos, std::vector<double>(deepest_level + 2, 0.0)};
    lay.place(0);
    double X = 0, D = 0;
    for (long r = 0; r < rows; r++) X = std::max(X, xpos[r]), D = std::max(D, -ypos[r]);
    const double sx = 468 / (X + 72), sy = 576 / (D + 72);
    for (long r = 0; r < rows; r++) ypos[r] *= sy / sx;
    const double ndsz = sy < sx ? 23.76 * sy / sx : 23.76;

    drawing_file out{S_newio_fopen(path, "w")};
    if (!out.stream) tree_error(std::string("cannot open the file \"") + path + "\" for the drawing");
    S_newio_stream *f = out.stream;
    const double q = font / 4;
    S_newio_fprintf(f, "%%!PS\n\n");
    S_newio_fprintf(f, "/bb-fontheight {\n\tcurrentfont begin\n\tFontBBox\n\texch pop 0 exch\n\tFontMatrix transform\n"
                       "\texch pop 3 1 roll\n\texch pop 0 exch\n\tFontMatrix transform\n\texch pop\n\tend\n"
                       "\tdup /down exch def\n\tsub /height exch def\n} def\n\n");
    S_newio_fprintf(f, "/whiteout {\n gsave\n  dup -2 div -%.1g rmoveto\n  1 setgray\n  currentpoint newpath moveto\n"
                       "  0 down rmoveto\n  dup 0 rlineto\n  0 height rlineto\n  neg 0 rlineto\n  closepath fill\n"
                       " grestore\n} def\n\n", q);
    S_newio_fprintf(f, "/centershow\n{dup stringwidth pop\n -2 div\n -%.1g rmoveto\n show} def\n\n", q);
    S_newio_fprintf(f, "/edgeshow\n{dup stringwidth pop\n dup whiteout\n -2 div\n -%.1g rmoveto\n show} def\n\n", q);
    S_newio_fprintf(f, "/dorectangle\n{gsave translate\n 1 .5 scale\n newpath\n ndsz ndsz moveto\n ndsz nndsz lineto\n"
                       " nndsz nndsz lineto\n nndsz ndsz lineto\n ndsz ndsz lineto\n closepath stroke\n grestore} def\n\n");
    S_newio_fprintf(f, "/doellipse\n{gsave\n translate\n 1 .5 scale\n 0 0 ndsz 0 360 arc stroke\n grestore} def\n\n");
    S_newio_fprintf(f, ".5 setlinewidth\n%.1f %.1f translate\n", -0.0, -0.0);

    S_newio_fprintf(f, "/Helvetica findfont\n%d scalefont setfont\nbb-fontheight\n", static_cast<int>(font));
    S_newio_fprintf(f, "%.1f %.1f moveto\n(%s) centershow\n\n", 306.0, 720.0, ps_string(title[0]).c_str());

    if (sy < sx) S_newio_fprintf(f, "/Helvetica findfont\n%.1f scalefont setfont\n", font * sy / sx);
    S_newio_fprintf(f, "/ndsz %.1f def\n\n/nndsz %.1f def\n\n", ndsz, -ndsz);
    S_newio_fprintf(f, "%.1f %.1f translate\n\n", (sx / 2 + 1) * 72, (9.5 - sx / 4) * 72);
    S_newio_fprintf(f, "%f %f scale\n\n", sx, sx);

    const double h = 0.707 * ndsz;
    for (long r = 0; r < rows; r++) {
        const double x = xpos[r], y = ypos[r];
        S_newio_fprintf(f, "newpath\n");
        if (tree.right[r] >= 0) {
            const long kids[2] = {r + 1, tree.right[r]};
            S_newio_fprintf(f, " %.1f %.1f doellipse\nnewpath\n", x, y);
            double ends[2][4];  // per edge: upper x, y, lower x, y
            for (int side = 0; side < 2; side++) {
                const long c = kids[side];
                ends[side][0] = side ? x + h : x - h;
                ends[side][1] = y - h / 2;
                ends[side][2] = xpos[c];
                ends[side][3] = ypos[c] + ndsz / 2;
                S_newio_fprintf(f, " %.1f %.1f moveto\n %.1f %.1f lineto\n", ends[side][0], ends[side][1],
                                ends[side][2], ends[side][3]);
            }
            S_newio_fprintf(f, "stroke\n");
            const char *labels[2] = {left_label[r], right_label[r]};
            for (int side = 0; side < 2; side++) {
                const double up = side ? 0.35 : 0.55, *e = ends[side];
                S_newio_fprintf(f, "%.1f %.1f moveto\n(%s) edgeshow\n", up * e[0] + (1 - up) * e[2],
                                up * e[1] + (1 - up) * e[3], ps_string(labels[side]).c_str());
            }
        } else {
            S_newio_fprintf(f, " %.1f %.1f dorectangle\n", x, y);
        }
        S_newio_fprintf(f, "%.1f %.1f moveto\n(%s) centershow\n", x, y - (ndsz + font) / 2, ps_string(lower[r]).c_str());
        S_newio_fprintf(f, "%.1f %.1f moveto\n(%s) centershow\n\n", x, y, ps_string(centre[r]).c_str());
    }
    S_newio_fprintf(f, "showpage\n");
    const bool failed = (f->flags & S_NEWIO_ERR) != 0;
    out.stream = nullptr;
    if (S_newio_fclose(f) != 0 || failed) tree_error(std::string("could not write the drawing to \"") + path + "\"");
}
}
