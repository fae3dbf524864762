// scoped_value: a variable's value saved when a scope is entered and given
// back when it is left, however it is left (an S error unwinding it too).
#pragma once

#include <utility>

template <typename T>
class scoped_value {
  public:
    explicit scoped_value(T &place) : place_(place), saved_(place) {}
    // Saves the value and sets the variable to `now` for the scope.
    scoped_value(T &place, T now) : place_(place), saved_(place) { place_ = std::move(now); }
    ~scoped_value() { place_ = std::move(saved_); }
    scoped_value(const scoped_value &) = delete;
    scoped_value &operator=(const scoped_value &) = delete;

  private:
    T &place_;
    T saved_;
};
