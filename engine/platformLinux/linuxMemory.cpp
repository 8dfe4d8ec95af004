// Process and physical memory figures from /proc and sysinfo.
#include "platform/platformMemory.h"

#include <cstdio>
#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {
// Physical memory figures are cached here: recordPhysicalMemory takes a snapshot and the two
// getters return it without asking the system, so they give 0 until it has run. Process usage is
// read afresh on each call instead, and address space is mapped and unmapped directly through mmap
// and munmap.
U64 gPhysicalTotal = 0;
U64 gPhysicalAvailable = 0;

// The "MemAvailable:" line of /proc/meminfo in bytes; 0 when absent.
U64 readAvailableMemory() {
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file) {
        return 0;
    }
    char line[256];
    unsigned long long kilobytes = 0;
    while (std::fgets(line, sizeof(line), file)) {
        // The literal prefix has to match before the number is converted, so other lines leave
        // kilobytes at 0; 2048 kB comes out as 2097152 bytes.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) {
            break;
        }
    }
    std::fclose(file);
    return static_cast<U64>(kilobytes) * 1024;
}
} // namespace

U64 getProcessMemoryUsage() {
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) {
        return 0;
    }
    unsigned long long totalPages = 0;
    unsigned long long residentPages = 0;
    int read = std::fscanf(file, "%llu %llu", &totalPages, &residentPages);
    std::fclose(file);
    if (read != 2) {
        return 0;
    }
    // statm counts pages, so 300 resident pages of 4096 bytes give 1228800.
    return static_cast<U64>(residentPages) * static_cast<U64>(sysconf(_SC_PAGESIZE));
}

void recordPhysicalMemory() {
    struct sysinfo info;
    if (sysinfo(&info) == 0) {
        gPhysicalTotal = static_cast<U64>(info.totalram) * info.mem_unit;
        gPhysicalAvailable = static_cast<U64>(info.freeram) * info.mem_unit;
    }
    // Comes after sysinfo so that the kernel's estimate, which includes reclaimable cache,
    // replaces freeram; freeram stays when the estimate cannot be read.
    U64 available = readAvailableMemory();
    if (available) {
        gPhysicalAvailable = available;
    }
}

U64 getPhysicalMemoryTotal() {
    return gPhysicalTotal;
}

U64 getPhysicalMemoryAvailable() {
    return gPhysicalAvailable;
}

void* reserveAddressSpace(std::size_t bytes) {
    // The range is readable and writable at once, but pages take physical memory only when first
    // touched.
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return base == MAP_FAILED ? nullptr : base;
}

void releaseAddressSpace(void* base, std::size_t bytes) {
    if (base) {
        munmap(base, bytes);
    }
}
