// Tests of sorted meshes: the record read from and written to shape files (primitives kept
// as stored, clusters and per-frame tables checked), the cluster walk chosen by the camera,
// the frame tables behind the array pointers, depth writes, and the queries they refuse.
#include "shapeRenderSupport.h"

#include "collision/concretePolyList.h"
#include "sim/rayHitInfo.h"
#include "ts/tsMaterialList.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeBuffer.h"
#include "ts/tsSortedMesh.h"

#include <cstring>
#include <functional>

using namespace ShapeFiles;

namespace {

using Cluster = TSSortedMesh::SortCluster;

constexpr GLenum VertexArrayPointer = 0x808E;
constexpr GLenum TexCoordArrayPointer = 0x8092;

// Quad A in the plane y = 0 and quad B in y = 1, each a 4-index strip, drawn by three
// primitives: A, B, A again. Cluster 0 draws the first and goes to cluster 1 (B) when the
// camera is beyond y = 0.5, else to cluster 2 (A again).
Mesh sortedMesh(S32 frames = 1) {
    Mesh mesh;
    mesh.type = TSMesh::SortedMeshType;
    const std::vector<Point3F> quads = {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1},
                                        {-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}, {1, 1, 1}};
    // Every frame repeats the same two quads, so frames differ in where they lie in the arrays and
    // not in shape: with three frames, frame 2 starts at vertex 8 * 2 = 16.
    for (S32 f = 0; f < frames; ++f) {
        mesh.verts.insert(mesh.verts.end(), quads.begin(), quads.end());
        mesh.firstVerts.push_back(8 * f);
        mesh.numVerts.push_back(8);
        mesh.startCluster.push_back(0);
        mesh.firstTVerts.push_back(8 * f);
    }
    mesh.numFrames = frames;
    mesh.numMatFrames = frames;
    mesh.vertsPerFrame = 8;
    // Sized from the filled vertex list, so this must come after the loop; each vertex of each
    // frame then has its own normal and texture coordinate.
    mesh.norms.assign(mesh.verts.size(), Point3F(0, -1, 0));
    mesh.tverts.assign(mesh.verts.size(), Point2F(0.5f, 0.5f));
    // Indices count from the first vertex of a frame, so one list of 12 serves any number of
    // frames. The last four name quad A again at offset 8, which lets a recorded start of 8 be
    // told from the first drawing of A at 0.
    mesh.indices = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3};
    for (U32 start : {0u, 4u, 8u}) {
        MeshPrimitive primitive;
        primitive.start = start;
        primitive.numElements = 4;
        primitive.matIndex = MeshPrimitive::Strip | MeshPrimitive::NoMaterial;
        mesh.primitives.push_back(primitive);
    }
    // Fields in order: first primitive, one past the last, plane normal, plane distance, front
    // successor, back successor. A successor of -1 ends the walk, so it stops after cluster 1 or
    // cluster 2.
    mesh.clusters = {{0, 1, Point3F(0, 1, 0), 0.5f, 1, 2},
                     {1, 2, Point3F(0, 0, 1), 0.0f, -1, -1},
                     {2, 3, Point3F(0, 0, 1), 0.0f, -1, -1}};
    mesh.bounds = Box3F(Point3F(-1, 0, -1), Point3F(1, 1, 1));
    mesh.center = mesh.bounds.center();
    mesh.radius = 2.0f;
    return mesh;
}

// Wraps the mesh in a small shape of one node, one object, one sub-shape and one detail. The names
// are added first because the node, the object and the detail refer to them by the returned index.
ShapeDescription sortedShape(const Mesh& mesh, const std::vector<Material>& materials = {}) {
    ShapeDescription shape;
    shape.bounds = Box3F(Point3F(-1, 0, -1), Point3F(1, 1, 1));
    shape.radius = 2.0f;
    const S32 root = addName(shape, "root");
    const S32 glass = addName(shape, "glass");
    const S32 fine = addName(shape, "detail2");
    shape.nodes.push_back(node(root, -1));
    shape.objects.push_back(object(glass, 1, 0, 0));
    shape.subShapes.push_back({0, 0, 0, 1, 1, 0});
    shape.objectStates.push_back({1.0f, 0, 0});
    shape.details.push_back(detail(fine, 0, 0, 64.0f));
    shape.meshes.push_back(mesh);
    shape.materials = materials;
    return shape;
}

