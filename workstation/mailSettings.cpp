// mailSettings.cpp - the e-mail settings' variables and this build's defaults.
#include "workstation/mailSettings.h"

const wchar_t MAIL_RELAY_HOST_DEFAULT[] = L"smtp.orvandel.example";
const wchar_t MAIL_RELAY_PORT_DEFAULT[] = L"587";
const wchar_t MAIL_SERVICE_MAILBOX_DEFAULT[] = L"exams@orvandel.example";
const wchar_t MAIL_KEY_DEFAULT[] = L"2DA4AE4BED2B382A52CABD610FDCAF578FAD997959DE7226653401963DC0A69E";
const wchar_t MAIL_IV_DEFAULT[] = L"6933958B21E1E2E3C7B6863142BA6B95";
const wchar_t MAIL_CLOCK_GUID_DEFAULT[] = L"150E343152F5CF774627CC0025CFEE05";

// The live settings start as empty texts (zero-filled globals) until they are filled in; each size
// counts the terminating zero.
wchar_t mailRelayHost[MAIL_HOST_CHARS];
wchar_t mailRelayPort[MAIL_PORT_CHARS];
wchar_t mailServiceMailbox[MAIL_MAILBOX_CHARS];
wchar_t mailKeyHex[MAIL_KEY_CHARS];
wchar_t mailIvHex[MAIL_IV_CHARS];

unsigned short mailPortNumber(const wchar_t* text)
{
    if (text == nullptr || text[0] == 0)
        return 0;
    unsigned long value = 0;
    // A sixth character is refused before it is added, so the value stays at most 99999 and cannot
    // overflow; leading zeros pass, e.g. "00587" gives 587.
    for (size_t i = 0; text[i] != 0; ++i) {
        if (i >= 5 || text[i] < L'0' || text[i] > L'9')
            return 0;
        value = value * 10 + static_cast<unsigned long>(text[i] - L'0');
    }
    // Values up to 99999 that exceed 65535, e.g. "65536", give 0, as does "0" itself.
    return value <= 65535 ? static_cast<unsigned short>(value) : 0;
}
