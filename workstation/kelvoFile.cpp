// The .kelvo trailer, byte by byte. The file is little-endian with no padding:
// after the 38400-byte frame come the version (32 bits) and the fields of that
// version's table, back to back. DWORD, DOUBLE and WORD fields are the
// variable's bytes as held in memory (the program runs on little-endian x86 only);
// STRING fields are UTF-8, zero-padded to their width, and cut to it.
//
// The reader trusts nothing in the trailer: it looks only at the bytes it was
// given, applies a version only when every field of that version is present,
// and never lets a text run past its field or its variable. The debug lines name
// the fields' sizes, never the patient's text.
#include "workstation/kelvoFile.h"

#include <cstring>

#include "imaging/palette.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"

namespace {

// Row 0's variable. The reader never writes through row 0: it is the version.
const uint32_t kelvoVersion = KELVO_VERSION;

const size_t STRING_BUFFER_BYTES = 64;

} // namespace

#define KELVO_STRING(var, width) { ENTRY_STRING, (void*)(var), (width) }
#define KELVO_DWORD(var) { ENTRY_DWORD, (void*)&(var), 0 }
#define KELVO_DOUBLE(var) { ENTRY_DOUBLE, (void*)&(var), 0 }
#define KELVO_WORD(var) { ENTRY_WORD, (void*)&(var), 0 }

// Rows 0 to 39, the same in every version.
#define KELVO_COMMON_ROWS \
    { ENTRY_DWORD, const_cast<uint32_t*>(&kelvoVersion), 0 }, \
    KELVO_STRING(patientLastName, 32), \
    KELVO_STRING(patientFirstName, 32), \
    KELVO_STRING(patientId, 16), \
    KELVO_DWORD(paletteIndex), \
    KELVO_DWORD(displaySpine), \
    KELVO_DWORD(displayDifferenceArrows), \
    KELVO_DWORD(displayHotZoneRegions), \
    KELVO_DWORD(displayDifferencePercentage), \
    KELVO_DWORD(displayTemperatureTarget), \
    KELVO_DWORD(hotZoneOffset), \
    KELVO_DWORD(hotZoneWidth), \
    KELVO_DWORD(arrowPaletteBase), \
    KELVO_DWORD(arrowPaletteMultiplier), \
    KELVO_DWORD(displayTargetHigh), \
    KELVO_DWORD(displayTargetLow), \
    KELVO_DWORD(displayTargetAvg), \
    KELVO_DWORD(temperatureScale), \
    KELVO_DWORD(temperatureTargetRect.left), \
    KELVO_DWORD(temperatureTargetRect.top), \
    KELVO_DWORD(temperatureTargetRect.right), \
    KELVO_DWORD(temperatureTargetRect.bottom), \
    KELVO_DWORD(examType), \
    KELVO_DWORD(testBackground), \
    KELVO_DWORD(whiteColdPixel), \
    KELVO_DWORD(C1.x), \
    KELVO_DWORD(C1.y), \
    KELVO_DWORD(T1.x), \
    KELVO_DWORD(T1.y), \
    KELVO_DWORD(L1.x), \
    KELVO_DWORD(L1.y), \
    KELVO_DWORD(S1.x), \
    KELVO_DWORD(S1.y), \
    KELVO_DWORD(paletteAutoRange), \
    KELVO_DOUBLE(tempRangeLow), \
    KELVO_DOUBLE(tempRangeHigh), \
    KELVO_DOUBLE(tempRangeStep), \
    KELVO_DOUBLE(paletteBaseC), \
    KELVO_DOUBLE(paletteMaxC), \
    KELVO_DOUBLE(paletteStepC)

// Versions 2 and 3 stored the exam time as eight 32-bit values. The parts are
// 16-bit, so these rows are never copied whole: the reader keeps each value's
// low 16 bits.
#define KELVO_EXAM_TIME_DWORDS \
    KELVO_DWORD(examTime.year), \
    KELVO_DWORD(examTime.month), \
    KELVO_DWORD(examTime.day), \
    KELVO_DWORD(examTime.dayOfWeek), \
    KELVO_DWORD(examTime.hour), \
    KELVO_DWORD(examTime.minute), \
    KELVO_DWORD(examTime.second), \
    KELVO_DWORD(examTime.milliseconds)

