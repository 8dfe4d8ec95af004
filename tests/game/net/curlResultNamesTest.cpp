// Names of transfer result codes.
#include "game/net/curlResultNames.h"

#include <gtest/gtest.h>

TEST(CurlResultNames, EveryCodeHasItsName) {
    struct Case {
        S32 code;
        const char* name;
    };
    const Case cases[] = {
        {0, "CURLE_OK"},
        {1, "CURLE_UNSUPPORTED_PROTOCOL"},
        {2, "CURLE_FAILED_INIT"},
        {4, "CURLE_OBSOLETE4"},
        {6, "CURLE_COULDNT_RESOLVE_HOST"},
        {7, "CURLE_COULDNT_CONNECT"},
        {10, "CURLE_OBSOLETE10"},
        {16, "CURLE_OBSOLETE16"},
        {28, "CURLE_OPERATION_TIMEDOUT"},
        {57, "CURLE_OBSOLETE57"},
        {60, "CURLE_PEER_FAILED_VERIFICATION"},
        {83, "CURLE_SSL_ISSUER_ERROR"},
        {84, "CURLE_UNKNOWN"},
        {-1, "CURLE_UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(resultCodeToString(c.code), c.name);
    }
}
