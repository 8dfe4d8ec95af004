// The crash reporter process: it logs the crash record the fault handler sends, asks the
// member whether to submit the report, and posts it with the dump and the console log.
#include "platformLinux/crashReporter.h"

#include "platformLinux/linuxBrowser.h"

#include <SDL.h>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CrashReporter {

namespace {

constexpr const char* UserAgent = "Orbly 1.x";
// libcurl writes up to CURL_ERROR_SIZE (256) bytes into the error buffer, so this must not drop
// below that.
constexpr U32 ErrorBufferSize = 1024;
constexpr size_t MaxReplyBytes = 64 * 1024;
// Counts all bytes of one readFields call, newlines included, so it limits a whole record and not
// a single value: byte 65,537 makes the read fail.
constexpr size_t MaxFieldBytes = 64 * 1024;
constexpr long UploadTimeoutSeconds = 120;
constexpr double BytesPerMB = 1048576.0;
// The user address space of an x86-64 process, when no limit is set.
constexpr U64 UserAddressSpaceBytes = U64(1) << 47;

// Lines go to the end of the crashed program's console log (CR LF, as it writes them)
// and to standard error.
class ReporterLog {
public:
    explicit ReporterLog(const std::string& path) {
        if (!path.empty()) {
            // Without O_CREAT a missing log is not created, and O_NOFOLLOW refuses a path whose
            // last part is a symbolic link. O_APPEND puts each write at the current end even if
            // another process still writes to the log. When the open fails, mFd stays -1 and lines
            // reach standard error alone.
            mFd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        }
    }
    ~ReporterLog() {
        if (mFd >= 0) {
            close(mFd);
        }
    }
    // A copy would close the same descriptor a second time.
    ReporterLog(const ReporterLog&) = delete;
    ReporterLog& operator=(const ReporterLog&) = delete;

    // The attribute lets the compiler check arguments against the format; it counts from 2 because
    // the implicit this is argument 1. Text from a record or a reply must be passed through "%s",
    // since a percent sign in it would otherwise be read as a conversion. Lines longer than 2,047
    // characters are cut.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char text[2048];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        std::fprintf(stderr, "%s\n", text);
        if (mFd >= 0) {
            const std::string written = std::string(text) + "\r\n";
            // After a failed write the log is given up; resetting mFd to -1 also keeps the
            // destructor from closing the descriptor again.
            if (write(mFd, written.data(), written.size()) < 0) {
                close(mFd);
                mFd = -1;
            }
        }
    }

private:
    int mFd = -1;
};

// A missing key and an empty value look the same to callers, which test for an empty string.
std::string field(const Fields& fields, const char* key) {
    const auto found = fields.find(key);
    return found == fields.end() ? std::string() : found->second;
}

