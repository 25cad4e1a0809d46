// Decipherment of the stored relay password (AES-256-CBC on BCrypt): a
// published test vector, the stored default, a wrong key and malformed texts.
#include <gtest/gtest.h>

#include <string>

#include "workstation/mailSettings.h"
#include "workstation/mailText.h"
#include "workstation/win/mailCrypt.h"

namespace {
std::string text(const MailSecret& secret)
{
    return std::string(secret.data(), secret.size());
}
}  // namespace

TEST(MailCrypt, DeciphersThePublishedAes256CbcVector)
{
    // NIST SP 800-38A F.2.5 (first block), followed by the block that PKCS#7
    // padding adds to a whole-block text.
    MailSecret plain;
    ASSERT_TRUE(mailDecipher(L"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
                             L"000102030405060708090a0b0c0d0e0f",
                             L"f58c4c04d6e5f1ba779eabfb5f7bfbd6485a5c81519cf378fa36d42b8547edc0", plain));
    EXPECT_EQ(text(plain), std::string("\x6b\xc1\xbe\xe2\x2e\x40\x9f\x96\xe9\x3d\x7e\x11\x73\x93\x17\x2a", 16));
}

TEST(MailCrypt, ClockGuidIsReversedThenDeciphered)
{
    const wchar_t* key = L"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
    const wchar_t* iv = L"F0E1D2C3B4A5968778695A4B3C2D1E0F";
    MailSecret plain;
    ASSERT_TRUE(mailDecipher(key, iv, clockGuidCipherHex(L"DEBAE8B32133F1273D1961B77A40A92D", 34).c_str(), plain));
    EXPECT_EQ(text(plain), "relay-pass-1");
    // Read the right way round, the same text is not the password.
    EXPECT_FALSE(mailDecipher(key, iv, L"DEBAE8B32133F1273D1961B77A40A92D", plain) && text(plain) == "relay-pass-1");
}

TEST(MailCrypt, StoredDefaultDeciphersUnderTheDefaultKey)
{
    MailSecret plain;
    ASSERT_TRUE(mailDecipher(MAIL_KEY_DEFAULT, MAIL_IV_DEFAULT,
                             clockGuidCipherHex(MAIL_CLOCK_GUID_DEFAULT, 34).c_str(), plain));
    EXPECT_FALSE(plain.empty());
    EXPECT_LE(plain.size(), 15u);  // one block with its padding
}

TEST(MailCrypt, WrongKeyOrMalformedTextGivesNoPassword)
{
    const wchar_t* key = L"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
    const wchar_t* iv = L"F0E1D2C3B4A5968778695A4B3C2D1E0F";
    const wchar_t* cipher = L"D29A04A77B1691D3721F33123B8EABED";  // "relay-pass-1"
    const struct {
        const wchar_t* key;
        const wchar_t* iv;
        const wchar_t* cipher;
    } cases[] = {
        {L"1F1E1D1C1B1A191817161514131211100F0E0D0C0B0A09080706050403020100", iv, cipher},  // wrong key
        {L"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E", iv, cipher},    // 31 bytes
        {key, L"F0E1D2C3B4A5968778695A4B3C2D1E", cipher},                                   // 15 bytes
        {key, iv, L"D29A04A77B1691D3721F33123B8EAB"},                                       // 15 bytes
        {key, iv, L"D29A04A77B1691D3721F33123B8EABE"},                                      // odd digits
        {key, iv, L"D29A04A77B1691D3721F33123B8EABEZ"},                                     // not hex
        {key, iv, L""},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        MailSecret plain = "left over";
        EXPECT_FALSE(mailDecipher(c.key, c.iv, c.cipher, plain)) << c.key << " " << c.iv << " " << c.cipher;
        EXPECT_TRUE(plain.empty());
    }
}
