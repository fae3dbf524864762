// Failures of the C library's calls as the session's tests make them: the
// program's own open, fopen, mkdir, access, chdir, rename, unlink, fsync,
// write and execv pass to the C library, unless a test has asked that a
// call on a path holding some text fail (from its Nth such call on, for a
// number of calls, with an errno).  Rules live in fixed storage, so the
// calls made before main and from other threads see them safely.
#pragma once

namespace session_test {

// Makes the calls named call ("open" is open, open64 and openat) whose path
// holds path_part fail with error: the first skip such calls pass, then
// count calls fail (-1: all of them).  Write and fsync match the path their
// descriptor was opened with.
void fail_call(const char *call, const char *path_part, int error, int skip = 0, int count = -1);
// Makes an execv of a path holding path_part run the program to instead,
// with the same arguments.
void redirect_exec(const char *path_part, const char *to);
// Drops every rule.
void clear_faults();
// The calls failed so far under the rules of call.
int faults_made(const char *call);

// Drops the rules when it goes.
struct fault_scope {
    fault_scope() = default;
    fault_scope(const fault_scope &) = delete;
    fault_scope &operator=(const fault_scope &) = delete;
    ~fault_scope() { clear_faults(); }
};

}  // namespace session_test
