// The machine description: a report of the computer written to the log at start-up, and
// the four script globals "System::ID1" to "System::ID4" that identify the machine by MD5
// digests without revealing the values they were made from. Also the MD5 routines.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

#include <string>

constexpr U32 Md5HexSize = 33; // 32 lower-case hexadecimal digits and the zero

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits. Always true here: the
// digest is computed in process.
bool md5HexOfBytes(const void* bytes, U32 length, char (&output)[Md5HexSize]);
// Appends the digest of the file's contents to output; false (nothing appended) when the
// file cannot be opened or read.
bool md5HexOfFile(const char* fileName, std::string& output);

// Main thread only. When the global is empty: sets it to the digest of value, or leaves it
// empty when the value is absent or empty. A global that already holds a text is kept.
void setMachineIdVariable(const char* name, const char* value);

// One network adapter as the system lists it.
struct MachineAdapter {
    std::string name;
    std::string hardwareAddress; // "%.2X:..." of the first six bytes; empty when it has none
    bool hasIpAddress = false;
};

// Where the description is read from: the file-system root that holds proc, sys and etc
// ("/" on a running system), and the adapters.
struct MachineSources {
    std::string root = "/";
    Vector<MachineAdapter> adapters;
};

// The adapters of this machine, in the system's order.
Vector<MachineAdapter> listMachineAdapters();

// What one collection found: the report lines and the identifier values (raw, to be
// digested), indexed 0..3 for "System::ID1".."System::ID4"; an empty value sets nothing.
struct MachineDescription {
    Vector<std::string> report;
    std::string identifiers[4];
};

// Reads the description from the sources and logs the report in one block at info level.
// Answers -1 when the system information could not be opened (the identifiers then come
// from the adapters' hardware addresses), else 0.
S32 collectSystemProperties(const MachineSources& sources, MachineDescription& description);

// Starts the "SystemProperties" thread, which collects this machine's description and
// hands the identifiers to the main thread.
void startSystemPropertiesThread();
// True from the start of the thread until it has handed over its identifiers.
bool isSystemPropertiesThreadRunning();
// Main thread: stores identifiers handed over by the thread into the script globals (only
// into empty ones). True when there were identifiers to store.
bool applyMachineIdentifiers();
// Hands a finished description's identifiers to the main thread (what the thread does).
void queueMachineIdentifiers(const MachineDescription& description);
