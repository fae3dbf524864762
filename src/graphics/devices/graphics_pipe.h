// The graphics pipe device: drawing handed to an outside graphics program
// over two pipes.  Its open routine graphicspipe and the S_send_ps_*
// extension messages are reached from S through .C.
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/graphics_pipe.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <S.h>

#include <cstdint>

struct graphics_pipe_link;
struct S_newio_stream;

// Ends the program of a link: the streams closed, the process killed and
// reaped, the link dropped from devices_st().pipes.
void graphics_pipe_end(graphics_pipe_link &l);

extern "C" {
S_EXPORT void graphicspipe(char **program, int32_t *words, int32_t *n);
// Starts the graphics program: out writes its standard input (null when no
// stream could be made), in reads its standard output (-1 before a start);
// the process id, 0 when the program could not be started.
S_EXPORT long QvOpenPipe0(const char *command, int32_t option, S_newio_stream **out, int *in);
S_EXPORT void S_send_ps_opcode(char **opcode);
S_EXPORT void S_send_ps_string(char **string, char **opcode);
S_EXPORT void S_send_ps_strings(char **strings, int32_t *n, char **opcode);
S_EXPORT void S_send_ps_colors(float *values, int32_t *n, int32_t *m, char **opcode);
S_EXPORT void S_send_ps_floats(float *values, int32_t *n, char **opcode);
S_EXPORT void S_send_ps_int(int32_t *value, char **opcode);
}
