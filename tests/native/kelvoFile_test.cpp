// The .kelvo trailer: byte-exact writing of version 5, reading of hand-made
// trailers of versions 1 to 4, and the bad trailers a file from outside may
// carry (short, unknown version, unterminated or broken UTF-8 texts).
#include "workstation/kelvoFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "imaging/palette.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t le32(const Bytes& b, size_t at)
{
    // The top byte is cast to uint32_t, because shifting a byte of 0x80 or more left by 24 as an
    // int would overflow.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t le16(const Bytes& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

void put32(Bytes& b, size_t at, uint32_t v)
{
    // Writes v little-endian. The tests use it to forge version words and field values.
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void putText(Bytes& b, size_t at, const char* utf8, size_t width)
{
    // The field is zeroed first, then up to width bytes are copied; a text that fills the width
    // gets no terminator. strlen stops at the first zero, so an embedded zero ends the copy.
    std::memset(&b[at], 0, width);
    std::memcpy(&b[at], utf8, std::min(std::strlen(utf8), width));
}

double doubleAt(const Bytes& b, size_t at)
{
    double d;
    // memcpy sidesteps alignment; the eight bytes are taken in host order.
    std::memcpy(&d, &b[at], 8);
    return d;
}

void setText(wchar_t* dest, size_t capacity, const wchar_t* text)
{
    // Texts longer than capacity - 1 are cut, and the last slot is always zero. wcsncpy also pads
    // the rest of a short text with zeros.
    std::wcsncpy(dest, text, capacity - 1);
    dest[capacity - 1] = 0;
}

// Every variable that a trailer can reach, as bytes, so that "nothing changed"
// compares all of them at once.
Bytes snapshot()
{
    Bytes all;
    // Row 0 of the table is left out. Each row counts as its wide characters, or 8, 4 or otherwise
    // 2 bytes by type, so string bytes past the terminator are compared as well.
    for (size_t i = 1; i < KELVO_ROWS; ++i) {
        const KelvoEntry& e = kelvoEntryTable[i];
        size_t n = e.type == ENTRY_STRING ? e.size * sizeof(wchar_t)
                 : e.type == ENTRY_DOUBLE ? 8 : e.type == ENTRY_DWORD ? 4 : 2;
        const uint8_t* p = static_cast<const uint8_t*>(e.target);
        all.insert(all.end(), p, p + n);
    }
    return all;
}

// A live state in which every stored variable has a distinct value.
void fillLiveState()
{
    // Whole arrays are cleared first so that bytes past each text's terminator are zero, as after
    // a read; otherwise snapshots could differ where the texts agree.
    std::wmemset(patientLastName, 0, PATIENT_NAME_CHARS);
    std::wmemset(patientFirstName, 0, PATIENT_NAME_CHARS);
    std::wmemset(patientId, 0, PATIENT_ID_CHARS);
    std::wmemset(patientRegion, 0, PATIENT_REGION_CHARS);
    setText(patientLastName, PATIENT_NAME_CHARS, L"Lastname");
    setText(patientFirstName, PATIENT_NAME_CHARS, L"Firstname");
    setText(patientId, PATIENT_ID_CHARS, L"ID-0042");
    setText(patientRegion, PATIENT_REGION_CHARS, L"Lumbar");
    paletteIndex = 3;
    displaySpine = 1;
    displayDifferenceArrows = 0;
    displayHotZoneRegions = 1;
    displayDifferencePercentage = 1;
    displayTemperatureTarget = 0;
    hotZoneOffset = 7;
    hotZoneWidth = 25;
    arrowPaletteBase = 11;
    arrowPaletteMultiplier = 44;
    displayTargetHigh = 1;
    displayTargetLow = 0;
    displayTargetAvg = 1;
    temperatureScale = 0;
    // A negative target left and S1 y check that signed values are written as two's complement.
    temperatureTargetRect = TargetRect{-3, 20, 100, 130};
    examType = 1;
    testBackground = 0;
    whiteColdPixel = 1;
    C1 = {60, 10};
    T1 = {61, 45};
    L1 = {59, 90};
    S1 = {58, -2};
    paletteAutoRange = 0;
    tempRangeLow = 28.25;
    tempRangeHigh = 36.5;
    tempRangeStep = 0.03125;
    paletteBaseC = 20.0;
    paletteMaxC = 40.0;
    paletteStepC = 0.078125;
    // The struct holds the day of the week before the day of the month; the trailer stores them in
    // the other order, day 15 before day of the week 3.
    examTime = ExamTime{2024, 3, 3, 15, 9, 5, 3, 250};
}

void clearLiveState()
{
    for (size_t i = 1; i < KELVO_ROWS; ++i) {
        const KelvoEntry& e = kelvoEntryTable[i];
        size_t n = e.type == ENTRY_STRING ? e.size * sizeof(wchar_t)
                 : e.type == ENTRY_DOUBLE ? 8 : e.type == ENTRY_DWORD ? 4 : 2;
        // Uses the same per-type sizes as snapshot, so every byte it compares becomes zero.
        std::memset(e.target, 0, n);
    }
}

Bytes writeTrailer()
{
    Bytes out(KELVO_TRAILER_BYTES, 0xEE);
    // Prefilled with 0xEE so that a byte kelvoWrite skips shows. kelvoWrite returns 0 on success
    // and 1 for a buffer that is too small.
    EXPECT_EQ(0, kelvoWrite(out.data(), out.size()));
    return out;
}

std::vector<std::wstring> capturedLines;
void captureSink(const wchar_t* line) { capturedLines.push_back(line); }

class KelvoFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts from the same live state with debug output captured. TearDown restores
        // the sink, since these are globals shared with other tests.
        savedSink = debugSink;
        debugSink = captureSink;
        capturedLines.clear();
        fillLiveState();
    }
    void TearDown() override { debugSink = savedSink; }
    DebugSink savedSink = nullptr;
};

