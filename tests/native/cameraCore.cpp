// Portable camera pieces: the USB-id match, the extension unit ids, the node
// probe's slot choice, the format table and the clockwise turn of a sample.
#include "camera/cameraIdentity.h"
#include "camera/frameRotation.h"
#include "camera/mediaTypeTable.h"
#include "camera/nodeProbe.h"
#include "workstation/appState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// formatVidPid writes both ids as lower-case hex padded to four digits. The second call shows both
// rules: 0x0001 becomes "0001" and 0xABCD becomes "abcd".
TEST(CameraIdentity, MatchTextIsLowerCaseFourHexDigits)
{
    // Both expected texts are 17 characters long, so VID_PID_CHARS must hold at least 18 wide
    // characters, counting the terminator.
    wchar_t text[VID_PID_CHARS];
    formatVidPid(CAMERA_VENDOR_ID, CAMERA_PRODUCT_ID, text);
    EXPECT_STREQ(text, L"vid_355a&pid_0203");
    formatVidPid(0x0001, 0xABCD, text);
    EXPECT_STREQ(text, L"vid_0001&pid_abcd");
}

// deviceLinkMatches is a case-sensitive substring search. The full link with its interface suffix
// matches, and so does the bare text. The upper-case link fails, as do a different product id and
// a text one character short. An empty or null link gives false.
TEST(CameraIdentity, LinkMatchIsCaseSensitiveSubstring)
{
    wchar_t text[VID_PID_CHARS];
    formatVidPid(CAMERA_VENDOR_ID, CAMERA_PRODUCT_ID, text);
    struct Case {
        const wchar_t* link;
        bool matches;
    } cases[] = {
        { L"\\\\?\\usb#vid_355a&pid_0203&mi_00#6&2b3c&0&0000#{e5323777-f976-4f5b-9b55-b94699c46e44}\\global", true },
        { L"vid_355a&pid_0203", true },
        { L"\\\\?\\USB#VID_355A&PID_0203&MI_00#6&2b3c&0&0000#{e5323777}", false },
        { L"\\\\?\\usb#vid_355a&pid_0204&mi_00", false },
        { L"\\\\?\\usb#vid_046d&pid_0825&mi_00", false },
        { L"vid_355a&pid_020", false },
        { L"", false },
        { nullptr, false },
    };
    // The failure message prints the link, or "(null)" for the null case, so a failing row can be
    // found.
    for (const Case& c : cases)
        EXPECT_EQ(deviceLinkMatches(c.link, text), c.matches) << (c.link ? c.link : L"(null)");
}

// Each slot's id text is read as a 16-byte GUID in memory order. Data1, Data2 and Data3 are
// rebuilt little-endian. Every slot shares the same first eight bytes and differs only in Data4.
TEST(CameraIdentity, UnitIdsAreTheGuidBytesOfTheTable)
{
    // Data1 read little-endian from the first four bytes, as the GUID lies in
    // memory, and the distinguishing Data3 and Data4 halves.
    struct Case {
        int slot;
        uint32_t data1;
        uint16_t data2;
        uint16_t data3;
        uint8_t data4[8];
    } cases[] = {
        { UNIT_AGC, 0x2D317470, 0x656C, 0x2D70, { 0x61, 0x67, 0x63, 0x2D, 0x30, 0x30, 0x30, 0x30 } },
        { UNIT_OEM, 0x2D317470, 0x656C, 0x2D70, { 0x6F, 0x65, 0x6D, 0x2D, 0x30, 0x30, 0x30, 0x30 } },
        { UNIT_RAD, 0x2D317470, 0x656C, 0x2D70, { 0x72, 0x61, 0x64, 0x2D, 0x30, 0x30, 0x30, 0x30 } },
        { UNIT_SYS, 0x2D317470, 0x656C, 0x2D70, { 0x73, 0x79, 0x73, 0x2D, 0x30, 0x30, 0x30, 0x30 } },
        { UNIT_VID, 0x2D317470, 0x656C, 0x2D70, { 0x76, 0x69, 0x64, 0x2D, 0x30, 0x30, 0x30, 0x30 } },
        { UNIT_RAD2, 0x2D317470, 0x656C, 0x2D70, { 0x72, 0x61, 0x64, 0x32, 0x30, 0x30, 0x30, 0x30 } },
        { UNIT_CUST, 0x2D317470, 0x656C, 0x2D70, { 0x63, 0x75, 0x73, 0x74, 0x30, 0x30, 0x30, 0x30 } },
    };
    for (const Case& c : cases) {
        // The table entry is read through a byte pointer, so the check follows the bytes as stored
        // and not any GUID type's field layout.
        const uint8_t* b = reinterpret_cast<const uint8_t*>(extensionUnitIdText[c.slot]);
        // b[3] is widened to uint32_t before the 24-bit shift. A byte of 0x80 or more, promoted to
        // int and shifted into the sign bit, would be undefined.
        EXPECT_EQ(static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24), c.data1);
        EXPECT_EQ(static_cast<uint16_t>(b[4] | b[5] << 8), c.data2);
        EXPECT_EQ(static_cast<uint16_t>(b[6] | b[7] << 8), c.data3);
        // Data4 has no byte order, so it is compared byte for byte. The slot number labels a
        // mismatch.
        EXPECT_EQ(std::memcmp(b + 8, c.data4, 8), 0) << "slot " << c.slot;
    }
}

