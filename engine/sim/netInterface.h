// NetInterface: the one network interface over the connections; here the steps the main
// loop runs each time event, and the network script variables.
#pragma once

class NetInterface {
public:
    // The one interface, made on first use.
    static NetInterface* instance();
    // Sends due packets on the server-side connections when ticked.
    void processServer(bool ticked);
    // Sends due packets on the client-side connections when ticked.
    void processClient(bool ticked);
    // Services the connections: time-outs and retries.
    void process();
};

// Binds the network and remote-command variables (game start).
void registerNetVariables();
