// Probes of every datablock class the console knows: the classes themselves, a script that
// declares one with a value set in each of its fields that text can set, and the bits a
// datablock packs, written as text for the fixtures.
#pragma once

#include "console/consoleObject.h"

#include <string>
#include <vector>

class SimDataBlock;

// The shape file a class that refuses to go without a shape is declared with; the test
// writes it.
constexpr const char* WireShapeFile = "art/wire.dts";

// Every class deriving from SimDataBlock (and SimDataBlock), sorted by name.
std::vector<AbstractClassRep*> dataBlockClasses();

// Script declaring "datablock <className>(<objectName>)" with the fields of body.
std::string declarationScript(const std::string& className, const std::string& objectName,
                              const std::string& body);

// Script declaring "datablock <class>(<objectName>)" with a value in every field whose
// type text can set; datablocks its reference fields name are declared before it. File
// names are assigned once it is declared, so that its preload finds no file missing.
std::string probeScript(AbstractClassRep* rep, const char* objectName);

// "<bits> <hex bytes>" of what the block packs.
std::string packedText(SimDataBlock* block);

// What a client makes of the packed block: a new instance of its class reads the bits,
// "read <bits>[ error]", and packs again, "<bits> <hex bytes>".
std::string receivedText(SimDataBlock* block);
