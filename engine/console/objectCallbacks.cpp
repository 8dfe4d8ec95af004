// Answers kept per namespace and callback literal.
#include "console/objectCallbacks.h"

#include "console/namespace.h"
#include "console/simObject.h"
#include "core/stringTable.h"

#include <cstdint>

namespace {

struct Answer {
    const Namespace* space = nullptr;
    const char* method = nullptr;
    const StringTable* table = nullptr;
    S32 generation = 0;
    bool defined = false;
};
constexpr U32 AnswerBits = 7;
Answer gAnswers[1u << AnswerBits];

Answer& placeOf(const Namespace* space, const char* method) {
    std::uintptr_t key =
        reinterpret_cast<std::uintptr_t>(space) * 31 + reinterpret_cast<std::uintptr_t>(method);
    return gAnswers[(key * 0x9E3779B97F4A7C15ull) >> (64 - AnswerBits)];
}

bool lookUp(Namespace* space, const char* method) {
    StringTableEntry name = StringTable::global()->findExisting(method, false);
    return name && space->lookupEntry(name);
}

} // namespace

namespace ObjectCallbacks {

bool isDefined(const SimObject* object, const char* method) {
    Namespace* space = object->getNamespace();
    if (!space || !StringTable::global()) {
        return false;
    }
    Answer& answer = placeOf(space, method);
    if (answer.space != space || answer.method != method ||
        answer.generation != Namespace::generation() || answer.table != StringTable::global()) {
        answer = {space, method, StringTable::global(), Namespace::generation(),
                  lookUp(space, method)};
    }
    return answer.defined;
}

} // namespace ObjectCallbacks