// controlSelector packs a unit slot and a control number into one selector. selectorSlot and
// selectorControl unpack it. The round trip of CTRL_SYS_CONTROL_17 gives slot 3 and control 17.
TEST(CameraIdentity, SelectorsAndSerialNumber)
{
    EXPECT_EQ(controlSelector(UNIT_OEM, 8), CTRL_OEM_PART_NUMBER);
    EXPECT_EQ(controlSelector(UNIT_SYS, 3), CTRL_SYS_SERIAL_NUMBER);
    EXPECT_EQ(controlSelector(UNIT_SYS, 17), CTRL_SYS_CONTROL_17);
    EXPECT_EQ(selectorSlot(CTRL_SYS_CONTROL_17), 3u);
    EXPECT_EQ(selectorControl(CTRL_SYS_CONTROL_17), 17u);

    // serialNumberFromBytes reads eight bytes little-endian. Here 0x39, 0x30 gives 0x3039, which
    // is 12345.
    const uint8_t serial[8] = { 0x39, 0x30, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(serialNumberFromBytes(serial), 12345);
    const uint8_t high[8] = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08 };
    // The last byte lands in the top bits, so 0x08 fills bits 56 to 63.
    EXPECT_EQ(serialNumberFromBytes(high), 0x0807060504030201LL);
    const uint8_t negative[8] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    // All 0xFF bytes give -1, so the result is a signed two's-complement value, not an unsigned
    // one.
    EXPECT_EQ(serialNumberFromBytes(negative), -1);
}

namespace {

// The script holds one canned answer per slot and records every slot asked, in order.
struct ProbeScript {
    std::vector<int32_t> answers;  // answer per slot
    std::vector<int> asked;
};

// The script arrives through the untyped context pointer. answers is indexed without a bound
// check, so every case supplies an answer for each slot the probe may ask.
int32_t scriptedProbe(int slot, void* context)
{
    ProbeScript* script = static_cast<ProbeScript*>(context);
    script->asked.push_back(slot);
    return script->answers[slot];
}

}

