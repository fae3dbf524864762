// The object header as the storage layer sees it, and the mode tests every
// storage routine uses.
#pragma once

#include <S.h>
