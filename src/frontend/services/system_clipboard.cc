// The clipboard stand-in: picks a system tool when a display is present and
// runs it with an argument vector (no shell); otherwise keeps the text in
// the engine.  Busy or failing tools are retried a few times.
#include "frontend/services/system_clipboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "frontend/services/frontend_state.h"
#include "storage/storage.h"
#include "platform/platform.h"

namespace {

const int clip_retries = 3;

struct clip_tool {
    const char *program;
    const char *read_args[4];   // arguments after the program for reading
    const char *write_args[4];  // for writing
    bool wayland;
};

const clip_tool tools[] = {
    {"wl-copy", {"--no-newline", nullptr}, {nullptr}, true},  // reading goes through wl-paste
    {"xclip", {"-selection", "clipboard", "-o", nullptr}, {"-selection", "clipboard", "-i", nullptr}, false},
    {"xsel", {"--clipboard", "--output", nullptr}, {"--clipboard", "--input", nullptr}, false},
};

bool on_path(const char *program) {
    const char *path = std::getenv("PATH");
    if (!path) return false;
    const char *start = path;
    while (true) {
        const char *end = std::strchr(start, ':');
        size_t n = end ? static_cast<size_t>(end - start) : std::strlen(start);
        std::vector<char> file(n + std::strlen(program) + 3);
        std::snprintf(file.data(), file.size(), "%.*s/%s", static_cast<int>(n ? n : 1),
                      n ? start : ".", program);
        if (QvAccess(file.data(), 1) == 0) return true;
        if (!end) return false;
        start = end + 1;
    }
}

// The tool to use, or null for the in-engine clipboard.
const clip_tool *system_tool() {
    if (frontend_st().force_internal) return nullptr;
    const char *wl = std::getenv("WAYLAND_DISPLAY");
    const char *x = std::getenv("DISPLAY");
    if (wl && *wl && on_path("wl-copy") && on_path("wl-paste")) return &tools[0];
    if (x && *x) {
        if (on_path("xclip")) return &tools[1];
        if (on_path("xsel")) return &tools[2];
    }
    return nullptr;
}

std::string to_line_feeds(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') i++;
        } else {
            out += text[i];
        }
    }
    return out;
}

