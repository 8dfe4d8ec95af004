// GameConnection: its part of a demo recording. The start block adds, around the network
// layer's state, what a played-back client needs to show the world as it was:
//   per datablock 1 bit set and its datablock event, then 1 bit clear; u8 first person;
//   f32 cameraPos, cameraSpeed; u32 lastMoveAck, lastClientMove, firstMoveIndex; the
//   mission file's name; u32 the queued moves' count and their bits; per dynamic field
//   named "demo..." 1 bit set, the rest of its name and its value, then 1 bit clear; the
//   network layer's state; u32 the control object's ghost index (-1 none) and its control
//   state; u32 the camera object's ghost index (-1 none) and, when it is not the control
//   object, its control state.
// The network layer's state holds the client's path list.
// Blocks of type 2 are the moves the client collected, as 64-byte records.
#include "game/gameConnection.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "console/simFieldDictionary.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/pathManager.h"
#include "game/simDataBlockEvent.h"
#include "lighting/sceneLighting.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

namespace {

constexpr U32 DemoPrefixLength = 4; // "demo"
constexpr U32 MaxMissionFileLength = 255;
constexpr U32 NoGhost = 0xFFFFFFFF;

} // namespace

// ---- Moves --------------------------------------------------------------------------------

void GameConnection::recordMove(const MoveCommand& move) {
    if (!isRecording()) {
        return;
    }
    U8 record[MoveCommand::RecordBytes];
    move.writeRecord(record);
    recordBlock(DemoMoveBlock, sizeof(record), record);
}

void GameConnection::handleRecordedBlock(U32 type, U32 size, const void* data) {
    if (type != DemoMoveBlock) {
        Parent::handleRecordedBlock(type, size, data);
        return;
    }
    if (size != MoveCommand::RecordBytes) {
        return;
    }
    MoveCommand move;
    move.readRecord(static_cast<const U8*>(data));
    pushMove(move);
    recordMove(move);
}

// ---- Start block --------------------------------------------------------------------------

void GameConnection::writeDemoState(BitStream& stream) {
    for (SimObjectId id = SimDataBlock::FirstId; id <= SimDataBlock::LastId; ++id) {
        SimDataBlock* block = dynamic_cast<SimDataBlock*>(Sim::lookupObjectById(id));
        if (!block) {
            continue;
        }
        ensureDemoRoom(stream);
        stream.writeBool(true);
        SimDataBlockEvent event(block, 0, 0, 0);
        event.write(this, &stream);
    }
    stream.writeBool(false);
    stream.write(smFirstPerson);
    stream.write(mCameraPos);
    stream.write(mCameraSpeed);
    stream.write(mLastMoveAck);
    stream.write(mLastClientMove);
    stream.write(mFirstMoveIndex);
    stream.writeSizedString(Con::getVariableValue("$Client::MissionFile"), MaxMissionFileLength);
    stream.write(U32(mMoveList.size()));
    for (const MoveCommand& move : mMoveList) {
        ensureDemoRoom(stream);
        move.writeBits(&stream);
    }
    writeDemoFields(stream);
    Parent::writeDemoState(stream);
    writeDemoControl(stream);
    mLastForcedChecksumTimeMs = getAccumulatedTimeMs();
}

void GameConnection::writeDemoFields(BitStream& stream) {
    if (SimFieldDictionary* fields = getFieldDictionary()) {
        fields->forEachEntry([&stream](const SimFieldDictionary::Entry* entry) {
            if (stringLength(entry->name) >= DemoPrefixLength &&
                stringCompareNoCaseN(entry->name, "demo", DemoPrefixLength) == 0) {
                ensureDemoRoom(stream);
                stream.writeBool(true);
                stream.writeSizedString(entry->name + DemoPrefixLength);
                stream.writeSizedString(entry->value ? entry->value : "");
            }
        });
    }
    stream.writeBool(false);
}

void GameConnection::writeDemoControl(BitStream& stream) {
    ShapeBase* control = getControlObject();
    const S32 controlIndex = control ? getGhostIndex(control) : -1;
    stream.write(controlIndex < 0 ? NoGhost : U32(controlIndex));
    if (controlIndex >= 0) {
        ensureDemoRoom(stream);
        control->writeControlState(this, &stream);
    }
    ShapeBase* camera = getCameraObject();
    const S32 cameraIndex = camera ? getGhostIndex(camera) : -1;
    stream.write(cameraIndex < 0 ? NoGhost : U32(cameraIndex));
    if (cameraIndex >= 0 && camera != control) {
        ensureDemoRoom(stream);
        camera->writeControlState(this, &stream);
    }
}

