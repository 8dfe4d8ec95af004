// InteriorSubObjectRecord: the extra parts a detail level carries in its file record, read by
// their kind key; MirrorSubObjectRecord, kind 1, a set of coplanar surfaces of one zone that shows
// the scene reflected.
#pragma once

#include "platform/types.h"

#include <memory>

class InteriorInstance;
class InteriorSubObject;
class Stream;

// These are the records a detail level owns; they are read on the resource loader thread,
// so they are plain data, not scene objects. The scene parts that draw them are made per
// placed interior from these records.
class InteriorSubObjectRecord {
public:
    static constexpr U32 MirrorKey = 1;

    virtual ~InteriorSubObjectRecord() = default;

    virtual U32 getSubObjectKey() const = 0;
    // The base record is empty: true when the stream status is ok.
    virtual bool readFromStream(Stream& stream);
    virtual bool writeToStream(Stream& stream) const;
    virtual bool renderDetailDependent() const = 0;
    // The interior zone the part lies in; 0 stands for the placed interior's own zone.
    virtual U32 getZone() const = 0;
    // The scene part of this record for one placed interior, owned by the caller.
    virtual InteriorSubObject* cloneForInstance(InteriorInstance* owner) const = 0;

    // The record of the kind key read from the stream, or null (logged) when the key is
    // unknown or the record cannot be read.
    static std::unique_ptr<InteriorSubObjectRecord> readKeyed(Stream& stream);
};

class MirrorSubObjectRecord : public InteriorSubObjectRecord {
public:
    U32 getSubObjectKey() const override { return MirrorKey; }
    bool readFromStream(Stream& stream) override;
    bool writeToStream(Stream& stream) const override;
    bool renderDetailDependent() const override { return true; }
    U32 getZone() const override { return zone; }
    InteriorSubObject* cloneForInstance(InteriorInstance* owner) const override;

    // The mirror's surfaces are surfaceCount surfaces of detail level detailLevel from
    // surfaceStart; its plane is that of the first.
    U32 detailLevel = 0;
    U32 zone = 0;
    F32 alphaLevel = 0.0f;
    U32 surfaceCount = 0;
    U32 surfaceStart = 0;
    F32 centroidX = 0.0f;
    F32 centroidY = 0.0f;
    F32 centroidZ = 0.0f;
};
