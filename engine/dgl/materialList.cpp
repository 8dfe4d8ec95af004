// The material list's create function. No list is read yet.
#include "dgl/materialList.h"

ResourceInstance* constructMaterialList(Stream& stream) {
    return nullptr;
}
