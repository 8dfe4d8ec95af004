// Path separator conversion.
#include "platform/platformUtil.h"

// Both converters walk the text byte by byte, replace one separator, and do nothing for null.
void forwardSlashes(char* text) {
    for (; text && *text; ++text) {
        if (*text == '\\') {
            *text = '/';
        }
    }
}

void backSlashes(char* text) {
    for (; text && *text; ++text) {
        if (*text == '/') {
            *text = '\\';
        }
    }
}
