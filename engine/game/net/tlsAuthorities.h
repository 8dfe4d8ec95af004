// Where the authorities that TLS peers must chain to come from, for the game's HTTP
// transfers and its media decoder alike.
#pragma once

#include <string>

// The PEM bundle of "Pref::Net::CertificateAuthorityFile" when set, else the system's
// bundle as libcurl knows it; empty when neither is known.
std::string tlsAuthorityFile();