bool GameConnection::readDemoState(BitStream& stream) {
    if (!readDemoDataBlocks(stream)) {
        return false;
    }
    stream.read(&smFirstPerson);
    stream.read(&mCameraPos);
    stream.read(&mCameraSpeed);
    stream.read(&mLastMoveAck);
    stream.read(&mLastClientMove);
    stream.read(&mFirstMoveIndex);
    char missionFile[BitStream::StringHistorySize];
    stream.readSizedString(missionFile);
    Con::setVariableValue("$Client::MissionFile", missionFile);
    U32 moves = 0;
    stream.read(&moves);
    mMoveList.clear();
    for (U32 i = 0; i < moves && i < MaxQueuedMovesToCollect + 1 && !stream.hasError(); ++i) {
        MoveCommand move;
        move.readBits(&stream);
        pushMove(move);
    }
    if (stream.hasError() || moves > MaxQueuedMovesToCollect + 1 || !readDemoFields(stream) ||
        !Parent::readDemoState(stream)) {
        return false;
    }
    return readDemoControl(stream);
}

void GameConnection::writeDemoPaths(BitStream& stream) {
    if (const PathManager* paths = PathManager::clientManager()) {
        paths->writeBlock(&stream);
    } else {
        PathManager(false).writeBlock(&stream);
    }
}

bool GameConnection::readDemoPaths(BitStream& stream) {
    if (PathManager* paths = PathManager::clientManager()) {
        return paths->readBlock(&stream);
    }
    return PathManager(false).readBlock(&stream);
}

bool GameConnection::readDemoDataBlocks(BitStream& stream) {
    while (stream.readBool() && !stream.hasError()) {
        SimDataBlockEvent event;
        event.unpack(this, &stream);
        if (stream.hasError() || getPacketError()[0]) {
            return false;
        }
        event.process(this);
        if (getPacketError()[0]) {
            return false;
        }
    }
    while (!stream.hasError() && !mDataBlockLoadList.empty()) {
        const U32 before = mDataBlockLoadList.size();
        loadNextDataBlock(false);
        if (getPacketError()[0] || mDataBlockLoadList.size() == before) {
            return false;
        }
    }
    return !stream.hasError();
}

bool GameConnection::readDemoFields(BitStream& stream) {
    while (stream.readBool() && !stream.hasError()) {
        char name[BitStream::StringHistorySize + DemoPrefixLength] = "demo";
        char value[BitStream::StringHistorySize];
        stream.readSizedString(name + DemoPrefixLength);
        stream.readSizedString(value);
        if (!stream.hasError()) {
            setFieldByName(internString(name), nullptr, value);
        }
    }
    return !stream.hasError();
}

// The ghosts named must be the network layer's, of a shape class.
bool GameConnection::readDemoControl(BitStream& stream) {
    U32 controlIndex = 0;
    stream.read(&controlIndex);
    ShapeBase* control = nullptr;
    if (controlIndex != NoGhost) {
        control = dynamic_cast<ShapeBase*>(clientGhostAt(S32(controlIndex)));
        if (!control) {
            return false;
        }
        setControlObject(control);
        control->readControlState(this, &stream);
    }
    U32 cameraIndex = 0;
    stream.read(&cameraIndex);
    if (cameraIndex != NoGhost) {
        ShapeBase* camera = dynamic_cast<ShapeBase*>(clientGhostAt(S32(cameraIndex)));
        if (!camera) {
            return false;
        }
        setCameraObject(camera);
        if (camera != control) {
            camera->readControlState(this, &stream);
        }
    }
    return !stream.hasError();
}

// ---- Script-facing operations -------------------------------------------------------------

// Playback makes this an established connection to a server fed by the file alone.
bool GameConnection::playDemo(const char* fileName) {
    onConnectionEstablished(true);
    onConnected();
    if (!replayDemo(fileName)) {
        Con::logError("Unable to open demo file %s.", fileName);
        deleteSelf();
        return false;
    }
    SceneLighting::lightScene(nullptr, 0);
    return true;
}