TEST_F(KelvoFile, WritesVersionFiveAtTheTableOffsets)
{
    Bytes t = writeTrailer();
    ASSERT_EQ(300u, t.size());
    // File offsets 38400..38403 hold 05 00 00 00.
    EXPECT_EQ(Bytes({5, 0, 0, 0}), Bytes(t.begin(), t.begin() + 4));
    // Layout: version at 0, last name 4..35, first name 36..67, ID 68..83, DWORDs from 84, doubles
    // from 204, 16-bit exam time from 252, region 268..299.
    EXPECT_EQ(0, std::memcmp(&t[4], "Lastname\0", 9));
    EXPECT_EQ(0, std::memcmp(&t[36], "Firstname\0", 10));
    EXPECT_EQ(0, std::memcmp(&t[68], "ID-0042\0", 8));
    EXPECT_EQ(3u, le32(t, 84));       // paletteIndex
    EXPECT_EQ(7u, le32(t, 108));      // hotZoneOffset
    EXPECT_EQ(0u, le32(t, 136));      // temperatureScale
    EXPECT_EQ(0xFFFFFFFDu, le32(t, 140)); // target left, signed
    EXPECT_EQ(130u, le32(t, 152));    // target bottom
    EXPECT_EQ(1u, le32(t, 164));      // whiteColdPixel
    EXPECT_EQ(60u, le32(t, 168));     // C1 x
    EXPECT_EQ(0xFFFFFFFEu, le32(t, 196)); // S1 y
    EXPECT_EQ(0u, le32(t, 200));      // paletteAutoRange
    EXPECT_EQ(28.25, doubleAt(t, 204));
    EXPECT_EQ(0.078125, doubleAt(t, 244));
    EXPECT_EQ(2024, le16(t, 252));
    EXPECT_EQ(3, le16(t, 254));
    EXPECT_EQ(15, le16(t, 256));      // day of the month before...
    EXPECT_EQ(3, le16(t, 258));       // ...the day of the week
    EXPECT_EQ(9, le16(t, 260));
    EXPECT_EQ(250, le16(t, 266));
    EXPECT_EQ(0, std::memcmp(&t[268], "Lumbar\0", 7));
    // Short texts are padded with zero bytes to their width.
    for (size_t i = 268 + 6; i < 300; ++i)
        EXPECT_EQ(0, t[i]) << i;
}

TEST_F(KelvoFile, RoundTripRestoresEveryVariableAndRewritesIdentically)
{
    Bytes before = snapshot();
    Bytes t = writeTrailer();
    clearLiveState();
    // Clearing has to change something; otherwise the restore below would prove nothing. Rewriting
    // must also reproduce the trailer byte for byte, padding included.
    ASSERT_NE(before, snapshot());
    EXPECT_EQ(0, kelvoRead(t.data(), static_cast<uint32_t>(t.size())));
    EXPECT_EQ(before, snapshot());
    EXPECT_EQ(t, writeTrailer());
}

