// Cutting the secrets out of a URL before it is logged.
#include "core/urlForLog.h"

#include <cstring>

std::string urlForLog(const char* url) {
    if (!url) {
        return std::string();
    }
    std::string text(url, std::strcspn(url, "?#"));
    const std::string::size_type scheme = text.find("://");
    const std::string::size_type hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::string::size_type hostEnd = text.find('/', hostStart);
    const std::string::size_type at =
        text.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at != std::string::npos && at >= hostStart) {
        text.erase(hostStart, at + 1 - hostStart);
    }
    return text;
}
