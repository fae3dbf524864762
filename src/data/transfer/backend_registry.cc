// Which back-end serves which file-type code in this build.  The codes
// without one here (the foreign binary formats and the databases) are
// refused by the callers with the no-back-end message.
#include "data/transfer/backends.h"

#include <string>
#include <utility>

#include "data/transfer/transfer.h"
#include "data/transfer/transfer_state.h"
#include "data/transfer/worksheets.h"

namespace {

// A back-end that cannot serve: its open says why.
class refusing_backend : public st_reader, public st_writer {
public:
    explicit refusing_backend(std::string why) : why_(std::move(why)) {}
    // This one override satisfies the pure virtual open of both st_reader and st_writer, whose
    // signatures are the same, so a single class can stand in for either.
    int open(st_env &env, const std::string &) override {
        env.error = why_;
        return -1;
    }
    int next(st_env &) override { return -1; }
    int write(st_env &) override { return -1; }
    // There is nothing to flush, so close succeeds even though open, next and write fail.
    int close(st_env &) override { return 0; }

private:
    std::string why_;
};

// A library that cannot be had still gives a reader, so the caller learns the reason from
// env.error at open; null is left for a back-end whose record has no reader factory. The calls all
// stand under KELB_HAVE_ conditions, so a build with none of those libraries leaves this function
// unused.
[[maybe_unused]] std::unique_ptr<st_reader> library_reader(st_library library, int type) {
    std::string why;
    const st_backend *b = st_backend_of(library, &why);
    if (!b) return make_refusing_reader(why);
    // The code is passed on because one library can serve several: readstat gets five of them.
    return b->reader ? b->reader(type) : nullptr;
}

[[maybe_unused]] std::unique_ptr<st_writer> library_writer(st_library library, int type) {
    std::string why;
    const st_backend *b = st_backend_of(library, &why);
    if (!b) return make_refusing_writer(why);
    return b->writer ? b->writer(type) : nullptr;
}

}  // namespace

std::unique_ptr<st_reader> make_refusing_reader(std::string why) {
    return std::make_unique<refusing_backend>(std::move(why));
}

std::unique_ptr<st_writer> make_refusing_writer(std::string why) {
    return std::make_unique<refusing_backend>(std::move(why));
}

// A code whose condition is not defined falls to the default and gives null, so callers must test
// the result before calling open.
std::unique_ptr<st_reader> make_reader(int type) {
    switch (type) {
    case FILE_DELIMITED_ASCII: return make_delimited_reader();
    case FILE_FIXED_ASCII: return make_fixed_reader();
#ifdef KELB_HAVE_READSTAT
    case FILE_SAS_TRANSPORT:
    case FILE_SPSS_PORTABLE:
    case FILE_STATA:
    case FILE_SPSS:
    case FILE_SAS7: return library_reader(st_library::readstat, type);
#endif
#ifdef KELB_HAVE_SHAPELIB
    case FILE_DBASE:
    case FILE_FOXPRO: return library_reader(st_library::dbase, type);
#endif
#ifdef KELB_HAVE_FREEXL
    case FILE_EXCEL: return library_reader(st_library::excel, type);
#endif
    case FILE_LOTUS:
    case FILE_QUATTRO: return make_lotus_reader();
#ifdef KELB_HAVE_ODBC
    case FILE_ODBC: return make_direct_reader(type);
#endif
    // Unlike FILE_ODBC, these codes stand outside the KELB_HAVE_ODBC condition and reach
    // make_direct_reader in every build.
    case FILE_DIRECT_ORACLE:
    case FILE_DIRECT_SQL_SERVER:
    case FILE_DIRECT_DB2:
    case FILE_DIRECT_SYBASE: return make_direct_reader(type);
#ifdef KELB_HAVE_MATIO
    case FILE_MATLAB: return library_reader(st_library::matlab, type);
#endif
#ifdef KELB_HAVE_PXLIB
    case FILE_PARADOX: return library_reader(st_library::paradox, type);
#endif
#ifdef KELB_HAVE_MDBTOOLS
    case FILE_ACCESS: return library_reader(st_library::access, type);
#endif
    default: return nullptr;
    }
}

std::unique_ptr<st_writer> make_writer(int type) {
    switch (type) {
    case FILE_DELIMITED_ASCII: return make_delimited_writer();
    case FILE_FIXED_ASCII: return make_fixed_writer();
    case FILE_HTML: return make_html_writer();
    // Writing Excel does not depend on KELB_HAVE_FREEXL as reading does: a build without it gives
    // a writer for FILE_EXCEL but a null reader.
    case FILE_EXCEL: return make_excel_writer();
    case FILE_LOTUS:
    // The writer is told which of the two formats to make, while make_lotus_reader takes no code.
    case FILE_QUATTRO: return make_lotus_writer(type);
#ifdef KELB_HAVE_READSTAT
    case FILE_SAS_TRANSPORT:
    case FILE_SPSS_PORTABLE:
    case FILE_STATA:
    case FILE_SPSS:
    case FILE_SAS7: return library_writer(st_library::readstat, type);
#endif
#ifdef KELB_HAVE_SHAPELIB
    case FILE_DBASE:
    case FILE_FOXPRO: return library_writer(st_library::dbase, type);
#endif
#ifdef KELB_HAVE_ODBC
    case FILE_ODBC: return make_direct_writer(type);
#endif
    case FILE_DIRECT_ORACLE:
    case FILE_DIRECT_SQL_SERVER:
    case FILE_DIRECT_DB2:
    case FILE_DIRECT_SYBASE: return make_direct_writer(type);
#ifdef KELB_HAVE_MATIO
    case FILE_MATLAB: return library_writer(st_library::matlab, type);
#endif
#ifdef KELB_HAVE_PXLIB
    case FILE_PARADOX: return library_writer(st_library::paradox, type);
#endif
    // FILE_ACCESS ends here in every build, since it has a case only in make_reader.
    default: return nullptr;
    }
}
