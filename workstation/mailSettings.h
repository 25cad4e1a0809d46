// mailSettings.h - where the exam e-mail goes and how its stored relay password
// is deciphered: the relay's host and port, the service mailbox (the relay login
// and the only recipient), and the AES-256 key and vector for "Clock GUID".
// They are text rows of the settings store of their own (registry values beside
// the others, after the 36 + 8 rows), so a site can point the program at its
// own relay and account without a new build. The defaults belong to this
// build's account.
#pragma once

#include <cstddef>
#include <cstdint>

const uint32_t MAIL_HOST_CHARS = 256;
const uint32_t MAIL_PORT_CHARS = 8;
const uint32_t MAIL_MAILBOX_CHARS = 128;
const uint32_t MAIL_KEY_CHARS = 65;  // 64 hex digits: 32 bytes
const uint32_t MAIL_IV_CHARS = 33;   // 32 hex digits: 16 bytes

extern wchar_t mailRelayHost[MAIL_HOST_CHARS];
extern wchar_t mailRelayPort[MAIL_PORT_CHARS];  // decimal text
extern wchar_t mailServiceMailbox[MAIL_MAILBOX_CHARS];
extern wchar_t mailKeyHex[MAIL_KEY_CHARS];
extern wchar_t mailIvHex[MAIL_IV_CHARS];

extern const wchar_t MAIL_RELAY_HOST_DEFAULT[];
extern const wchar_t MAIL_RELAY_PORT_DEFAULT[];
extern const wchar_t MAIL_SERVICE_MAILBOX_DEFAULT[];
extern const wchar_t MAIL_KEY_DEFAULT[];
extern const wchar_t MAIL_IV_DEFAULT[];

// The default of "Clock GUID": this build's relay password enciphered under
// MAIL_KEY_DEFAULT and MAIL_IV_DEFAULT (AES-256-CBC, PKCS#7 padding), as hex
// text written backwards.
extern const wchar_t MAIL_CLOCK_GUID_DEFAULT[];

// The port number of a decimal text of 1 to 5 digits from 1 to 65535; 0 for
// any other text.
unsigned short mailPortNumber(const wchar_t* text);
