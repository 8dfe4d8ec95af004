// Exit and shutdown, in the reverse order of what start-up built.
#include "platform/gameInterface.h"

#include "audio/audio.h"
#include "audio/fmodRadio.h"
#include "console/consoleCall.h"
#include "console/consoleStartup.h"
#include "console/logFile.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/materialList.h"
#include "dgl/textureLoader.h"
#include "dgl/textureManager.h"
#include "game/av/avProducer.h"
#include "game/decalManager.h"
#include "game/particlePool.h"
#include "game/net/curlManager.h"
#include "game/net/dfManager.h"
#include "game/pathManager.h"
#include "game/skuManager.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorSkuHooks.h"
#include "platform/platformAssert.h"
#include "platform/platformNet.h"
#include "platform/platformWindow.h"
#include "platform/redBook.h"
#include "platform/scratchBlock.h"
#include "platformLinux/probeManager.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/taggedStringTable.h"
#include "spk/sparkwork.h"
#include "terrain/terrTexCache.h"
#include "ts/tsShapeInstance.h"

namespace {

// Sound stops before the resources are purged, and textures are freed last, after the fog texture,
// light maps and environment maps. The resource and texture managers must still exist here;
// shutdown removes them later.
void stopMediaAndResources(bool dedicated) {
    audioShutdown();
    fmodShutdown();
    if (!dedicated) {
        AVProducer::shutdown();
        DFManager::instance().uninit();
    }
    // The manager can be missing: shutdown also runs when initPlatform failed before it reached
    // startResourceManager.
    if (ResManager* manager = ResManager::get()) {
        manager->purgeAll();
    }
    if (!dedicated) {
        destroyRedBookDevices();
    }
    TSShapeInstance::releaseFogTexture();
    InteriorLMManager::shutdown();
    MaterialList::destroyEnvironmentMaps();
    TextureManager::freeAllTextures();
}

} // namespace

void GameInterface::onExit() {
    // The script handler goes first, while the objects and managers it may use still exist.
    Con::executeFunction(1, "onExit");
    // The hooks call SkuManager::instance(), so they are withdrawn before that instance is
    // destroyed.
    setInteriorSkuHooks(nullptr);
    SkuManager::destroyInstance();
    ParticlePool::destroy();
    PathManager::deleteManagers();
    RenderQualityManager::destroy();
    Sparkwork::shutdown();
    Con::unregisterLoggerObjects();
    CURLManager::shutdown();
    TextureLoaderManager::shutdown();
    ProbeManager::destroy();
    Sim::tearDown();
    DecalManager::destroy();
    SceneGraph::deleteGameGraphs();
    TerrainTextureCache::flush();
}

// Also runs after a platform start that stopped halfway, so a step here cannot count on its
// counterpart having run. The last three calls reverse the first ones of initPlatform: scratch
// block, assert handler, then the string table, which was created first.
void GameInterface::shutdown() {
    Con::logDebug("Shutting down all subsystems.");
    stopMediaAndResources(mDedicated);
    shutdownWindowsPlatform();
    TaggedStringTable::destroy();
    ResManager::destroy();
    TextureManager::shutdown();
    stopNetworkThread();
    Con::stopConsole();
    ScratchBlock::destroy();
    removeAssertHandler();
    StringTable::destroyGlobal();
}
