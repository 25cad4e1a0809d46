// mailCrypt.h - deciphers the stored relay password: AES with a 256-bit key in
// CBC mode on Windows CNG (BCrypt), hexadecimal key, vector and cipher text in,
// the password's bytes out. PKCS#7 block padding, as the stored text was made.
#pragma once

#include "workstation/mailSecret.h"

// False, with `plain` emptied, when the key is not 64 hex digits, the vector
// not 32, the cipher text not a whole number of 16-byte blocks, or the padding
// that comes out is not valid (what a wrong key almost always gives).
bool mailDecipher(const wchar_t* keyHex, const wchar_t* ivHex, const wchar_t* cipherHex,
                  MailSecret& plain);
