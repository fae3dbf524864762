// The data exported to compiled code by name (S.h): the calling thread's
// evaluator and the built-in constant objects (made by the evaluator's
// start-up); the class records and the other constants are the core's record's.
#include "core/constants.h"

extern "C" {
constinit s_api_data S_api = {};
}
