// The engine's routines by name in a test program.  The session's library
// calls them by name (.Internal, .Call, .C), which the engine answers from
// the symbols its shared library exports; a test program links the engine's
// objects without exporting them, so a test that runs the library registers
// them from the program's own symbol table first.
#pragma once

namespace session_test {

// Registers every C-named function of the program; the number registered.
int register_program_routines();

}  // namespace session_test
