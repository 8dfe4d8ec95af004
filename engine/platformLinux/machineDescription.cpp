// The machine description read from /proc, /sys and /etc, the identifiers digested from
// it, and the MD5 routines with their script functions.
#include "platformLinux/machineDescription.h"

#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformMutex.h"
#include "platform/platformString.h"
#include "platform/platformThread.h"
#include "sim/challengeDigest.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <memory>
#include <net/if.h>
#include <unistd.h>

namespace {

constexpr U32 LineLimit = 4095;
constexpr U32 FileBlockSize = 131072;

// Incremental MD5 (padding and length block around the compression step).
class Md5 {
public:
    // Takes input in pieces of any length. Bytes gather in mBlock until it holds 64, then the
    // block is compressed and filling starts again, so the digest does not depend on how the input
    // was cut up. Between calls mFill is always below 64.
    void add(const U8* bytes, size_t length) {
        mLength += length;
        while (length > 0) {
            const size_t take = std::min(length, size_t(64) - mFill);
            std::memcpy(mBlock + mFill, bytes, take);
            mFill += take;
            bytes += take;
            length -= take;
            if (mFill == 64) {
                compress();
            }
        }
    }
    // Can be used once per object, since the padding goes through add and changes the state. The
    // output needs room for 32 hex digits and the terminator.
    void finish(char (&output)[Md5HexSize]) {
        // The length must be taken before padding, because add counts the padding bytes too.
        const U64 bits = mLength * 8;
        const U8 one = 0x80;
        add(&one, 1);
        const U8 zero = 0;
        // Stops where exactly eight bytes remain for the length. A 3-byte input gets 0x80 and 52
        // zeros; a 60-byte one gets 0x80 and three zeros, which completes its block, and then 56
        // zeros in a second block.
        while (mFill != 56) {
            add(&zero, 1);
        }
        U8 length[8];
        for (U32 i = 0; i < 8; ++i) {
            // The length goes in lowest byte first, as MD5 requires.
            length[i] = U8(bits >> (8 * i));
        }
        add(length, 8);
        for (U32 i = 0; i < 16; ++i) {
            const U8 byte = U8(mState[i / 4] >> (8 * (i % 4)));
            std::snprintf(output + 2 * i, 3, "%2.2x", byte);
        }
    }

private:
    void compress() {
        U32 words[16];
        for (U32 i = 0; i < 16; ++i) {
            // Built byte by byte in little-endian order, so the result is the same on any
            // processor.
            words[i] = U32(mBlock[4 * i]) | U32(mBlock[4 * i + 1]) << 8 |
                       U32(mBlock[4 * i + 2]) << 16 | U32(mBlock[4 * i + 3]) << 24;
        }
        md5CompressBlock(mState, words);
        mFill = 0;
    }

    U32 mState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    U8 mBlock[64] = {};
    size_t mFill = 0;
    U64 mLength = 0;
};

// Line ends are stripped at the back only. Text made up of blanks alone gives an empty string.
std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n' ||
                           text[end - 1] == '\r')) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The lines of a small text file; empty when it cannot be read.
Vector<std::string> readLines(const std::string& path) {
    Vector<std::string> lines;
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        return lines;
    }
    char buffer[LineLimit + 1];
    // A line longer than LineLimit comes back as several entries, as fgets stops when the buffer
    // is full.
    while (std::fgets(buffer, sizeof(buffer), file)) {
        lines.pushBack(trimmed(buffer));
    }
    std::fclose(file);
    return lines;
}

std::string firstLine(const std::string& path) {
    const Vector<std::string> lines = readLines(path);
    return lines.empty() ? std::string() : lines[0];
}

// The value after the first line "key<separator>value" of a file; empty when absent.
std::string keyedValue(const Vector<std::string>& lines, const char* key, char separator) {
    const size_t keyLength = std::strlen(key);
    for (const std::string& line : lines) {
        if (line.compare(0, keyLength, key) != 0) {
            continue;
        }
        const size_t at = line.find(separator, keyLength);
        // The text between key and separator must be blank, so that a key does not match a longer
        // one starting the same way: "model" skips "model name : X", where "name" is left over,
        // and takes "model : 58".
        if (at == std::string::npos || trimmed(line.substr(keyLength, at - keyLength)) != "") {
            continue;
        }
        return trimmed(line.substr(at + 1));
    }
    return std::string();
}

