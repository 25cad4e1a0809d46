// libFuzzer target for the .kelvo trailer reader: any bytes after the frame,
// of any length, must be read without a crash, without a look past the bytes
// given, and must leave every patient text terminated within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/kelvoFile.h"

namespace {

void quietSink(const wchar_t*) {}

void requireTerminated(const wchar_t* text, size_t capacity)
{
    if (wcsnlen(text, capacity) >= capacity)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    debugSink = quietSink;
    // An exact-size copy, so that the address sanitizer sees any read past it.
    std::vector<uint8_t> trailer(data, data + size);
    kelvoRead(trailer.empty() ? nullptr : trailer.data(), static_cast<uint32_t>(trailer.size()));
    requireTerminated(patientLastName, PATIENT_NAME_CHARS);
    requireTerminated(patientFirstName, PATIENT_NAME_CHARS);
    requireTerminated(patientId, PATIENT_ID_CHARS);
    requireTerminated(patientRegion, PATIENT_REGION_CHARS);

    // The same bytes as a single STRING field, into variables of every small size.
    for (size_t capacity = 1; capacity <= 4; ++capacity) {
        wchar_t small[4];
        size_t taken = kelvoDecodeString(trailer.data(), trailer.size(), small, capacity);
        if (taken > trailer.size())
            std::abort();
        requireTerminated(small, capacity);
    }
    return 0;
}
