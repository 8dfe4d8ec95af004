// The interior create function. No interior file is read yet.
#include "interior/interiorRes.h"

ResourceInstance* constructInteriorDIF(Stream& stream) {
    return nullptr;
}
