// The function objects through which an Array searches, counts, de-duplicates, subtracts
// and sorts its entries with the standard algorithms. The algorithms are given them by
// reference (std::cref, std::ref), so one search, removal or sort serves keys and values,
// and a tracker's record of seen texts lasts the whole pass.
#pragma once

#include "console/scriptArray.h"

#include <set>

// The comparison of two texts that every predicate shares.
class PredStringChecker {
public:
    PredStringChecker(bool compareAsText, bool ignoreCase)
        : mCompareAsText(compareAsText), mIgnoreCase(ignoreCase) {}
    virtual ~PredStringChecker() = default;

    // Below, at or above 0 as a orders before, with or after b: as text byte by byte or
    // ignoring the case of ASCII letters, or by value as numbers, where a text that is no
    // number counts as 0.
    F32 compare(const char* a, const char* b) const;

private:
    bool mCompareAsText;
    bool mIgnoreCase;
};

// Entries whose key (value) is the target text; searches compare byte by byte, which for
// interned texts means the same address.
class PredStringTestEqual : public PredStringChecker {
public:
    explicit PredStringTestEqual(StringTableEntry target)
        : PredStringChecker(true, false), mTarget(target) {}

    virtual bool operator()(const Array::Entry& entry) const = 0;

protected:
    bool matches(StringTableEntry text) const { return compare(mTarget, text) == 0; }

private:
    StringTableEntry mTarget;
};

class PredKeyTestEqual : public PredStringTestEqual {
public:
    using PredStringTestEqual::PredStringTestEqual;
    bool operator()(const Array::Entry& entry) const override { return matches(entry.key); }
};

class PredValueTestEqual : public PredStringTestEqual {
public:
    using PredStringTestEqual::PredStringTestEqual;
    bool operator()(const Array::Entry& entry) const override { return matches(entry.value); }
};

// True for entries whose key (value) is among the texts seen; with addUnseen, each text
// not seen before is recorded as it passes, so only its later repeats answer true.
class PredStringTracker {
public:
    explicit PredStringTracker(bool addUnseen) : mAddUnseen(addUnseen) {}
    virtual ~PredStringTracker() = default;

    virtual bool operator()(const Array::Entry& entry) = 0;
    void addSeen(StringTableEntry text) { mSeen.insert(text); }

protected:
    bool track(StringTableEntry text);

private:
    std::set<StringTableEntry> mSeen; // interned addresses
    bool mAddUnseen;
};

class PredKeyTracker : public PredStringTracker {
public:
    using PredStringTracker::PredStringTracker;
    bool operator()(const Array::Entry& entry) override { return track(entry.key); }
};

class PredValueTracker : public PredStringTracker {
public:
    using PredStringTracker::PredStringTracker;
    bool operator()(const Array::Entry& entry) override { return track(entry.value); }
};

// The sort order: a goes before b when its key (value) compares below b's, or above it
// when descending. Texts always compare ignoring case.
class PredStringCompare : public PredStringChecker {
public:
    PredStringCompare(bool compareAsText, bool descending)
        : PredStringChecker(compareAsText, true), mDescending(descending) {}

    virtual bool operator()(const Array::Entry& a, const Array::Entry& b) const = 0;

protected:
    bool before(StringTableEntry a, StringTableEntry b) const;

private:
    bool mDescending;
};

class PredKeyCompare : public PredStringCompare {
public:
    using PredStringCompare::PredStringCompare;
    bool operator()(const Array::Entry& a, const Array::Entry& b) const override {
        return before(a.key, b.key);
    }
};

class PredValueCompare : public PredStringCompare {
public:
    using PredStringCompare::PredStringCompare;
    bool operator()(const Array::Entry& a, const Array::Entry& b) const override {
        return before(a.value, b.value);
    }
};