char *malloc_copy(const std::string &text) {
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

int clipboard_uses_system() { return system_tool() ? 1 : 0; }
void clipboard_force_internal(int on) { frontend_st().force_internal = on != 0; }
void clipboard_frontendCleanup() {
    frontend_state &st = frontend_st();
    st.engine_clipboard.clear();
    st.clip_formats.clear();
    st.clip_block.clear();
    st.clip_pending = false;
}

extern "C" int S_safecopy_text_from_clip(char **text) {
    *text = nullptr;
    const clip_tool *tool = system_tool();
    std::string got;
    if (!tool) {
        got = frontend_st().engine_clipboard;
    } else {
        const char *argv[6] = {nullptr};
        int k = 0;
        if (tool->wayland) {
            argv[k++] = "wl-paste";
            argv[k++] = "--no-newline";
        } else {
            argv[k++] = tool->program;
            for (int i = 0; tool->read_args[i]; i++) argv[k++] = tool->read_args[i];
        }
        int status = -1;
        for (int attempt = 0; attempt < clip_retries && status != 0; attempt++) {
            if (attempt) Win32Sleep(0, 100000);
            got.clear();
            status = QvRunTool(argv, nullptr, &got);
        }
        // wl-paste and xclip fail on an empty clipboard: that is an empty text.
        if (status < 0) return CLIP_STATUS_BUSY;
        if (status != 0) got.clear();
    }
    *text = malloc_copy(to_line_feeds(got));
    return *text ? CLIP_STATUS_OK : CLIP_STATUS_FAILED;
}

extern "C" int S_safecopy_text_to_clip(const char *text) {
    std::string value = text ? text : "";
    const clip_tool *tool = system_tool();
    if (!tool) {
        frontend_st().engine_clipboard = value;
        return CLIP_STATUS_OK;
    }
    const char *argv[6] = {nullptr};
    int k = 0;
    argv[k++] = tool->program;
    const char *const *args = tool->wayland ? tool->read_args : tool->write_args;
    for (int i = 0; args[i] && k < 5; i++) argv[k++] = args[i];
    int status = -1;
    for (int attempt = 0; attempt < clip_retries && status != 0; attempt++) {
        if (attempt) Win32Sleep(0, 100000);
        status = QvRunTool(argv, &value, nullptr);
    }
    if (status < 0) return CLIP_STATUS_BUSY;
    return status == 0 ? CLIP_STATUS_OK : CLIP_STATUS_FAILED;
}

char *S_copy_text_from_clip() {
    char *text = nullptr;
    if (S_safecopy_text_from_clip(&text) != 0 || !text) return malloc_copy("");
    return text;
}

namespace {

// Puts the block on the emptied clipboard: text through the clipboard
// itself, other formats beside it.
int hand_over(const std::string &block, int format) {
    frontend_state &st = frontend_st();
    st.clip_formats.clear();
    if (format == CLIP_FORMAT_TEXT) {
        std::string text(block.c_str());  // up to its terminating zero
        int status = S_safecopy_text_to_clip(text.c_str());
        return status == CLIP_STATUS_OK ? CLIP_STATUS_OK : status == CLIP_STATUS_BUSY ? CLIP_STATUS_BUSY : CLIP_STATUS_NOT_SET;
    }
    int status = S_safecopy_text_to_clip("");
    if (status == CLIP_STATUS_BUSY) return status;
    st.clip_formats[format] = block;
    return CLIP_STATUS_OK;
}

}  // namespace

int CopyToClipboard(const void *data, size_t size, int format, int flags) {
    frontend_state &st = frontend_st();
    bool handle_format = format == CLIP_FORMAT_BITMAP || format == CLIP_FORMAT_DIB || format == CLIP_FORMAT_PALETTE;
    std::string block;
    try {
        if (data && !handle_format) {
            const char *bytes = static_cast<const char *>(data);
            if (!((flags & CLIP_APPEND) && st.clip_pending)) st.clip_block.clear();
            st.clip_block.append(bytes, size);
            st.clip_pending = true;
        } else {
            // Handed over as it is: nothing gathered.
            st.clip_block.clear();
            st.clip_pending = false;
            if (data) block.assign(static_cast<const char *>(data), size);
        }
    } catch (const std::bad_alloc &) {
        st.clip_block.clear();
        st.clip_pending = false;
        return CLIP_STATUS_NO_MEMORY;
    }
    if (!(flags & CLIP_HAND_OVER)) return CLIP_STATUS_OK;
    if (st.clip_pending) block.swap(st.clip_block);
    st.clip_block.clear();
    st.clip_pending = false;
    return hand_over(block, format);
}

int CopyFromClipboard(void **data, size_t *size, const int *formats, int count, int *found) {
    *data = nullptr;
    *size = 0;
    if (found) *found = 0;
    frontend_state &st = frontend_st();
    char *text = nullptr;
    int status = S_safecopy_text_from_clip(&text);
    if (status != CLIP_STATUS_OK) {
        std::free(text);
        return CLIP_STATUS_BUSY;
    }
    std::string held = text ? text : "";
    std::free(text);
    if (held.empty() && st.clip_formats.empty()) return CLIP_STATUS_FAILED;
    for (int i = 0; i < count; i++) {
        const std::string *block = nullptr;
        if (formats[i] == CLIP_FORMAT_TEXT && !held.empty()) {
            held.push_back('\0');
            block = &held;
        } else if (auto it = st.clip_formats.find(formats[i]); it != st.clip_formats.end()) {
            block = &it->second;
        }
        if (!block) continue;
        char *copy = static_cast<char *>(S_alloc(static_cast<long>(block->size() ? block->size() : 1), 1, S_evaluator));
        if (!block->empty()) std::memcpy(copy, block->data(), block->size());
        *data = copy;
        *size = block->size();
        if (found) *found = formats[i];
        return CLIP_STATUS_OK;
    }
    return CLIP_STATUS_NO_FORMAT;
}