TEST_F(KelvoFile, VersionFourReadsLikeVersionFive)
{
    Bytes t = writeTrailer();
    Bytes before = snapshot();
    // Only the version word changes; versions 4 and 5 share the 300-byte layout.
    put32(t, 0, 4);
    clearLiveState();
    kelvoRead(t.data(), 300);
    EXPECT_EQ(before, snapshot());
}

TEST_F(KelvoFile, DebugLinesNameNoPatientText)
{
    // Texts that appear nowhere else. The debug line reports a string only by field size and byte
    // count.
    setText(patientLastName, PATIENT_NAME_CHARS, L"Qzxvbn");
    setText(patientRegion, PATIENT_REGION_CHARS, L"Wkjhgf");
    Bytes t = writeTrailer();
    kelvoRead(t.data(), 300);
    ASSERT_FALSE(capturedLines.empty());
    bool sawString = false;
    for (const std::wstring& line : capturedLines) {
        EXPECT_EQ(std::wstring::npos, line.find(L"Qzxvbn")) << line;
        EXPECT_EQ(std::wstring::npos, line.find(L"Wkjhgf")) << line;
        EXPECT_EQ(std::wstring::npos, line.find(L"Firstname")) << line;
        if (line.find(L"STRING: size 32, 6 bytes") == 0)
            sawString = true;
    }
    EXPECT_TRUE(sawString);
}

// A version 1 to 3 trailer: the common rows taken from a version-5 trailer.
Bytes oldTrailer(uint32_t version)
{
    Bytes v5 = writeTrailer();
    // Versions 1 to 3 share the first 252 bytes with version 5, the whole version 1 layout.
    // Whatever follows stays zero until a test writes it.
    Bytes t(kelvoLayoutSize(version), 0);
    std::memcpy(t.data(), v5.data(), 252);
    put32(t, 0, version);
    return t;
}

TEST_F(KelvoFile, LayoutSizesOfTheVersions)
{
    EXPECT_EQ(252u, kelvoLayoutSize(1));
    EXPECT_EQ(284u, kelvoLayoutSize(2));
    EXPECT_EQ(316u, kelvoLayoutSize(3));
    EXPECT_EQ(300u, kelvoLayoutSize(4));
    EXPECT_EQ(300u, kelvoLayoutSize(5));
    EXPECT_EQ(0u, kelvoLayoutSize(0));
    EXPECT_EQ(0u, kelvoLayoutSize(6));
    // Version 3 has the largest layout, 316 bytes; unknown versions report size 0.
    EXPECT_EQ(KELVO_TRAILER_MAX_BYTES, kelvoLayoutSize(3));
}

TEST_F(KelvoFile, VersionOneClearsExamTimeAndRegion)
{
    Bytes t = oldTrailer(1);
    clearLiveState();
    examTime = ExamTime{2020, 1, 2, 3, 4, 5, 6, 7};
    setText(patientRegion, PATIENT_REGION_CHARS, L"Old");
    // Version 1 holds no time or region, so the read clears both rather than keeping the earlier
    // values.
    kelvoRead(t.data(), static_cast<uint32_t>(t.size()));
    EXPECT_STREQ(L"Lastname", patientLastName);
    EXPECT_STREQ(L"ID-0042", patientId);
    EXPECT_EQ(-3, temperatureTargetRect.left);
    EXPECT_EQ(58, S1.x);
    EXPECT_EQ(0.078125, paletteStepC);
    ExamTime zero{};
    EXPECT_EQ(0, std::memcmp(&zero, &examTime, sizeof zero));
    EXPECT_STREQ(L"", patientRegion);
}

TEST_F(KelvoFile, VersionTwoTakesTheLowSixteenBitsOfTheTime)
{
    Bytes t = oldTrailer(2);
    // Version 2 stores eight 32-bit time words from offset 252, in the order year, month, day, day
    // of the week. Only the low 16 bits are kept: 0x10003 gives 3, and 0x80000000 | 59 gives 59.
    const uint32_t parts[8] = {0xABCD07E8, 0x10003, 0xFFFF000F, 0x3, 23, 0x80000000 | 59, 58, 999};
    for (int i = 0; i < 8; ++i)
        put32(t, 252 + 4 * i, parts[i]);
    clearLiveState();
    setText(patientRegion, PATIENT_REGION_CHARS, L"Old");
    kelvoRead(t.data(), static_cast<uint32_t>(t.size()));
    EXPECT_EQ(2024, examTime.year);
    EXPECT_EQ(3, examTime.month);
    EXPECT_EQ(15, examTime.day);
    EXPECT_EQ(3, examTime.dayOfWeek);
    EXPECT_EQ(23, examTime.hour);
    EXPECT_EQ(59, examTime.minute);
    EXPECT_EQ(58, examTime.second);
    EXPECT_EQ(999, examTime.milliseconds);
    EXPECT_STREQ(L"", patientRegion);
    EXPECT_STREQ(L"Firstname", patientFirstName);
}