const KelvoEntry kelvoEntryTable[KELVO_ROWS] = {
    KELVO_COMMON_ROWS,
    // The day of the month comes before the day of the week in the file.
    KELVO_WORD(examTime.year),
    KELVO_WORD(examTime.month),
    KELVO_WORD(examTime.day),
    KELVO_WORD(examTime.dayOfWeek),
    KELVO_WORD(examTime.hour),
    KELVO_WORD(examTime.minute),
    KELVO_WORD(examTime.second),
    KELVO_WORD(examTime.milliseconds),
    KELVO_STRING(patientRegion, 32),
};

const KelvoEntry kelvoEntryTableV1[KELVO_ROWS_V1] = {
    KELVO_COMMON_ROWS,
};

const KelvoEntry kelvoEntryTableV2[KELVO_ROWS_V2] = {
    KELVO_COMMON_ROWS,
    KELVO_EXAM_TIME_DWORDS,
};

const KelvoEntry kelvoEntryTableV3[KELVO_ROWS_V3] = {
    KELVO_COMMON_ROWS,
    KELVO_EXAM_TIME_DWORDS,
    KELVO_STRING(patientRegion, 32),
};

namespace {

const size_t COMMON_ROWS = 40;
const uint32_t COMMON_ROWS_BYTES = 252;

// Width of a row in the file; 0 for a type that is not stored.
uint32_t entryWidth(const KelvoEntry& entry)
{
    switch (entry.type) {
    case ENTRY_STRING: return entry.size > 0 ? static_cast<uint32_t>(entry.size) : 0;
    case ENTRY_DWORD: return 4;
    case ENTRY_DOUBLE: return 8;
    case ENTRY_WORD: return 2;
    default: return 0;
    }
}

uint32_t tableWidth(const KelvoEntry* table, size_t rows)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < rows; ++i)
        sum += entryWidth(table[i]);
    return sum;
}

uint32_t readLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
        | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

size_t fieldTextBytes(const uint8_t* field, size_t size)
{
    size_t n = 0;
    while (n < size && field[n] != 0)
        ++n;
    return n;
}

// Next code point of a wide text, or 0 at its end (or at `capacity`).
// Unpaired surrogates and values outside Unicode become U+FFFD, as the
// platform's conversion does.
uint32_t nextCodePoint(const wchar_t* text, size_t capacity, size_t& i)
{
    if (i >= capacity || text[i] == 0)
        return 0;
    uint32_t c = static_cast<uint32_t>(text[i++]);
    if (sizeof(wchar_t) == 2) {
        c &= 0xFFFF;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i < capacity) {
                uint32_t low = static_cast<uint32_t>(text[i]) & 0xFFFF;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    ++i;
                    return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                }
            }
            return 0xFFFD;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
            return 0xFFFD;
        return c;
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    return c;
}

size_t encodeUtf8(uint32_t c, uint8_t out[4])
{
    if (c < 0x80) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 4;
}

// The range of the first continuation byte after a lead byte (the rest are
// always 80..BF); this rules out overlong forms, surrogates and values past
// U+10FFFF.
void continuationRange(uint8_t lead, uint8_t& low, uint8_t& high)
{
    low = 0x80;
    high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
}

void logString(int32_t size, size_t bytes)
{
    TsDbg(1, L"STRING: size %d, %d bytes\n", size, static_cast<int>(bytes));
}

// A field's text into the variable of the row (its capacity is the width).
void applyString(const KelvoEntry& entry, const uint8_t* field)
{
    size_t taken = kelvoDecodeString(field, static_cast<size_t>(entry.size),
                                     static_cast<wchar_t*>(entry.target), static_cast<size_t>(entry.size));
    logString(entry.size, taken);
}

// Copies one field into its variable; returns the bytes it took.
uint32_t applyEntry(const KelvoEntry& entry, const uint8_t* field)
{
    switch (entry.type) {
    case ENTRY_DWORD: {
        int32_t before;
        std::memcpy(&before, entry.target, 4);
        TsDbg(1, L"DWORD: %d, %d\n", before, entry.size);
        std::memcpy(entry.target, field, 4);
        return 4;
    }
    case ENTRY_DOUBLE: {
        double before;
        std::memcpy(&before, entry.target, 8);
        TsDbg(1, L"DOUBLE: %f, %d\n", before, entry.size);
        std::memcpy(entry.target, field, 8);
        return 8;
    }
    case ENTRY_WORD: {
        uint16_t before;
        std::memcpy(&before, entry.target, 2);
        TsDbg(1, L"WORD: %d, %d\n", before, entry.size);
        std::memcpy(entry.target, field, 2);
        return 2;
    }
    case ENTRY_STRING:
        applyString(entry, field);
        return entryWidth(entry);
    default:
        // Not a stored type: passed over, takes no bytes.
        return 0;
    }
}

} // namespace

