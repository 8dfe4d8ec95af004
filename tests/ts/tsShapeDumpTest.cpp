// Tests of the two readable shape listings: the instance's hierarchy outline and the shape's
// record dump written as "<shape file>.txt".
#include "ts/tsShapeInstance.h"

#include "core/memStream.h"
#include "shapeInstanceTestFiles.h"
#include "support/capturedLog.h"
#include "ts/tsMaterialList.h"

#include <fstream>
#include <sstream>
#include <string>

using namespace ShapeFiles;

namespace {

// Produces the two listings of a small skeleton shape and compares them with the expected text.
// The outline is written to a memory stream by hierarchyOf, where out.tell() cuts the 8192-byte
// buffer down to the part written; a longer outline would need a larger buffer. The record dump
// goes to disk and comes back through readFile. The outline is compared as a whole, with Head and
// Sequences as the parts its cases share, while the dump is only searched for fragments.
std::string hierarchyOf(const TSShapeInstance& instance) {
    std::vector<char> bytes(8192);
    MemStream out(U32(bytes.size()), bytes.data(), false, true);
    instance.dumpHierarchy(out);
    return std::string(bytes.data(), out.tell());
}

std::string readFile(const std::string& path) {
    // Binary mode keeps the "\r\n" line ends as they were written. A file that cannot be opened
    // gives an empty string, so the searches in it fail.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* const Head = "\r\nShape Hierarchy:\r\n"
                         "\r\n   Details:\r\n"
                         "      detail100, Subtree 0, objectDetail 0, size 100\r\n"
                         "\r\n   Subtrees:\r\n"
                         "      Subtree 0\r\n";
// The cases change only object nodes and material flags, so these lines are the same in each of
// them.
const char* const Sequences = "\r\n   Sequences:\r\n"
                              "        0: run\r\n"
                              "        1: wave\r\n";

} // namespace

TEST_F(ShapeInstanceTest, TheHierarchyOutlinesNodesObjectsSkinsAndMaterials) {
    struct Case {
        const char* name;
        S32 bodyNode;
        // A node of -1 makes the object a skin: it is then listed under "Skins" and not beside a
        // node.
        S32 flagNode;
        U32 materialFlags;
        std::string expected;
    };
    // Nine spaces of indent and the twelve characters of the name, so the second arrow stands
    // right below the first.
    const std::string pad(21, ' '); // under "         Bip01 Pelvis"
    // A node is indented three spaces more than its parent: 9, 12, then 15. A material without
    // S_Wrap is marked "not tiled", which is why the skin case shows it along with its
    // translucency.
    const Case cases[] = {
        {"the skeleton", 1, 0, 0,
         std::string(Head) + "         Bip01 Pelvis --> Object flag with following details:  100\r\n"
             "            Bip01 Spine --> Object body with following details:  100\r\n"
             "               eye\r\n" +
             Sequences + "\r\n   Material list:\r\n   material #0: \"skin.png\" not tiled.\r\n"},
        {"two objects on one node", 0, 0, TSMaterialList::S_Wrap,
         std::string(Head) + "         Bip01 Pelvis --> Object body with following details:  100\r\n" +
             pad + " --> Object flag with following details:  100\r\n" +
             "            Bip01 Spine\r\n               eye\r\n" + Sequences +
             "\r\n   Material list:\r\n   material #0: \"skin.png\".\r\n"},
        {"a skin", 1, -1, TSMaterialList::Translucent | TSMaterialList::Additive,
         std::string(Head) + "         Bip01 Pelvis\r\n"
             "            Bip01 Spine --> Object body with following details:  100\r\n"
             "               eye\r\n"
             "\r\n   Skins:\r\n      Skin flag with following details:  100\r\n\r\n" +
             Sequences +
             "\r\n   Material list:\r\n   material #0: \"skin.png\" not tiled.  "
             "Additive-translucent.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the nodes and flags set below do not carry over.
        ShapeDescription shape = skeletonShape();
        shape.objects[0].nodeIndex = c.bodyNode;
        shape.objects[1].nodeIndex = c.flagNode;
        shape.materials[0].flags = c.materialFlags;
        TSShapeInstance* instance = instanceOf(shape);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(hierarchyOf(*instance), c.expected);
    }
}

TEST_F(ShapeInstanceTest, TheShapeDumpGoesToItsFileNameWithTxt) {
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    // The path is the shape's file name with ".txt" added, and shape1.dts is the name this shape
    // was loaded under.
    ASSERT_TRUE(instance->shape->dumpToFile());
    const std::string dump = readFile("shape1.dts.txt");
    // Fragments that span several lines also fix the order of the records. The one for the detail
    // stops right after "polyCount ", which leaves the number itself open. In the subshape lines
    // the first number is the subshape and the second its value, so "subShapeNumNodes 0   3" means
    // three nodes in subshape 0.
    for (const char* line : {
             "smallestVisibleSize: 0.000000\r\nsmallestVisibleDL: 0\r\n",
             "sequences 2   rots 6   trans 4   uniformScales 0   alignedScales 0\r\n",
             "subShapeFirstNode 0   0\r\nsubShapeFirstObject 0   0\r\n",
             "subShapeNumNodes 0   3\r\nsubShapeNumObjects 0   2\r\n",
             "nodes:\r\n   name 'Bip01 Pelvis'   parent '<null>'   firstObj 'flag'\r\n"
             "   name 'Bip01 Spine'   parent 'Bip01 Pelvis'   firstObj 'body'\r\n"
             "   name 'eye'   parent 'Bip01 Spine'   firstObj '<null>'\r\n",
             "   name 'body'   numMeshes 1   startMeshIndex 0   nodeIndex 1\r\n",
             "iflMaterials:\r\ndetails:\r\n   name 'detail100'   subShapeNum 0   objectDetailNum 0"
             "   size 100   polyCount ",
             "materials:\r\n   skin.png ()=0\r\n\r\nmesh 0:   parent -1   numFrames 1",
             "      primitive 0:   start 0   numElements 3   matIndex 0\r\nmesh 1:",
         }) {
        // The whole dump is printed on failure, as a fragment alone would not show which part
        // differs.
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\nin\n" << dump;
    }

    // A shape of no file has nowhere to go.
    TSShape loose;
    CapturedLog log;
    EXPECT_FALSE(loose.dumpToFile());
    EXPECT_EQ(log.containing("error opening dump file: ").size(), 1u);
}