TEST_F(KelvoFile, VersionThreeReadsTheRegionUpToItsZero)
{
    Bytes t = oldTrailer(3);
    // Version 3 stores 32-bit time words, year at 252 and day at 260, and a 32-byte region at 284.
    put32(t, 252, 2019);
    put32(t, 260, 28);
    putText(t, 284, "Thoracic\0garbage-after-zero", 32);
    // Bytes after the region's zero are ignored when it is read.
    std::memcpy(&t[284 + 9], "garbage", 7);
    clearLiveState();
    kelvoRead(t.data(), static_cast<uint32_t>(t.size()));
    EXPECT_STREQ(L"Thoracic", patientRegion);
    EXPECT_EQ(2019, examTime.year);
    EXPECT_EQ(28, examTime.day);
}

TEST_F(KelvoFile, UnknownVersionsChangeNothing)
{
    // 0x05000000 is 5 in the other byte order. Every unknown version is refused, yet the read
    // still returns 0.
    for (uint32_t version : {0u, 6u, 0xFFFFFFFFu, 0x05000000u}) {
        Bytes t(400, 0x41);
        put32(t, 0, version);
        Bytes before = snapshot();
        EXPECT_EQ(0, kelvoRead(t.data(), static_cast<uint32_t>(t.size()))) << version;
        EXPECT_EQ(before, snapshot()) << version;
    }
}

TEST_F(KelvoFile, TestBackgroundOtherThanOnOrOffIsTakenAsOff)
{
    // Test Background is the DWORD at offset 160 in every version.
    struct Case { uint32_t version; uint32_t stored; uint32_t taken; };
    const Case cases[] = {{5, 2, 0}, {5, 1, 1}, {5, 0xFFFFFFFF, 0}, {1, 2, 0}};
    for (const Case& c : cases) {
        Bytes t = c.version == 5 ? writeTrailer() : oldTrailer(c.version);
        put32(t, 160, c.stored);
        // Preset to the opposite of the expected result, so the assertion sees the read change it.
        testBackground = 1 - c.taken;
        EXPECT_EQ(0, kelvoRead(t.data(), static_cast<uint32_t>(t.size())));
        EXPECT_EQ(c.taken, testBackground) << c.version << "/" << c.stored;
    }
}

TEST_F(KelvoFile, BytesAfterTheLayoutAreIgnored)
{
    Bytes t = writeTrailer();
    Bytes before = snapshot();
    // 5000 bytes past the 300-byte layout leave the result unchanged.
    t.resize(300 + 5000, 0x7F);
    clearLiveState();
    kelvoRead(t.data(), static_cast<uint32_t>(t.size()));
    EXPECT_EQ(before, snapshot());
}

TEST_F(KelvoFile, TruncatedTrailersApplyNothing)
{
    struct Case { uint32_t version; uint32_t length; };
    const Case cases[] = {
        {5, 0}, {5, 1}, {5, 3}, {5, 4}, {5, 5}, {5, 36}, {5, 252}, {5, 268}, {5, 299},
        {4, 299}, {1, 251}, {2, 252}, {2, 283}, {3, 284}, {3, 300}, {3, 315},
    };
    for (const Case& c : cases) {
        Bytes full(400, 0x5A);
        put32(full, 0, c.version);
        // Copy into a buffer of exactly the length, so that any read past it
        // is caught by the address sanitizer.
        Bytes t(full.begin(), full.begin() + c.length);
        fillLiveState();
        Bytes before = snapshot();
        EXPECT_EQ(0, kelvoRead(c.length ? t.data() : nullptr, c.length)) << c.version << "/" << c.length;
        EXPECT_EQ(before, snapshot()) << c.version << "/" << c.length;
    }
}

