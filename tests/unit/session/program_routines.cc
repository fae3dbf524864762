// The program's C-named functions from its ELF symbol table, registered
// with the engine's load table at their addresses in this process.
#include "program_routines.h"

#include "ffi/ffi.h"

#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Routines of the library's start-up, wrap-up and the cases' scripts that
// no test of this program calls: named here, their files are linked in.
extern "C" {
void S_cat();
void do_summary();
void s_CloseDBConnection();
void s_closeStatTransfer();
void S_interface();
void S_na_funs();
}

namespace session_test {

namespace {

void (*const linked[])() = {S_cat, do_summary, s_CloseDBConnection, s_closeStatTransfer, S_interface, S_na_funs};

int take_base(struct dl_phdr_info *info, size_t, void *out) {
    *static_cast<ElfW(Addr) *>(out) = info->dlpi_addr;  // the program comes first
    return 1;
}

}  // namespace

int register_program_routines() {
    for (auto *routine : linked)
        if (!routine) return 0;
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() < sizeof(ElfW(Ehdr))) return 0;
    const auto *header = reinterpret_cast<const ElfW(Ehdr) *>(image.data());
    const auto *sections = reinterpret_cast<const ElfW(Shdr) *>(image.data() + header->e_shoff);
    ElfW(Addr) base = 0;
    dl_iterate_phdr(take_base, &base);
    int registered = 0;
    for (int i = 0; i < header->e_shnum; i++) {
        if (sections[i].sh_type != SHT_SYMTAB) continue;
        const char *names = image.data() + sections[sections[i].sh_link].sh_offset;
        const auto *symbols = reinterpret_cast<const ElfW(Sym) *>(image.data() + sections[i].sh_offset);
        size_t n = sections[i].sh_size / sizeof(ElfW(Sym));
        // The routines hidden in the program are local there; the global
        // ones come second, so that they win over a local one of the name.
        for (int pass : {STB_LOCAL, STB_GLOBAL})
            for (size_t k = 0; k < n; k++) {
                const ElfW(Sym) &s = symbols[k];
                if (ELF64_ST_TYPE(s.st_info) != STT_FUNC || ELF64_ST_BIND(s.st_info) != pass ||
                    s.st_shndx == SHN_UNDEF || !s.st_value)
                    continue;
                const char *name = names + s.st_name;
                if (!*name || std::strncmp(name, "_Z", 2) == 0) continue;
                s_register_routine(name, reinterpret_cast<void *>(base + s.st_value));
                registered++;
            }
    }
    return registered;
}

}  // namespace session_test