// probeNodeSlot asks slots from 0 upward and returns the first slot that answers PROBE_MORE_DATA.
// Success, PROBE_SET_NOT_FOUND and any other error all move on to the next slot. With no match,
// all seven slots are asked and the result is -1.
TEST(NodeProbe, OnlyTheMoreDataAnswerFindsAUnit)
{
    const int32_t M = PROBE_MORE_DATA;
    const int32_t N = PROBE_SET_NOT_FOUND;
    const int32_t OK = 0;
    // This code equals neither probe constant, so it shows that an unrelated error is passed over
    // like the others.
    const int32_t FAIL = static_cast<int32_t>(0x80004005);
    struct Case {
        const char* name;
        std::vector<int32_t> answers;
        int slot;
        int askedCount;
    } cases[] = {
        { "sys unit", { N, N, N, M, N, N, N }, 3, 4 },
        { "two units answer: the lower slot", { N, M, N, M, N, N, N }, 1, 2 },
        { "success does not count", { OK, OK, M, N, N, N, N }, 2, 3 },
        { "other errors do not count", { FAIL, N, N, N, N, N, M }, 6, 7 },
        { "no unit on the node", { N, OK, FAIL, N, N, N, N }, -1, 7 },
        { "first slot", { M, M, M, M, M, M, M }, 0, 1 },
    };
    for (const Case& c : cases) {
        // Each case gets a fresh script, so counts of asked slots never carry over between cases.
        ProbeScript script{ c.answers, {} };
        EXPECT_EQ(probeNodeSlot(EXTENSION_UNIT_COUNT, scriptedProbe, &script), c.slot) << c.name;
        // When a slot is found, askedCount is that slot plus one, which proves the probe stops at
        // the first match.
        EXPECT_EQ(static_cast<int>(script.asked.size()), c.askedCount) << c.name;
        // The slots must be asked in ascending order, none skipped or repeated.
        for (size_t i = 0; i < script.asked.size(); i++)
            EXPECT_EQ(script.asked[i], static_cast<int>(i)) << c.name;
    }
}

namespace {

// guidBytes builds a 16-byte subtype id in memory order. Data1 goes little-endian into the first
// four bytes, followed by a fixed twelve-byte tail shared by every id in these tests.
void guidBytes(uint32_t data1, uint8_t out[16])
{
    const uint8_t tail[12] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<uint8_t>(data1 >> (8 * i));
    std::memcpy(out + 4, tail, 12);
}

}

// Only the two listed subtypes are recognised; every other id gives SUBTYPE_OTHER.
TEST(MediaTypeTable, OnlyY16AndUyvyAreListed)
{
    uint8_t bytes[16];
    guidBytes(0x20363159, bytes);  // "Y16 "
    EXPECT_EQ(mediaSubtypeKind(bytes), SUBTYPE_Y16);
    guidBytes(0x59565955, bytes);  // "UYVY"
    EXPECT_EQ(mediaSubtypeKind(bytes), SUBTYPE_UYVY);
    guidBytes(0x32595559, bytes);  // "YUY2"
    EXPECT_EQ(mediaSubtypeKind(bytes), SUBTYPE_OTHER);
    guidBytes(0x3231564E, bytes);  // "NV12"
    EXPECT_EQ(mediaSubtypeKind(bytes), SUBTYPE_OTHER);
    guidBytes(0x20363159, bytes);  // "Y16 " FOURCC with another tail is not the subtype
    // Flipping the lowest bit of the last byte keeps Data1 intact but must still give
    // SUBTYPE_OTHER. So all 16 bytes are compared, not only the first four.
    bytes[15] ^= 1;
    EXPECT_EQ(mediaSubtypeKind(bytes), SUBTYPE_OTHER);
}

// addMediaTypeRow writes the row at *count and advances count. The size argument packs the width
// in the high 32 bits and the height in the low 32. Row 1 passes false and comes back with width
// and height 0, although 640 by 480 was given.
TEST(MediaTypeTable, RowsCarryTheFrameSizeOrZero)
{
    MediaTypeEntry rows[MEDIA_TYPE_ROWS] = {};
    uint32_t count = 0;
    // (160 << 32) | 120 unpacks to width 160 and height 120.
    EXPECT_TRUE(addMediaTypeRow(rows, &count, 0, 3, SUBTYPE_Y16, true, (uint64_t(160) << 32) | 120));
    EXPECT_TRUE(addMediaTypeRow(rows, &count, 1, 0, SUBTYPE_UYVY, false, (uint64_t(640) << 32) | 480));
    // ASSERT stops the test here, so the checks below never read a row that was not written.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(rows[0].streamIdx, 0u);
    EXPECT_EQ(rows[0].typeIdx, 3u);
    EXPECT_EQ(rows[0].isY16, 1u);
    EXPECT_EQ(rows[0].width, 160u);
    EXPECT_EQ(rows[0].height, 120u);
    EXPECT_EQ(rows[1].streamIdx, 1u);
    EXPECT_EQ(rows[1].isY16, 0u);
    EXPECT_EQ(rows[1].width, 0u);
    EXPECT_EQ(rows[1].height, 0u);
}

