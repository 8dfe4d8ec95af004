// The names of libcurl's transfer result codes, as scripts receive them with "onError".
#pragma once

#include "platform/types.h"

// "CURLE_OK" for 0 up to "CURLE_SSL_ISSUER_ERROR" for 83; the retired codes read as
// "CURLE_OBSOLETE" and their number; any other code gives "CURLE_UNKNOWN".
const char* resultCodeToString(S32 code);