bool isPipe(int fd) {
    struct stat info = {};
    return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

// A number after key in a /proc file ("MemTotal:" in kB, or the statm pages); 0 if absent.
U64 readNumberAfter(const std::string& path, const char* key) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        return 0;
    }
    char line[256];
    U64 value = 0;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof(line), file)) {
        if (std::strncmp(line, key, keyLength) == 0) {
            // strtoull skips the padding blanks and stops at the unit, so "MemTotal:   16384 kB"
            // gives 16384.
            value = std::strtoull(line + keyLength, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return value;
}

// The crashed process's resident and total sizes in bytes, from its statm.
void readProcessSizes(const std::string& pid, U64& residentBytes, U64& totalBytes) {
    residentBytes = totalBytes = 0;
    FILE* file = std::fopen(("/proc/" + pid + "/statm").c_str(), "r");
    if (!file) {
        return;
    }
    unsigned long long total = 0;
    unsigned long long resident = 0;
    // statm starts with the total and then the resident size, both in pages: 5000 resident pages
    // of 4096 bytes are 20,480,000 bytes, logged as 19.53 MB. Both sizes stay 0 when the process
    // can no longer be read.
    if (std::fscanf(file, "%llu %llu", &total, &resident) == 2) {
        const U64 page = U64(sysconf(_SC_PAGESIZE));
        residentBytes = resident * page;
        totalBytes = total * page;
    }
    std::fclose(file);
}

void logMemory(ReporterLog& log, const std::string& pid) {
    U64 resident = 0;
    U64 total = 0;
    readProcessSizes(pid, resident, total);
    log.line("Current memory usage: %.2f MB", double(resident) / BytesPerMB);
    const U64 physicalKb = readNumberAfter("/proc/meminfo", "MemTotal:");
    const U64 availableKb = readNumberAfter("/proc/meminfo", "MemAvailable:");
    // The used share of physical memory in whole percent: 16,000,000 kB in total with 4,000,000
    // available gives 75. The std::min keeps the unsigned subtraction from wrapping, and a total
    // of 0 skips the division.
    const int load =
        physicalKb ? int((physicalKb - std::min(availableKb, physicalKb)) * 100 / physicalKb) : 0;
    log.line("Physical Memory Used: %d%%", load);
    struct rlimit limit = {};
    U64 space = UserAddressSpaceBytes;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        space = U64(limit.rlim_cur);
    }
    // What remains of the address space after the crashed process's total size, held at 0 when the
    // total exceeds the limit so that the unsigned difference cannot wrap.
    log.line("Virtual Memory Available: %.2f MB",
             double(space > total ? space - total : 0) / BytesPerMB);
}

// The Yes/No box titled "FATAL ERROR". Without a window system nobody can answer, and
// nothing is sent without an answer.
bool askToSubmit(ReporterLog& log, const std::string& question) {
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    const bool display = (x11 && *x11) || (wayland && *wayland);
    bool yes = false;
    if (display && SDL_Init(SDL_INIT_VIDEO) == 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        // SDL may start with a driver that has no screen, such as its dummy one, where nobody
        // would see the box; that case falls through to the log line below.
        if (driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0)) {
            const SDL_MessageBoxButtonData buttons[] = {
                {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
            };
            SDL_MessageBoxData box = {};
            box.flags = SDL_MESSAGEBOX_ERROR;
            box.title = "FATAL ERROR";
            box.message = question.c_str();
            box.numbuttons = 2;
            box.buttons = buttons;
            int chosen = 0;
            if (SDL_ShowMessageBox(&box, &chosen) == 0) {
                SDL_Quit();
                // Button 1 is Yes. Any other result, such as the box being closed without a
                // button, counts as No.
                return chosen == 1;
            }
        }
        SDL_Quit();
    }
    // Reached when no box could be shown: the question is still recorded, and yes is still false,
    // so the caller does not submit.
    log.line("FATAL ERROR: %s", question.c_str());
    return yes;
}

size_t collectReply(char* data, size_t size, size_t count, void* target) {
    std::string& body = *static_cast<std::string*>(target);
    const size_t bytes = size * count;
    if (body.size() + bytes > MaxReplyBytes) {
        // Returning fewer bytes than were offered makes libcurl abort the transfer, so
        // uploadCrashReport fails and does not parse a partial reply.
        return 0; // a reply this long is no answer of the service
    }
    body.append(data, bytes);
    return bytes;
}

// curl_mime_data copies the value, so the temporary strings buildForm passes need not outlive the
// call.
bool addText(curl_mime* form, const char* name, const std::string& value) {
    curl_mimepart* part = curl_mime_addpart(form);
    return part && curl_mime_name(part, name) == CURLE_OK &&
           curl_mime_data(part, value.c_str(), CURL_ZERO_TERMINATED) == CURLE_OK;
}

// A file part; a file that cannot be read is sent empty under its name.
bool addFile(curl_mime* form, const char* name, const std::string& path) {
    curl_mimepart* part = curl_mime_addpart(form);
    if (!part || curl_mime_name(part, name) != CURLE_OK) {
        return false;
    }
    if (!path.empty() && access(path.c_str(), R_OK) == 0) {
        // libcurl reads the file's contents during the transfer, so the file has to stay in place
        // until curl_easy_perform returns.
        return curl_mime_filedata(part, path.c_str()) == CURLE_OK;
    }
    return curl_mime_data(part, "", 0) == CURLE_OK &&
           curl_mime_filename(part, path.c_str()) == CURLE_OK;
}

// The "app" part is left out when the record has no product, while the five other text parts are
// sent even when empty. After a first failure the remaining parts are skipped.
bool buildForm(curl_mime* form, const Fields& record, const std::string& dumpPath) {
    bool built = true;
    const std::string product = field(record, "app");
    if (!product.empty()) {
        built = addText(form, "app", product);
    }
    for (const char* name : {"build", "os", "location", "user", "err"}) {
        built = built && addText(form, name, field(record, name));
    }
    return built && addFile(form, "dump", dumpPath) && addFile(form, "log", field(record, "log"));
}

bool isWebAddress(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

} // namespace

void findOsName(const char* osRelease, char* name, U32 size) {
    static const char Key[] = "PRETTY_NAME=";
    const char* line = osRelease;
    while (line && *line) {
        if (std::strncmp(line, Key, sizeof(Key) - 1) == 0) {
            const char* value = line + sizeof(Key) - 1;
            const char* end = value;
            while (*end && *end != '\n') {
                ++end;
            }
            if (end > value && (*value == '"' || *value == '\'')) {
                ++value;
                // A value of one lone quote leaves end before value here; the copy loop below then
                // takes nothing, and name stays unchanged.
                end -= end[-1] == '"' || end[-1] == '\'' ? 1 : 0;
            }
            U32 length = 0;
            // Keeps one byte for the terminator: with size 4, a value "Linux" is stored as "Lin".
            // With size 0 or 1 nothing is copied and name is left alone.
            while (value + length < end && length + 1 < size) {
                name[length] = value[length];
                ++length;
            }
            if (size && length) {
                name[length] = '\0';
            }
            return;
        }
        line = std::strchr(line, '\n');
        line = line ? line + 1 : nullptr;
    }
}

void parseCrashReply(const std::string& body, Reply& reply) {
    static const std::string CommentKey = "UserCommentURL=";
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        end = end == std::string::npos ? body.size() : end;
        std::string line = body.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t key = line.find(CommentKey);
        if (line == "status=success") {
            reply.success = true;
        } else if (key != std::string::npos) {
            reply.commentAddress = line.substr(key + CommentKey.size());
        } else if (!line.empty()) {
            reply.errorLines.pushBack(line);
        }
    }
}

