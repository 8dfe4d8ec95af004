// The mission lighting pass and its proxies' defaults.
#include "lighting/sceneLighting.h"

#include "core/log.h"
#include "core/stream.h"
#include "dgl/gBitmap.h"
#include "sim/sceneObject.h"

SceneLighting* SceneLighting::smLighting = nullptr;
SceneLighting::Statistics SceneLighting::smStatistics;

SceneLighting::Environment& SceneLighting::environment() {
    static Environment env;
    return env;
}

// ---- Chunks ----

bool SceneLighting::PersistInfo::PersistChunk::read(Stream& stream) {
    return stream.read(&crc);
}

bool SceneLighting::PersistInfo::PersistChunk::write(Stream& stream) {
    return stream.write(crc);
}

SceneLighting::PersistInfo::InteriorChunk::InteriorChunk() : PersistChunk(InteriorChunkType) {}

SceneLighting::PersistInfo::InteriorChunk::~InteriorChunk() = default;

bool SceneLighting::PersistInfo::InteriorChunk::read(Stream& stream) {
    return PersistChunk::read(stream) && false;
}

bool SceneLighting::PersistInfo::InteriorChunk::write(Stream& stream) {
    return PersistChunk::write(stream) && false;
}

SceneLighting::PersistInfo::TerrainChunk::TerrainChunk()
    : PersistChunk(TerrainChunkType),
      lightMap(new U16[TerrainLightMapSize * TerrainLightMapSize]()) {}

bool SceneLighting::PersistInfo::TerrainChunk::read(Stream& stream) {
    return PersistChunk::read(stream) && false;
}

bool SceneLighting::PersistInfo::TerrainChunk::write(Stream& stream) {
    return PersistChunk::write(stream) && false;
}

bool SceneLighting::PersistInfo::read(Stream& stream) {
    return false;
}

bool SceneLighting::PersistInfo::write(Stream& stream) {
    return false;
}

// ---- Proxies ----

SceneLighting::ObjectProxy::ObjectProxy(SceneObject* object) {
    mObject = object;
}

SceneLighting::ObjectProxy::~ObjectProxy() = default;

bool SceneLighting::ObjectProxy::loadFromChunk(PersistInfo::PersistChunk* chunk) {
    mChunkCRC = chunk->crc;
    return true;
}

bool SceneLighting::ObjectProxy::saveToChunk(PersistInfo::PersistChunk* chunk) {
    chunk->crc = mChunkCRC;
    return true;
}

// ---- The pass ----

SceneLighting::SceneLighting() = default;

SceneLighting::~SceneLighting() {
    for (ObjectProxy* proxy : mProxies) {
        delete proxy;
    }
    if (smLighting == this) {
        smLighting = nullptr;
    }
}

bool SceneLighting::lightScene(const char* callback, U32 flags) {
    Con::logDebugIn(Con::LogSystem::Render, "SceneLighting::lightScene(%s, %u)",
                    callback ? callback : "", flags);
    return false;
}

bool SceneLighting::persist(const char* path) {
    return false;
}

bool SceneLighting::loadCacheFile(const char* path) {
    return false;
}
