// What the network layer's files share: the UDP socket with the hand-over between the main
// thread, which opens and replaces it, and the Network thread, which reads it.
#pragma once

#include "platform/platformNet.h"
#include "platform/platformCondition.h"
#include "platform/platformMutex.h"
#include "platform/types.h"

#include <netinet/in.h>

// The socket hand-over. To replace or close the socket the main thread sets swapPending,
// wakes the reader and waits until readerBusy is clear; from then until it clears
// swapPending again the socket is the main thread's alone. The reader takes the socket
// only while it is open, no swap is pending and the layer is not stopping, and keeps
// readerBusy set until it is done with it, so a socket is never closed under a receive.
struct UdpState {
    Mutex mutex;         // guards every field but wakeFd
    Condition condition; // broadcast when the socket becomes readable, the reader goes idle
                         // or the layer stops
    S32 socket = -1;
    U16 port = 0; // the port last asked for, also when opening it failed
    bool swapPending = false;
    bool readerBusy = false;
    bool stopping = false;
    S32 wakeFd = -1; // eventfd, set before the Network thread starts; a write ends its poll
};

// The layer's UDP state; null while the network is not started.
UdpState* udpState();
// Ends the reader's present or next poll.
void wakeReader(UdpState& udp);

// The Network thread's entry; its argument is the UdpState.
S32 runNetworkThread(void* udp);

sockaddr_in toSocketAddress(const NetAddress& address);
NetAddress fromSocketAddress(const sockaddr_in& address);
// The NetError of the last failed socket call (errno).
NetError lastNetError();
