// The script functions of the process-wide random generator.
#include "console/consoleFunctions.h"
#include "math/mRandom.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

// Without a seed, the milliseconds of the steady clock serve.
ConsoleFunction(setRandomSeed, void, 1, 2, "") {
    setProcessRandomSeed(argc > 1 ? stringToInt(argv[1]) : S32(getRealMilliseconds()));
}

// The generator's state: the seed only until the first draw after it was set.
ConsoleFunction(getRandomSeed, S32, 1, 1, "") {
    return ProcessRandom.getState();
}

// A unit float, or an integer in 0..max, or in min..max (the two swapped when min > max).
ConsoleFunction(getRandom, F32, 1, 3, "") {
    if (argc == 1) {
        return ProcessRandom.nextUnitFloat();
    }
    S32 low = 0;
    S32 high = stringToInt(argv[1]);
    if (argc == 3) {
        low = high;
        high = stringToInt(argv[2]);
        if (low > high) {
            const S32 swapped = low;
            low = high;
            high = swapped;
        }
    }
    return F32(ProcessRandom.randomIntInRange(low, high));
}
