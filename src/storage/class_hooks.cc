// The table of what storage asks of the layers above it; empty until the
// engine's start-up fills it.
#include "storage/class_hooks.h"

s_storage_hooks storage_hooks{};