// The primitive start of every glDrawElements call while it lives, read from the index
// pointer against the mesh's indices.
class DrawnPrimitives {
public:
    // The replacement is stored as a plain function pointer, so the lambda can capture nothing and
    // reaches the list through statics. Hence one recorder may live at a time: a second would take
    // over the starts of the first. Nothing is drawn meanwhile, as the saved entry is not called.
    explicit DrawnPrimitives(const TSMesh& mesh) : mSaved(gGLEntries.glDrawElements.activePointer) {
        gIndices = mesh.indices.address;
        gStarts = &starts;
        gGLEntries.glDrawElements.activePointer = [](GLenum, GLsizei, GLenum, const GLvoid* at) {
            // Subtracting U16 pointers counts indices, not bytes: an address 16 bytes past the
            // start of the array gives 8.
            gStarts->push_back(S32(static_cast<const U16*>(at) - gIndices));
        };
    }
    // Without this, draws after the recorder's scope would still reach the lambda and push into a
    // vector that no longer exists.
    ~DrawnPrimitives() { gGLEntries.glDrawElements.activePointer = mSaved; }
    DrawnPrimitives(const DrawnPrimitives&) = delete;
    DrawnPrimitives& operator=(const DrawnPrimitives&) = delete;

    std::vector<S32> starts;

private:
    static inline const U16* gIndices = nullptr;
    static inline std::vector<S32>* gStarts = nullptr;
    decltype(gGLEntries.glDrawElements.activePointer) mSaved;
};

// A modelview that puts the camera at the point given, in mesh space.
void cameraAt(const Point3F& camera) {
    // The modelview moves the chosen point to the eye's origin: for a camera at (0, 5, 0) it
    // shifts the mesh by -5 along y. There is no rotation, and the matrix mode stays at modelview
    // afterwards.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-camera.x, -camera.y, -camera.z);
}

} // namespace

class SortedMeshTest : public ShapeRenderTest {
protected:
    // The type is checked before the downcast, so a shape that fails to load, or whose first mesh
    // is of another type, gives null for the caller to assert on.
    TSSortedMesh* loadedMesh(const ShapeDescription& description) {
        TSShape* shape = load(description);
        if (!shape || shape->meshes.empty() || !shape->meshes[0] ||
            shape->meshes[0]->getMeshType() != TSMesh::SortedMeshType) {
            return nullptr;
        }
        return static_cast<TSSortedMesh*>(shape->meshes[0]);
    }

    // The render call has to stand between beginMeshRender and endMeshRender. The returned vector
    // is copied out before the recorder's destructor runs.
    std::vector<S32> drawnStarts(TSSortedMesh& mesh, S32 frame, S32 matFrame) {
        DrawnPrimitives drawn(mesh);
        TSMesh::beginMeshRender();
        mesh.render(frame, matFrame, nullptr);
        TSMesh::endMeshRender();
        return drawn.starts;
    }
};

