// Moved: the token tables are core/tokens.h, the classes of the codes
// language/token_classes.h.
#pragma once
#include "core/tokens.h"
#include "language/token_classes.h"
