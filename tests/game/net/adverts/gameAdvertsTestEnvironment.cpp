// Start of the advert screen tests: the shared network test start-up.
#include "support/curlTestSupport.h"

namespace {

testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new NetworkTestEnvironment(""));

} // namespace
