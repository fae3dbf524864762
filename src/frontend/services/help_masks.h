// Help keyword masks: a help file may come with a mask file (its path up to
// the last "." followed by ".hmx") of lines "masked<TAB>real" mapping the
// keywords S uses to the keywords in the help file.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/help_masks.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <S.h>

#include <string>

#include "frontend/services/services.h"