TEST_F(SortedMeshTest, RecordLoadsWithItsStripsSeparateAndWritesBackTheSame) {
    // Strip joining must be switched on here, or finding three separate primitives would prove
    // nothing about sorted meshes being left out of it.
    ASSERT_TRUE(TSMesh::smJoinStrips);
    const Mesh description = sortedMesh(2);
    TSSortedMesh* mesh = loadedMesh(sortedShape(description));
    ASSERT_NE(mesh, nullptr);
    // Joining would make one strip of the three; the clusters name them one by one.
    ASSERT_EQ(mesh->primitives.size(), 3u);
    for (U32 p = 0; p < 3; ++p) {
        EXPECT_EQ(mesh->primitives[p].start, 4 * p);
        EXPECT_EQ(mesh->primitives[p].numElements, 4u);
    }
    ASSERT_EQ(mesh->clusters.size(), 3u);
    EXPECT_EQ(mesh->clusters[0].backCluster, 2);
    EXPECT_FLOAT_EQ(mesh->clusters[0].k, 0.5f);
    EXPECT_EQ(mesh->firstVerts.size(), 2u);
    EXPECT_EQ(mesh->firstVerts[1], 8);
    EXPECT_EQ(mesh->firstTVerts[1], 8);
    EXPECT_FALSE(mesh->alwaysWriteDepth);

    // Written again and read back, nothing changes.
    TSShapeBufferWriter writer;
    ASSERT_TRUE(mesh->writeToBuffer(writer));
    WordBuffer packed = packWordBuffer(writer);
    TSShapeBuffer buffer(packed.words.data(), U32(packed.words.size()), packed.start16,
                         packed.start8);
    buffer.meshArrays.setSize(1);
    // Reading takes two passes over the same words. This one has no block and finds how many bytes
    // are needed; the second is given a block of that size to fill.
    buffer.startPass(nullptr, 0);
    TSSortedMesh measured;
    ASSERT_TRUE(measured.readFromBuffer(buffer, false));
    // Eight-byte words keep the block aligned for 8-byte data. Dividing and adding one leaves
    // enough room: 20 bytes take 3 words, and a count of 0 still leaves one word to point at.
    std::vector<U64> block(buffer.blockBytes() / 8 + 1);
    // The block size is evaluated as an argument before startPass runs, so it is still the total
    // of the first pass.
    buffer.startPass(reinterpret_cast<U8*>(block.data()), buffer.blockBytes());
    TSSortedMesh copy;
    ASSERT_TRUE(copy.readFromBuffer(buffer, false));
    ASSERT_EQ(copy.clusters.size(), mesh->clusters.size());
    for (U32 c = 0; c < copy.clusters.size(); ++c) {
        EXPECT_EQ(std::memcmp(&copy.clusters[c], &mesh->clusters[c], sizeof(Cluster)), 0) << c;
    }
    // The four tables share one type, so pointers to members let one loop check them. They are
    // compared by content, as the copy has arrays of its own.
    for (auto table : {&TSSortedMesh::startCluster, &TSSortedMesh::firstVerts,
                       &TSSortedMesh::numVerts, &TSSortedMesh::firstTVerts}) {
        const TSBlockArray<S32>& read = copy.*table;
        const TSBlockArray<S32>& kept = mesh->*table;
        EXPECT_EQ(std::vector<S32>(read.begin(), read.end()),
                  std::vector<S32>(kept.begin(), kept.end()));
    }
    EXPECT_EQ(copy.primitives.size(), 3u);
    EXPECT_EQ(copy.alwaysWriteDepth, mesh->alwaysWriteDepth);
}

TEST_F(SortedMeshTest, WalkTakesTheSuccessorOnTheCamerasSideOfEachPlane) {
    TSSortedMesh* mesh = loadedMesh(sortedShape(sortedMesh()));
    ASSERT_NE(mesh, nullptr);
    struct Case {
        Point3F camera;
        std::vector<S32> starts;
    };
    // The test value is camera y - 0.5: -5.5, 4.5 and 0. Cluster 0 draws start 0 each time, then
    // its back successor 2 adds start 8 or its front successor 1 adds start 4. The off-centre x
    // and z of the last camera do not matter to a plane facing along y.
    const Case cases[] = {
        {Point3F(0, -5, 0), {0, 8}},   // behind the plane: back successor
        {Point3F(0, 5, 0), {0, 4}},    // in front: front successor
        {Point3F(3, 0.5f, 2), {0, 8}}, // on the plane: back successor
    };
    for (const Case& c : cases) {
        cameraAt(c.camera);
        EXPECT_EQ(drawnStarts(*mesh, 0, 0), c.starts) << "camera y " << c.camera.y;
    }
}