std::string osReleaseName(const Vector<std::string>& lines) {
    std::string name = keyedValue(lines, "PRETTY_NAME", '=');
    // Quotes are removed only as a matching pair around the whole value; the size test keeps a
    // lone quote from counting as both.
    if (name.size() >= 2 && (name[0] == '"' || name[0] == '\'') && name.back() == name[0]) {
        name = name.substr(1, name.size() - 2);
    }
    return name;
}

// Kilobytes from a /proc/meminfo line ("MemTotal:  16318480 kB"); -1 when absent.
S64 memoryKb(const Vector<std::string>& meminfo, const char* key) {
    const std::string value = keyedValue(meminfo, key, ':');
    if (value.empty()) {
        return -1;
    }
    // The conversion stops at the blank before the unit, so "16318480 kB" gives 16318480.
    return std::strtoll(value.c_str(), nullptr, 10);
}

// Turns the -1 of an absent entry into an empty field, so the report does not show it as an
// amount.
std::string kbText(S64 kb) {
    return kb < 0 ? std::string() : std::to_string(kb);
}

// If either amount is missing the sum is left empty, since a partial sum would look like a real
// total.
std::string sumText(S64 a, S64 b) {
    return a < 0 || b < 0 ? std::string() : std::to_string(a + b);
}

// The sorted entries of a directory (without "." and ".."); false when it cannot be opened.
bool listDirectory(const std::string& path, Vector<std::string>& names) {
    DIR* directory = opendir(path.c_str());
    if (!directory) {
        return false;
    }
    while (dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.pushBack(entry->d_name);
        }
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    return true;
}

std::string linkName(const std::string& path) {
    char target[LineLimit + 1];
    // readlink writes no terminator. Reading at most LineLimit bytes leaves the last place in the
    // buffer for the one added below.
    const ssize_t length = readlink(path.c_str(), target, LineLimit);
    if (length <= 0) {
        return std::string();
    }
    target[length] = '\0';
    const char* slash = std::strrchr(target, '/');
    return slash ? slash + 1 : target;
}

// Appends lines to a list owned by the caller, which must outlive the Report. Each line is cut to
// LineLimit characters.
class Report {
public:
    explicit Report(Vector<std::string>& lines) : mLines(lines) {}
    void line(const std::string& text) { mLines.pushBack(text.substr(0, LineLimit)); }
    void field(const char* label, const std::string& value) {
        line(std::string(label) + ": " + value);
    }

private:
    Vector<std::string>& mLines;
};

void describeComputer(const std::string& dmi, Report& report) {
    report.line("---Computer---");
    report.field("Manufacturer", firstLine(dmi + "sys_vendor"));
    report.field("Model", firstLine(dmi + "product_name"));
    report.line("");
    report.line("---BIOS---");
    report.field("Version", firstLine(dmi + "bios_version"));
    report.line("");
}

