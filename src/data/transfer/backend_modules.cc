// The back-ends over outside libraries in libKelb.so: each is a module of
// its own, libKelbImport_<name>.so in the folder libKelb.so was loaded
// from, opened on the first file of its types (and kept open: the
// loader's count of the module's handles is all the state there is).
#include "data/transfer/backends.h"

#include <iterator>
#include <string>

#include "platform/platform.h"

namespace {

// By st_library: the module's name and what its failure to load names.
struct module_row {
    const char *name, *what;
};
constexpr module_row kModules[] = {
    {"readstat", "The SPSS, Stata and SAS file library (ReadStat)"},
    {"dbase", "The dBASE file library (shapelib)"},
    {"excel", "The Excel file library (freexl)"},
    {"odbc", "The ODBC driver manager"},
    {"matlab", "The Matlab file library (matio)"},
    {"paradox", "The Paradox file library (pxlib)"},
    {"access", "The Access file library (mdbtools)"},
};

// The folder this library was loaded from, with its final "/".
std::string module_folder() {
    qv_dl_place place;
    if (!QvDlAddress(reinterpret_cast<const void *>(&module_folder), &place) || !place.file) return "";
    const std::string path = place.file;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

const st_backend *st_backend_of(st_library library, std::string *why) {
    const size_t i = static_cast<size_t>(library);
    if (i >= std::size(kModules)) return nullptr;
    const module_row &row = kModules[i];
    const std::string path = module_folder() + "libKelbImport_" + row.name + ".so";
    void *handle = QvDlOpen(path.c_str(), qv_dl_now);
    const void *record = handle ? QvDlSymDefined(handle, (std::string("kelb_data_backend_") + row.name).c_str()) : nullptr;
    if (record) return static_cast<const st_backend *>(record);
    if (why) {
        const char *reason = QvDlError();
        *why = std::string(row.what) + " could not be loaded: " + (reason ? reason : path + " has no back-end") + ".";
    }
    return nullptr;
}
