// JPEG reading and writing through libjpeg. Library errors long-jump back to the function
// that set up the error manager; no object with a destructor lives in the frames crossed.
#include "dgl/gBitmap.h"

#include "core/log.h"
#include "core/stream.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Connects libjpeg to the engine's Stream and GBitmap. Its source and destination callbacks move
// data through a fixed buffer of this size, and its error callbacks log the message and, for fatal
// errors, jump out. The public methods own the library structs, the buffer and the bitmap, then
// hand them to a helper that calls setjmp before any other library call. The helper returns true
// or false, and the owner destroys the library struct in either case.
constexpr U32 TransferBytes = 4096;

// The library hands back a pointer to base, which is cast to the whole struct, so base must remain
// the first member. The jump buffer is valid only while the helper that called setjmp is still
// running.
struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    const char* operation;
};

// As with the error manager, base must stay first, because info->src is cast back to this type.
struct StreamSource {
    jpeg_source_mgr base;
    Stream* stream;
    JOCTET buffer[TransferBytes];
};

struct StreamDestination {
    jpeg_destination_mgr base;
    Stream* stream;
    JOCTET buffer[TransferBytes];
};

// libjpeg requires error_exit not to return. The message is formatted and logged before the jump,
// while the library's state still describes the error.
void failJpeg(j_common_ptr info) {
    JpegErrorManager* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    Con::logErrorIn(Con::LogSystem::Render, "%s: %s", errors->operation, message);
    longjmp(errors->jump, 1);
}

// Called for messages that do not end the work, such as recoverable damage in the data, so it logs
// and returns and the picture carries on.
void warnJpeg(j_common_ptr info) {
    const JpegErrorManager* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    Con::logWarningIn(Con::LogSystem::Render, "%s: %s", errors->operation, message);
}

void useErrorManager(JpegErrorManager& errors, const char* operation) {
    // jpeg_std_error fills in the whole table of callbacks, so it must run before the two
    // replacements or it would undo them.
    jpeg_std_error(&errors.base);
    errors.base.error_exit = failJpeg;
    errors.base.output_message = warnJpeg;
    errors.operation = operation;
}

// Nothing to prepare: attachSource leaves the buffer empty, which makes the library call
// fillSource for its first byte.
void startSource(j_decompress_ptr) {}

