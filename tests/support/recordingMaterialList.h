// A material list of the class List that records the textures it is asked to bind: the
// material, the path, the list's texture kind and clamp flag at that moment.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

template <class List> class RecordingMaterialList : public List {
public:
    struct Bind {
        U32 index;
        std::string path;
        S32 kind;
        bool clamp;
        bool operator==(const Bind& other) const {
            return index == other.index && path == other.path && kind == other.kind &&
                   clamp == other.clamp;
        }
    };

    RecordingMaterialList() = default;
    explicit RecordingMaterialList(const List& other) : List(other) {}

    std::vector<Bind> binds;

protected:
    void bindTexture(U32 index, const char* path) override {
        binds.push_back({index, path, S32(this->textureKind), this->clamp});
    }
};
