// Opening the test libraries of tests/ffi_libs for the compiled-code
// interface tests, listed in the load table while a test holds them.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ffi/load_table.h"

namespace kelb_test {

class OpenedTestLibrary {
  public:
    explicit OpenedTestLibrary(const char *path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        EXPECT_NE(handle_, nullptr) << dlerror();
        if (handle_) {
            EXPECT_TRUE(open_library_handle(handle_, path));
        }
    }
    ~OpenedTestLibrary() { close(); }
    OpenedTestLibrary(const OpenedTestLibrary &) = delete;
    OpenedTestLibrary &operator=(const OpenedTestLibrary &) = delete;
    void close() {
        if (!handle_) return;
        close_library_handle(handle_);
        dlclose(handle_);
        handle_ = nullptr;
    }
    void *handle() const { return handle_; }

  private:
    void *handle_;
};

}  // namespace kelb_test
