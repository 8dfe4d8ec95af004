// GuiMLTextCtrl: shows text written in the mark-up language (fonts, colours, shadows,
// bitmaps, links, tooltips, margins, tab stops, justification, clipping, highlighted lines
// and line anchors). The text is one growable buffer of explicit length; a layout parses it
// into lines of runs that refer to it by character offsets. Files: guiMLTextCtrl.cpp
// (fields, buffer, life, font and bitmap caches), guiMLTextParse.cpp (the tag language),
// guiMLTextLayout.cpp and guiMLTextFit.cpp (lines and runs), guiMLTextInput.cpp (points,
// mouse and keys), guiMLTextRender.cpp (drawing), guiMLTextCtrlMethods.cpp (script methods).
//
// Memory: every layout record lives in mLayoutChunks, emptied at the start of each layout;
// font and bitmap entries live in mResourceChunks, emptied only by freeResources (sleep).
// Records in the chunks are built in place; the entries that own handles are destroyed by
// freeResources before the blocks go.
#pragma once

#include "core/chunkAllocator.h"
#include "core/resManager.h"
#include "dgl/textureHandle.h"
#include "gui/guiControl.h"
#include "gui/guiMLTags.h"

class AudioProfile;
class GFont;

class GuiMLTextCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiMLTextCtrl, GuiControl);
    static void registerFields();

    static constexpr S32 ChunkBlockBytes = 16376;
    static constexpr U32 BufferStepBytes = 1024;
    // "%s bold" is built in a buffer of this size; a longer name has no bold face.
    static constexpr U32 BoldNameBytes = 1024;
    static constexpr S32 MinFontSize = 1;
    static constexpr S32 MaxFontSize = 64;
    // The flow list's sentinel reaches this far down and never expires.
    static constexpr S32 SentinelHeight = 8388607;

    struct FontEntry {
        char* faceName; // owned copy in the resource chunks, NUL-terminated
        U32 faceLength;
        S32 size;
        ResourceHandle font;
        FontEntry* next;
        GFont* getFont() const;
    };
    struct BitmapEntry {
        StringTableEntry name;
        U32 nameLength;
        TextureHandle texture;
        bool inlined = false;
        S32 verticalAlign = 0; // 0 top, 1 middle, 2 bottom
        S32 verticalOffset = 0;
        S32 width = -1; // -1: not given
        S32 height = -1;
        BitmapEntry* next = nullptr;
    };
    struct TextStyle {
        ColorI color;
        ColorI shadowColor;
        ColorI linkColor;
        ColorI linkColorHL;
        ColorI modulationColor;
        Point2I shadowOffset;
        FontEntry* font;
        bool used;
        bool strikethrough;
        bool outline;
        StringTableEntry tooltip;
        TextStyle* next;
    };
    struct LinkRecord {
        bool pressed;
        U32 addressStart;
        U32 addressLength;
        U32 tipStart;
        U32 tipLength;
        bool gameLink;
    };
    struct BitmapPlacement {
        S32 x, y, width, height;
        BitmapPlacement* nextObstacle;
        BitmapEntry* bitmap;
        BitmapPlacement* next;
        ColorI modulationColor;
        StringTableEntry tooltip;
    };
    struct TextRun {
        U32 textStart;
        U32 length;
        S32 x, y;
        S32 width;
        S32 ascent;
        S32 descent;
        TextStyle* style;
        bool truncated;
        BitmapPlacement* bitmap;
        LinkRecord* link;
        TextRun* next;
    };
    struct LayoutLine {
        S32 y;
        S32 height;
        S32 highlightId;
        U32 textStart;
        U32 textLength;
        TextRun* runs;
        LayoutLine* next;
    };
    struct LineAnchor {
        S32 id;
        S32 y;
        LineAnchor* next;
    };
    // What the parser changes while it walks the text; reset by every layout.
    struct LayoutState {
        S32 currentX = 0;
        S32 currentY = 0;
        S32 leftMargin = 0;
        S32 rightEdge = 0;
        S32 justification = 0; // 0 left, 1 right, 2 centre
        S32 clipEdge = 0;      // 0: none
        S32 highlightId = 0;
        const S32* tabStops = nullptr;
        U32 tabStopCount = 0;
        U32 tabIndex = 0;
        U32 nextLineStart = 0;
        S32 totalHeight = 0;
        TextRun* pending = nullptr;
        TextRun* pendingTail = nullptr;
        TextRun* lineRuns = nullptr;
        TextRun* lineRunsTail = nullptr;
        // Floating bitmaps beside the text ordered by x, ending with the sentinel.
        BitmapPlacement* flow = nullptr;
        BitmapPlacement* sentinel = nullptr;
    };

    // A tag being read: its "<", the first character after its keyword, and where it ends
    // once accepted.
    struct TagScan {
        U32 start;
        U32 args;
        U32 end;
    };

    GuiMLTextCtrl();
    ~GuiMLTextCtrl() override;

    bool onAdd() override;
    void inspectPostApply() override;
    bool onWake() override;
    void onSleep() override;
    void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseLeave(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    void onRightMouseUp(const GuiEvent& event) override;
    bool onKeyDown(const GuiEvent& event) override;
    void frameUpdate() override;
    const char* getValue() override { return mText; }
    void setValue(const char* value) override;

    // ---- The buffer ----
    void setText(const char* text, U32 length, bool relayout);
    void addText(const char* text, U32 length, bool relayout, bool scrollToBottom);
    void insertChars(const char* text, U32 count, U32 position);
    void deleteChars(U32 first, U32 last);
    const char* getTextContent() const;
    U32 getTextLength() const { return mTextLength; }
    // True when the position was clamped.
    bool setCursorPosition(S32 position);
    S32 getCursorPosition() const { return mCursorPosition; }
    void setSelection(S32 first, S32 last);
    void selectAll();
    void clearSelection();
    void copySelectionToClipboard(S32 first, S32 last);
    void setAlpha(F32 alpha) { mAlpha = alpha; }
    void setAutoDetectLinks(bool on) { mAutoDetectLinks = on; }
    void markLayoutDirty() { mLayoutDirty = true; }

    // ---- The scroll parent ----
    void scrollToTag(S32 id);
    void scrollToTop();
    void scrollToBottom();
    bool isScrolledToBottom(S32 slack);

    void freeResources();
    void layoutText();
    // Lays out now when awake; logs an error otherwise.
    void forceReflow();

    // ---- What the parser drives ----
    void emitTextRun(U32 start, U32 length, BitmapPlacement* bitmap);
    void placePendingRuns();
    void finishLine(U32 textEnd);
    void placeBitmap(BitmapEntry* entry, U32 textPosition, bool clearFloatsFirst);
    // Ends lines at the text position until no floating bitmap is beside the text.
    void clearFloats(U32 textPosition);

    // ---- Results of the last layout ----
    const LayoutLine* getLines() const { return mLines; }
    const BitmapPlacement* getPlacements() const { return mPlacements; }
    const LineAnchor* getAnchors() const { return mAnchors; }
    const LayoutState& getLayoutState() const { return mLayout; }
    bool isLayoutDirty() const { return mLayoutDirty; }

    // ---- Points, the cursor and hover (local coordinates) ----
    struct CursorGeometry {
        Point2I top;
        Point2I bottom;
        ColorI color;
    };
    const TextRun* findRunAt(S32 x, S32 y);
    const BitmapPlacement* findBitmapAt(S32 x, S32 y);
    S32 textPositionAt(const Point2I& point);
    CursorGeometry cursorGeometry();
    void scrollCursorIntoView();
    void setHoverTarget(StringTableEntry tooltip, LinkRecord* link);
    bool isSelectionActive() const { return mSelectionActive != 0; }
    S32 getSelectionStart() const { return mSelectionStart; }
    S32 getSelectionEnd() const { return mSelectionEnd; }

protected:
    // The font entry of the face and size, made when the font can be had; null when not.
    FontEntry* findFont(const char* face, U32 faceLength, S32 size);
    BitmapEntry* findBitmap(const char* name, U32 nameLength);
    // The top style, replaced first by a copy when a run already uses it.
    TextStyle* writableStyle();
    template <class Record> Record* newRecord() {
        return new (mLayoutChunks.allocate(sizeof(Record))) Record();
    }
    void reserveText(U32 capacity);
    void freeLayout();
    MLTags::Text markup() const { return MLTags::Text{mText, mTextLength}; }
    void parseText();
    // A tag at the "<" at position: true and position moved past it when it is one.
    bool parseTag(U32& position);
    // False when the arguments do not have the tag's form.
    bool applyTag(MLTags::Tag tag, TagScan& scan);
    bool fontTag(TagScan& scan);
    bool boldTag();
    bool bitmapTag(TagScan& scan);
    bool linkTag(TagScan& scan);
    bool marginTag(MLTags::Tag tag, TagScan& scan);
    bool clipTag(TagScan& scan);
    bool tabTag(TagScan& scan);
    void addLineAnchor(S32 id);
    // Fits runs into a free span of the current line from current x; returns those left.
    TextRun* fitRuns(TextRun* runs, S32 span, bool atLeastOne);
    TextRun* fitWrapped(TextRun* runs, S32 span, bool atLeastOne, S32& used, TextRun*& tail);
    void fitClipped(TextRun* runs, S32 span, S32& used);
    void alignInlineBitmaps(LayoutLine* line, S32 ascent, S32 descent);
    // Moves current y to the nearest bottom of a floating bitmap and lets it expire.
    void skipToNextFloatBottom();
    void expireFloats();
    bool hasFloats() const { return mLayout.flow != mLayout.sentinel; }
    void playDeniedSound();
    S32 clampedPositionAt(const Point2I& point);
    // True when a run of the link lies under the local point.
    bool linkUnder(const LinkRecord* link, const Point2I& point);
    void drawTextRun(bool selected, U32 from, U32 to, const TextRun& run, const LayoutLine& line,
                     const Point2I& offset);

    // Fields.
    S32 mLineSpacing = 2;
    U8 mAllowColorChars = 0;
    S32 mMaxChars = -1;
    AudioProfile* mDeniedSound = nullptr;
    StringTableEntry mInitialText;
    U8 mStripTagsOnCopy = 1;
    S32 mSelectionStart = 0;
    S32 mSelectionEnd = 0;
    U8 mSelectionActive = 0;
    U8 mAutoDetectLinks = 1;
    U8 mStripGamelink = 0;

    char* mText = nullptr;
    U32 mTextCapacity = 0;
    U32 mTextLength = 0;
    S32 mCursorPosition = 0;
    F32 mAlpha = 1.0f;
    bool mLayoutDirty = true;
    bool mScrollToBottomRequest = false;
    bool mEditable = false;

    ChunkAllocator mLayoutChunks;
    ChunkAllocator mResourceChunks;
    TextStyle* mStyle = nullptr;
    FontEntry* mFonts = nullptr;
    BitmapEntry* mBitmaps = nullptr;
    LayoutLine* mLines = nullptr;
    LayoutLine* mLinesTail = nullptr;
    BitmapPlacement* mPlacements = nullptr;
    LineAnchor* mAnchors = nullptr;
    LinkRecord* mOpenLink = nullptr;
    LinkRecord* mPressedLink = nullptr;
    LinkRecord* mRightPressedLink = nullptr;
    LinkRecord* mHoverLink = nullptr;
    LayoutState mLayout;
    StringTableEntry mHoverTooltip = nullptr;
    S32 mSelectionAnchor = 0;
    Point2I mMouseDownPoint;
    bool mMouseSelecting = false;
    S32 mRememberedColumn = 0;
    bool mRememberedColumnValid = false;
};
