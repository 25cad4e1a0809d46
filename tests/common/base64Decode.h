// base64Decode.h - the tests' own base64 reader, written apart from the
// program's encoder so that what the program sends is read back independently.
// Characters outside the alphabet (line breaks, "=" padding) are passed over.
#pragma once

#include <cstdint>
#include <string>

inline std::string base64Decode(const std::string& text)
{
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        size_t v = digits.find(c);
        if (v == std::string::npos)
            continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}
