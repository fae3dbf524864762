// Element sizes of the modes.
#include "storage/object.h"
