// A file written whole or not at all: the new contents go to a temporary
// beside the target (same directory, so the last step is one rename), are
// flushed to the disk, and only then take the target's name.  A writer
// killed at any point leaves the old file as it was, or the new one
// complete; a temporary it left behind has the name ".<stem>.<pid>~<n><ext>"
// (the target's name is <stem><ext>, ext its extension or nothing, or the
// extension the writer asked for).
//
// A target that exists and is not a regular file (a device, a pipe, a
// terminal) cannot be replaced; it is written in place as before.
#pragma once

#include <string>

// What the engine's loadable modules (the data back-ends over outside
// libraries, opened on first use) call in libKelb.so: exported from it
// beside the compiled-code interface; the rest of the engine stays hidden.
#define KELB_MODULE_API __attribute__((visibility("default")))

class KELB_MODULE_API replacing_file {
public:
    replacing_file() = default;
    // Removes the temporary when the file was neither committed nor released.
    ~replacing_file();
    replacing_file(const replacing_file &) = delete;
    replacing_file &operator=(const replacing_file &) = delete;

    // Creates the temporary for target (or opens target itself where it
    // cannot be replaced); the descriptor (close-on-exec, for writing and
    // reading), or -1 with errno set.  The temporary's name ends in ext
    // when one is given (a library that puts its own extension on every
    // name it is given writes that name), else in the target's extension.
    // With sweep, the temporaries a killed writer of the target left go
    // first (a writer of many files in one folder sweeps it once itself).
    int begin(const std::string &target, const char *ext = nullptr, bool sweep = true);
    // The file the writer is to write: the temporary, or the target itself.
    const std::string &path() const { return write_path_; }
    const std::string &target() const { return target_; }
    bool in_place() const { return in_place_; }
    // Whether the target was there when the file was begun (its old
    // contents stay when the new ones are dropped).
    bool replaces() const { return existed_; }
    int fd() const { return fd_; }
    // The writer closes the descriptor itself (a stdio stream took it);
    // commit then reopens the path for its flush.
    void release_fd() { fd_ = -1; }

    // Flushes the new contents, closes the descriptor and renames the
    // temporary over the target; false with errno set when a step fails
    // (the temporary is then removed and the target left as it was).
    bool commit();
    // Drops the new contents: closes and removes the temporary.
    void abandon();

private:
    std::string target_;      // the name that takes the new contents
    std::string write_path_;  // the temporary, or target_ when in place
    int fd_ = -1;             // open on write_path_, or -1
    bool in_place_ = false;
    bool existed_ = false;    // the target was there at begin
    bool active_ = false;     // begun, not committed or abandoned
};

// Removes from dir the temporaries that writers of files written whole left
// when they were killed: names of that form (for any target, or only for
// the target named stem + an extension, when stem is given) whose process
// is gone.  A temporary whose process may still run stays.  The number
// removed.  A write sweeps its target's, and a session its working
// directories at start-up.
long remove_dead_replacements(const std::string &dir, const std::string *stem = nullptr);
