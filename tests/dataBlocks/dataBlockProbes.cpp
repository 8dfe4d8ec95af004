// Building the probe scripts of the datablock classes and writing packed bits as text.
#include "dataBlockProbes.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypes.h"
#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

namespace {

// Room for 131072 bits; packing and reading back both use buffers of this size.
constexpr U32 PackBufferBytes = 16384;

// "%g" drops trailing zeros and keeps six significant digits, so 2.0 gives "2" and 1.25 gives
// "1.25".
std::string number(F32 value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

U32 wordCount(const char* text) {
    std::istringstream in(text ? text : "");
    U32 count = 0;
    for (std::string word; in >> word;) {
        ++count;
    }
    return count;
}

std::string enumValue(const EnumTable* table, const std::string& current) {
    if (!table || table->count == 0) {
        return "";
    }
    // The last label is taken unless the field already holds it, in which case the first one is. A
    // table with a single entry can only give its own label back.
    const char* last = table->table[table->count - 1].label;
    return current == last ? table->table[0].label : last;
}

// Several words: colours keep to their ranges, everything else takes small steps.
std::string wordsValue(const std::string& typeName, U32 words, U32 ordinal) {
    static const char* const ColorIWords[] = {"64", "128", "192", "255"};
    static const char* const ColorFWords[] = {"0.25", "0.5", "0.75", "1"};
    std::string text;
    for (U32 i = 0; i < words; ++i) {
        text += i ? " " : "";
        // "ColorI" has to be tested before "Color", which would match the integer colour types too
        // and give them fractions.
        if (typeName.find("ColorI") != std::string::npos) {
            text += ColorIWords[i % 4];
        } else if (typeName.find("Color") != std::string::npos) {
            text += ColorFWords[i % 4];
        } else {
            // With ordinal 4 and three words this gives "1.5 2.5 3.5", as 4 % 3 adds 1 to each
            // step.
            text += number(0.5f + F32(i) + F32(ordinal % 3));
        }
    }
    return text;
}

// The text set into one element of a field, or "" to leave it: a value other than the
// default where the type allows it, varied by the field's position.
std::string probeValue(const std::string& className, const AbstractClassRep::Field& field,
                       ConsoleBaseType* type, const std::string& current, U32 ordinal) {
    const std::string typeName = type->typeName();
    if (field.type == TypeBool || field.type == TypeFlag) {
        return current == "1" || current == "true" ? "0" : "1";
    }
    if (field.type == TypeEnum) {
        return enumValue(field.enumTable, current);
    }
    if (field.type == TypeString || field.type == TypeCaseString) {
        return className + "Wire" + std::to_string(ordinal);
    }
    if (field.type == TypeFilename) {
        return "art/wire" + std::to_string(ordinal) + ".dat";
    }
    if (field.type == TypeS8 || field.type == TypeS32 || field.type == TypeU32) {
        // Stays within 2 to 6, which fits the narrowest of these types.
        return std::to_string(2 + ordinal % 5);
    }
    if (field.type == TypeF32) {
        // Quarter steps from 0.5 to 2: ordinal 9 gives 0.25 * (2 + 2), so "1".
        return number(0.25f * F32(2 + ordinal % 7));
    }
    // Types not handled above are judged by the text of their default: "0 0 0" counts three words
    // and gets three numbers, while a default of one word or none leaves the field alone.
    const U32 words = wordCount(current.c_str());
    return words > 1 ? wordsValue(typeName, words, ordinal) : "";
}

// The text as a script string literal (not named quoted: once <iomanip> is included,
// argument lookup finds std::quoted, a better match for a std::string).
std::string scriptString(const std::string& text) {
    return "\"" + text + "\"";
}

std::string hexText(const U8* bytes, U32 bits) {
    std::string text = std::to_string(bits) + " ";
    char pair[3];
    // Rounded up to whole bytes, so 9 bits are written as two bytes; the count in front tells how
    // many bits of the last one matter.
    for (U32 i = 0; i < (bits + 7) / 8; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// Fields a class refuses to register or preload without on a server, or whose text names
// other datablocks, with the value they take instead of a probe value; the datablock a
// value names is declared first.
struct FixedField {
    const char* className;
    const char* fieldName;
    const char* value;
    const char* referencedClass;
};

// declarationScript follows these rows recursively through referencedClass, so they must never
// lead back to a class already on the way. The field names are matched without regard to case, the
// class names exactly.
const FixedField FixedFields[] = {
    {"DecalData", "textureName", "art/wire.png", nullptr},
    {"ParticleEmitterData", "particles", "WireRef_ParticleData", "ParticleData"},
    {"ParticleEmitterData", "paths", "WireRef_spkPathData", "spkPathData"},
    {"ShapeBaseImageData", "shapeFile", WireShapeFile, nullptr},
    {"spkEffectWrapperData", "effect", "WireRef_spkLightData", "spkLightData"},
    {"spkPathData", "points", "0 0 0 1 2 3", nullptr},
    {"spkXM_MountedImageNodeData", "imageSlot", "1", nullptr},
    {"spkXM_PathConformData", "paths", "WireRef_spkPathData", "spkPathData"},
};

bool isFixed(const std::string& className, StringTableEntry fieldName) {
    for (const FixedField& fixed : FixedFields) {
        if (className == fixed.className && stringCompareNoCase(fixed.fieldName, fieldName) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// A declaration takes one slot at least: a dynamic field, which nothing packs, stands in.
std::string declarationScript(const std::string& className, const std::string& objectName,
                              const std::string& body) {
    std::string before;
    std::string fixedSlots;
    for (const FixedField& fixed : FixedFields) {
        if (className != fixed.className) {
            continue;
        }
        if (fixed.referencedClass) {
            // The referenced class brings its own fixed fields along: declaring
            // ParticleEmitterData first declares WireRef_ParticleData, then WireRef_spkPathData
            // with its points set.
            before += declarationScript(fixed.referencedClass, fixed.value, "");
        }
        fixedSlots +=
            std::string("    ") + fixed.fieldName + " = " + scriptString(fixed.value) + ";\n";
    }
    return before + "datablock " + className + "(" + objectName + ") {\n    wireProbe = 1;\n" +
           fixedSlots + body + "};\n";
}

std::vector<AbstractClassRep*> dataBlockClasses() {
    AbstractClassRep* base = SimDataBlock::getStaticClassRep();
    std::vector<AbstractClassRep*> classes;
    for (AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
        if (rep->isClassOrSubclassOf(base)) {
            classes.push_back(rep);
        }
    }
    // Sorted by byte order of the names, so that the result doesn't depend on how the classes are
    // linked in the console's list.
    std::sort(classes.begin(), classes.end(), [](AbstractClassRep* a, AbstractClassRep* b) {
        return std::strcmp(a->className(), b->className()) < 0;
    });
    return classes;
}

std::string probeScript(AbstractClassRep* rep, const char* objectName) {
    // This instance is never registered; it only supplies the default text of each field, and goes
    // away on return.
    std::unique_ptr<ConsoleObject> defaults(rep->create());
    // Field offsets are applied from the SimObject part of the instance. If there is no instance
    // or it isn't a SimObject, base is null and the loop skips every field, leaving just the fixed
    // ones in the declaration.
    U8* base = reinterpret_cast<U8*>(dynamic_cast<SimObject*>(defaults.get()));
    std::string references;
    std::set<std::string> referenced;
    std::string body;
    std::string assignments;
    U32 ordinal = 0;
    for (const AbstractClassRep::Field& field : rep->fieldList()) {
        ConsoleBaseType* type = field.type >= 0 ? ConsoleBaseType::byTypeId(field.type) : nullptr;
        // Fixed fields are left out here because declarationScript writes them itself.
        if (!type || !base || isFixed(rep->className(), field.fieldName)) {
            continue;
        }
        // Counts only the fields that get this far. Adding, removing or moving such a field shifts
        // the ordinals of those after it, and so changes their probe values and the recorded
        // bytes.
        ++ordinal;
        for (S32 element = 0; element < field.elementCount; ++element) {
            std::string value;
            if (type->isDatablockType()) {
                const std::string className = type->getTypeClassName();
                value = "WireRef_" + className;
                // Fields naming the same class share one referenced block; insert reports true
                // only the first time, so it is declared once.
                if (referenced.insert(className).second) {
                    references += declarationScript(className, value, "");
                }
            } else {
                const char* current = Con::getFieldText(field.type, base + field.offset,
                                                        U32(element), field.enumTable, field.flags);
                // Adding the element varies the values within an array: for a TypeS32 field with
                // ordinal 3, elements 0, 1 and 2 get "5", "6" and "2".
                value = probeValue(rep->className(), field, type, current ? current : "",
                                   ordinal + element);
            }
            if (value.empty()) {
                continue;
            }
            // Only arrays carry an index, as in "name[1]"; a field of one element is set by its
            // bare name.
            const std::string index =
                field.elementCount > 1 ? "[" + std::to_string(element) + "]" : "";
            const std::string slot =
                std::string(field.fieldName) + index + " = " + scriptString(value);
            if (field.type == TypeFilename) {
                assignments += std::string(objectName) + "." + slot + ";\n";
            } else {
                body += "    " + slot + ";\n";
            }
        }
    }
    // The order matters: the referenced blocks must exist before the declaration names them, and
    // the file names can be assigned only once the object exists.
    return references + declarationScript(rep->className(), objectName, body) + assignments;
}

std::string packedText(SimDataBlock* block) {
    // Zeroed first, so that bits left unwritten in the last byte come out the same on every run.
    std::vector<U8> buffer(PackBufferBytes, 0);
    BitStream out(buffer.data(), PackBufferBytes);
    block->packToStream(&out);
    return hexText(buffer.data(), out.getBitPosition()) + (out.hasError() ? " error" : "");
}

std::string receivedText(SimDataBlock* block) {
    std::vector<U8> buffer(PackBufferBytes, 0);
    BitStream out(buffer.data(), PackBufferBytes);
    block->packToStream(&out);
    // The copy is made from the class alone and never registered or preloaded, so what it packs
    // again comes from its constructor's defaults and the bits it read.
    std::unique_ptr<ConsoleObject> made(block->getClassRep()->create());
    SimDataBlock* copy = dynamic_cast<SimDataBlock*>(made.get());
    if (!copy) {
        return "not made";
    }
    // The reader is given the whole buffer rather than the packed length, so reading beyond the
    // packed bits meets zeros instead of the end of the stream. Such a mismatch shows as a "read"
    // count that differs from the packed bit count.
    BitStream in(buffer.data(), PackBufferBytes);
    copy->unpackFromStream(&in);
    std::string text =
        "read " + std::to_string(in.getBitPosition()) + (in.hasError() ? " error" : "") + "\n";
    return text + "again " + packedText(copy);
}
