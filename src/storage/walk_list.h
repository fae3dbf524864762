// The work list of the storage walks down an object tree (reference counts,
// moves): the first entries live on the native stack, more spill to the
// heap, so no walk recurses once per level and a tree of any depth is walked
// without exhausting the stack.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
class walk_list {
  public:
    void push(const T &item) {
        if (n_ < LOCAL)
            local_[n_] = item;
        else
            more_.push_back(item);
        n_++;
    }
    bool pop(T &item) {
        if (n_ == 0) return false;
        n_--;
        if (n_ >= LOCAL) {
            item = more_.back();
            more_.pop_back();
        } else {
            item = local_[n_];
        }
        return true;
    }

  private:
    static constexpr size_t LOCAL = 32;
    T local_[LOCAL];
    std::vector<T> more_;
    size_t n_ = 0;
};
