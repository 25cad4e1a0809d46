// The camera's usable video formats as the camera object lists them: only the
// "Y16 " temperature format and UYVY are kept, in the order the source offers
// them, at most 16 rows in all. Portable: the Windows side passes the subtype
// GUID's 16 bytes in memory and the raw MF_MT_FRAME_SIZE value.
#pragma once

#include <cstdint>

struct MediaTypeEntry {
    uint32_t streamIdx;  // stream descriptor index in the presentation descriptor
    uint32_t typeIdx;    // media type index in that stream's type handler
    uint32_t isY16;      // 1 = Y16, 0 = UYVY
    uint32_t width;      // 0 when the type has no frame size
    uint32_t height;
};

const uint32_t MEDIA_TYPE_ROWS = 16;

enum MediaSubtypeKind {
    SUBTYPE_OTHER = -1,
    SUBTYPE_UYVY = 0,
    SUBTYPE_Y16 = 1,
};

// Classifies a media subtype from the 16 bytes of its GUID as they lie in
// memory (Data1, Data2, Data3 little-endian, then Data4).
MediaSubtypeKind mediaSubtypeKind(const uint8_t subtypeBytes[16]);

// Stores one listed format at rows[*count] and counts it. frameSize is the
// MF_MT_FRAME_SIZE value (width in the high 32 bits, height in the low) and is
// used only when frameSizeKnown; otherwise the row gets 0 x 0. A table already
// full is left alone. Returns true while there is room for another row, false
// once the table is full and the listing must end.
bool addMediaTypeRow(MediaTypeEntry rows[MEDIA_TYPE_ROWS], uint32_t* count,
                     uint32_t streamIdx, uint32_t typeIdx, MediaSubtypeKind kind,
                     bool frameSizeKnown, uint64_t frameSize);