TEST_F(SortedMeshTest, EqualSuccessorsAreFollowedWithoutAPlaneTestAndCyclesEnd) {
    Mesh description = sortedMesh();
    // Cluster 0 always goes on to 2, whose plane would send a camera above it to 1; 1 and 2
    // lead to each other forever.
    description.clusters = {{0, 1, Point3F(0, 1, 0), 0.5f, 2, 2},
                            {1, 2, Point3F(0, 0, 1), 0.0f, 2, 2},
                            {2, 3, Point3F(0, 0, 1), 0.0f, 1, 1}};
    TSSortedMesh* mesh = loadedMesh(sortedShape(description));
    ASSERT_NE(mesh, nullptr);
    cameraAt(Point3F(0, 5, 0));
    // Cluster 0 leads to 2 (start 8) and 2 leads to 1 (start 4). Cluster 1 then names 2 again, and
    // the walk ends there after three clusters instead of drawing start 8 a second time.
    EXPECT_EQ(drawnStarts(*mesh, 0, 0), (std::vector<S32>{0, 8, 4}));
}

TEST_F(SortedMeshTest, FrameTablesPlaceTheVertexAndTextureArrays) {
    TSSortedMesh* mesh = loadedMesh(sortedShape(sortedMesh(3)));
    ASSERT_NE(mesh, nullptr);
    // The offsets follow from 8 vertices per frame: frame 2 with material frame 1 gives vertex 16
    // and texture coordinate 8, while frame 1 with material frame 0 gives 8 for both.
    struct Case {
        S32 frame;
        S32 matFrame;
        U32 firstVert;
        U32 firstTVert;
    };
    // Material frame 0 takes the texture coordinates of the vertex frame.
    const Case cases[] = {{2, 0, 16, 16}, {2, 1, 16, 8}, {0, 2, 0, 16}, {1, 0, 8, 8}};
    cameraAt(Point3F(0, -5, 0));
    for (const Case& c : cases) {
        TSMesh::beginMeshRender();
        mesh->render(c.frame, c.matFrame, nullptr);
        GLvoid* vertices = nullptr;
        GLvoid* coordinates = nullptr;
        // The pointers are read before endMeshRender, while the arrays set by the render call are
        // still in place. They compare directly with the mesh's addresses because the arrays are
        // drawn from client memory.
        glGetPointerv(VertexArrayPointer, &vertices);
        glGetPointerv(TexCoordArrayPointer, &coordinates);
        TSMesh::endMeshRender();
        EXPECT_EQ(vertices, mesh->verts.address + c.firstVert) << c.frame << "/" << c.matFrame;
        EXPECT_EQ(coordinates, mesh->tverts.address + c.firstTVert) << c.frame << "/" << c.matFrame;
    }
    // A frame past the tables draws nothing.
    EXPECT_TRUE(drawnStarts(*mesh, 3, 0).empty());
}