uint32_t kelvoLayoutSize(uint32_t version)
{
    switch (version) {
    case 1: return tableWidth(kelvoEntryTableV1, KELVO_ROWS_V1);
    case 2: return tableWidth(kelvoEntryTableV2, KELVO_ROWS_V2);
    case 3: return tableWidth(kelvoEntryTableV3, KELVO_ROWS_V3);
    case 4:
    case 5: return tableWidth(kelvoEntryTable, KELVO_ROWS);
    default: return 0;
    }
}

bool kelvoTrailerReadable(const uint8_t* trailer, uint32_t tsSize)
{
    if (trailer == nullptr || tsSize < 4) {
        TsDbg(1, L"kelvoRead: trailer too short - %d bytes\n", tsSize);
        return false;
    }
    uint32_t version = readLe32(trailer);
    TsDbg(1, L"kelvoread: version = %d\n", version);
    uint32_t layout = kelvoLayoutSize(version);
    if (layout == 0) {
        TsDbg(1, L"kelvoRead: Invalid version - %d\n", version);
        return false;
    }
    // All or nothing: a trailer cut short changes no variable.
    if (tsSize < layout) {
        TsDbg(1, L"kelvoRead: trailer too short for version %d - %d of %d bytes\n", version, tsSize, layout);
        return false;
    }
    return true;
}

void kelvoEncodeString(const wchar_t* text, size_t capacity, uint8_t* field, size_t size)
{
    // Whole characters into a zero-filled buffer, always leaving room for the
    // terminating zero; then the first `size` bytes make the field. A text whose
    // UTF-8 form fills the width is cut there and has no zero byte in the field.
    uint8_t buffer[STRING_BUFFER_BYTES] = {};
    size_t used = 0;
    size_t i = 0;
    for (;;) {
        uint32_t c = nextCodePoint(text, capacity, i);
        if (c == 0)
            break;
        uint8_t bytes[4];
        size_t n = encodeUtf8(c, bytes);
        if (used + n > STRING_BUFFER_BYTES - 1)
            break;
        std::memcpy(buffer + used, bytes, n);
        used += n;
    }
    size_t copied = size < STRING_BUFFER_BYTES ? size : STRING_BUFFER_BYTES;
    std::memcpy(field, buffer, copied);
    if (size > copied)
        std::memset(field + copied, 0, size - copied);
}

size_t kelvoDecodeString(const uint8_t* field, size_t size, wchar_t* dest, size_t capacity)
{
    if (capacity == 0)
        return 0;
    size_t end = fieldTextBytes(field, size);
    bool terminated = end < size;
    size_t room = capacity - 1;
    size_t pos = 0;
    size_t out = 0;

    while (pos < end) {
        uint8_t lead = field[pos];
        uint32_t c;
        size_t need;
        if (lead < 0x80) {
            c = lead;
            need = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            c = lead & 0x1F;
            need = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            c = lead & 0x0F;
            need = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            c = lead & 0x07;
            need = 3;
        } else {
            c = 0xFFFD;
            need = 0;
        }

        size_t len = 1;
        if (need > 0) {
            uint8_t low, high;
            continuationRange(lead, low, high);
            size_t got = 0;
            while (got < need && pos + 1 + got < end) {
                uint8_t b = field[pos + 1 + got];
                if (b < low || b > high)
                    break;
                c = (c << 6) | (b & 0x3F);
                low = 0x80;
                high = 0xBF;
                ++got;
            }
            if (got < need) {
                // A character that the width cut off is dropped; anything else
                // that is not UTF-8 reads as the replacement character.
                if (!terminated && pos + 1 + got == end)
                    break;
                c = 0xFFFD;
            }
            len = 1 + got;
        }

        size_t units = (sizeof(wchar_t) == 2 && c > 0xFFFF) ? 2 : 1;
        if (out + units > room)
            break;
        if (units == 2) {
            dest[out++] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            dest[out++] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            dest[out++] = static_cast<wchar_t>(c);
        }
        pos += len;
    }
    dest[out] = 0;
    return pos;
}

