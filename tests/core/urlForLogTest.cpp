// URLs as the log shows them.
#include "core/urlForLog.h"

#include <gtest/gtest.h>

// Compares URLs with their logged form. User information ends at the last @ before the path, so
// a@b:c@host leaves host, while an @ inside the path stays. A missing scheme changes nothing, and
// null gives an empty text.
TEST(UrlForLog, UserInformationQueryAndFragmentAreCut) {
    struct Case {
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        {"http://host/a/b", "http://host/a/b"},
        {"https://me:pw@host:8080/a?token=x#top", "https://host:8080/a"},
        {"http://me@host", "http://host"},
        {"http://host/path/with@sign", "http://host/path/with@sign"},
        {"http://a@b:c@host/x", "http://host/x"},
        {"host/x?session=1", "host/x"},
        {"user:pw@host/x", "host/x"},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "(null)");
        EXPECT_EQ(urlForLog(c.url), c.logged);
    }
}
