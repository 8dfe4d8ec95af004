// TSShapeInstance::dumpHierarchy: the readable outline of the instance's shape: its details,
// the node tree of each subtree with the objects and decals hung on the nodes, the skins,
// the sequences and the material list.
#include "ts/tsShapeInstance.h"

#include "core/stream.h"
#include "platform/formatTemp.h"
#include "ts/tsMaterialList.h"

#include <cstring>
#include <string>

namespace {

// Writes the characters without the terminating zero; text must not be null.
void tsShapeInstanceDumpPut(Stream& stream, const char* text) {
    stream.writeBytes(U32(std::strlen(text)), text);
}

// A bad index or a null entry gives an empty string, never null, so the result can go straight to
// %s and strlen.
const char* tsShapeInstanceDumpNameAt(const TSShape& shape, S32 index) {
    return index >= 0 && U32(index) < shape.names.size() && shape.names[U32(index)]
               ? shape.names[U32(index)]
               : "";
}

// " %i" for each mesh that has a detail size.
void putMeshSizes(Stream& out, const TSShape::Object& object, const Vector<S32>& sizes) {
    // Mesh j is paired with size j by position, and the shorter of the two counts ends the list: 3
    // meshes against sizes 128 and 64 print " 128 64". The line is ended even when nothing is
    // printed, and callers rely on that.
    for (S32 j = 0; j < object.numMeshes && U32(j) < sizes.size(); ++j) {
        tsShapeInstanceDumpPut(out, formatTemp(" %i", sizes[U32(j)]));
    }
    tsShapeInstanceDumpPut(out, "\r\n");
}

// Holds references to the shape and the stream, so both must outlive the writer. The sections
// share one piece of state, mSizes, which writeSubtrees fills before writeNode reads it.
class HierarchyWriter {
public:
    HierarchyWriter(const TSShape& shape, Stream& out) : mShape(shape), mOut(out) {}

    void writeDetails() {
        tsShapeInstanceDumpPut(mOut, "\r\nShape Hierarchy:\r\n");
        tsShapeInstanceDumpPut(mOut, "\r\n   Details:\r\n");
        for (U32 i = 0; i < mShape.details.size(); ++i) {
            const TSShape::Detail& detail = mShape.details[i];
            // The size is cut to a whole number, so 12.7 prints as 12.
            tsShapeInstanceDumpPut(
                mOut, formatTemp("      %s, Subtree %i, objectDetail %i, size %i\r\n",
                                 tsShapeInstanceDumpNameAt(mShape, detail.nameIndex),
                                 detail.subShapeNum, detail.objectDetailNum, S32(detail.size)));
        }
    }

    void writeSubtrees() {
        tsShapeInstanceDumpPut(mOut, "\r\n   Subtrees:\r\n");
        // The two arrays are walked in step, up to the length of the shorter.
        for (U32 i = 0; i < mShape.subShapeFirstNode.size() && i < mShape.subShapeNumNodes.size();
             ++i) {
            tsShapeInstanceDumpPut(mOut, formatTemp("      Subtree %i\r\n", S32(i)));
            // The sizes are rebuilt for each subtree, in detail order, because an object's meshes
            // are matched to them by position. With details of sizes 100, 50 and 20 in subtrees 0,
            // 0 and 1, subtree 0 gets 100 and 50, and subtree 1 gets only 20.
            mSizes.clear();
            for (U32 d = 0; d < mShape.details.size(); ++d) {
                if (mShape.details[d].subShapeNum == S32(i)) {
                    mSizes.pushBack(S32(mShape.details[d].size));
                }
            }
            const S32 first = mShape.subShapeFirstNode[i];
            for (S32 n = first; n < first + mShape.subShapeNumNodes[i]; ++n) {
                // Only nodes without a parent start a tree; writeNode reaches the rest by
                // recursion, and starting from them too would print them twice. Depth 3 indents
                // the roots by 9 spaces, under the subtree heading.
                if (n >= 0 && U32(n) < mShape.nodes.size() && mShape.nodes[U32(n)].parentIndex < 0) {
                    writeNode(n, 3);
                }
            }
        }
    }

    // An object with a negative node index counts as a skin. The node tree can't show it, since
    // writeNode matches objects against real node indices. Its meshes are paired with the sizes of
    // all details, not those of one subtree.
    void writeSkins() {
        Vector<S32> sizes;
        for (U32 d = 0; d < mShape.details.size(); ++d) {
            sizes.pushBack(S32(mShape.details[d].size));
        }
        bool any = false;
        for (const TSShape::Object& object : mShape.objects) {
            if (object.nodeIndex >= 0) {
                continue;
            }
            // The heading waits for the first skin, so a shape without skins gets no section at
            // all.
            if (!any) {
                tsShapeInstanceDumpPut(mOut, "\r\n   Skins:\r\n");
                any = true;
            }
            tsShapeInstanceDumpPut(mOut,
                                   formatTemp("      Skin %s with following details: ",
                                              tsShapeInstanceDumpNameAt(mShape, object.nameIndex)));
            putMeshSizes(mOut, object, sizes);
        }
        if (any) {
            tsShapeInstanceDumpPut(mOut, "\r\n");
        }
    }

    void writeSequences() {
        tsShapeInstanceDumpPut(mOut, "\r\n   Sequences:\r\n");
        for (U32 i = 0; i < mShape.sequences.size(); ++i) {
            const S32 name = mShape.sequences[i].nameIndex;
            // A negative name index prints "(none)", while one past the end of the names prints as
            // empty.
            tsShapeInstanceDumpPut(
                mOut, formatTemp("      %3d: %s\r\n", S32(i),
                                 name >= 0 ? tsShapeInstanceDumpNameAt(mShape, name) : "(none)"));
        }
    }

