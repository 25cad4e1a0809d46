// Classification and storage of the camera's listed video formats. See
// mediaTypeTable.h.
#include "camera/mediaTypeTable.h"

#include <cstring>

namespace {

// Video subtypes are FOURCC GUIDs {XXXXXXXX-0000-0010-8000-00AA00389B71}: the
// FOURCC in Data1, then this fixed tail.
const uint8_t fourccGuidTail[12] = {
    0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71,
};
// Compared with the GUID's first four bytes in memory, which are Data1's bytes low first, so the
// characters stand in reading order.
const uint8_t fourccY16[4] = { 'Y', '1', '6', ' ' };
const uint8_t fourccUyvy[4] = { 'U', 'Y', 'V', 'Y' };

}

MediaSubtypeKind mediaSubtypeKind(const uint8_t subtypeBytes[16])
{
    // The tail is checked first, so a GUID whose first bytes spell a known code but whose tail
    // differs is still SUBTYPE_OTHER.
    if (std::memcmp(subtypeBytes + 4, fourccGuidTail, sizeof fourccGuidTail) != 0)
        return SUBTYPE_OTHER;
    if (std::memcmp(subtypeBytes, fourccY16, 4) == 0)
        return SUBTYPE_Y16;
    if (std::memcmp(subtypeBytes, fourccUyvy, 4) == 0)
        return SUBTYPE_UYVY;
    return SUBTYPE_OTHER;
}

bool addMediaTypeRow(MediaTypeEntry rows[MEDIA_TYPE_ROWS], uint32_t* count,
                     uint32_t streamIdx, uint32_t typeIdx, MediaSubtypeKind kind,
                     bool frameSizeKnown, uint64_t frameSize)
{
    if (*count >= MEDIA_TYPE_ROWS)
        return false;
    MediaTypeEntry& row = rows[*count];
    row.streamIdx = streamIdx;
    row.typeIdx = typeIdx;
    // Every kind but SUBTYPE_Y16 stores 0; listMediaTypes drops SUBTYPE_OTHER before calling.
    row.isY16 = kind == SUBTYPE_Y16 ? 1 : 0;
    // A 160 x 120 type arrives as 0x000000A000000078, giving width 160 and height 120.
    row.width = frameSizeKnown ? static_cast<uint32_t>(frameSize >> 32) : 0;
    row.height = frameSizeKnown ? static_cast<uint32_t>(frameSize & 0xFFFFFFFFu) : 0;
    *count += 1;
    // Storing the sixteenth row returns false at once, so the caller stops before offering a
    // seventeenth.
    return *count < MEDIA_TYPE_ROWS;
}
