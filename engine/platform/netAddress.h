// NetAddress: an IPv4 address and port, and its text forms "IP:a.b.c.d:port" and
// "IP:Broadcast:port" used in logs and by script.
#pragma once

#include "platform/types.h"

struct NetAddress {
    U8 ip[4]; // most significant byte first, as on the wire
    U16 port; // host order

    bool isBroadcast() const {
        return ip[0] == 255 && ip[1] == 255 && ip[2] == 255 && ip[3] == 255;
    }
    // The same IPv4 address, whatever the port.
    bool sameHost(const NetAddress& other) const {
        return ip[0] == other.ip[0] && ip[1] == other.ip[1] && ip[2] == other.ip[2] &&
               ip[3] == other.ip[3];
    }
    bool sameHostAndPort(const NetAddress& other) const {
        return sameHost(other) && port == other.port;
    }
};

static_assert(sizeof(NetAddress) == 6, "six bytes, as inside a packet event");

// The port of an address text that names none.
constexpr U16 DefaultNetPort = 28000;
// Buffer size for netAddressToText; longer address texts are refused by parseNetAddress.
constexpr U32 NetAddressTextSize = 256;

// "IP:Broadcast:%d" for the broadcast address, else "IP:%d.%d.%d.%d:%d".
void netAddressToText(const NetAddress& address, char (&text)[NetAddressTextSize]);

// address := ["IP:"] host [":" port]; host := "broadcast" | dotted | name
// Letter case is ignored in "IP:" and "broadcast". A host of digits and dots must be a
// dotted address; any other host is looked up by name (blocking). Without a port the port
// is DefaultNetPort. False, with address untouched, for a text of NetAddressTextSize
// characters or more, a malformed part or a name that cannot be found.
bool parseNetAddress(const char* text, NetAddress& address);

// dotted := octet "." octet "." octet "." octet, each 1 to 3 decimal digits up to 255.
bool parseDottedAddress(const char* text, U8 (&ip)[4]);
// port := 1 to 5 decimal digits up to 65535.
bool parseNetPort(const char* text, U16& port);
