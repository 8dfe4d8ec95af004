// The platform network layer: the one UDP socket of the game protocol and the threads that
// serve it.
//
// The "Network" thread sleeps until a socket is open, then receives each datagram (up to
// PlatformEvent::MaxDatagramBytes; larger, empty and failed receives are dropped) and
// queues it as a PacketReceived event, which the main thread dispatches. Datagrams from
// 127.0.0.1 on the program's own port (its own broadcasts coming back) are dropped. The
// "DNS" thread waits for name lookups until shutdown.
//
// The main thread opens, replaces and closes the socket while the Network thread reads it:
// the reader is parked outside its receive before the old socket is closed. At shutdown
// both threads are woken and joined.
#pragma once

#include "platform/netAddress.h"
#include "platform/types.h"

enum class NetError : U32 {
    NoError = 0,
    WouldBlock = 3,
    UnknownError = 5,
};

// Once; later calls answer true. False when the network cannot start.
bool startNetworkThread();
// Stops the threads and closes the socket; the network may be started again.
void stopNetworkThread();

// Opens the UDP socket on the port, closing the one open before: broadcast on, 32768-byte
// buffers, bound to the address in "Pref::Net::BindAddress" when that is a dotted address,
// else to any address. True when a socket is open. False, with nothing opened, while the
// network is not started.
bool openUDP(U16 port);
// Whether a UDP socket is open.
bool isUDPOpen();
// One datagram to the address. Sends nothing, and answers NoError, while a journal is
// played back.
NetError sendUDP(const NetAddress& address, const U8* bytes, U32 length);
// While sends are held (holds nest), sendUDP queues its datagrams and answers NoError; they
// leave in the order sent, each to its own address, some at a time and the rest when the
// last hold is released. A server's send pass holds them: one system call for many packets.
void holdUDPSends();
void releaseUDPSends();
struct HeldUDPSends {
    HeldUDPSends() { holdUDPSends(); }
    ~HeldUDPSends() { releaseUDPSends(); }
    HeldUDPSends(const HeldUDPSends&) = delete;
    HeldUDPSends& operator=(const HeldUDPSends&) = delete;
};

// The first IPv4 address of a host name (blocking); false when there is none.
bool lookupHostAddress(const char* host, U8 (&ip)[4]);
