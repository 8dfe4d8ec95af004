// Joining texts.
#include "console/stringJoin.h"

#include "console/stringStack.h"
#include "platform/platformString.h"

// Joins the items in two passes: the first adds up the room, one separator per item and the NUL
// included, the second copies. With ',' the items "a", "" and "b" give "a,b", or "a,,b" under
// keepEmpty.
const char* joinStringVector(const Vector<const char*>& items, char separator, bool keepEmpty) {
    U32 total = 1;
    for (const char* item : items) {
        total += stringLength(item) + 1;
    }
    char* result = Con::allocReturnString(total);
    U32 length = 0;
    for (U32 i = 0; i < items.size(); ++i) {
        const char* item = items[i] ? items[i] : "";
        if (i > 0 && (keepEmpty || item[0])) {
            result[length++] = separator;
        }
        U32 itemLength = stringLength(item);
        for (U32 k = 0; k < itemLength; ++k) {
            result[length++] = item[k];
        }
    }
    result[length] = '\0';
    return result;
}
