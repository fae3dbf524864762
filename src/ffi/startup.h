// Start-up and shut-down of the compiled-code interface, in the order the
// session calls them.
#pragma once

#include <S.h>

#include "ffi/dll_declarations.h"  // DLL_Unload
#include "ffi/load_table.h"        // ld_init, ld_initCleanup

struct evaluator_record;

// Start-up: the load table, the old-S routine layer (after the graphics
// device table and its wrap-up, which the session sets up first; here the
// output line), the interface records.
int version2_init(evaluator_record *ev);  // 1
int init_interface(evaluator_record *ev);  // 1 when set up, 0 while booting

// Shut-down.
void init_interfaceCleanup();
