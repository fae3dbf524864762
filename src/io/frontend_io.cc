// Front-end byte I/O and client messages: output in 4096-byte pieces with
// message 5 after each, console or front-end input, and the host's message
// and notification functions found by name (or registered by the host).
#include "io/frontend_io.h"

#include "core/core.h"
#include "io/io_hooks.h"
#include "platform/platform.h"
#include "io/io_state.h"
#include "storage/storage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Moves standard stream bytes between the engine and its host, and passes numbered messages to the
// host's handlers. Output goes to the C library's stdout or stderr and is then announced through
// S_SendClientMessageVargs; input comes from a front end by that same route, or from stdin. The
// handlers sit in the shared io_state, each beside a pending flag that permits one look-up by
// name, and registering sets pointer and flag together.
constexpr long out_piece = 4096;

// The null file name opens the running program itself, so functions the host exports can be found.
// Callers take a null result as no handler.
void *host_symbol(const char *name, int mode) {
    void *self = QvDlOpen(nullptr, mode);
    if (!self) return nullptr;
    return QvDlSym(self, name);
}

}  // namespace

// A null or unknown name counts as ordinary output, so SendOutBytes then picks stdout.
bool is_error_stream_name(const char *name) {
    if (!name) return false;
    return QvStrcasecmp(name, "error") == 0 || QvStrcasecmp(name, "stderr") == 0 ||
           QvStrcasecmp(name, "warning") == 0;
}

