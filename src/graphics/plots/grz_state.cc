// Dropping the traditional graphics library' state.
#include "graphics/plots/grz_state.h"

#include "graphics/plots/contours.h"
#include "graphics/plots/surfaces.h"

// Closes the contour saves and frees the perspective before the state that owns them; repeated
// calls do nothing.
void drop_grz_state(engine_record &engine) {
    if (engine.grz) {
        close_contour_saves(*engine.grz);
        delete engine.grz->perspective;
    }
    delete engine.grz;
    engine.grz = nullptr;
}
