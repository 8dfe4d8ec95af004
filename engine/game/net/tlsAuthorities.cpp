// The authorities' bundle: the preference, else libcurl's built-in system bundle.
#include "game/net/tlsAuthorities.h"

#include "console/consoleVariables.h"

#include <curl/curl.h>

namespace {

const char* const AuthorityFileSetting = "Pref::Net::CertificateAuthorityFile";

std::string systemAuthorityFile() {
    // A temporary handle, made only to ask for the path. The text is copied before the handle is
    // cleaned up, and a null path gives "".
    CURL* handle = curl_easy_init();
    char* path = nullptr;
    const bool known = handle && curl_easy_getinfo(handle, CURLINFO_CAINFO, &path) == CURLE_OK;
    const std::string file = known && path ? path : "";
    if (handle) {
        curl_easy_cleanup(handle);
    }
    return file;
}

} // namespace

std::string tlsAuthorityFile() {
    // Read on every call, so a changed preference counts from the next call on, while the system's
    // path below is looked up once and kept.
    const char* configured = Con::getVariableValue(AuthorityFileSetting);
    if (configured[0] != '\0') {
        return configured;
    }
    static const std::string system = systemAuthorityFile();
    return system;
}
