// The camera's USB-id match text, the extension unit ids and the serial number
// decoding. See cameraIdentity.h.
#include "camera/cameraIdentity.h"

#include <cwchar>

// Rows are indexed by ExtensionUnitSlot, and each row is exactly 16 characters, so the terminator
// falls into the extra element. Reordering the rows would change which unit a selector's slot
// reaches.
const char extensionUnitIdText[EXTENSION_UNIT_COUNT][EXTENSION_UNIT_ID_BYTES + 1] = {
    "pt1-lep-agc-0000",
    "pt1-lep-oem-0000",
    "pt1-lep-rad-0000",
    "pt1-lep-sys-0000",
    "pt1-lep-vid-0000",
    "pt1-lep-rad20000",
    "pt1-lep-cust0000",
};

void formatVidPid(uint16_t vendorId, uint16_t productId, wchar_t vidPidStr[VID_PID_CHARS])
{
    // swprintf writes at most VID_PID_CHARS characters, terminator included, with each id as four
    // lower-case hex digits; 0x355A and 0x0203 give "vid_355a&pid_0203", 17 characters.
    std::swprintf(vidPidStr, VID_PID_CHARS, L"vid_%04x&pid_%04x",
                  static_cast<unsigned>(vendorId), static_cast<unsigned>(productId));
}

bool deviceLinkMatches(const wchar_t* symbolicLink, const wchar_t* vidPidStr)
{
    if (symbolicLink == nullptr || vidPidStr == nullptr)
        return false;
    // wcsstr finds the text anywhere in the link and compares code units exactly.
    return std::wcsstr(symbolicLink, vidPidStr) != nullptr;
}

int64_t serialNumberFromBytes(const uint8_t bytes[SERIAL_NUMBER_BYTES])
{
    uint64_t value = 0;
    // Walking from the last byte down means the first byte lands lowest; bytes 01 02 00 00 00 00
    // 00 00 give 0x0201, that is 513.
    for (int i = SERIAL_NUMBER_BYTES - 1; i >= 0; i--)
        value = (value << 8) | bytes[i];
    return static_cast<int64_t>(value);
}
