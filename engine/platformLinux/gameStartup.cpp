// Platform start and game start, in the order every subsystem relies on.
#include "platformLinux/gameStartup.h"

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "console/consoleStartup.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/logFile.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "dgl/shaderManager.h"
#include "dgl/textureDownloader.h"
#include "dgl/textureLoader.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "game/decalManager.h"
#include "game/particlePool.h"
#include "game/gameSceneLightingHooks.h"
#include "game/gameHooks.h"
#include "game/gameVariables.h"
#include "game/net/curlManager.h"
#include "game/net/dfManager.h"
#include "game/pathManager.h"
#include "game/roles.h"
#include "game/skuItem.h"
#include "game/skuManager.h"
#include "gui/gameTSCtrl.h"
#include "gui/guiCanvas.h"
#include "gui/shapeViewer.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorSceneLightingHooks.h"
#include "lighting/lightingAddOn.h"
#include "lighting/sceneLighting.h"
#include "interior/interiorRes.h"
#include "interior/interiorSceneLighting.h"
#include "interior/interiorSkuHooks.h"
#include "math/mathBackend.h"
#include "platform/gameInterface.h"
#include "platform/platformAssert.h"
#include "platform/platformCpu.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMemory.h"
#include "platform/platformMessageBox.h"
#include "platform/platformNet.h"
#include "platform/platformWindow.h"
#include "platform/scratchBlock.h"
#include "platformLinux/probeManager.h"
#include "platformLinux/splashScreen.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/actionMap.h"
#include "sim/netInterface.h"
#include "sim/objectTypes.h"
#include "sim/taggedStringTable.h"
#include "spk/sparkwork.h"
#include "terrain/terrData.h"
#include "terrain/terrRender.h"
#include "terrain/terrSceneLighting.h"
#include "terrain/terrSceneLightingHooks.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace {

// Ties a file extension, with its leading dot, to the function that builds a resource from such a
// file. startResourceManager hands every row to the resource manager.
struct CreateFunctionEntry {
    const char* extension;
    ResourceCreateFunction function;
};

const CreateFunctionEntry kCreateFunctions[] = {
    {".jpg", constructBitmapJPEG},   {".png", constructBitmapPNG},   {".gif", constructBitmapGIF},
    {".dbmc", constructBitmapDBMC},  {".dbm", constructBitmapDBM},   {".bmp", constructBitmapBMP},
    {".bm8", constructBitmapBM8},    {".gft", constructFont},        {".dif", constructInteriorDIF},
    {".ter", constructTerrainFile},  {".dts", constructTSShape},     {".dsq", constructTSSequence},
    {".dml", constructMaterialList},
};

// The named scene-object type bits; bits 9, 21, 25 and 31 have no script name.
struct TypeMaskConstant {
    // The full script variable name, "$TypeMasks::" included, since setScriptConstants passes it
    // on unchanged.
    const char* name;
    U32 mask;
};

const TypeMaskConstant kTypeMasks[] = {
    {"$TypeMasks::StaticObjectType", StaticObjectType},
    {"$TypeMasks::EnvironmentObjectType", EnvironmentObjectType},
    {"$TypeMasks::TerrainObjectType", TerrainObjectType},
    {"$TypeMasks::InteriorObjectType", InteriorObjectType},
    {"$TypeMasks::WaterObjectType", WaterObjectType},
    {"$TypeMasks::TriggerObjectType", TriggerObjectType},
    {"$TypeMasks::AntiPortalObjectType", AntiPortalObjectType},
    {"$TypeMasks::ZoneBoxObjectType", ZoneBoxObjectType},
    {"$TypeMasks::MarkerObjectType", MarkerObjectType},
    {"$TypeMasks::GameBaseObjectType", GameBaseObjectType},
    {"$TypeMasks::ShapeBaseObjectType", ShapeBaseObjectType},
    {"$TypeMasks::CameraObjectType", CameraObjectType},
    {"$TypeMasks::StaticShapeObjectType", StaticShapeObjectType},
    {"$TypeMasks::PlayerObjectType", PlayerObjectType},
    {"$TypeMasks::ItemObjectType", ItemObjectType},
    {"$TypeMasks::VehicleObjectType", VehicleObjectType},
    {"$TypeMasks::VehicleBlockerObjectType", VehicleBlockerObjectType},
    {"$TypeMasks::ProjectileObjectType", ProjectileObjectType},
    {"$TypeMasks::ExplosionObjectType", ExplosionObjectType},
    {"$TypeMasks::CorpseObjectType", CorpseObjectType},
    {"$TypeMasks::DebrisObjectType", DebrisObjectType},
    {"$TypeMasks::PhysicalZoneObjectType", PhysicalZoneObjectType},
    {"$TypeMasks::StaticTSObjectType", StaticTSObjectType},
    {"$TypeMasks::StaticRenderedObjectType", StaticRenderedObjectType},
    {"$TypeMasks::DamagableItemObjectType", DamagableItemObjectType},
    {"$TypeMasks::AdvertObjectType", AdvertObjectType},
    {"$TypeMasks::ConversationObjectType", ConversationObjectType},
    {"$TypeMasks::UsableObjectType", UsableObjectType},
};