void describeProcessor(const std::string& root, Report& report) {
    const Vector<std::string> cpuinfo = readLines(root + "proc/cpuinfo");
    const std::string maxKhz =
        firstLine(root + "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    std::string description = keyedValue(cpuinfo, "vendor_id", ':');
    const std::string family = keyedValue(cpuinfo, "cpu family", ':');
    if (!family.empty()) {
        // /proc/cpuinfo can repeat its keys for each processor; keyedValue takes the first match,
        // so these values describe the first one listed.
        description += " Family " + family + " Model " + keyedValue(cpuinfo, "model", ':') +
                       " Stepping " + keyedValue(cpuinfo, "stepping", ':');
    }
    report.line("---Processor---");
    report.field("CPU", keyedValue(cpuinfo, "model name", ':'));
    // The file gives kilohertz and the report shows megahertz: 3600000 becomes 3600. An unreadable
    // value stays empty instead of turning into 0.
    report.field("Max clock",
                 maxKhz.empty() ? std::string()
                                : std::to_string(std::strtoll(maxKhz.c_str(), nullptr, 10) / 1000));
    // Trimming removes the leading blank left when there is a family but no vendor.
    report.field("Description", trimmed(description));
    report.line("");
}

void describeSystem(const std::string& root, const Vector<std::string>& meminfo,
                    Report& report) {
    Vector<std::string> release = readLines(root + "etc/os-release");
    if (release.empty()) {
        release = readLines(root + "usr/lib/os-release");
    }
    const std::string build = firstLine(root + "proc/sys/kernel/osrelease");
    const time_t now = std::time(nullptr);
    tm local = {};
    localtime_r(&now, &local);
    const S64 memFree = memoryKb(meminfo, "MemFree");
    const S64 memTotal = memoryKb(meminfo, "MemTotal");
    const S64 swapFree = memoryKb(meminfo, "SwapFree");
    const S64 swapTotal = memoryKb(meminfo, "SwapTotal");
    report.line("---OS---");
    report.field("Name", osReleaseName(release));
    report.field("Service pack", "");
    report.field("Build version", build);
    // Minutes east of UTC, including daylight saving time when it applies: an offset of 7200
    // seconds gives 120.
    report.field("Time zone", std::to_string(local.tm_gmtoff / 60));
    report.field("Free physical memory", kbText(memFree));
    report.field("Free virtual memory", sumText(memFree, swapFree));
    report.field("Total visible memory", kbText(memTotal));
    report.field("Total virtual memory", sumText(memTotal, swapTotal));
    report.field("Status", meminfo.empty() ? "" : "OK");
    report.line("");
}

void describeGraphics(const std::string& root, Report& report) {
    const std::string drm = root + "sys/class/drm/";
    Vector<std::string> cards;
    // The result can be ignored: if the directory cannot be opened the list stays empty and no
    // adapter is reported.
    listDirectory(drm, cards);
    for (const std::string& card : cards) {
        // Only the cards themselves ("card0"), not their connectors ("card0-HDMI-A-1").
        if (card.compare(0, 4, "card") != 0 || card.find('-') != std::string::npos) {
            continue;
        }
        const std::string device = drm + card + "/device/";
        const std::string vendor = firstLine(device + "vendor");
        const std::string product = firstLine(device + "device");
        report.line("---Graphics Adapter---");
        report.field("Video mode", "");
        report.field("Graphics adapter",
                     vendor.empty() ? std::string() : "PCI " + vendor + ":" + product);
        report.field("GPU", "");
        report.field("Graphics RAM", "");
        // The driver entry is a symbolic link into the driver's directory, so the last part of its
        // target is the driver's name.
        report.field("Driver", linkName(device + "driver"));
        report.field("Driver version", firstLine(device + "driver/module/version"));
        report.field("Driver date", "");
        report.field("Inf file", "");
        report.field("Inf section", "");
        report.line("");
    }
}

void describeMemory(const Vector<std::string>& meminfo, Report& report) {
    const S64 memTotal = memoryKb(meminfo, "MemTotal");
    const S64 swapTotal = memoryKb(meminfo, "SwapTotal");
    report.line("---Logical Memory--");
    report.field("Total physical memory", kbText(memTotal));
    report.field("Total virtual memory", sumText(memTotal, swapTotal));
    report.field("Total page file space", kbText(swapTotal));
    report.field("Available virtual memory",
                 sumText(memoryKb(meminfo, "MemAvailable"), memoryKb(meminfo, "SwapFree")));
    report.line("");
}

// The id of the first disk drive: its world-wide name, else its serial number.
std::string firstDiskId(const std::string& root) {
    const std::string block = root + "sys/block/";
    Vector<std::string> names;
    listDirectory(block, names);
    const auto isVirtual = [](const std::string& name) {
        for (const char* prefix : {"loop", "ram", "zram", "dm-", "sr", "md", "nbd"}) {
            if (name.compare(0, std::strlen(prefix), prefix) == 0) {
                return true;
            }
        }
        return false;
    };
    for (const std::string& name : names) {
        Vector<std::string> device;
        // Listing the "device" directory serves only as a test that the drive has one; its entries
        // are not used.
        if (isVirtual(name) || !listDirectory(block + name + "/device", device)) {
            continue;
        }
        const std::string wwid = firstLine(block + name + "/device/wwid");
        // The search ends at the first drive that passes, even when it yields neither id, so a
        // later drive never stands in for it.
        return wwid.empty() ? firstLine(block + name + "/device/serial") : wwid;
    }
    return std::string();
}

// The fallback for when the system directories cannot be read: up to four hardware addresses fill
// the identifiers in adapter order, without gaps. Here an adapter needs no IP address.
void fillFromAdapters(const MachineSources& sources, MachineDescription& description) {
    U32 number = 0;
    for (const MachineAdapter& adapter : sources.adapters) {
        if (number == 4) {
            break;
        }
        if (!adapter.hardwareAddress.empty()) {
            description.identifiers[number++] = adapter.hardwareAddress;
        }
    }
}

// What the thread hands to the main thread.
struct PendingIdentifiers {
    Mutex mutex;
    std::string values[4];
    std::atomic<bool> ready{false};
};

PendingIdentifiers& pending() {
    static PendingIdentifiers* identifiers = new PendingIdentifiers; // outlives the thread
    return *identifiers;
}

std::atomic<bool> gSystemPropertiesRunning{false};

S32 runSystemProperties(void*) {
    MachineSources sources;
    sources.adapters = listMachineAdapters();
    MachineDescription description;
    const S32 result = collectSystemProperties(sources, description);
    // Queued before the running flag is cleared, so whoever sees the thread as finished can
    // already fetch the identifiers.
    queueMachineIdentifiers(description);
    gSystemPropertiesRunning = false;
    return result;
}

const char* const IdentifierNames[4] = {"System::ID1", "System::ID2", "System::ID3", "System::ID4"};

} // namespace

