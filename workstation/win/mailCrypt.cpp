// mailCrypt.cpp - AES-256-CBC decipherment of the relay password with BCrypt.
// The padding is checked here rather than by BCrypt, so that every platform
// that runs the program judges a wrong key the same way.
#include "workstation/win/mailCrypt.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "workstation/debugPrint.h"
#include "workstation/mailCodec.h"

// Bytes in one AES block: the length of the vector, the unit the cipher text must fill, and the
// largest valid padding value.
static const size_t AES_BLOCK = 16;

// Deciphers data in place with CBC and no padding flag, so the padding bytes stay for the caller
// to check; the vector is taken by value because BCryptDecrypt overwrites the vector buffer it is
// given.
static bool decipherBlocks(const std::vector<uint8_t>& key, std::vector<uint8_t> iv,
                           std::vector<uint8_t>& data)
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_KEY_HANDLE keyHandle = nullptr;
    NTSTATUS status = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0);
    if (status != 0) {
        TsDbg(1, L"BCryptOpenAlgorithmProvider: %08X\n", static_cast<unsigned>(status));
        return false;
    }
    status = BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE,
                               reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                               sizeof(BCRYPT_CHAIN_MODE_CBC), 0);
    if (status == 0) {
        status = BCryptGenerateSymmetricKey(algorithm, &keyHandle, nullptr, 0,
                                            const_cast<PUCHAR>(key.data()),
                                            static_cast<ULONG>(key.size()), 0);
    }
    ULONG written = 0;
    if (status == 0) {
        status = BCryptDecrypt(keyHandle, data.data(), static_cast<ULONG>(data.size()), nullptr,
                               iv.data(), static_cast<ULONG>(iv.size()), data.data(),
                               static_cast<ULONG>(data.size()), &written, 0);
    }
    if (status != 0)
        TsDbg(1, L"mailDecipher: BCrypt %08X\n", static_cast<unsigned>(status));
    if (keyHandle != nullptr)
        BCryptDestroyKey(keyHandle);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    // Succeeds only when every call succeeded and every input byte came back, since nothing is
    // stripped here.
    return status == 0 && written == data.size();
}

bool mailDecipher(const wchar_t* keyHex, const wchar_t* ivHex, const wchar_t* cipherHex,
                  MailSecret& plain)
{
    plain.clear();
    std::vector<uint8_t> key, iv, data;
    bool shapesOk = hexDecode(keyHex, key) && key.size() == 32 && hexDecode(ivHex, iv) &&
                    iv.size() == AES_BLOCK && hexDecode(cipherHex, data) && !data.empty() &&
                    data.size() % AES_BLOCK == 0;
    bool ok = shapesOk && decipherBlocks(key, iv, data);
    if (ok) {
        // The last byte names the pad length and every pad byte must equal it: a block ending in
        // 03 03 03 keeps all but 3 bytes, a full block of 16s is dropped whole, and a last byte of
        // 0 or above 16 fails.
        size_t pad = data.back();
        ok = pad >= 1 && pad <= AES_BLOCK;
        for (size_t i = 0; ok && i < pad; ++i)
            ok = data[data.size() - 1 - i] == pad;
        if (ok)
            plain.assign(reinterpret_cast<const char*>(data.data()), data.size() - pad);
    }
    // Runs on success and failure alike, so neither the key nor any deciphered byte outlives the
    // call.
    SecureZeroMemory(key.data(), key.size());
    SecureZeroMemory(data.data(), data.size());
    return ok;
}
