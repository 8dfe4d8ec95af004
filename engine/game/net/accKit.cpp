// The kit's session factory: the installed backend's, else the local messaging service's,
// or "unavailable"; and the kit's text conversions.
#include "game/net/accKit.h"

#include "game/net/accServiceSession.h"
#include "platform/textEncoding.h"

namespace {

// A static inside the function is built on first use, so a factory can be installed even during
// the start-up of other static objects.
Acc::SessionFactory& installedFactory() {
    static Acc::SessionFactory factory;
    return factory;
}

} // namespace

void Acc::setSessionFactory(SessionFactory factory) {
    installedFactory() = std::move(factory);
}

S32 AccCreateSession(std::shared_ptr<Acc::Session>& session) {
    // Cleared first, so a caller's old session is released even if creation fails.
    session.reset();
    const Acc::SessionFactory& factory = installedFactory();
    return factory ? factory(session) : Acc::openServiceSession(session);
}

std::u16string Acc::toWide(const char* text) {
    std::u16string wide;
    for (const char* at = text ? text : ""; *at; ++at) {
        wide.push_back(char16_t(windows1252ToUnicode(U8(*at))));
    }
    return wide;
}

std::string Acc::toNarrow(const std::u16string& wide) {
    std::string text;
    for (char16_t unit : wide) {
        // Units below 0xA0 keep their value, others go through the table; a byte of 0 counts as no
        // match and becomes the question mark.
        const U8 byte = unit < 0xA0 ? U8(unit) : unicodeToWindows1252(unit);
        text.push_back(byte != 0 ? char(byte) : '?');
    }
    return text;
}
