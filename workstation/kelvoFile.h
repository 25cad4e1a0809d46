// The .kelvo exam file's trailer: the version number and the fixed series of
// typed fields that follow the 38400-byte temperature frame. kelvoWrite builds
// the version-5 trailer from the live variables; kelvoRead applies a trailer of
// version 1 to 5 to them. Both work over byte buffers and know nothing of files:
// opening, writing and reading the file is the save and import code's job.
#pragma once

#include <cstddef>
#include <cstdint>

// Field types of a table row (the values are those stored in `type`).
const uint32_t ENTRY_STRING = 0;
const uint32_t ENTRY_DWORD = 1;
const uint32_t ENTRY_DOUBLE = 2;
const uint32_t ENTRY_WORD = 3;

// One field of a trailer: its type, the variable it comes from and goes to,
// and for ENTRY_STRING its width in bytes (0 in rows of the other types).
struct KelvoEntry {
    uint32_t type;
    void* target;
    int32_t size;
};

const uint32_t KELVO_VERSION = 5;
const uint32_t KELVO_FRAME_BYTES = 38400;
const uint32_t KELVO_TRAILER_BYTES = 300;      // versions 4 and 5
const uint32_t KELVO_TRAILER_MAX_BYTES = 316;  // version 3, the longest layout
const size_t KELVO_ROWS = 49;
const size_t KELVO_ROWS_V1 = 40;
const size_t KELVO_ROWS_V2 = 48;
const size_t KELVO_ROWS_V3 = 49;

// The layout of versions 4 and 5, and the older layouts. Rows 0 to 39 are the
// same in all four tables. Row 0 is the version itself.
extern const KelvoEntry kelvoEntryTable[KELVO_ROWS];
extern const KelvoEntry kelvoEntryTableV1[KELVO_ROWS_V1];
extern const KelvoEntry kelvoEntryTableV2[KELVO_ROWS_V2];
extern const KelvoEntry kelvoEntryTableV3[KELVO_ROWS_V3];

// Bytes of the trailer of a version (252, 284, 316, 300, 300); 0 for a version
// that is not read.
uint32_t kelvoLayoutSize(uint32_t version);

// True when kelvoApply takes the trailer's `tsSize` bytes: its version is 1
// to 5 and it holds at least that version's layout. (For any other trailer
// kelvoApply changes no variable.) Logs the version, and why a trailer is not
// taken.
bool kelvoTrailerReadable(const uint8_t* trailer, uint32_t tsSize);

// Builds the version-5 trailer (KELVO_TRAILER_BYTES) into `out`. Returns 0 on
// success, 1 when `out` is too small (nothing is written then).
int32_t kelvoWrite(uint8_t* out, size_t outSize);

// Applies the trailer in `trailer` (the `tsSize` bytes after the frame, or as
// many of them as the caller read) to the live variables. All or nothing: a
// version outside 1 to 5, or a trailer shorter than its version's layout,
// changes no variable. Bytes after the layout are never looked at. A Test
// Background value other than 0 and 1 is taken as 0. Returns 0.
int32_t kelvoRead(const uint8_t* trailer, uint32_t tsSize);
// kelvoRead without its size line, for a caller that read only the first bytes
// of a longer trailer and has logged the trailer's whole size itself.
int32_t kelvoApply(const uint8_t* trailer, uint32_t tsSize);
// kelvoApply's second half, for a caller that has checked the trailer with
// kelvoTrailerReadable itself (and set aside what it replaces meanwhile).
void kelvoApplyReadable(const uint8_t* trailer);

// UTF-8 conversions of the STRING fields, exposed for tests.
// Text of at most `capacity` characters (stops at a zero) to the `size` bytes
// of a field: UTF-8, cut to `size` bytes, zero bytes after a shorter text.
void kelvoEncodeString(const wchar_t* text, size_t capacity, uint8_t* field, size_t size);
// The field's text up to its first zero byte, or the whole width cut at the
// last complete character, into `dest` (room for `capacity` characters with
// the terminating zero). Returns the number of field bytes that were taken.
size_t kelvoDecodeString(const uint8_t* field, size_t size, wchar_t* dest, size_t capacity);
