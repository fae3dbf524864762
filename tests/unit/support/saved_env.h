// A test's guard over one environment variable: the value it had (or its
// absence) comes back when the guard goes, whatever the test set meanwhile.
#pragma once

#include <cstdlib>
#include <string>

struct saved_env {
    std::string name;
    bool had;
    std::string value;
    explicit saved_env(const char *n) : name(n) {
        const char *v = std::getenv(n);
        had = v != nullptr;
        if (v) value = v;
    }
    saved_env(const saved_env &) = delete;
    saved_env &operator=(const saved_env &) = delete;
    ~saved_env() { restore(); }
    void restore() const {
        if (had) setenv(name.c_str(), value.c_str(), 1);
        else unsetenv(name.c_str());
    }
};