// A stream that ends inside the picture fails the read instead of being padded.
boolean fillSource(j_decompress_ptr info) {
    StreamSource* source = reinterpret_cast<StreamSource*>(info->src);
    const U32 before = source->stream->tell();
    source->stream->readBytes(TransferBytes, source->buffer);
    // Measured by position because the last read usually falls short of a full buffer. If 100
    // bytes remain, 100 are handed on, and the next call, which gets 0, raises the error.
    const U32 delivered = source->stream->tell() - before;
    if (delivered == 0) {
        ERREXIT(info, JERR_INPUT_EOF);
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = delivered;
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    // A count of zero or less does nothing, as libjpeg expects. Skipping 5000 with 1000 buffered
    // uses up those 1000, refills, then takes 4000 of the next 4096 and leaves 96.
    while (count > 0) {
        if (source->bytes_in_buffer == 0) {
            fillSource(info);
        }
        const size_t skipped =
            size_t(count) < source->bytes_in_buffer ? size_t(count) : source->bytes_in_buffer;
        source->next_input_byte += skipped;
        source->bytes_in_buffer -= skipped;
        count -= long(skipped);
    }
}

// Bytes buffered past the end of the picture are not given back, so the stream may stand beyond it
// afterwards.
void endSource(j_decompress_ptr) {}

void attachSource(j_decompress_ptr info, StreamSource& source, Stream& stream) {
    source.base.init_source = startSource;
    source.base.fill_input_buffer = fillSource;
    source.base.skip_input_data = skipSource;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = endSource;
    source.base.next_input_byte = nullptr;
    source.base.bytes_in_buffer = 0;
    source.stream = &stream;
    info->src = &source.base;
}

void startDestination(j_compress_ptr info) {
    StreamDestination* destination = reinterpret_cast<StreamDestination*>(info->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = TransferBytes;
}

boolean emptyDestination(j_compress_ptr info) {
    StreamDestination* destination = reinterpret_cast<StreamDestination*>(info->dest);
    // Writes the full buffer without looking at free_in_buffer, since libjpeg does not keep that
    // field current when it calls this function.
    if (!destination->stream->writeBytes(TransferBytes, destination->buffer)) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
    startDestination(info);
    return TRUE;
}

void endDestination(j_compress_ptr info) {
    StreamDestination* destination = reinterpret_cast<StreamDestination*>(info->dest);
    // Here free_in_buffer is current: with 4000 bytes free, the 96 at the front are still to be
    // written.
    const U32 pending = U32(TransferBytes - destination->base.free_in_buffer);
    if (!destination->stream->writeBytes(pending, destination->buffer)) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

void attachDestination(j_compress_ptr info, StreamDestination& destination, Stream& stream) {
    destination.base.init_destination = startDestination;
    destination.base.empty_output_buffer = emptyDestination;
    destination.base.term_destination = endDestination;
    destination.stream = &stream;
    info->dest = &destination.base;
}

// Other colour spaces, such as CMYK, are refused because libjpeg has no conversion from them to
// the RGB output requested later.
bool isReadableColorSpace(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE || space == JCS_RGB || space == JCS_YCbCr;
}

bool decodeJpeg(jpeg_decompress_struct& info, JpegErrorManager& errors, StreamSource& source,
                Stream& stream, GBitmap& decoded) {
    // Must come before jpeg_create_decompress, which can already report an error and would
    // otherwise jump through an unset buffer.
    if (setjmp(errors.jump)) {
        return false;
    }
    jpeg_create_decompress(&info);
    attachSource(&info, source, stream);
    jpeg_read_header(&info, TRUE);
    if (!isReadableColorSpace(info.jpeg_color_space)) {
        Con::logErrorIn(Con::LogSystem::Render,
                        "GBitmap::readJpeg: colour space %d is neither grey nor RGB",
                        S32(info.jpeg_color_space));
        return false;
    }
    if (info.image_width > GBitmap::MaxDecodedSide || info.image_height > GBitmap::MaxDecodedSide) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::readJpeg: %u x %u is too large",
                        U32(info.image_width), U32(info.image_height));
        return false;
    }
    // Set after the header is read, because jpeg_read_header puts in its own default, and before
    // decompression starts, which fixes the output. Grey pictures are widened to three equal
    // channels this way.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::readJpeg: %d components decoded",
                        S32(info.output_components));
        return false;
    }
    if (!decoded.allocateStorage(info.output_width, info.output_height, false, GBitmap::RGB)) {
        return false;
    }
    // Each call delivers one row and advances output_scanline. The source never suspends, as
    // fillSource either supplies data or jumps, so the loop always moves on.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoded.pixelAddress(0, info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool encodeJpeg(jpeg_compress_struct& info, JpegErrorManager& errors,
                StreamDestination& destination, Stream& stream, const GBitmap& bitmap) {
    if (setjmp(errors.jump)) {
        return false;
    }
    jpeg_create_compress(&info);
    attachDestination(&info, destination, stream);
    // An Alpha bitmap is stored as a one-channel grey picture; saveAsJpeg lets nothing but RGB
    // through besides it.
    const bool grey = bitmap.internalFormat == GBitmap::Alpha;
    info.image_width = bitmap.width;
    info.image_height = bitmap.height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set above, and they include a quality, so
    // the bitmap's own quality is set below.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, GBitmap::jpegQuality, FALSE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, but the compressor only reads from it.
        JSAMPROW row = const_cast<U8*>(bitmap.pixelAddress(0, info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool GBitmap::readJpeg(Stream& stream) {
    JpegErrorManager errors;
    useErrorManager(errors, "GBitmap::readJpeg");
    // Zeroed so that jpeg_destroy_decompress finds no memory manager to release if creation itself
    // fails.
    jpeg_decompress_struct info = {};
    info.err = &errors.base;
    StreamSource source;
    GBitmap decoded;
    const bool read = decodeJpeg(info, errors, source, stream, decoded);
    jpeg_destroy_decompress(&info);
    if (!read) {
        return false;
    }
    decoded.discardPixelsIfDedicated();
    swapContents(decoded);
    return true;
}

bool GBitmap::saveAsJpeg(Stream& stream) const {
    if ((internalFormat != RGB && internalFormat != Alpha) || height > MaxJpegWriteRows ||
        !pixels) {
        Con::logErrorIn(Con::LogSystem::Render,
                        "GBitmap::saveAsJpeg: cannot write format %u, %u rows as JPEG",
                        U32(internalFormat), height);
        return false;
    }
    JpegErrorManager errors;
    useErrorManager(errors, "GBitmap::saveAsJpeg");
    jpeg_compress_struct info = {};
    info.err = &errors.base;
    StreamDestination destination;
    // On failure the part already sent stays in the stream; nothing here rewinds it.
    const bool written = encodeJpeg(info, errors, destination, stream, *this);
    jpeg_destroy_compress(&info);
    return written;
}
