// The contour save files: one text file per level, opened by
// S_savecont_init and closed by S_savecont_done; savecont_ writes every
// polyline zcnctb_ finishes as "x y" lines ended by "NA NA".
#include <cstdio>
#include <cstdlib>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "graphics/plots/contours.h"
#include "graphics/plots/plots_state.h"
#include "io/io.h"

KELB_ARG_SIGNATURES(grz_contour_save_signatures) = {
    {"S_savecont_init", "levels:real[n] files:chr[n] n:int"},
    {"savecont_", "level:real[1] x:real[n] y:real[n] n:int"},
};

// One level's save file.
struct contour_save_entry {
    S_newio_stream *stream;  // open for writing until S_savecont_done
    float level;             // matched exactly against the level of each polyline
};

void close_contour_saves(plots_state &s) {
    for (int32_t k = 0; k < s.contour_save_count; k++)
        if (s.contour_save_table[k].stream) S_newio_fclose(s.contour_save_table[k].stream);
    std::free(s.contour_save_table);
    s.contour_save_table = nullptr;
    s.contour_save_count = 0;
}

extern "C" {

void S_savecont_init(const float *levels, char **files, const int32_t *n) {
    evaluator_record *ev = S_evaluator;
    plots_state &s = plots_st();
    // A table left from an earlier init is closed, not leaked with its files.
    close_contour_saves(s);
    if (*n < 1) return;
    auto *table = static_cast<contour_save_entry *>(std::calloc(static_cast<size_t>(*n), sizeof(contour_save_entry)));
    if (!table) s_error(ev, "Cannot allocate space for contour data");
    s.contour_save_table = table;
    for (int32_t k = 0; k < *n; k++) {
        table[k].level = levels[k];
        table[k].stream = files[k] ? S_newio_fopen(files[k], "w") : nullptr;
        if (!table[k].stream) s_error(ev, "Cannot open files for contour data");
        s.contour_save_count = k + 1;
    }
}

void savecont_(const float *level, const float *x, const float *y, const int32_t *n) {
    plots_state &s = plots_st();
    if (s.contour_save_count == 0) return;
    contour_save_entry *e = nullptr;
    for (int32_t k = 0; k < s.contour_save_count && !e; k++)
        if (s.contour_save_table[k].level == *level) e = &s.contour_save_table[k];
    if (!e) s_error(S_evaluator, "savecont got bad contour level");
    for (int32_t i = 0; i < *n; i++)
        S_newio_fprintf(e->stream, "%f %f\n", static_cast<double>(x[i]), static_cast<double>(y[i]));
    S_newio_fprintf(e->stream, "NA NA\n");
    S_newio_fflush(e->stream);
}

void S_savecont_done() { close_contour_saves(plots_st()); }

}  // extern "C"