TEST_F(KelvoFile, ReadableTrailersAreExactlyThoseThatApply)
{
    // The import refuses a trailer that kelvoTrailerReadable turns down, and
    // relies on kelvoRead taking every trailer that it accepts.
    struct Case { uint32_t version; uint32_t length; bool readable; };
    const Case cases[] = {
        {5, 300, true}, {5, 316, true}, {5, 299, false}, {5, 120, false}, {5, 4, false}, {5, 2, false},
        {5, 0, false}, {4, 300, true}, {4, 299, false}, {3, 316, true}, {3, 315, false}, {3, 300, false},
        {2, 284, true}, {2, 283, false}, {1, 252, true}, {1, 251, false}, {6, 316, false}, {0, 316, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << "/" << c.length);
        fillLiveState();
        // Versions 0 and 6 get filler bytes, since there is no layout to copy.
        Bytes full = c.version >= 4 ? writeTrailer() : c.version >= 1 ? oldTrailer(c.version) : Bytes(316, 0x5A);
        full.resize(316, 0);
        put32(full, 0, c.version);
        // A buffer of exactly the length, so that any read past it is caught
        // by the address sanitizer.
        Bytes t(full.begin(), full.begin() + c.length);
        const uint8_t* data = c.length ? t.data() : nullptr;
        EXPECT_EQ(c.readable, kelvoTrailerReadable(data, c.length));
        clearLiveState();
        Bytes cleared = snapshot();
        kelvoRead(data, c.length);
        // fillLiveState values are non-zero, so an applied trailer always changes the cleared
        // state, and a refused one leaves it as it was.
        EXPECT_EQ(c.readable, snapshot() != cleared);
    }
}

