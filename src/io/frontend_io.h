// Front-end byte I/O and client messages: the output and input byte pipes
// of the standard streams (SendOutBytes, GetInputBytes), their S-callable
// forms, and the numbered client messages and notifications delivered to the
// host's "S_EngineMessage" and "S_notification".
#pragma once

#include <S.h>

#include <cstdint>

// Numbers of the requests and notices sent to the front end.
enum client_message_code : int32_t {
    CLIENT_OBJECT_STORED = 1,
    CLIENT_OBJECT_REMOVED = 2,
    CLIENT_SEARCH_CHANGED = 3,
    CLIENT_DATABASE_NOTICE = 4,
    CLIENT_OUTPUT_BYTES = 5,
    CLIENT_OBJECT_STORED2 = 6,
    CLIENT_CACHE_DROPPED = 7,
    CLIENT_OPTIONS_CHANGED = 8,
    CLIENT_APP_NAME = 500,
    CLIENT_PAGE_SIZE = 502,
    CLIENT_HISTORY_SEARCH = 510,
    CLIENT_HISTORY_RESULT = 511,
    CLIENT_AUDIT_CHANGED = 512,
    CLIENT_CONTINUE_PROMPT = 513,
    CLIENT_START_PROGRAM = 520,
    CLIENT_PROGRAM_RUNNING = 521,
    CLIENT_READ_INPUT = 530,
    CLIENT_BUSY = 531,
    CLIENT_WAIT_CHILD = 532,
    CLIENT_ERROR_UNWIND = -1
};

// The host's message function: code, count, argument words (pointer-sized).
typedef int32_t (*S_engine_message_fn)(int32_t code, int32_t count, intptr_t *words);
// The host's request function: as the message function, but the reply is
// pointer-sized, so that an answer can be an object of the front end.
typedef intptr_t (*S_engine_request_fn)(int32_t code, int32_t count, intptr_t *words);
typedef int32_t (*S_notification_fn)(intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                     intptr_t e, intptr_t f);

extern "C" {
S_EXPORT long SendOutBytes(const char *bytes, long n, const char *stream_name);
S_EXPORT int S_SendOutBytes(char **strings, int *n, int *lengths, int *n_lengths,
                            char **names, int *n_names);
S_EXPORT long GetInputBytes(char *buffer, long size, const char *stream_name);
S_EXPORT long S_GetInputBytes(char **string);
S_EXPORT int32_t S_SendClientMessage(int32_t code, int32_t count, intptr_t *words);
// The argument words follow count, each an intptr_t (integer or pointer).
S_EXPORT int32_t S_SendClientMessageVargs(int32_t code, int32_t count, ...);
S_EXPORT int32_t SNotifyClient(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e);
// For hosts that cannot export symbols (and for tests): installs the message
// and notification functions in place of the dlsym look-up; null restores
// the look-up by name on next use.
S_EXPORT void S_RegisterClientHandlers(S_engine_message_fn message, S_notification_fn notify);
// A request with a pointer-sized reply: the host's "S_EngineRequest" when it
// has one (or the registered function), else its message function with the
// 32-bit reply widened; 0 when the host has neither.
S_EXPORT intptr_t S_SendClientRequest(int32_t code, int32_t count, intptr_t *words);
S_EXPORT void S_RegisterClientRequestHandler(S_engine_request_fn request);
}

// True when the name addresses the error output ("error", "stderr",
// "warning", any case).
bool is_error_stream_name(const char *name);
