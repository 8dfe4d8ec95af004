// The ByteRange console type.
#include "spk/spkByteRange.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypeText.h"
#include "core/log.h"

#include <cstdio>

// Registers a script console type that turns text into a pair of bytes and back, through one
// static instance that also fills in the type id.
S32 TypeByteRange = -1;

namespace {

class ByteRangeType : public ConsoleBaseType {
public:
    ByteRangeType() : ConsoleBaseType(sizeof(ByteRange), &TypeByteRange, "TypeByteRange") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (argc != 1) {
            Con::logError("ByteRange must be set as \"low\" or \"low high\"");
            return;
        }
        unsigned low = 0;
        unsigned high = 255;
        ByteRange* range = static_cast<ByteRange*>(data);
        // Missing numbers fall back to the full range: "5" gives 5 to 255, "2 4" gives 2 to 4, and
        // text without a leading number gives 0 to 255. The cast keeps the low 8 bits, so 300 is
        // stored as 44.
        const int read = sscanf(argv[0], "%u %u", &low, &high);
        range->low = U8(read >= 1 ? low : 0);
        range->high = U8(read >= 2 ? high : 255);
    }

    const char* getData(void* data, const EnumTable*, U32) override {
        const ByteRange* range = static_cast<const ByteRange*>(data);
        return Con::formatReturnText(16, "%u %u", unsigned(range->low), unsigned(range->high));
    }

    const char* getTypeClassName() override { return "ByteRange"; }
};

ByteRangeType gByteRangeType;

} // namespace
