// The list script functions that draw from the process-wide random generator.
#include "console/consoleFunctions.h"
#include "console/tokenLists.h"
#include "math/mRandom.h"

// One word chosen at random; a text of a single word comes back as it is, without a draw.
ConsoleFunction(getRandomWord, const char*, 2, 2, "") {
    U32 count = countTokens(argv[1], WordSeparators);
    if (count == 0) {
        return "";
    }
    if (count == 1) {
        return argv[1];
    }
    return extractToken(argv[1], S32(ProcessRandom.nextRaw() % count), WordSeparators);
}