bool md5HexOfBytes(const void* bytes, U32 length, char (&output)[Md5HexSize]) {
    Md5 md5;
    md5.add(static_cast<const U8*>(bytes), length);
    md5.finish(output);
    return true;
}

bool md5HexOfFile(const char* fileName, std::string& output) {
    FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        Con::logDebug(" Could not find file %s Error: %d", fileName, errno);
        return false;
    }
    std::unique_ptr<U8[]> block(new U8[FileBlockSize]);
    Md5 md5;
    size_t count = 0;
    // A zero count means either the end of the file or an error, which ferror tells apart after
    // the loop. An empty file still gets the digest of no bytes.
    while ((count = std::fread(block.get(), 1, FileBlockSize, file)) > 0) {
        md5.add(block.get(), count);
    }
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        Con::logInfo("ReadFile failed: %d", error);
        return false;
    }
    char digest[Md5HexSize];
    md5.finish(digest);
    // The digest is appended to what output already holds, so a caller that wants the digest alone
    // passes an empty string.
    output += digest;
    return true;
}

// Stores the digest of the value, not the value itself. A variable that already has text is left
// alone, so the first identifier found stays. An empty value is stored as empty rather than as the
// digest of nothing.
void setMachineIdVariable(const char* name, const char* value) {
    if (Con::getVariableValue(name)[0]) {
        return;
    }
    if (!value || !value[0]) {
        Con::setVariableValue(name, "");
        return;
    }
    char digest[Md5HexSize];
    md5HexOfBytes(value, U32(std::strlen(value)), digest);
    Con::setVariableValue(name, digest);
}

// getifaddrs returns one entry per address, so an adapter with both an IPv4 and a link-layer
// address appears at least twice. Entries are merged by name: one sets hasIpAddress, another the
// hardware address. IPv6 addresses do not count. A failure gives an empty list.
Vector<MachineAdapter> listMachineAdapters() {
    Vector<MachineAdapter> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        Con::logError("Could not get adapter list.");
        return adapters;
    }
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !entry->ifa_name) {
            continue;
        }
        auto found = std::find_if(adapters.begin(), adapters.end(), [&](const MachineAdapter& a) {
            return a.name == entry->ifa_name;
        });
        if (found == adapters.end()) {
            adapters.pushBack(MachineAdapter());
            adapters.last().name = entry->ifa_name;
            // Taken anew after the append, which may have moved the elements.
            found = adapters.end() - 1;
        }
        if (entry->ifa_addr->sa_family == AF_INET) {
            found->hasIpAddress = true;
        } else if (entry->ifa_addr->sa_family == AF_PACKET) {
            const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            bool anySet = false;
            for (U32 i = 0; i < 6 && i < link->sll_halen; ++i) {
                anySet = anySet || link->sll_addr[i] != 0;
            }
            if (link->sll_halen >= 6 && anySet) { // the loopback's zero address is none
                // Six pairs of hex digits, five colons and the terminator make 18 characters.
                char text[18];
                std::snprintf(text, sizeof(text), "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X",
                              link->sll_addr[0], link->sll_addr[1], link->sll_addr[2],
                              link->sll_addr[3], link->sll_addr[4], link->sll_addr[5]);
                found->hardwareAddress = text;
            }
        }
    }
    freeifaddrs(list);
    return adapters;
}

