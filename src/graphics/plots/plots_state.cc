// Dropping the traditional graphics library's state.
#include "graphics/plots/plots_state.h"

#include "graphics/plots/contours.h"
#include "graphics/plots/surfaces.h"

// Closes the contour saves and deletes the perspective while the record still holds them; the
// nulled pointer lets a second call pass.
void drop_plots_state(engine_record &engine) {
    if (engine.plots) {
        close_contour_saves(*engine.plots);
        delete engine.plots->perspective;
    }
    delete engine.plots;
    engine.plots = nullptr;
}