TEST_F(KelvoFile, ThirtyOneCharacterLastNameKeepsItsZero)
{
    // 31 characters plus the zero exactly fill the 32-byte field.
    setText(patientLastName, PATIENT_NAME_CHARS, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    ASSERT_EQ(31u, std::wcslen(patientLastName));
    Bytes t = writeTrailer();
    EXPECT_EQ(0, std::memcmp(&t[4], "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", 31));
    EXPECT_EQ(0, t[35]);
    clearLiveState();
    kelvoRead(t.data(), 300);
    EXPECT_STREQ(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", patientLastName);
}

TEST_F(KelvoFile, EmptyFieldIsAllZeroBytes)
{
    // An empty text becomes 32 zero bytes, and reading them back overwrites the earlier "x" with
    // an empty text.
    patientFirstName[0] = 0;
    Bytes t = writeTrailer();
    for (size_t i = 36; i < 68; ++i)
        EXPECT_EQ(0, t[i]);
    setText(patientFirstName, PATIENT_NAME_CHARS, L"x");
    kelvoRead(t.data(), 300);
    EXPECT_STREQ(L"", patientFirstName);
}

// Multi-byte text at the width: the writer cuts to the width, possibly inside
// a character; the reader drops the cut character and keeps what is whole.
TEST_F(KelvoFile, MultiByteTextAtTheWidth)
{
    // lastByte is the field's final byte, at offset 35. It shows where the writer cut the text.
    struct Case { const wchar_t* text; const wchar_t* readBack; uint8_t lastByte; };
    const Case cases[] = {
        // 16 x U+00E9 = exactly 32 bytes, no zero byte in the field.
        {L"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         L"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 0xA9},
        // 11 x U+20AC = 33 bytes: the 11th euro sign is cut after 2 of its 3 bytes.
        {L"\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac",
         L"\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac", 0x82},
        // 31 x U+20AC: 93 bytes, longer than the 64-byte conversion buffer.
        {L"\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac"
         L"\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac",
         L"\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac", 0x82},
        // 30 ASCII letters and one U+00E9: 32 bytes, read back whole.
        {L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u00e9", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u00e9", 0xA9},
    };
    for (const Case& c : cases) {
        fillLiveState();
        setText(patientLastName, PATIENT_NAME_CHARS, c.text);
        Bytes t = writeTrailer();
        EXPECT_EQ(c.lastByte, t[35]);
        EXPECT_EQ(0, std::memcmp(&t[36], "Firstname\0", 10)) << "the next field is untouched";
        clearLiveState();
        kelvoRead(t.data(), 300);
        EXPECT_STREQ(c.readBack, patientLastName);
        EXPECT_STREQ(L"Firstname", patientFirstName);
    }
}

// STRING fields of a hostile file.
TEST_F(KelvoFile, CorruptedStringFields)
{
    struct Case { const char* name; Bytes field; const wchar_t* expect; };
    Bytes allA(32, 'A');
    Bytes cutFour(32, 'b');
    // 29 'b' bytes are followed by three of a four-byte character's bytes. The reader drops the
    // partial character and keeps the 29 letters.
    cutFour[29] = 0xF0; cutFour[30] = 0x9F; cutFour[31] = 0x98; // a 4-byte character, 3 bytes present
    Bytes badBytes(32, 0);
    // In the expected text, each rejected byte gives its own U+FFFD, except the cut pair before
    // 'z', which gives one.
    const uint8_t bad[] = {'o', 0xFF, 'k', 0xC0, 0xAF, 'x', 0xED, 0xA0, 0x80, 'y', 0xE2, 0x82, 'z'};
    std::memcpy(badBytes.data(), bad, sizeof bad);
    Bytes lone(32, 0);
    lone[0] = 0x80;
    const Case cases[] = {
        // No zero byte: 32 ASCII letters, of which 31 fit the variable.
        {"unterminated", allA, L"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        // Cut inside a character at the end of an unterminated field.
        {"cut 4-byte", cutFour, L"bbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
        // Bytes that are not UTF-8 read as U+FFFD, nothing more.
        {"invalid", badBytes, L"o\ufffdk\ufffd\ufffdx\ufffd\ufffd\ufffdy\ufffdz"},
        {"lone continuation", lone, L"\ufffd"},
    };
    for (const Case& c : cases) {
        Bytes t = writeTrailer();
        std::memcpy(&t[4], c.field.data(), 32);
        kelvoRead(t.data(), 300);
        EXPECT_STREQ(c.expect, patientLastName) << c.name;
        // Whatever the field holds, the result stays below the capacity, so the terminator fits.
        EXPECT_LT(std::wcslen(patientLastName), size_t(PATIENT_NAME_CHARS)) << c.name;
        EXPECT_STREQ(L"Firstname", patientFirstName) << c.name;
    }
}

TEST(KelvoStrings, CharactersOutsideTheBasicPlane)
{
    // U+1F600 takes 4 bytes; 8 of them fill a 32-byte field.
    std::wstring eight;
    for (int i = 0; i < 8; ++i)
        eight += (sizeof(wchar_t) == 2) ? std::wstring(L"\xD83D\xDE00") : std::wstring(1, wchar_t(0x1F600));
    uint8_t field[32];
    kelvoEncodeString(eight.c_str(), 32, field, 32);
    EXPECT_EQ(0xF0, field[0]);
    EXPECT_EQ(0x80, field[31]);
    wchar_t back[32];
    EXPECT_EQ(32u, kelvoDecodeString(field, 32, back, 32));
    EXPECT_EQ(eight, std::wstring(back));

    // A lone surrogate (or a value past U+10FFFF) is written as U+FFFD.
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xDC00), L'b', 0};
    kelvoEncodeString(lone, 32, field, 32);
    EXPECT_EQ(0, std::memcmp(field, "a\xEF\xBF\xBD" "b\0", 6));

    // A small variable keeps its terminating zero whatever the field holds.
    wchar_t small[4];
    // With capacity 4 only three characters are decoded, leaving room for the zero.
    EXPECT_EQ(3u, kelvoDecodeString(reinterpret_cast<const uint8_t*>("abcdef"), 6, small, 4));
    EXPECT_STREQ(L"abc", small);
}

TEST_F(KelvoFile, OutOfRangeExamTimeIsKeptAsStored)
{
    // Out-of-range values are written and read back unchanged; no range check alters them.
    examTime = ExamTime{2024, 13, 9, 40, 25, 61, 61, 1000};
    Bytes t = writeTrailer();
    clearLiveState();
    kelvoRead(t.data(), 300);
    EXPECT_EQ(13, examTime.month);
    EXPECT_EQ(9, examTime.dayOfWeek);
    EXPECT_EQ(40, examTime.day);
}

TEST_F(KelvoFile, WriterRefusesASmallBuffer)
{
    Bytes t(299, 0xEE);
    // 299 bytes is one short of the layout. The writer returns 1 and leaves every byte as it was.
    EXPECT_EQ(1, kelvoWrite(t.data(), t.size()));
    EXPECT_EQ(Bytes(299, 0xEE), t);
}

} // namespace