int32_t kelvoWrite(uint8_t* out, size_t outSize)
{
    TsDbg(1, L"kelvoWrite: version = %d\n", KELVO_VERSION);

    uint32_t tsSize = 0;
    for (size_t i = 0; i < KELVO_ROWS; ++i) {
        uint32_t width = entryWidth(kelvoEntryTable[i]);
        if (width == 0) {
            TsDbg(1, L"kelvoWrite: Invalid entry type - %d\n", kelvoEntryTable[i].type);
            return 1;
        }
        tsSize += width;
    }
    TsDbg(1, L"kelvoWrite: tsSize = %d\n", tsSize);
    if (out == nullptr || outSize < tsSize) {
        TsDbg(1, L"kelvoWrite: Error allocating memory\n");
        return 1;
    }

    uint8_t* p = out;
    for (size_t i = 0; i < KELVO_ROWS; ++i) {
        const KelvoEntry& entry = kelvoEntryTable[i];
        switch (entry.type) {
        case ENTRY_DWORD: {
            int32_t value;
            std::memcpy(&value, entry.target, 4);
            TsDbg(1, L"DWORD: %d, %d\n", value, entry.size);
            std::memcpy(p, entry.target, 4);
            break;
        }
        case ENTRY_DOUBLE: {
            double value;
            std::memcpy(&value, entry.target, 8);
            TsDbg(1, L"DOUBLE: %f, %d\n", value, entry.size);
            std::memcpy(p, entry.target, 8);
            break;
        }
        case ENTRY_WORD: {
            uint16_t value;
            std::memcpy(&value, entry.target, 2);
            TsDbg(1, L"WORD: %d, %d\n", value, entry.size);
            std::memcpy(p, entry.target, 2);
            break;
        }
        case ENTRY_STRING:
            kelvoEncodeString(static_cast<const wchar_t*>(entry.target), static_cast<size_t>(entry.size),
                              p, static_cast<size_t>(entry.size));
            logString(entry.size, fieldTextBytes(p, static_cast<size_t>(entry.size)));
            break;
        }
        p += entryWidth(entry);
    }
    return 0;
}

int32_t kelvoRead(const uint8_t* trailer, uint32_t tsSize)
{
    TsDbg(1, L"kelvoRead: tsSize = %d\n", tsSize);
    return kelvoApply(trailer, tsSize);
}

int32_t kelvoApply(const uint8_t* trailer, uint32_t tsSize)
{
    if (kelvoTrailerReadable(trailer, tsSize))
        kelvoApplyReadable(trailer);
    return 0;
}

void kelvoApplyReadable(const uint8_t* trailer)
{
    uint32_t version = readLe32(trailer);
    const KelvoEntry* table = version == 1 ? kelvoEntryTableV1
                            : version == 2 ? kelvoEntryTableV2
                            : version == 3 ? kelvoEntryTableV3
                                           : kelvoEntryTable;
    size_t lastRow = (version >= 4) ? KELVO_ROWS - 1 : COMMON_ROWS - 1;
    uint32_t offset = 4;
    for (size_t i = 1; i <= lastRow; ++i)
        offset += applyEntry(table[i], trailer + offset);

    switch (version) {
    case 1:
        examTime = ExamTime{};
        patientRegion[0] = 0;
        break;
    case 2:
    case 3:
        offset = COMMON_ROWS_BYTES;
        for (size_t i = COMMON_ROWS; i < KELVO_ROWS_V2; ++i) {
            uint32_t value = readLe32(trailer + offset);
            *static_cast<uint16_t*>(table[i].target) = static_cast<uint16_t>(value & 0xFFFF);
            offset += 4;
        }
        if (version == 2)
            patientRegion[0] = 0;
        else
            applyString(table[KELVO_ROWS_V3 - 1], trailer + offset);
        break;
    default:
        break;
    }
    // A Test Background value the program does not know would leave the
    // picture blank and the exam unsavable.
    clampTestBackground();
}
