// Pins the loaded libraries with RTLD_NODELETE, so closing them later leaves them mapped.
#include "keptLibraries.h"

#include <dlfcn.h>
#include <link.h>

namespace {
int pinLibrary(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0]) {
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}
} // namespace

void keepLoadedLibraries() {
    dl_iterate_phdr(pinLibrary, nullptr);
}