// Fills the report and the four identifiers from the tree under sources.root, or "/" when that is
// empty. The identifiers have fixed places: hardware address, product serial, first disk and
// machine-id. Returns 0, or -1 when sys/class cannot be read; then the report gets no lines and
// the adapters alone supply the identifiers.
S32 collectSystemProperties(const MachineSources& sources, MachineDescription& description) {
    std::string root = sources.root.empty() ? std::string("/") : sources.root;
    if (root.back() != '/') {
        root += '/';
    }
    Vector<std::string> classes;
    S32 result = 0;
    if (!listDirectory(root + "sys/class", classes)) {
        Con::logError("SystemProperties: cannot read %ssys/class. Error = %d", root.c_str(), errno);
        fillFromAdapters(sources, description);
        result = -1;
    } else {
        const std::string dmi = root + "sys/class/dmi/id/";
        const Vector<std::string> meminfo = readLines(root + "proc/meminfo");
        Report report(description.report);
        describeComputer(dmi, report);
        describeProcessor(root, report);
        describeSystem(root, meminfo, report);
        describeGraphics(root, report);
        describeMemory(meminfo, report);
        for (const MachineAdapter& adapter : sources.adapters) {
            // An adapter counts only with both an IPv4 address and a hardware address, which
            // leaves out the loopback. All that qualify are reported, but only the first one's
            // address becomes identifier 0.
            if (!adapter.hasIpAddress || adapter.hardwareAddress.empty()) {
                continue;
            }
            report.line("---Network Adapter--");
            report.field("Name", adapter.name);
            report.line("");
            if (description.identifiers[0].empty()) {
                description.identifiers[0] = adapter.hardwareAddress;
            }
        }
        // The BIOS serial and product id are readable by the administrator only on most
        // systems; what cannot be read stays empty.
        description.identifiers[1] = firstLine(dmi + "product_serial");
        description.identifiers[2] = firstDiskId(root);
        description.identifiers[3] = firstLine(root + "etc/machine-id");
    }
    for (const std::string& line : description.report) {
        // Logged through "%s" because the text comes from system files, and a percent sign in it
        // must not be read as a format.
        Con::logInfoIn(Con::LogSystem::General, "%s", line.c_str());
    }
    return result;
}

void queueMachineIdentifiers(const MachineDescription& description) {
    PendingIdentifiers& identifiers = pending();
    ScopedMutexLock lock(identifiers.mutex);
    for (U32 i = 0; i < 4; ++i) {
        identifiers.values[i] = description.identifiers[i];
    }
    // Set last and under the lock, once all four values are in place. Queueing again before they
    // are applied replaces the earlier set.
    identifiers.ready = true;
}

// Meant to be polled: it returns false until a set is ready, applies each queued set once and then
// waits for the next. The values are still raw here; setMachineIdVariable digests them.
bool applyMachineIdentifiers() {
    PendingIdentifiers& identifiers = pending();
    if (!identifiers.ready) {
        return false;
    }
    ScopedMutexLock lock(identifiers.mutex);
    for (U32 i = 0; i < 4; ++i) {
        setMachineIdVariable(IdentifierNames[i], identifiers.values[i].c_str());
    }
    identifiers.ready = false;
    return true;
}

void startSystemPropertiesThread() {
    // Detached: nothing waits for it, and it frees itself when done.
    static std::unique_ptr<Thread> thread;
    if (!thread) {
        // Set before the thread exists; if it were set afterwards, a quick thread could clear the
        // flag first and leave it standing at true.
        gSystemPropertiesRunning = true;
        thread.reset(new Thread("SystemProperties", runSystemProperties, nullptr, true, true));
    }
}

bool isSystemPropertiesThreadRunning() {
    return gSystemPropertiesRunning;
}

ConsoleFunction(MD5File, const char*, 2, 2, "MD5File(fileName)") {
    char* text = Con::allocReturnString(Md5HexSize);
    std::string digest;
    // The text starts out empty, so a file that cannot be opened or read returns "" to the script.
    text[0] = '\0';
    if (md5HexOfFile(argv[1], digest)) {
        std::snprintf(text, Md5HexSize, "%s", digest.c_str());
    }
    return text;
}

ConsoleFunction(MD5, const char*, 2, 2, "MD5(text)") {
    char* text = Con::allocReturnString(Md5HexSize);
    text[0] = '\0';
    // Empty text returns an empty string, not the MD5 of zero bytes.
    if (argv[1][0]) {
        char digest[Md5HexSize];
        md5HexOfBytes(argv[1], U32(std::strlen(argv[1])), digest);
        std::snprintf(text, Md5HexSize, "%s", digest);
    }
    return text;
}