// A signed value published to scripts under its full variable name.
struct IntConstant {
    const char* name;
    S32 value;
};

// Window types are plain values, with Default equal to AppInstance. Attributes are bits to be
// combined: ScrollBoth is VScroll 1 plus HScroll 2, so 3, and VScroll with AllowResize gives 9.
// Default and NoScroll are both 0, so testing for them means comparing with zero.
const IntConstant kPopupBrowserConstants[] = {
    {"$PopupBrowserWindowTypes::Default", 4},     {"$PopupBrowserWindowTypes::Child", 1},
    {"$PopupBrowserWindowTypes::Overlapping", 2}, {"$PopupBrowserWindowTypes::AppInstance", 4},
    {"$PopupBrowserWindowAttrs::Default", 0},     {"$PopupBrowserWindowAttrs::NoScroll", 0},
    {"$PopupBrowserWindowAttrs::VScroll", 1},     {"$PopupBrowserWindowAttrs::HScroll", 2},
    {"$PopupBrowserWindowAttrs::ScrollBoth", 3},  {"$PopupBrowserWindowAttrs::ShowBorders", 4},
    {"$PopupBrowserWindowAttrs::AllowResize", 8}, {"$PopupBrowserWindowAttrs::AnimSlideIn", 16},
};

const char* const ExcludedDirectoriesPref = "$Pref::ResourceManager::excludedDirectories";

// Needs a started console, because it reads and writes script variables, and has to finish before
// the mods load, since their files are found through this manager.
void startResourceManager(const GameInterface& application) {
    // The argument is false only for a dedicated server that is not standalone; a client, or a
    // standalone dedicated host, passes true.
    ResManager::create(!application.isDedicated() || application.isStandalone());
    // Looks at the first character only: an unset or empty preference gets the default list, while
    // a list that is already there is kept.
    if (!Con::getVariableValue(ExcludedDirectoriesPref)[0]) {
        Con::setVariableValue(ExcludedDirectoriesPref, ".svn;CVS");
    }
    TextureDownloader::instance()->setHost(Con::getVariableValue("$Net::DownloadHost"));
    for (const CreateFunctionEntry& entry : kCreateFunctions) {
        ResManager::get()->setCreateFunction(entry.extension, entry.function);
    }
    registerSoundCreateFunctions(*ResManager::get());
}

// Everything after the resource manager: tagged strings, processor and math, light maps,
// shapes, roles, audio and the advertising engine.
void startEngineParts(const GameInterface& application) {
    // Follows the order of the steps in shutdown backwards in part: the tagged strings are made
    // after the resource manager and destroyed before it.
    TaggedStringTable::create();
    reportProcessor();
    Math::init(0);
    initWindowsPlatform(application);
    InteriorLMManager::init();
    TSShapeInstance::registerPreferences();
    ViewGL::registerPreferences();
    Roles::addBuiltinPermissions();
    GameTSCtrl::offerWaterReflections();
    // Audio depends on the dedicated flag and the advertising engine on the standalone flag, so a
    // host with both flags set starts the second without the first.
    if (application.isDedicated()) {
        Con::logInfo("Audio disabled on dedicated server host.");
    } else {
        audioStartup();
    }
    if (application.isStandalone()) {
        DFManager::instance().init();
    }
}

// Copies the mode flags out of the application object. initPlatform calls it after the command
// line has been read and before the splash and the console start.
void setInstallationType(const GameInterface& application) {
    InstallationFlags flags;
    flags.standalone = application.isStandalone();
    flags.staging = application.isStaging();
    flags.stagingRc = application.isStagingRC();
    flags.alpha = application.isAlpha();
    setInstallationFlags(flags);
}

// Runs as the first step of startGame, so that every mod script finds these names already set.
void setScriptConstants() {
    // Both video values start at -1, which scripts read until something else writes them.
    Con::setVariableFloat("Video::texResidentPercentage", -1.0f);
    Con::setVariableInt("Video::textureCacheMisses", -1);
    bindMainLoopVariables();
    for (const TypeMaskConstant& mask : kTypeMasks) {
        // Console integers are signed, so the unsigned mask is cast; the bit pattern stays the
        // same.
        Con::setVariableInt(mask.name, S32(mask.mask));
    }
    // As a 32-bit integer, -1 has every bit set, so this mask also matches the type bits that have
    // no script name.
    Con::setVariableInt("$TypeMasks::ALLTYPES", -1);
    for (const IntConstant& constant : kPopupBrowserConstants) {
        Con::setVariableInt(constant.name, constant.value);
    }
    // Passes the address of the counter instead of a copy, unlike the constants above, so the
    // static has to stay valid as long as the binding.
    Con::bindNativeVariable("Video::numTexelsLoaded", TypeS32, &TextureManager::smNumTexelsLoaded);
}

