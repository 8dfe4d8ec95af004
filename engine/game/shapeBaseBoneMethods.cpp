// The script methods on the bones of a ShapeBase's instance: the per-node body scale and
// offset, and the node hierarchy. A bone is its node index in canonical decimal form or a
// node name.
#include "game/shapeBase.h"

#include "console/callbackText.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "core/stringTable.h"
#include "math/mathFunctionText.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The node the text names; -1 for an unknown node, a non-canonical number ("01", "+1"),
// or a text that is empty or only white space.
S32 boneIndex(const TSShapeInstance* instance, const char* text) {
    const TSShape* shape = instance->getShape();
    const S32 count = S32(shape->nodes.size());
    bool blank = true;
    for (const char* c = text; *c; ++c) {
        blank = blank && std::isspace(static_cast<unsigned char>(*c));
    }
    if (blank) {
        return -1;
    }
    const S32 number = stringToInt(text);
    const Con::NumberText canonical{S32(number)};
    if (std::strcmp(canonical.text, text) == 0) {
        return number >= 0 && number < count ? number : -1;
    }
    const StringTableEntry name = StringTable::global()->findExisting(text, false);
    return name ? shape->indexOfNode(shape->indexOfName(name)) : -1;
}

// Exactly three numbers.
bool readVector(const char* text, Point3F* out) {
    F32 extra = 0.0f;
    return std::sscanf(text, "%f %f %f %f", &out->x, &out->y, &out->z, &extra) == 3;
}

S32 nodeCount(const TSShapeInstance* instance) {
    return instance ? S32(instance->getShape()->nodes.size()) : 0;
}

} // namespace

ConsoleMethod(ShapeBase, setScaleBone, bool, 4, 4, "(bone, scale)") {
    TSShapeInstance* instance = object->getShapeInstance();
    Point3F scale;
    if (!instance || !readVector(argv[3], &scale)) {
        return false;
    }
    const S32 node = boneIndex(instance, argv[2]);
    return node >= 0 && instance->setNodeBodyScale(node, scale);
}

ConsoleMethod(ShapeBase, setOffsetBone, bool, 4, 4, "(bone, offset)") {
    TSShapeInstance* instance = object->getShapeInstance();
    Point3F offset;
    if (!instance || !readVector(argv[3], &offset)) {
        return false;
    }
    const S32 node = boneIndex(instance, argv[2]);
    return node >= 0 && instance->setNodeBodyOffset(node, offset);
}

ConsoleMethod(ShapeBase, getNumBones, S32, 2, 2, "()") {
    return nodeCount(object->getShapeInstance());
}

ConsoleMethod(ShapeBase, getBoneName, const char*, 3, 3, "(index)") {
    const TSShapeInstance* instance = object->getShapeInstance();
    return instance ? instance->nodeName(stringToInt(argv[2])) : "";
}

ConsoleMethod(ShapeBase, getBoneScaling, const char*, 3, 3, "(index)") {
    const TSShapeInstance* instance = object->getShapeInstance();
    return MathText::pointText(instance ? instance->nodeBodyScale(stringToInt(argv[2]))
                                        : Point3F());
}

ConsoleMethod(ShapeBase, getBoneOffsetting, const char*, 3, 3, "(index)") {
    const TSShapeInstance* instance = object->getShapeInstance();
    return MathText::pointText(instance ? instance->nodeBodyOffset(stringToInt(argv[2]))
                                        : Point3F());
}

// The node's direct children in decimal, one blank apart; "" without any.
ConsoleMethod(ShapeBase, getChildBones, const char*, 3, 3, "(index)") {
    const TSShapeInstance* instance = object->getShapeInstance();
    Vector<S32> children;
    if (!instance || !instance->collectChildNodes(stringToInt(argv[2]), children, false)) {
        return "";
    }
    std::string text;
    for (S32 child : children) {
        text += (text.empty() ? "" : " ") + std::to_string(child);
    }
    return Con::copyToReturnText(text.c_str(), 1);
}