    void writeMaterials() {
        const TSMaterialList* list = mShape.materialList.get();
        // Without a material list even the heading is left out.
        if (!list) {
            return;
        }
        tsShapeInstanceDumpPut(mOut, "\r\n   Material list:\r\n");
        for (U32 i = 0; i < list->size(); ++i) {
            // The flags array may be shorter than the list; a material beyond its end is taken to
            // have no flags, and so prints as not tiled.
            const U32 flags = i < list->flags.size() ? list->getFlags(i) : 0;
            const char* name = list->getMaterialName(i);
            // Wrapping in either direction is enough to count as tiled.
            const bool tiled = flags & (TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
            tsShapeInstanceDumpPut(mOut, formatTemp("   material #%i: \"%s\"%s.", S32(i),
                                                    name ? name : "", tiled ? "" : " not tiled"));
            putMaterialFlags(flags);
            tsShapeInstanceDumpPut(mOut, "\r\n");
        }
    }

private:
    // Node lines: the name indented by depth, then its objects, padded under one another.
    void writeNode(S32 node, U32 depth) {
        const std::string indent(depth * 3, ' ');
        const char* name = tsShapeInstanceDumpNameAt(mShape, mShape.nodes[U32(node)].nameIndex);
        tsShapeInstanceDumpPut(mOut, formatTemp("%s%s", indent.c_str(), name));
        // As wide as the indent and the name together, so later objects line up under the first:
        // at depth 3 a four-letter name gives 9 + 4 = 13 spaces.
        const std::string pad(indent.size() + std::strlen(name), ' ');
        bool first = true;
        for (U32 o = 0; o < mShape.objects.size(); ++o) {
            const TSShape::Object& object = mShape.objects[o];
            if (object.nodeIndex != node) {
                continue;
            }
            if (!first) {
                // The first object continues the line that holds the node's name; the others start
                // a new line and need the padding.
                tsShapeInstanceDumpPut(mOut, pad.c_str());
            }
            first = false;
            tsShapeInstanceDumpPut(mOut,
                                   formatTemp(" --> Object %s with following details: ",
                                              tsShapeInstanceDumpNameAt(mShape, object.nameIndex)));
            putMeshSizes(mOut, object, mSizes);
            // Decals follow the object's sizes directly, since their text refers to the "above
            // object"; putMeshSizes has already ended that line.
            writeDecalsOn(S32(o), pad);
        }
        if (first) {
            // With no object on the node, nothing has ended the line of its name yet.
            tsShapeInstanceDumpPut(mOut, "\r\n");
        }
        // A tree is never deeper than its node count; a looping parent chain stops there.
        for (U32 child = 0; depth < mShape.nodes.size() + 3 && child < mShape.nodes.size();
             ++child) {
            // Nodes are linked only to their parent here, so the children are found by going
            // through the whole node list for each node written, and they come out in index order.
            if (mShape.nodes[child].parentIndex == node && S32(child) != node) {
                writeNode(S32(child), depth + 1);
            }
        }
    }

    void writeDecalsOn(S32 object, const std::string& pad) {
        for (U32 d = 0; d < mShape.decals.size(); ++d) {
            if (mShape.decals[d].objectIndex == object) {
                tsShapeInstanceDumpPut(
                    mOut,
                    formatTemp("%s     Decal named \"%s\" on above object.\r\n", pad.c_str(),
                               tsShapeInstanceDumpNameAt(mShape, mShape.decals[d].nameIndex)));
            }
        }
    }

    // The notes in the table are independent, so one material can print several of them on its
    // line. The caller ends the line.
    void putMaterialFlags(U32 flags) {
        const struct {
            U32 flag;
            const char* text;
        } notes[] = {
            {TSMaterialList::IflMaterial, "  Place holder for ifl."},
            {TSMaterialList::IflFrame, "  Ifl frame."},
            {TSMaterialList::DetailMapOnly, "  Used as a detail map."},
            {TSMaterialList::BumpMapOnly, "  Used as a bump map."},
            {TSMaterialList::ReflectanceMapOnly, "  Used as a reflectance map."},
        };
        for (const auto& note : notes) {
            if (flags & note.flag) {
                tsShapeInstanceDumpPut(mOut, note.text);
            }
        }
        // Additive and Subtractive are looked at only when Translucent is set, and Additive wins
        // if both are.
        if (flags & TSMaterialList::Translucent) {
            tsShapeInstanceDumpPut(
                mOut, flags & TSMaterialList::Additive      ? "  Additive-translucent."
                      : flags & TSMaterialList::Subtractive ? "  Subtractive-translucent."
                                                            : "  Translucent.");
        }
    }

    const TSShape& mShape;
    Stream& mOut;
    Vector<S32> mSizes; // the sizes of the current subtree's details
};

} // namespace

// Without a shape nothing is written. The calls below fix the order of the sections, and
// writeDetails must stay first because it also prints the title of the whole outline.
void TSShapeInstance::dumpHierarchy(Stream& stream) const {
    if (!shape) {
        return;
    }
    HierarchyWriter writer(*shape, stream);
    writer.writeDetails();
    writer.writeSubtrees();
    writer.writeSkins();
    writer.writeSequences();
    writer.writeMaterials();
}
