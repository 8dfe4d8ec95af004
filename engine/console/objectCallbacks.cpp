// Answers kept per namespace and callback literal.
#include "console/objectCallbacks.h"

#include "console/namespace.h"
#include "console/simObject.h"
#include "core/stringTable.h"

#include <cstdint>

namespace {

// The method's name as the string table had it when last asked; while no text was added
// since, a name never interned stays undefined everywhere without being hashed again.
struct Answer {
    const Namespace* space = nullptr;
    const char* method = nullptr;
    const StringTable* table = nullptr;
    StringTableEntry name = nullptr;
    U32 tableItems = 0;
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

// Out of line, so that an answer kept costs no saved registers.
__attribute__((noinline)) bool askAgain(Answer& answer, Namespace* space, const char* method,
                                        const StringTable* table) {
    if (answer.space != space || answer.method != method || answer.table != table) {
        answer = {space, method, table, nullptr, table->itemCount() + 1, 0, false};
    }
    if (!answer.name && answer.tableItems != table->itemCount()) {
        answer.tableItems = table->itemCount();
        answer.name = StringTable::global()->findExisting(method, false);
    }
    answer.generation = Namespace::generation();
    answer.defined = answer.name && space->lookupEntry(answer.name);
    return answer.defined;
}

} // namespace

namespace ObjectCallbacks {

bool isDefined(const SimObject* object, const char* method) {
    Namespace* space = object->getNamespace();
    const StringTable* table = StringTable::global();
    if (!space || !table) {
        return false;
    }
    Answer& answer = placeOf(space, method);
    if (answer.space == space && answer.method == method && answer.table == table &&
        answer.generation == Namespace::generation()) {
        return answer.defined;
    }
    return askAgain(answer, space, method, table);
}

} // namespace ObjectCallbacks
