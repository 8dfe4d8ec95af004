// MultipartForm: the form's parts and the file source libcurl pulls from while sending.
#include "game/net/multipartForm.h"

#include "platform/platformFile.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A file part's data: opened on the first read, on the worker thread.
struct FilePartSource {
    // A copy of its own, since libcurl reads the part long after addFile has returned.
    std::string path;
    File file;
    // Stays false after a failed open, so the next read or seek tries again.
    bool opened = false;

    bool ensureOpen() {
        if (!opened) {
            opened = file.open(path.c_str(), File::Read) == IoStatus::Ok;
        }
        return opened;
    }
};

// libcurl's read callback: the return value is the number of bytes placed in buffer, 0 ends the
// part, and the abort code fails the whole transfer.
size_t readFilePart(char* buffer, size_t size, size_t count, void* argument) {
    FilePartSource* source = static_cast<FilePartSource*>(argument);
    if (!source->ensureOpen()) {
        return CURL_READFUNC_ABORT;
    }
    U32 bytesRead = 0;
    const IoStatus status = source->file.read(U32(size * count), buffer, &bytesRead);
    // The end of the file is a normal outcome: the bytes read up to it are still returned, and a
    // later read of 0 bytes tells libcurl that the data is over.
    if (status != IoStatus::Ok && status != IoStatus::EndOfStream) {
        return CURL_READFUNC_ABORT;
    }
    return bytesRead;
}

// libcurl calls this to rewind the part when the body has to be sent again, for example after a
// redirect. Only offsets from the start of the file are supported.
int seekFilePart(void* argument, curl_off_t offset, int origin) {
    FilePartSource* source = static_cast<FilePartSource*>(argument);
    if (origin != SEEK_SET || offset < 0 || !source->ensureOpen()) {
        return CURL_SEEKFUNC_FAIL;
    }
    const IoStatus status = source->file.setPosition(S64(offset), true);
    return status == IoStatus::Ok || status == IoStatus::EndOfStream ? CURL_SEEKFUNC_OK
                                                                     : CURL_SEEKFUNC_FAIL;
}

// Runs when libcurl frees the part, so a source lives exactly as long as the form that holds it.
void freeFilePart(void* argument) {
    delete static_cast<FilePartSource*>(argument);
}

// Only "/" separates folders: "shots/a/pic.png" gives "pic.png", and a path without one is
// returned whole.
const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// libcurl's decoding of a URL-escaped text.
std::string unescaped(CURL* handle, const char* text, size_t length) {
    int decodedLength = 0;
    char* decoded = curl_easy_unescape(handle, text, int(length), &decodedLength);
    if (!decoded) {
        return std::string();
    }
    std::string result(decoded, size_t(decodedLength));
    // The decoded text was allocated by libcurl and must go back through curl_free, after the copy
    // above.
    curl_free(decoded);
    return result;
}

} // namespace

// At most one form is being built and one is attached; curl_mime_free accepts null for either.
MultipartForm::~MultipartForm() {
    curl_mime_free(mBuilding);
    curl_mime_free(mAttached);
}

bool MultipartForm::begin(CURL* handle) {
    // Drops a form that was begun but never attached, as happens when adding a part failed during
    // an earlier start.
    curl_mime_free(mBuilding);
    mBuilding = handle ? curl_mime_init(handle) : nullptr;
    return mBuilding != nullptr;
}

bool MultipartForm::addText(const char* name, const char* value) {
    // Without a successful begin there is no form to add to, and the call returns false.
    curl_mimepart* part = mBuilding ? curl_mime_addpart(mBuilding) : nullptr;
    return part && curl_mime_name(part, name) == CURLE_OK &&
           curl_mime_data(part, value, CURL_ZERO_TERMINATED) == CURLE_OK;
}

bool MultipartForm::addEncodedFields(CURL* handle, const char* fields) {
    const char* at = fields;
    while (*at) {
        const size_t pairLength = std::strcspn(at, "&");
        // The search stays inside the current pair: in "flag&a=1" the sign of the second pair is
        // not taken for the first, so "flag" becomes a part with an empty value.
        const char* equals = static_cast<const char*>(std::memchr(at, '=', pairLength));
        const size_t nameLength = equals ? size_t(equals - at) : pairLength;
        // An empty pair, as between the signs of "a=1&&b=2", adds no part.
        if (pairLength > 0) {
            const std::string name = unescaped(handle, at, nameLength);
            const std::string value =
                equals ? unescaped(handle, equals + 1, pairLength - nameLength - 1) : "";
            if (!addText(name.c_str(), value.c_str())) {
                return false;
            }
        }
        at += pairLength;
        if (*at == '&') {
            ++at;
        }
    }
    return true;
}

bool MultipartForm::addFile(const char* name, const char* path, U32 sizeBytes) {
    curl_mimepart* part = mBuilding ? curl_mime_addpart(mBuilding) : nullptr;
    if (!part || curl_mime_name(part, name) != CURLE_OK ||
        curl_mime_filename(part, baseName(path)) != CURLE_OK) {
        return false;
    }
    FilePartSource* source = new FilePartSource;
    source->path = path;
    // On success libcurl owns the source and releases it through freeFilePart; on failure it is
    // still ours and is deleted below.
    if (curl_mime_data_cb(part, curl_off_t(sizeBytes), readFilePart, seekFilePart, freeFilePart,
                          source) != CURLE_OK) {
        delete source;
        return false;
    }
    return true;
}

bool MultipartForm::addBuffer(const char* name, const char* fileName, const U8* data,
                              U32 sizeBytes) {
    // libcurl copies the bytes, so the caller may free data after the call. The explicit size lets
    // them contain zeros.
    curl_mimepart* part = mBuilding ? curl_mime_addpart(mBuilding) : nullptr;
    return part && curl_mime_name(part, name) == CURLE_OK &&
           curl_mime_filename(part, fileName) == CURLE_OK &&
           curl_mime_data(part, reinterpret_cast<const char*>(data), sizeBytes) == CURLE_OK;
}

void MultipartForm::attach(CURL* handle) {
    // The handle must point to the new form before the old one is freed, or it would briefly refer
    // to released memory.
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, mBuilding);
    curl_mime_free(mAttached);
    mAttached = mBuilding;
    // Ownership has moved to mAttached; left set, the next begin would free the form the handle is
    // using.
    mBuilding = nullptr;
}

void MultipartForm::release(CURL* handle) {
    // Clears the handle's reference first, so that it never outlives the form.
    if (handle && mAttached) {
        curl_easy_setopt(handle, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
    }
    curl_mime_free(mAttached);
    mAttached = nullptr;
}

// The count covers the whole body, part headers included. For sizeBytes 1000, a count of 1200
// passes and 600 does not; if libcurl gives no count, sent stays 0 and the result is false.
bool uploadSentWhole(CURL* handle, U32 sizeBytes) {
    curl_off_t sent = 0;
    curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &sent);
    const U32 sentBytes = U32(sent);
    return sizeBytes != 0 && sentBytes != 0 && sentBytes >= sizeBytes;
}
