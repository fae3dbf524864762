// Name tables of named lists.
//
// Owns list_name_table: a name table of a list's component names.
#pragma once

#include "storage/names.h"

// A name table in the allocation frame (load 2.5) mapping each component
// name of a named list to its 1-based position.
name_table *list_name_table(s_object *list, evaluator_record *ev);
