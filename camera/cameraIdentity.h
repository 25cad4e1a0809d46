// Identity of the thermal camera as the program sees it: the USB ids that pick
// it out among the capture devices, the match text made from them, the seven
// vendor extension units of the bridge board and the control selectors that
// the program sends to them. Portable: the Windows side copies the unit ids
// into platform GUIDs itself.
#pragma once

#include <cstdint>

const uint16_t CAMERA_VENDOR_ID = 0x355A;
const uint16_t CAMERA_PRODUCT_ID = 0x0203;

// "vid_%04x&pid_%04x" of the two ids, in a buffer of this many characters.
const int VID_PID_CHARS = 32;
void formatVidPid(uint16_t vendorId, uint16_t productId, wchar_t vidPidStr[VID_PID_CHARS]);

// A capture device is the camera when its symbolic link holds the match text,
// compared case-sensitively (a link in upper case is another device to us).
// A missing link never matches.
bool deviceLinkMatches(const wchar_t* symbolicLink, const wchar_t* vidPidStr);

// The extension units, by slot. A unit's property-set id is a GUID whose 16
// bytes in memory are exactly the ASCII characters of its text.
const int EXTENSION_UNIT_COUNT = 7;
enum ExtensionUnitSlot {
    UNIT_AGC = 0,
    UNIT_OEM = 1,
    UNIT_RAD = 2,
    UNIT_SYS = 3,
    UNIT_VID = 4,
    UNIT_RAD2 = 5,
    UNIT_CUST = 6,
};
const int EXTENSION_UNIT_ID_BYTES = 16;
// Each text has its 16 characters plus the compiler's terminator, which is not
// part of the id.
extern const char extensionUnitIdText[EXTENSION_UNIT_COUNT][EXTENSION_UNIT_ID_BYTES + 1];

// A control selector: unit slot in the high 16 bits, control number in the low.
inline uint32_t controlSelector(uint32_t slot, uint32_t control)
{
    return (slot << 16) | (control & 0xFFFF);
}
inline uint32_t selectorSlot(uint32_t selector) { return selector >> 16; }
inline uint32_t selectorControl(uint32_t selector) { return selector & 0xFFFF; }

// The three controls the program uses.
const uint32_t CTRL_OEM_PART_NUMBER = 0x00010008;  // GET, 32 bytes of ASCII
const uint32_t CTRL_SYS_SERIAL_NUMBER = 0x00030003;  // GET, 64-bit little-endian
const uint32_t CTRL_SYS_CONTROL_17 = 0x00030011;  // SET, one byte (the program sends 0)
const uint32_t PART_NUMBER_BYTES = 32;
const uint32_t SERIAL_NUMBER_BYTES = 8;

// The serial number from the 8 bytes the camera returns, first byte least
// significant.
int64_t serialNumberFromBytes(const uint8_t bytes[SERIAL_NUMBER_BYTES]);
