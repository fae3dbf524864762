// The C library's POSIX regular expressions behind engine names: compiling a
// pattern, matching one text, and the library's message for a bad pattern.
#pragma once

#include <string>

struct QvRegex;  // one compiled pattern; opaque

// Compiles the pattern (extended or basic syntax; positions: matches will be
// asked where they are).  Null on failure, with the library's message in
// *message.
QvRegex *QvRegexCompile(const char *pattern, bool extended, bool positions, std::string *message);
// Whether the text matches; when start and end are given (the pattern was
// compiled with positions), the byte offsets of the first match, end past it.
bool QvRegexMatch(const QvRegex *regex, const char *text, long *start = nullptr,
                  long *end = nullptr);
void QvRegexFree(QvRegex *regex);

// One search of a long text may run for hours (a back-reference makes the
// library's search quadratic or worse), and a library call cannot be
// stopped.  For a text of at least kQvRegexApartLeast bytes the search runs
// in a child process while this one asks stop(data) every few milliseconds;
// when it says yes the child is ended and the result is stopped.  Shorter
// texts, and any text when no child can be made, are searched here.
enum class QvRegexResult { miss, hit, stopped };
constexpr size_t kQvRegexApartLeast = 1 << 16;
QvRegexResult QvRegexMatchStoppable(const QvRegex *regex, const char *text, bool (*stop)(void *), void *data,
                                    long *start = nullptr, long *end = nullptr);
