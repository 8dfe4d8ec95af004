# The seconds each ctest entry of 3 s or more took in a whole ./test.sh run (ctest's
# Testing/Temporary/CTestCostData.txt on an 8-core machine), given to ctest as the entry's
# COST: ctest starts costly entries first, so the long ones do not start last in a fresh
# build folder, whose ctest has no timings of its own yet. Later runs use ctest's own.
set(ENV_TEST_COSTS
    ProgramTest 53
    SampleEditor 38
    ConsoleTest 35
    GhostClassesTest 33
    SampleTwoMembers 32
    HostileClientTest 31
    GlintProgram 20
    CrashReport 20
    InteriorFileTest 19
    SkuManagerTest 16
    SampleTour 15
    SampleGroundViewTest 14
    AssertHandler 14
    TerrainSceneLightingTest 12
    TerrainRenderTest 9
    FFmpegObjectTest 9
    TheoraTextureTest 8
    SampleMenus 8
    TextureTest 7
    TerrainEditorTest 7
    SampleRadio 7
    SampleMessaging 7
    SampleMediaCorner 7
    SampleAvatars 7
    Environment 7
    fuzz.scriptCompile 6
    TreeItemsTest 6
    TerrainJoin 6
    StreamRadioBackendTest 6
    SampleJoin 6
    GlintNotifications 6
    CurlTest 6
    WorldJoin 5
    WorldEditorMouseTest 5
    WindowPlatform 5
    TriggerJoin 5
    TerraformerOutputTest 5
    SlaveTextureTest 5
    SkyJoin 5
    SingleInstanceTest 5
    SampleRadioStation 5
    PlayerJoin 5
    MissionAreaEditorTest 5
    MLEditTest 5
    GuiEditCtrlTest 5
    GhostAlwaysFromClient 5
    FontTest 5
    DisplayTest 5
    BlockGameJoin 5
    YTSiteFlowTest 4
    WorldEditorTest 4
    WorldEditorScriptTest 4
    WindowTest 4
    WaterRenderTest 4
    WaterEffectTest 4
    Vector 4
    UpdateCheck 4
    TreeRenderTest 4
    TreeInputTest 4
    TextEditTest 4
    TableTest 4
    TSTextDrawTest 4
    TSStaticDrawTest 4
    TSControlTest 4
    StaticLightDrawTest 4
    SquiggleBallDrawTest 4
    SplashScreenTest 4
    ShowShapeTest 4
    ShapeNameHudTest 4
    ShapeFileTest 4
    ShapeBaseShadowTest 4
    ShapeBaseRenderTest 4
    SequenceImportTest 4
    SelfViewTest 4
    ScreenShotTest 4
    SampleHouseTest 4
    SampleAdvert 4
    RigidShapeDrawTest 4
    ReflectionTest 4
    ProjectionCtrlTest 4
    PopUp2Test 4
    PlayerViewTest 4
    PlayerRenderTest 4
    PickTest 4
    PathedInteriorGhostTest 4
    PathedInteriorDrawTest 4
    PathCameraDrawTest 4
    ParticleEmitterDrawTest 4
    OccluderDrawTest 4
    ObjectViewTest 4
    MessageViewTest 4
    MenuBarTest 4
    MLDrawTest 4
    InteriorFrameTest 4
    InspectorTest 4
    ImageFrameTest 4
    GuiTest 4
    GhostReplicationTest 4
    GameFunctions 4
    GameFilterTest 4
    GameConnectionTest 4
    FrameSetTest 4
    FilterGraphTest 4
    ExposureTest 4
    EditTSCtrlTest 4
    DragNZoomTest 4
    DecalManagerDrawTest 4
    DebugViewTest 4
    DbgFileViewTest 4
    CrashReporterProgram 4
    ColorPickerTest 4
    ClientModelDrawTest 4
    CameraJoin 4
    ButtonTest 4
    BubbleTailTest 4
    BlockGameDrawTest 4
    BitmapCtrlTest 4
    AudioEmitterDrawTest 4
    Array2Test 4
    AmbientWaterTest 4
    spkModelDrawTest 3
    WindowInputScripting 3
    VideoRendererDraw 3
    ValueSliderTest 3
    TextListTest 3
    TextCtrlTest 3
    TerrainPassTest 3
    SliderTest 3
    ShapeDrawTest 3
    ShaderEffectTest 3
    ScrollDrawTest 3
    ScriptExec 3
    SampleHouseWorld 3
    SampleArtTest 3
    RenderTest 3
    QuadRendererDraw 3
    PopUpTest 3
    PngWriting 3
    PlayerTest 3
    PlayerSocialTest 3
    PlayGuiTest 3
    PanoramaTest 3
    OrthoMapTest 3
    NetInterfaceJournal 3
    MarkerDraw 3
    MLTextTest 3
    Layering 3
    LaunchClientUpdater 3
    InteriorInstanceTest 3
    InteriorInstanceQueryTest 3
    InspectorTypesTest 3
    InputCtrlTest 3
    HealthBarHudTest 3
    GuiTerrPreviewCtrlTest 3
    GlintSignIn 3
    GjkCollisionState 3
    FullScreenFilterTest 3
    FullScreenFilterDrawTest 3
    FlareTest 3
    DynamicLightFrameTest 3
    DecalProjectorDraw 3
    CrossHairHudTest 3
    CreatorTreeTest 3
    ControlDataTest 3
    ConsoleViewTest 3
    ClockHudTest 3
    BuildFunctions 3
    ArrayTest 3
    AimServiceTest 3
)

# The suites whose cases are ctest entries of their own ("Suite.Case"): the two longest
# suites of independent cases, each starting the program in processes of its own, which a
# ctest run spreads over the cores instead of running one after the other. Each entry
# starts the test program again (about a second under the sanitizers), so short suites
# stay whole.
set(ENV_TEST_SPLIT_SUITES
    ProgramTest
    ConsoleTest
)

# set_test_cost(<entry> [<suite> <cases>]): gives the entry its cost from the list above, if
# it has one; an entry of one of a split suite's cases gets its share of the suite's.
function(set_test_cost entry)
    set(listed "${entry}")
    if(ARGC GREATER 2)
        set(listed "${ARGV1}")
    endif()
    list(FIND ENV_TEST_COSTS "${listed}" index)
    if(index GREATER_EQUAL 0)
        math(EXPR index "${index} + 1")
        list(GET ENV_TEST_COSTS ${index} cost)
        if(ARGC GREATER 2)
            math(EXPR cost "(${cost} + ${ARGV2} - 1) / ${ARGV2}")
        endif()
        set_tests_properties("${entry}" PROPERTIES COST ${cost})
    endif()
endfunction()
