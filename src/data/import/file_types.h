// The file-type table: 45 rows of extensions, tag, description, the
// data-transfer code, flags and default extension; lookups by file name
// (extension patterns, first match wins) and by tag, and the type tests.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/file_types.h is private to src/data/import/: include data/import/import.h"
#endif

#include <S.h>

#include <cstdint>
#include <string>

struct file_type_entry {
    const char *extensions;   // ";"-separated patterns without dots; "" for non-files
    const char *tag;
    const char *description;
    int16_t code;
    uint16_t flags;
    const char *default_extension;
};

enum : uint16_t {
    FT_DATABASE = 0x0020,
    FT_WORKSHEET = 0x0040,
    FT_NO_IMPORT = 0x0080,
    FT_READ_ONLY = 0x0800,
};

inline constexpr int kFileTypeRows = 45;
extern const file_type_entry file_type_table[kFileTypeRows];

// The extension of the file part of path, without the dot; "" when none.
std::string get_ext(const char *path);
// The row of the first match: mode 1 by the extension of name, else by tag; -1 none.
int STQV_FindFileType(const char *name, int mode);
// The code of the row found (-1 none); *flags gets the dataset flag word it implies.
int STQV_LookUpFileTypeCode(const char *name, int mode, int32_t *flags);
int STQV_GetFileTypeCodeForTag(int *code, const char *tag);
// The first row with the code, or -1.
int file_type_row_for_code(int code);
// The tag (or description) of the first row with the code into buffer, cut
// to size - 1 characters: the row, or -1 for no buffer, a size below 1 or
// no such row.
int STQV_GetFileTypeTagForCode(char *buffer, int size, int code);
int STQV_GetFileTypeDescForCode(char *buffer, int size, int code);
int STQV_IsDB(int code);
int STQV_GetTotalFileTypes(int with_extensions);
// The tag for the extension of path, or null.
const char *STQV_GetFileTypeFromName(const char *path);
int STQV_IsVEXALFileType(const char *path, const char *tag);
int STQV_IsFASCIIFileType(const char *path, const char *tag);
int STQV_IsASCIIFileType(const char *path, const char *tag);
int STQV_IsReadOnlyFileType(const char *path, const char *tag);
int STQV_IsCSVFileType(const char *path, const char *tag);
// "*.a;*.b" of an extension list; 1 when not empty.
int STQV_ConvertExtensionsToWildCards(char *out, int size, const char *extensions);
// The text of one row for a list (parts: 1 description, 2 extensions,
// 4 tag, 8 filter form, 16 default extension); its length, -1 bad buffer.
int STQV_GetFileTypeString(char *buffer, int size, int row, int parts, int with_extensions, int export_list);

extern "C" {
S_EXPORT s_object *s_guiGetImportFilters(s_object *what, s_object *with_extensions, s_object *export_list);
S_EXPORT s_object *s_guiGetImportFileTypeFromName(s_object *file);
S_EXPORT s_object *s_guiIsVEXALFileType(s_object *file, s_object *type);
S_EXPORT s_object *s_IsFASCIIFileType(s_object *file, s_object *type);
S_EXPORT s_object *s_IsCSVFileType(s_object *file, s_object *type);
S_EXPORT s_object *s_IsASCIIFileType(s_object *file, s_object *type);
S_EXPORT s_object *s_IsReadOnlyFileType(s_object *file, s_object *type);
}
