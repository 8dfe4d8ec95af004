// AssetManager: the table of downloaded zip packages the scripts register, each with the
// version its "version.txt" names and whether that version is new enough for this client
// (at least its protocol and build numbers). The scripts drive it through the
// "assetManager*" functions and "packageUpToDate".
#pragma once

#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platformMutex.h"
#include "platform/types.h"

#include <string>

class AssetManager {
public:
    struct Package {
        U32 version = 0;
        bool valid = false;
    };

    // A manager judging packages against these numbers; 0 accepts every readable version.
    AssetManager(U32 protocolNumber, U32 buildNumber);
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // The process-wide manager, made on first use with this build's protocol and build
    // numbers.
    static AssetManager* get();

    // Registers the package (a relative archive path with a folder, such as
    // packages/rooms01.zip) with version 0, not valid; an existing record is reset.
    void insert(const char* name);
    // Null when the package is not registered. Records stay where they are until purge.
    Package* find(const char* name);
    // Reads every registered package's version, in table order.
    void hashPackages();
    // Reads the package's version again when its file exists, else marks it invalid. False
    // for an unregistered package.
    bool updatePackage(const char* name);
    // "name=version" and a tab for each record, in table order.
    std::string mapString();
    void purge();
    void dump();

    // Reads the first line of the package's "version.txt" into the record and decides its
    // validity, which it returns. An unreadable archive, a name without a folder or outside
    // the working folder, or no "version.txt" leaves the record unchanged and gives false.
    bool readPackageVersion(const char* name, Package* record) const;

    U32 protocolNumber() const { return mProtocolNumber; }
    U32 buildNumber() const { return mBuildNumber; }

private:
    struct Record {
        StringTableEntry key; // case folded
        std::string name;     // as first registered
        Package package;
    };
    Record* findRecord(const char* name);

    U32 mProtocolNumber;
    U32 mBuildNumber;
    Mutex mMutex;
    Vector<Record> mRecords;
};
