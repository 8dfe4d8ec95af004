// Address texts: writing them, and parsing the forms that script, logs and the connection
// code hand in. Every text may come from outside, so each part is checked before use.
#include "platform/netAddress.h"

#include "platform/platformMemory.h"
#include "platform/platformNet.h"
#include "platform/platformString.h"

namespace {

const char* const AddressPrefix = "IP:";
constexpr U32 AddressPrefixLength = 3;
constexpr U32 MaxOctetDigits = 3;
constexpr U32 MaxPortDigits = 5;

// Reads 1 to maxDigits decimal digits from text; returns the character after them, or
// null when there is no digit or too many.
const char* readDecimal(const char* text, U32 maxDigits, U32& value) {
    value = 0;
    U32 digits = 0;
    while (isDigitChar(U8(text[digits]))) {
        if (++digits > maxDigits) {
            return nullptr;
        }
        value = value * 10 + U32(text[digits - 1] - '0');
    }
    return digits > 0 ? text + digits : nullptr;
}

bool isNumericHost(const char* host) {
    for (const char* c = host; *c; ++c) {
        if (!isDigitChar(U8(*c)) && *c != '.') {
            return false;
        }
    }
    return true;
}

// Letters, digits, '-', '_' and '.': the characters a host name may hold.
bool isHostName(const char* host) {
    if (!*host) {
        return false;
    }
    for (const char* c = host; *c; ++c) {
        if (!isAlnumChar(U8(*c)) && *c != '-' && *c != '_' && *c != '.') {
            return false;
        }
    }
    return true;
}

// host := "broadcast" | dotted | name
bool parseHost(const char* host, U8 (&ip)[4]) {
    if (stringCompareNoCase(host, "broadcast") == 0) {
        ip[0] = ip[1] = ip[2] = ip[3] = 255;
        return true;
    }
    if (isNumericHost(host)) {
        return parseDottedAddress(host, ip);
    }
    return isHostName(host) && lookupHostAddress(host, ip);
}

} // namespace

void netAddressToText(const NetAddress& address, char (&text)[NetAddressTextSize]) {
    if (address.isBroadcast()) {
        formatBuffer(text, NetAddressTextSize, "IP:Broadcast:%d", address.port);
        return;
    }
    formatBuffer(text, NetAddressTextSize, "IP:%d.%d.%d.%d:%d", address.ip[0], address.ip[1],
                 address.ip[2], address.ip[3], address.port);
}

bool parseDottedAddress(const char* text, U8 (&ip)[4]) {
    U8 octets[4];
    const char* next = text;
    for (U32 i = 0; i < 4; ++i) {
        if (i > 0 && *next++ != '.') {
            return false;
        }
        U32 value = 0;
        next = readDecimal(next, MaxOctetDigits, value);
        if (!next || value > 255) {
            return false;
        }
        octets[i] = U8(value);
    }
    if (*next != '\0') {
        return false;
    }
    memoryCopy(ip, octets, sizeof(octets));
    return true;
}

bool parseNetPort(const char* text, U16& port) {
    U32 value = 0;
    const char* end = readDecimal(text, MaxPortDigits, value);
    if (!end || *end != '\0' || value > U16_MAX) {
        return false;
    }
    port = U16(value);
    return true;
}

bool parseNetAddress(const char* text, NetAddress& address) {
    if (stringLength(text) >= NetAddressTextSize) {
        return false;
    }
    if (stringCompareNoCaseN(text, AddressPrefix, AddressPrefixLength) == 0) {
        text += AddressPrefixLength;
    }
    char host[NetAddressTextSize];
    stringCopy(host, text);
    NetAddress parsed{};
    parsed.port = DefaultNetPort;
    if (char* colon = stringFindChar(host, ':')) {
        *colon = '\0';
        if (!parseNetPort(colon + 1, parsed.port)) {
            return false;
        }
    }
    if (!parseHost(host, parsed.ip)) {
        return false;
    }
    address = parsed;
    return true;
}