// addMediaTypeRow returns false once the row it just stored fills the table. With 16 rows, the
// call for k = 15 stores the last row and returns false, so stored and count are both 16.
TEST(MediaTypeTable, SixteenRowsAtMost)
{
    // Guard rows on both sides catch a write past the table.
    MediaTypeEntry storage[MEDIA_TYPE_ROWS + 2] = {};
    // rows starts one entry into storage. storage[0] and storage[MEDIA_TYPE_ROWS + 1] stay outside
    // the table as guards.
    MediaTypeEntry* rows = storage + 1;
    uint32_t count = 0;
    int stored = 0;
    for (uint32_t k = 0; k < 20; k++) {
        bool more = addMediaTypeRow(rows, &count, 0, k, k % 2 ? SUBTYPE_UYVY : SUBTYPE_Y16, true,
                                    (uint64_t(160) << 32) | 120);
        stored++;
        if (!more)
            break;
    }
    EXPECT_EQ(stored, 16);
    EXPECT_EQ(count, 16u);
    EXPECT_EQ(rows[15].typeIdx, 15u);
    // A call on a full table returns false, stores nothing and leaves count at 16.
    EXPECT_FALSE(addMediaTypeRow(rows, &count, 0, 99, SUBTYPE_Y16, true, 0));
    EXPECT_EQ(count, 16u);
    // The guards still hold the zeros from the empty initializer, so no row was written below or
    // past the table.
    EXPECT_EQ(storage[0].typeIdx, 0u);
    EXPECT_EQ(storage[MEDIA_TYPE_ROWS + 1].typeIdx, 0u);
    EXPECT_EQ(storage[MEDIA_TYPE_ROWS + 1].width, 0u);
}

// The sample is 120 rows of 160 values and the frame 120 wide by 160 tall. Sample (119, 0) goes to
// frame index 0. Sample (0, 159) goes to x 119, y 159, which is index 159 * 120 + 119 = 19199.
TEST(FrameRotation, SampleTurnsClockwise)
{
    // Every sample value names its own position, so each frame index shows
    // where it came from.
    std::vector<uint8_t> sample(SAMPLE_BYTES + 1);  // +1: an unaligned start
    // Starting one byte in forces rotateSampleClockwise to read without assuming 2-byte alignment.
    // The test writes each value with memcpy for the same reason.
    uint8_t* start = sample.data() + 1;
    for (int r = 0; r < SAMPLE_HEIGHT; r++)
        for (int c = 0; c < SAMPLE_WIDTH; c++) {
            // Each value is its own row-major index, at most 119 * 160 + 159 = 19199, which fits
            // in 16 bits.
            uint16_t v = static_cast<uint16_t>(r * SAMPLE_WIDTH + c);
            std::memcpy(start + (r * SAMPLE_WIDTH + c) * 2, &v, 2);
        }
    // 0xEEEE is above any sample value, so a guard that still reads 0xEEEE cannot have been
    // overwritten by a real pixel.
    std::vector<uint16_t> frame(FRAME_PIXELS + 2, 0xEEEE);  // guards at both ends
    rotateSampleClockwise(start, frame.data() + 1);
    const uint16_t* f = frame.data() + 1;

    struct Corner {
        int r, c, index;
    } corners[] = {
        { 0, 0, 119 },        // sample top-left -> frame top-right
        { 119, 0, 0 },        // sample bottom-left -> frame top-left
        { 0, 159, 19199 },    // sample top-right -> frame bottom-right
        { 119, 159, 19080 },  // sample bottom-right -> frame bottom-left
    };
    for (const Corner& k : corners)
        EXPECT_EQ(f[k.index], k.r * SAMPLE_WIDTH + k.c) << k.r << "," << k.c;

    // Every frame pixel (x, y) comes from sample row 119 - x, column y.
    for (int y = 0; y < FRAME_HEIGHT; y++)
        for (int x = 0; x < FRAME_WIDTH; x++)
            ASSERT_EQ(f[y * FRAME_WIDTH + x], (119 - x) * SAMPLE_WIDTH + y) << x << "," << y;
    // Both guards are unchanged, so nothing was written before or after the FRAME_PIXELS entries.
    EXPECT_EQ(frame.front(), 0xEEEE);
    EXPECT_EQ(frame.back(), 0xEEEE);
}