void registerSubsystemVariables() {
    TerrainRenderer::init();
    registerNetVariables();
    registerGameVariables();
    registerShapeViewerVariables();
    registerMoveVariables();
}

// "GlobalActionMap" sees every input event first, before the canvas and the other maps.
void createGlobalActionMap() {
    ActionMap* map = new ActionMap;
    // A map that cannot be registered is deleted at once and the start goes on without it; the
    // event handlers are then not installed either.
    if (!map->addToSimNamed("GlobalActionMap")) {
        delete map;
        return;
    }
    // startGame creates the standard groups before this call, so the set of active maps is there
    // to take the new one.
    Sim::activeActionMapSet()->addObject(map);
    ActionMap::installEventHandlers();
}

// The catalogue as the placed interiors see it.
const InteriorSkuHooks gInteriorSkuHooks = {
    [](S32 sku) { return SkuManager::instance()->indexOfSku(sku); },
    [](S32 index) { return SkuManager::instance()->skuNumberAt(index); },
    [](S32 sku) { return SkuManager::instance()->isValidSku(sku); },
    [](S32 sku) -> StringTableEntry {
        // The first texture name stands for the whole item. An unknown number and an item without
        // textures both answer null, so a caller must expect null.
        const SkuItem* item = SkuManager::instance()->findBySkuNumber(sku);
        return item && !item->textureNames().empty() ? item->textureNames()[0] : nullptr;
    },
    [](StringTableEntry name) { return SkuManager::instance()->findByTexture(name); }};

// The objects of the running game, from the material map and the loggers "Log" and
// "Console" to the texture loader.
void createGameObjects() {
    // The order matters to onExit as well, which takes most of these objects down again. All of
    // them exist before loadMods runs the first script.
    MaterialPropertyMap::instance();
    Con::registerLoggerObjects();
    SceneGraph::createGameGraphs();
    DecalManager::create();
    installObjectLightingHooks();
    InteriorInstance::installLightingHooks();
    installGameHooks();
    installInteriorSceneLightingHooks();
    installGameSceneLightingHooks();
    installTerrainSceneLightingHooks();
    // Canvas is tested when the hook runs, not when it is installed, so a repaint request without
    // a canvas does nothing.
    SceneLighting::environment().repaintCanvas = [] {
        if (Canvas) {
            Canvas->repaint();
        }
    };
    SceneLighting::InteriorProxy::install();
    SceneLighting::TerrainProxy::install();
    Sparkwork::init();
    RenderQualityManager::create();
    PathManager::createManagers();
    ParticlePool::create();
    ShaderManager::initSettings();
    MaterialList::createEnvironmentMaps();
    // The instance must exist before the hooks are set, because each hook fetches it with
    // SkuManager::instance() and uses it without a null check.
    SkuManager::create();
    setInteriorSkuHooks(&gInteriorSkuHooks);
    CURLManager::init();
    TextureLoaderManager::init();
    // Named first, so that its report events have a registered target.
    ProbeManager* probes = ProbeManager::get();
    probes->addToSimNamed("ProbeManager");
    probes->setReportInterval(30);
}

} // namespace

// Each step builds on the ones before it. On failure it returns false at once and cleans up
// nothing itself; GameInterface::run then calls shutdown, which covers whatever was started.
bool GameInterface::initPlatform(S32 argc, const char** argv) {
    recordPhysicalMemory();
    // The string table comes first and is destroyed last, so it is there for the whole life of the
    // console and the managers.
    StringTable::createGlobal();
    installAssertHandler();
    ScratchBlock::create();
    // Everything below depends on the flags: the installation type, the splash, and the dedicated
    // and standalone choices in startEngineParts.
    if (!readCommandLineFlags(argc, argv)) {
        return false;
    }
    setInstallationType(*this);
    startProgramSplash(argc, argv, isDedicated());
    // The console has to be up before startResourceManager, which takes its preferences and the
    // download host from script variables.
    if (!Con::startUp(argc, argv)) {
        return false;
    }
    // This is the one failure here that shows its own message box; the other two return without
    // one.
    if (!startNetworkThread()) {
        showInfoMessageBox("Network Error", "Unable to initialize the network... aborting.");
        return false;
    }
    // Made before the resource manager and, in shutdown, removed after it.
    TextureManager::init();
    startResourceManager(*this);
    startEngineParts(*this);
    return true;
}

// Needs a successful initPlatform. Constants, variables, Sim groups, input and game objects are
// set up in that order so that the scripts run by loadMods find all of them. Only loadMods can
// make the result false, and by then the game objects exist, which is why run calls onExit after a
// failure here.
bool startGame(S32 argc, const char** argv) {
    setScriptConstants();
    registerSubsystemVariables();
    Sim::createStandardGroups();
    createGlobalActionMap();
    NetInterface::installEventHandler();
    createGameObjects();
    return loadMods(argc, argv);
}
