// The world server of the load test: the limits on members and on connections from one
// address raised for hundreds of simulated members, all on 127.0.0.1.
$Sample::maxMembers = 1024;
$Pref::Server::MaxPlayers = 1024;
$Pref::Server::MaxConnectionsPerAddress = 1024;
$Pref::Server::MaxPendingPerAddress = 1024;
$Pref::Server::MaxPendingConnections = 1024;
echo("load: the server takes " @ $Sample::maxMembers @ " members");
