// mailCodec.cpp - base64, hexadecimal text and UTF-8 for the exam e-mail.
#include "workstation/mailCodec.h"

// The 64 digits in value order; every index below is masked with 63, so the string's terminating
// zero is never used as a digit.
static const char BASE64_DIGITS[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const void* data, size_t size)
{
    std::string out;
    // (size + 2) / 3 * 4 is the exact padded length: 4 bytes give 2 groups, 8 characters.
    out.reserve((size + 2) / 3 * 4);
    base64Append(data, size, out);
    return out;
}

void base64Append(const void* data, size_t size, std::string& out)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t i = 0;
    // Each whole group of three bytes becomes one 24-bit value cut into four 6-bit indexes, e.g.
    // 0x4D 0x61 0x6E gives 0x4D616E, indexes 19, 22, 5, 46, text "TWFu".
    for (; i + 3 <= size; i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += BASE64_DIGITS[(v >> 18) & 63];
        out += BASE64_DIGITS[(v >> 12) & 63];
        out += BASE64_DIGITS[(v >> 6) & 63];
        out += BASE64_DIGITS[v & 63];
    }
    // One or two bytes are left over: the missing bytes count as zero, one byte gives two digits
    // and "==", two bytes three digits and "=", e.g. 0x4D alone gives "TQ==".
    size_t rest = size - i;
    if (rest > 0) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2)
            v |= uint32_t(bytes[i + 1]) << 8;
        out += BASE64_DIGITS[(v >> 18) & 63];
        out += BASE64_DIGITS[(v >> 12) & 63];
        out += rest == 2 ? BASE64_DIGITS[(v >> 6) & 63] : '=';
        out += '=';
    }
}

std::string base64EncodeLines(const void* data, size_t size)
{
    // 57 input bytes make exactly 76 characters, so lines can be encoded one
    // by one without carrying bits across.
    const size_t BYTES_PER_LINE = 57;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::string out;
    out.reserve((size + 2) / 3 * 4 + (size / BYTES_PER_LINE + 1) * 2);
    // Only the last line can be shorter than 57 bytes, so padding appears only at the very end;
    // for zero bytes the loop never runs and the result is empty.
    for (size_t i = 0; i < size; i += BYTES_PER_LINE) {
        size_t n = size - i < BYTES_PER_LINE ? size - i : BYTES_PER_LINE;
        out += base64Encode(bytes + i, n);
        out += "\r\n";
    }
    return out;
}

static int hexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

bool hexDecode(const wchar_t* text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (text == nullptr)
        return false;
    // Two digits make one byte, high digit first, e.g. "4a" gives 74; empty text gives true with
    // no bytes.
    for (size_t i = 0; text[i] != 0; i += 2) {
        int high = hexDigitValue(text[i]);
        // Reading text[i + 1] stays inside the text because text[i] is not zero; for an odd length
        // it is the terminator, which has no digit value, so the whole text is refused.
        int low = high < 0 ? -1 : hexDigitValue(text[i + 1]);
        if (low < 0) {
            bytes.clear();
            return false;
        }
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

static void appendUtf8(std::string& out, uint32_t cp)
{
    // Surrogate values and values past U+10FFFF cannot be encoded, so they become U+FFFD (EF BF
    // BD).
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    // The sequence length follows the bits needed: 7 bits one byte, 11 two, 16 three, 21 four,
    // e.g. U+00E9 gives C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string wideToUtf8(const std::wstring& text)
{
    std::string out;
    // A lower bound that is exact only for ASCII text; longer results grow the string.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = static_cast<uint32_t>(text[i]);
        // With 2-byte wchar_t a high surrogate followed by a low one is joined and both are
        // consumed, e.g. D83D DE00 gives 0x1F600; an unpaired surrogate reaches appendUtf8 alone
        // and becomes U+FFFD.
        if (sizeof(wchar_t) == 2) {
            cp &= 0xFFFF;
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
                uint32_t low = static_cast<uint32_t>(text[i + 1]) & 0xFFFF;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        appendUtf8(out, cp);
    }
    return out;
}
