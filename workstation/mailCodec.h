// mailCodec.h - the byte encodings the exam e-mail needs: base64 (one line for
// the SMTP login, 76-character lines for MIME parts), hexadecimal text (the
// stored key, vector and enciphered relay password) and UTF-8 from the
// program's wide texts. Plain functions over bytes; no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Base64 of the bytes on one line, with "=" padding and no line break.
std::string base64Encode(const void* data, size_t size);
// The same, appended to `out` in place (for secrets: no temporary copy).
void base64Append(const void* data, size_t size, std::string& out);

// Base64 for a MIME body: lines of at most 76 characters, each ended by CRLF
// (nothing at all for zero bytes).
std::string base64EncodeLines(const void* data, size_t size);

// Reads hexadecimal text (upper or lower case, an even number of digits and
// nothing else) into bytes. False, with `bytes` emptied, for any other text.
bool hexDecode(const wchar_t* text, std::vector<uint8_t>& bytes);

// UTF-8 of a wide text (UTF-16 where wchar_t has 2 bytes, UTF-32 where it has
// 4). A lone surrogate or a value past U+10FFFF becomes U+FFFD.
std::string wideToUtf8(const std::wstring& text);
