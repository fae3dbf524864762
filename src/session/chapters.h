// Chapter operations done inside the engine (make, check, source and boot a
// chapter), the database status switch, the working-directory change and
// the file helpers S code calls with .Call, and the multibyte helpers used
// when paths are cut at a separator.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/chapters.h is private to src/session/: include session/session.h"
#endif

#include <S.h>

extern "C" {
S_EXPORT void QvSetAllDBStatus(int status);
// With flag nonzero the chapter is created when missing; 1 when path is a chapter.
S_EXPORT int QvChapter(const char *path, int flag);
S_EXPORT s_object *S_chapter(s_object *path, s_object *flag);
S_EXPORT s_object *S_makeChapter(s_object *name, s_object *directory);
S_EXPORT s_object *S_sourceChapter(s_object *directory, s_object *file);
S_EXPORT s_object *S_bootChapter(s_object *directory);
S_EXPORT s_object *S_SetCWD(s_object *path);
S_EXPORT s_object *S_splitPath(s_object *path);
S_EXPORT s_object *S_ShellModal(s_object *command);
S_EXPORT s_object *S_CopyFile(s_object *from, s_object *to, s_object *fail_if_exists,
                              s_object *keep_time);
S_EXPORT s_object *S_TrimString(s_object *strings, s_object *characters);
S_EXPORT s_object *S_WriteStringToFile(s_object *file, s_object *text, s_object *append);
// -1 bad argument, 0 single-byte character, 1 lead byte, 2 trail byte (current locale).
S_EXPORT int GetCharCategory(const char *string, long index);
// The last c that is not a trail byte, or null.
S_EXPORT char *sj_strrchr(const char *string, int c);
}

