// Shape and sequence create functions. No shape file is read yet.
#include "ts/tsShape.h"

ResourceInstance* constructTSShape(Stream& stream) {
    return nullptr;
}

ResourceInstance* constructTSSequence(Stream& stream) {
    return nullptr;
}