extern "C" {

// Returns n once all is written, or the failing step's 0 or -1 even if earlier pieces went out.
// For n = 10000 the pieces are 4096, 4096 and 1808 bytes when each is taken whole, with three
// messages.
S_EXPORT long SendOutBytes(const char *bytes, long n, const char *stream_name) {
    if (n <= 0 || !bytes) return 0;
    FILE *target = is_error_stream_name(stream_name) ? stderr : stdout;
    // Must be pointer-sized, since the variadic sender reads each word as intptr_t.
    intptr_t error_word = 0;
    if (target == stderr && (!doing_error_message() || std::getenv("S_CONNECT_SELFDOFIRST")))
        error_word = 1;
    io_call_while_evaluating();
    long written = 0;
    while (written < n) {
        long piece = n - written < out_piece ? n - written : out_piece;
        long r = static_cast<long>(std::fwrite(bytes + written, 1, static_cast<size_t>(piece), target));
        // A failed flush ends the output only when the display is a console; otherwise the count
        // from fwrite stands.
        if (std::fflush(target) != 0 && io_is_console_app(0)) r = -1;
        if (r <= 0) return r;
        written += r;
        S_SendClientMessageVargs(CLIENT_OUTPUT_BYTES, 1, error_word);
        io_call_while_evaluating();
    }
    return written;
}

// Lengths and names are recycled by index: with three strings and two names, the third string uses
// the first name.
S_EXPORT int S_SendOutBytes(char **strings, int *n, int *lengths, int *n_lengths, char **names,
                            int *n_names) {
    evaluator_record *ev = S_evaluator;
    int count = n ? *n : 0;
    int nl = n_lengths ? *n_lengths : 0;
    int nn = n_names ? *n_names : 0;
    for (int i = 0; i < count; i++) {
        const char *text = strings[i] ? strings[i] : "";
        long available = static_cast<long>(std::strlen(text));
        // A length beyond the string (or a missing one) is clamped to the string.
        long length = nl > 0 && lengths ? lengths[i % nl] : available;
        if (length < 0 || length > available) length = available;
        const char *name = nn > 0 && names ? names[i % nn] : "stdout";
        // Zero is the normal result for an empty string, so only a negative one raises the error.
        if (SendOutBytes(text, length, name) < 0)
            s_error(ev, "SendOutBytes failed on iteration %ld", static_cast<long>(i) + 1);
    }
    return count;
}

// The buffer needs size + 1 bytes, because the console branch adds a terminating zero.
S_EXPORT long GetInputBytes(char *buffer, long size, const char *stream_name) {
    evaluator_record *ev = S_evaluator;
    if (!buffer || size < 0) return -1;
    if (!io_is_console_app(1) && io_is_ui_app("any")) {
        // The front end reports its byte count through this local's address, so it must do so
        // before the message call returns. Without a handler it stays 0, which reads as no input.
        int32_t result = 0;
        S_SendClientMessageVargs(CLIENT_READ_INPUT, 4, reinterpret_cast<intptr_t>(buffer),
                                 static_cast<intptr_t>(size),
                                 reinterpret_cast<intptr_t>(stream_name),
                                 reinterpret_cast<intptr_t>(&result));
        if (result < 0)
            s_error(ev, "Unexpected error received during client window message processing.");
        if (result > size) result = static_cast<int32_t>(size);
        return result;
    }
    // Keeps size + 1 within the int that fgets takes.
    if (size > INT32_MAX - 1) size = INT32_MAX - 1;
    if (!std::fgets(buffer, static_cast<int>(size) + 1, stdin)) {
        buffer[0] = '\0';
        return std::feof(stdin) ? 0 : -1;
    }
    return static_cast<long>(std::strlen(buffer));
}

// The length of the text passed in sets the capacity: an 80-character string asks for at most 80
// bytes.
S_EXPORT long S_GetInputBytes(char **string) {
    if (!string || !*string) return -1;
    long size = static_cast<long>(std::strlen(*string));
    // Read into a fresh string: the caller's text may be shared.
    char *fresh = static_cast<char *>(S_alloc(size + 1, 1, S_evaluator));
    long r = GetInputBytes(fresh, size, "stdin");
    if (r >= 0 && r <= size) fresh[r] = '\0';
    *string = fresh;
    return r;
}

S_EXPORT int32_t S_SendClientMessage(int32_t code, int32_t count, intptr_t *words) {
    io_state &io = io_st();
    if (io.message_lookup_pending) {
        // Cleared before the look-up, so a name that is not found is not searched for on every
        // message.
        io.message_lookup_pending = false;
        if (!io.engine_message)
            io.engine_message = reinterpret_cast<S_engine_message_fn>(
                host_symbol("S_EngineMessage", qv_dl_lazy | qv_dl_global));
    }
    return io.engine_message ? io.engine_message(code, count, words) : 0;
}

S_EXPORT int32_t S_SendClientMessageVargs(int32_t code, int32_t count, ...) {
    // The words are collected one by one: variadic arguments are not
    // contiguous in memory on this ABI.
    std::vector<intptr_t> words(count > 0 ? static_cast<size_t>(count) : 0);
    va_list ap;
    va_start(ap, count);
    for (int32_t i = 0; i < count; i++) words[static_cast<size_t>(i)] = va_arg(ap, intptr_t);
    va_end(ap);
    return S_SendClientMessage(code, count, words.empty() ? nullptr : words.data());
}

S_EXPORT int32_t SNotifyClient(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) {
    io_state &io = io_st();
    if (io.notify_lookup_pending) {
        io.notify_lookup_pending = false;
        if (!io.engine_notify)
            io.engine_notify =
                reinterpret_cast<S_notification_fn>(host_symbol("S_notification", qv_dl_lazy));
    }
    return io.engine_notify ? io.engine_notify(a, b, c, d, e, 0) : 0;
}

S_EXPORT void S_RegisterClientHandlers(S_engine_message_fn message, S_notification_fn notify) {
    io_state &io = io_st();
    io.engine_message = message;
    io.engine_notify = notify;
    // A null handler makes its look-up pending again, even if an earlier one failed.
    io.message_lookup_pending = message == nullptr;
    io.notify_lookup_pending = notify == nullptr;
}

S_EXPORT intptr_t S_SendClientRequest(int32_t code, int32_t count, intptr_t *words) {
    io_state &io = io_st();
    if (io.request_lookup_pending) {
        io.request_lookup_pending = false;
        if (!io.engine_request)
            io.engine_request = reinterpret_cast<S_engine_request_fn>(
                host_symbol("S_EngineRequest", qv_dl_lazy | qv_dl_global));
    }
    // A registered or found handler's reply is final, even 0; the message function is used only
    // when there is none. Widening keeps the sign, so -4 stays -4.
    if (io.engine_request) return io.engine_request(code, count, words);
    return static_cast<intptr_t>(S_SendClientMessage(code, count, words));
}

S_EXPORT void S_RegisterClientRequestHandler(S_engine_request_fn request) {
    io_state &io = io_st();
    io.engine_request = request;
    io.request_lookup_pending = request == nullptr;
}

}  // extern "C"
