// What every datablock class shows scripts stays as it was: its registered fields with
// their types and element counts, its groups and deprecated names, in their order, against
// fixtures/dataBlockFields.txt, names in lower case.
#include "dataBlockFixture.h"
#include "dataBlockProbes.h"

#include "console/consoleBaseType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// Names are interned without regard to case, so the spelling a name shows is the one first
// interned anywhere; the record keeps names in lower case.
std::string lowered(const char* name) {
    std::string text = name ? name : "";
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

const char* const FieldsHeader =
    "The field records of each datablock class in order: \"group\" and \"end\" markers,\n"
    "\"deprecated\" names, and fields with their type, element count and what goes with them\n"
    "(an enum table's size, an accessor, a validator).";

std::string fieldLine(const AbstractClassRep::Field& field) {
    switch (field.type) {
    case AbstractClassRep::StartGroupFieldType:
        return "group " + lowered(field.groupName);
    case AbstractClassRep::EndGroupFieldType:
        return "end " + lowered(field.groupName);
    case AbstractClassRep::DeprecatedFieldType:
        return "deprecated " + lowered(field.fieldName);
    default:
        break;
    }
    ConsoleBaseType* type = ConsoleBaseType::byTypeId(field.type);
    std::string line = "field " + lowered(field.fieldName) + " " + (type ? type->typeName() : "?") +
                       " " + std::to_string(field.elementCount);
    if (field.enumTable) {
        line += " enum" + std::to_string(field.enumTable->count);
    }
    if (field.setDataFn || field.getDataFn) {
        line += " accessor";
    }
    if (field.validator) {
        line += " validated";
    }
    return line;
}

} // namespace

TEST(DataBlockFields, EveryClassRegistersTheRecordedFields) {
    FixtureSections now;
    for (AbstractClassRep* rep : dataBlockClasses()) {
        std::string section;
        for (const AbstractClassRep::Field& field : rep->fieldList()) {
            section += fieldLine(field) + "\n";
        }
        now[rep->className()] = section;
    }
    ASSERT_GT(now.size(), 50u) << "the program lacks datablock classes";
    checkAgainstFixture("dataBlockFields.txt", FieldsHeader, now);
}
