/*
 * Defines the evaluator's callback table; `= {}` makes every unfilled entry null.
 */
#include "core/eval_services.h"

s_evaluator_services eval_services = {};
