// The font cache's create function. No font cache is read yet.
#include "dgl/gFont.h"

ResourceInstance* constructFont(Stream& stream) {
    return nullptr;
}
