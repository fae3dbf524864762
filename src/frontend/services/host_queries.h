// Queries about the host: the user's name and the computer's name.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/host_queries.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include "frontend/services/services.h"