bool readFields(int fd, Fields& fields) {
    std::string line;
    char byte = 0;
    size_t total = 0;
    for (;;) {
        // Reading one byte at a time leaves whatever follows the "end" line in the pipe. run reads
        // a second record from the same descriptor, and a buffered read could swallow its
        // beginning.
        const ssize_t got = read(fd, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || ++total > MaxFieldBytes) {
            return false;
        }
        if (byte != '\n') {
            line += byte;
            continue;
        }
        if (line == "end") {
            return true;
        }
        // The first equals sign splits the line, so a value may contain more of them. A line
        // without one is ignored, and a repeated key keeps its last value.
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
        line.clear();
    }
}

// The result tells whether the transfer completed, not whether the service accepted the report: an
// HTTP error status still returns true, and its body is parsed like any other reply. Acceptance is
// read from reply.success.
bool uploadCrashReport(const Fields& record, const std::string& dumpPath, Reply& reply,
                       std::string& error) {
    const std::string address = field(record, "url");
    if (!isWebAddress(address)) {
        error = address.empty() ? "no crash-report address ($Net::CrashURL)"
                                : "only http and https addresses are used";
        return false;
    }
    CURL* handle = curl_easy_init();
    if (!handle) {
        error = "no transfer";
        return false;
    }
    curl_mime* form = curl_mime_init(handle);
    char errorBuffer[ErrorBufferSize] = {};
    std::string body;
    bool sent = form && buildForm(form, record, dumpPath);
    if (sent) {
        curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
        // The prefix test above looks at the first address; this option makes libcurl itself
        // refuse other protocols as well.
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_USERAGENT, UserAgent);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
        // Keeps libcurl from using signals for its timeouts.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, UploadTimeoutSeconds);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collectReply);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
        const CURLcode result = curl_easy_perform(handle);
        sent = result == CURLE_OK;
        if (!sent) {
            // libcurl may leave the buffer empty, in which case the general text for the result
            // code is used.
            error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        }
    } else {
        error = "the form could not be built";
    }
    // The handle refers to the form, so it is released first. The form may be null here, which
    // curl_mime_free accepts.
    curl_easy_cleanup(handle);
    curl_mime_free(form);
    if (sent) {
        parseCrashReply(body, reply);
    }
    return sent;
}

int run() {
    // Started by hand, descriptors 3 and 4 are normally not pipes, and the process ends before
    // reading or writing them.
    if (!isPipe(RecordFd) || !isPipe(AnswerFd)) {
        std::fprintf(stderr, "%s is started by the program's fault handler only\n", Option);
        return 1;
    }
    Fields record;
    if (!readFields(RecordFd, record)) {
        return 1;
    }
    ReporterLog log(field(record, "log"));
    log.line("Client crashed @ %s. - %s", field(record, "location").c_str(),
             field(record, "callstack").c_str());
    logMemory(log, field(record, "pid"));
    log.line("%s", "");
    // A noninteractive record counts as consent: the question is skipped and the report submitted.
    const bool submit =
        field(record, "noninteractive") == "1" || askToSubmit(log, field(record, "question"));
    const char* answer = submit ? "yes\n" : "no\n";
    const bool answered = write(AnswerFd, answer, std::strlen(answer)) > 0;
    // Closing the pipe after the answer lets its reader see the end of the stream.
    close(AnswerFd);
    if (!submit || !answered) {
        return 0;
    }
    log.line("Submitting report...");
    Fields dump;
    // The second record comes after the answer and carries the dump's path and an optional
    // message. Its result is not checked: if the stream ends early, the missing fields read as
    // empty, and the report goes out with an empty dump part.
    readFields(RecordFd, dump);
    if (!field(dump, "message").empty()) {
        log.line("%s", field(dump, "message").c_str());
    }
    // Comes before the first curl_easy_init, which would otherwise do this setup implicitly, and
    // is paired with the cleanup at the end.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Reply reply;
    std::string error;
    if (!uploadCrashReport(record, field(dump, "dump"), reply, error)) {
        log.line("Crash report not sent: %s", error.c_str());
    }
    for (const std::string& line : reply.errorLines) {
        log.line("%s", line.c_str());
    }
    if (reply.success && !reply.commentAddress.empty()) {
        // The address comes from the service's reply, so its scheme is checked before it is handed
        // to the browser opener.
        if (isWebAddress(reply.commentAddress)) {
            log.line("** Web browser command = xdg-open \"%s\" **", reply.commentAddress.c_str());
            startBrowserOpener(reply.commentAddress.c_str());
        } else {
            log.line("Crash report: only http and https addresses are opened, not %s",
                     reply.commentAddress.c_str());
        }
    }
    curl_global_cleanup();
    return 0;
}

} // namespace CrashReporter