TEST_F(SortedMeshTest, AlwaysWriteDepthKeepsDepthWritesOnOverTranslucentMaterials) {
    writePicture("glass.png", ColorI(255, 0, 0, 128));
    for (bool always : {true, false}) {
        Mesh description = sortedMesh();
        description.alwaysWriteDepth = always;
        for (MeshPrimitive& primitive : description.primitives) {
            // Dropping the NoMaterial bit makes the primitive use the translucent material, which
            // is what turns depth writes off.
            primitive.matIndex = MeshPrimitive::Strip; // material 0
        }
        TSShapeInstance* instance = instanceOf(
            sortedShape(description, {{"glass.png", TSMaterialList::Translucent}}), true);
        ASSERT_NE(instance, nullptr);
        beginFrame();
        // Recording starts after beginFrame, so the calls that set up the frame are not in the
        // list.
        GLStateCalls recorded;
        instance->renderDetail(0, 1.0f, nullptr); // its mesh state ends twice
        // With the flag set, the material's "depthMask 0" is followed by "depthMask 1" before the
        // two draws; without it the 0 stays in force while they are drawn. Both sequences end with
        // depth writes on. The two draws are the two clusters the walk visits.
        const std::vector<std::string> expected =
            always ? std::vector<std::string>{"depthMask 1", "depthMask 1", "depthMask 0",
                                              "depthMask 1", "draw",        "draw",
                                              "depthMask 0", "depthMask 1", "depthMask 1"}
                   : std::vector<std::string>{"depthMask 1", "depthMask 0", "draw",
                                              "draw",        "depthMask 1", "depthMask 1"};
        std::vector<std::string> seen;
        // Other GL calls are dropped and the order is kept, because the order of mask changes and
        // draws is what is being checked.
        for (const std::string& call : recorded.calls) {
            if (call.rfind("depthMask", 0) == 0 || call == "draw") {
                seen.push_back(call);
            }
        }
        EXPECT_EQ(seen, expected) << "alwaysWriteDepth " << always;
    }
}

TEST_F(SortedMeshTest, CountsTrianglesAlongTheFrontLinksAndRefusesQueries) {
    TSSortedMesh* mesh = loadedMesh(sortedShape(sortedMesh()));
    ASSERT_NE(mesh, nullptr);
    // A strip of 4 indices makes 4 - 2 = 2 triangles. Cluster 2 is reached by a back link alone,
    // so the count is 4 although the three primitives hold 6.
    EXPECT_EQ(mesh->triangleCount(), 4); // clusters 0 and 1, two triangles each

    ConcretePolyList polys;
    U32 surfaceKey = 0;
    EXPECT_FALSE(mesh->emitPolys(0, &polys, surfaceKey));
    EXPECT_TRUE(polys.polygons().empty());
    EXPECT_FALSE(mesh->buildPlanes());
    RayHitInfo hit;
    // The segment passes through both quads at x = 0, z = 0, so a false result is a refusal and
    // not a miss.
    EXPECT_FALSE(mesh->rayTest(0, Point3F(0, -5, 0), Point3F(0, 5, 0), &hit));
}

TEST_F(SortedMeshTest, RecordsNamingAnythingOutsideTheMeshAreRefused) {
    // Each entry breaks one rule of a valid mesh. A first vertex of 1 with 8 vertices needs 9
    // where there are 8, and a count of 6 leaves indices 6 and 7 outside the frame.
    const std::vector<std::pair<const char*, std::function<void(Mesh&)>>> faults = {
        {"cluster past the primitives", [](Mesh& m) { m.clusters[2].endPrimitive = 4; }},
        {"cluster range reversed", [](Mesh& m) { m.clusters[1].endPrimitive = 0; }},
        {"successor past the clusters", [](Mesh& m) { m.clusters[0].frontCluster = 3; }},
        {"start cluster past the clusters", [](Mesh& m) { m.startCluster[0] = 3; }},
        {"frame past the vertices", [](Mesh& m) { m.firstVerts[0] = 1; }},
        {"vertex tables of different sizes", [](Mesh& m) { m.numVerts.push_back(8); }},
        {"texture frame past the coordinates", [](Mesh& m) { m.firstTVerts[0] = 1; }},
        {"index past the frame's vertices", [](Mesh& m) { m.numVerts[0] = 6; }},
    };
    // The unchanged mesh has to load first, so that each null below can be put down to its fault.
    ASSERT_NE(loadedMesh(sortedShape(sortedMesh())), nullptr);
    for (const auto& [name, fault] : faults) {
        // A new description for each round keeps one fault from carrying over into the next.
        Mesh description = sortedMesh();
        fault(description);
        EXPECT_EQ(load(sortedShape(description)), nullptr) << name;
    }
}
