// mailConnection.cpp - Winsock connection and Schannel TLS for the mail relay.
//
// The socket is non-blocking; every wait is a select() of at most a fifth of a
// second, so that the deadline and a cancel request are seen promptly.
// Schannel is driven by hand: handshake tokens in and out, TLS records that
// arrive in pieces (SEC_E_INCOMPLETE_MESSAGE) or several at once
// (SECBUFFER_EXTRA), and post-handshake messages (SEC_I_RENEGOTIATE), which are
// fed back into the handshake and never end in clear text.
#include "workstation/win/mailConnection.h"

#include <ws2tcpip.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "workstation/debugPrint.h"

// The longest single select(). Cancel and the deadline are checked between slices, so either is
// seen within 200 ms.
static const DWORD WAIT_SLICE_MS = 200;

// SECURITY_FLAG_IGNORE_CERT_CN_INVALID of the SSL policy's fdwChecks (its
// header is wininet's, which this file does not otherwise need).
static const DWORD IGNORE_CERT_NAME = 0x00001000;

// Formats a message with the code as eight upper-case hex digits, for example "select failed
// (00000005)" for code 5. The text is cut to 159 characters.
static std::string hexCode(const char* what, unsigned long code)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s (%08lX)", what, code);
    return text;
}

// Waits until the socket can be read (or written). False at the deadline, on
// cancel, or when select fails.
static bool waitSocket(MailConnection& c, bool forWrite, ULONGLONG until, std::string& error)
{
    for (;;) {
        if (c.cancel != nullptr && c.cancel->load()) {
            error = "the send was cancelled";
            return false;
        }
        ULONGLONG now = GetTickCount64();
        // The wait ends at whichever comes first, this call's own limit or the whole send's
        // deadline. Example: with 3000 ms left for a connect attempt and a deadline further off,
        // the result is "connection attempt timed out" and timedOut stays false, so mailConnect
        // can try the next address.
        ULONGLONG limit = until < c.deadline ? until : c.deadline;
        if (now >= limit) {
            c.timedOut = now >= c.deadline;
            error = c.timedOut ? "time limit reached" : "connection attempt timed out";
            return false;
        }
        ULONGLONG left = limit - now;
        timeval slice;
        slice.tv_sec = 0;
        // With 50 ms left the slice is 50 000 µs; with more than 200 ms left it is 200 000 µs.
        slice.tv_usec = static_cast<long>((left < WAIT_SLICE_MS ? left : WAIT_SLICE_MS) * 1000);
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(c.socket, &ready);
        fd_set failed;
        FD_ZERO(&failed);
        FD_SET(c.socket, &failed);
        // Winsock ignores the first argument. The socket is also in the exception set so that a
        // failed non-blocking connect ends the wait; true then means only that the socket is ready
        // or failed, and the caller reads SO_ERROR to find out which.
        int n = select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failed, &slice);
        if (n == SOCKET_ERROR) {
            error = hexCode("select failed", WSAGetLastError());
            return false;
        }
        // A result of 0 means the slice ran out with nothing ready, so the loop checks cancel and
        // the deadline again.
        if (n > 0)
            return true;
    }
}

bool mailConnect(MailConnection& c, const std::wstring& host, unsigned short port,
                 unsigned long connectTimeoutMs, std::string& error)
{
    // The host is kept as given: it becomes the TLS target name and what the relay's certificate
    // is checked against.
    c.host = host;
    wchar_t portText[8];
    // A port has at most five digits, which fit in eight characters with the terminator.
    swprintf(portText, 8, L"%u", static_cast<unsigned>(port));
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* addresses = nullptr;
    int rc = GetAddrInfoW(host.c_str(), portText, &hints, &addresses);
    if (rc != 0) {
        error = hexCode("the relay's host name could not be resolved", static_cast<unsigned long>(rc));
        return false;
    }
    // This error stays in place when the list is empty or no socket could be made. Otherwise it is
    // replaced by the last attempt's own error.
    error = "no address of the relay answered";
    for (ADDRINFOW* a = addresses; a != nullptr; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET)
            continue;
        u_long nonBlocking = 1;
        // In non-blocking mode connect returns at once with WSAEWOULDBLOCK, so the wait for the
        // connection goes through waitSocket and its cancel and deadline checks.
        ioctlsocket(s, FIONBIO, &nonBlocking);
        // Stored before waiting because waitSocket selects on c.socket.
        c.socket = s;
        bool connected = connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0;
        if (!connected && WSAGetLastError() == WSAEWOULDBLOCK &&
            waitSocket(c, true, GetTickCount64() + connectTimeoutMs, error)) {
            int soError = 0;
            int size = sizeof soError;
            // Once the socket reports ready, SO_ERROR holds the connect's outcome: 0 means
            // connected.
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &size);
            connected = soError == 0;
            if (!connected)
                error = hexCode("the relay refused the connection", static_cast<unsigned long>(soError));
        }
        if (connected) {
            FreeAddrInfoW(addresses);
            return true;
        }
        closesocket(s);
        c.socket = INVALID_SOCKET;
        // Further addresses are tried only after a per-attempt timeout or a refusal. The overall
        // deadline or a cancel ends the search.
        if (c.timedOut || (c.cancel != nullptr && c.cancel->load()))
            break;
    }
    FreeAddrInfoW(addresses);
    return false;
}

std::string mailLocalAddressLiteral(const MailConnection& c)
{
    sockaddr_storage local{};
    int size = sizeof local;
    char text[INET6_ADDRSTRLEN] = "";
    if (getsockname(c.socket, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
        if (local.ss_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&local)->sin_addr, text, sizeof text);
            return std::string("[") + text + "]";
        }
        if (local.ss_family == AF_INET6) {
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&local)->sin6_addr, text, sizeof text);
            return std::string("[IPv6:") + text + "]";
        }
    }
    return "[127.0.0.1]";
}

static bool sendRaw(MailConnection& c, const char* data, size_t size, std::string& error)
{
    while (size > 0) {
        // Chunks of at most 64 KiB keep the length within send's int argument.
        int chunk = size > 65536 ? 65536 : static_cast<int>(size);
        int n = send(c.socket, data, chunk, 0);
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() != WSAEWOULDBLOCK) {
                error = hexCode("sending to the relay failed", WSAGetLastError());
                return false;
            }
            // When the socket's buffer is full, it waits until the socket is writable again or the
            // overall deadline passes.
            if (!waitSocket(c, true, c.deadline, error))
                return false;
            continue;
        }
        // send may take only part of a chunk, so the position moves by the count actually sent and
        // the rest goes in the next round.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Appends what the socket has; 1 bytes, 0 closed by the relay, -1 failure.
static int receiveRaw(MailConnection& c, std::string& into, std::string& error)
{
    for (;;) {
        char buffer[16384];
        // It returns after the first read that brings any bytes, so callers loop until they have
        // what they need.
        int n = recv(c.socket, buffer, sizeof buffer, 0);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            return 1;
        }
        if (n == 0)
            return 0;
        if (WSAGetLastError() != WSAEWOULDBLOCK) {
            error = hexCode("receiving from the relay failed", WSAGetLastError());
            return -1;
        }
        if (!waitSocket(c, false, c.deadline, error))
            return -1;
    }
}

// With ISC_REQ_ALLOCATE_MEMORY, Schannel allocates each output token, which must be released
// through freeContextBuffer. With ISC_REQ_MANUAL_CRED_VALIDATION, Schannel does not judge the
// relay's certificate; checkRelayCertificate does that after the handshake.
static const DWORD HANDSHAKE_FLAGS = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                                     ISC_REQ_CONFIDENTIALITY | ISC_REQ_EXTENDED_ERROR |
                                     ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                     ISC_REQ_MANUAL_CRED_VALIDATION;

INITIALIZE_SECURITY_CONTEXT_FN_W mailInitializeSecurityContextHook = nullptr;
FREE_CONTEXT_BUFFER_FN mailFreeContextBufferHook = nullptr;

// InitializeSecurityContextW on the connection's credentials, always with the
// relay's host as the target name (SNI and Schannel's session cache).
static SECURITY_STATUS initializeContext(MailConnection& c, CtxtHandle* context, DWORD flags,
                                         SecBufferDesc* input, CtxtHandle* newContext,
                                         SecBufferDesc* output)
{
    INITIALIZE_SECURITY_CONTEXT_FN_W call = mailInitializeSecurityContextHook != nullptr
                                                ? mailInitializeSecurityContextHook
                                                : InitializeSecurityContextW;
    unsigned long returned = 0;
    // The same credentials and target name go with every call. A null context with a newContext
    // starts a handshake; otherwise the call continues c.context.
    return call(&c.credentials, context, const_cast<wchar_t*>(c.host.c_str()), flags, 0, 0, input, 0,
                newContext, output, &returned, nullptr);
}

static void freeContextBuffer(void* buffer)
{
    if (mailFreeContextBufferHook != nullptr)
        mailFreeContextBufferHook(buffer);
    else
        FreeContextBuffer(buffer);
}

// The token is always released and its pointer nulled, even when sending fails, so callers never
// free it a second time.
static bool sendToken(MailConnection& c, SecBuffer& token, std::string& error)
{
    bool ok = true;
    if (token.pvBuffer != nullptr && token.cbBuffer > 0)
        ok = sendRaw(c, static_cast<const char*>(token.pvBuffer), token.cbBuffer, error);
    if (token.pvBuffer != nullptr)
        freeContextBuffer(token.pvBuffer);
    token.pvBuffer = nullptr;
    return ok;
}

// Feeds handshake records from cipherIn (reading more when needed) until
// Schannel reports the handshake complete. Leftover bytes stay in cipherIn.
static bool continueHandshake(MailConnection& c, std::string& error)
{
    DWORD flags = HANDSHAKE_FLAGS;
    // Bytes already buffered, such as those left over after a renegotiate, are fed to Schannel
    // before anything more is read.
    bool needMore = c.cipherIn.empty();
    for (;;) {
        if (needMore) {
            int got = receiveRaw(c, c.cipherIn, error);
            if (got <= 0) {
                if (got == 0)
                    error = "the relay closed the connection during the TLS handshake";
                return false;
            }
        }
        SecBuffer in[2];
        in[0].BufferType = SECBUFFER_TOKEN;
        in[0].cbBuffer = static_cast<unsigned long>(c.cipherIn.size());
        // cipherIn is not empty here: either it already held bytes or receiveRaw just appended
        // some.
        in[0].pvBuffer = &c.cipherIn[0];
        in[1].BufferType = SECBUFFER_EMPTY;
        in[1].cbBuffer = 0;
        in[1].pvBuffer = nullptr;
        SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
        SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
        SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
        SECURITY_STATUS status = initializeContext(c, &c.context, flags, &inDesc, nullptr, &outDesc);
        // The record is still incomplete: the bytes stay in cipherIn, more are appended, and the
        // whole is offered again.
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (out.pvBuffer != nullptr)
                freeContextBuffer(out.pvBuffer);
            needMore = true;
            continue;
        }
        if (status == SEC_I_INCOMPLETE_CREDENTIALS && (flags & ISC_REQ_USE_SUPPLIED_CREDS) == 0) {
            // The relay asked for a client certificate and our credentials
            // have none (SCH_CRED_NO_DEFAULT_CREDS). Schannel consumed none of
            // the input: the same input again, now saying to go on with the
            // credentials as supplied, that is, without a certificate. The
            // relay waits for our answer, so nothing is read meanwhile.
            if (out.pvBuffer != nullptr)
                freeContextBuffer(out.pvBuffer);
            flags |= ISC_REQ_USE_SUPPLIED_CREDS;
            needMore = false;
            continue;
        }
        // A failure may still carry an alert for the relay.
        std::string sendError;
        bool sent = sendToken(c, out, sendError);
        if (FAILED(status)) {
            error = hexCode("TLS handshake failed", static_cast<unsigned long>(status));
            return false;
        }
        if (!sent) {
            error = sendError;
            return false;
        }
        // With SECBUFFER_EXTRA, the last cbBuffer bytes were not consumed and belong to the next
        // record. Example: 500 bytes in and 120 extra means the first 380 are erased.
        if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
            c.cipherIn.erase(0, c.cipherIn.size() - in[1].cbBuffer);
        else
            c.cipherIn.clear();
        if (status == SEC_E_OK)
            return true;
        if (status != SEC_I_CONTINUE_NEEDED) {
            error = hexCode("TLS handshake stopped", static_cast<unsigned long>(status));
            return false;
        }
        // The next round reads from the socket only when nothing is left to feed.
        needMore = c.cipherIn.empty();
    }
}

// The address bytes of a host given as an IPv4 or IPv6 literal; empty for a name.
static std::string ipLiteralBytes(const std::wstring& host)
{
    // These are the address bytes in network order, 4 for IPv4 and 16 for IPv6, in the form the
    // certificate's iPAddress entries use for comparison.
    unsigned char bytes[16];
    if (InetPtonW(AF_INET, host.c_str(), bytes) == 1)
        return std::string(reinterpret_cast<char*>(bytes), 4);
    if (InetPtonW(AF_INET6, host.c_str(), bytes) == 1)
        return std::string(reinterpret_cast<char*>(bytes), 16);
    return std::string();
}

// A relay addressed by IP literal must carry that address among the iPAddress
// entries of its subject alternative names (the SSL policy checks names only).
static bool certificateNamesAddress(PCCERT_CONTEXT certificate, const std::string& address)
{
    // A certificate without a subject alternative name extension cannot name the address, so it is
    // refused.
    PCERT_EXTENSION extension = CertFindExtension(szOID_SUBJECT_ALT_NAME2,
                                                  certificate->pCertInfo->cExtension,
                                                  certificate->pCertInfo->rgExtension);
    if (extension == nullptr)
        return false;
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    // CRYPT_DECODE_ALLOC_FLAG makes the call allocate the decoded structure, which is released
    // with LocalFree below.
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                             extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size))
        return false;
    bool found = false;
    for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS &&
                entry.IPAddress.cbData == address.size() &&
                std::memcmp(entry.IPAddress.pbData, address.data(), address.size()) == 0;
    }
    LocalFree(names);
    return found;
}

// The relay's certificate: a chain to a root the system trusts, fit for server
// authentication, and issued for the host name (or address) we asked for.
static bool checkRelayCertificate(MailConnection& c, std::string& error)
{
    PCCERT_CONTEXT remote = nullptr;
    SECURITY_STATUS status = QueryContextAttributesW(&c.context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &remote);
    if (status != SEC_E_OK || remote == nullptr) {
        error = hexCode("the relay showed no certificate", static_cast<unsigned long>(status));
        return false;
    }
    std::string address = ipLiteralBytes(c.host);
    LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // The chain is built with the certificates the relay sent (the certificate's own store)
    // available as intermediates, and it must allow server authentication.
    bool ok = CertGetCertificateChain(nullptr, remote, nullptr, remote->hCertStore, &chainPara, 0,
                                      nullptr, &chain) != FALSE;
    if (!ok) {
        error = hexCode("the relay's certificate chain could not be built", GetLastError());
    } else {
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
        ssl.cbSize = sizeof ssl;
        ssl.dwAuthType = AUTHTYPE_SERVER;
        // For an address the name part is checked below instead.
        ssl.fdwChecks = address.empty() ? 0 : IGNORE_CERT_NAME;
        ssl.pwszServerName = const_cast<wchar_t*>(c.host.c_str());
        CERT_CHAIN_POLICY_PARA policyPara{};
        policyPara.cbSize = sizeof policyPara;
        policyPara.pvExtraPolicyPara = &ssl;
        CERT_CHAIN_POLICY_STATUS policyStatus{};
        policyStatus.cbSize = sizeof policyStatus;
        ok = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policyPara, &policyStatus) &&
             policyStatus.dwError == 0;
        if (!ok)
            error = hexCode("the relay's certificate was refused", policyStatus.dwError);
        // Not every SSL policy implementation turns every chain fault into an
        // error (a chain that stops short of any root, for one): the chain's own
        // status must be clean as well.
        if (ok && chain->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR) {
            ok = false;
            error = hexCode("the relay's certificate was refused, chain status",
                            chain->TrustStatus.dwErrorStatus);
        }
        if (ok && !address.empty() && !certificateNamesAddress(remote, address)) {
            ok = false;
            error = hexCode("the relay's certificate was refused", static_cast<unsigned long>(CERT_E_CN_NO_MATCH));
        }
        CertFreeCertificateChain(chain);
    }
    // The certificate context obtained from the query is released on every path after it.
    CertFreeCertificateContext(remote);
    return ok;
}

bool mailStartTls(MailConnection& c, std::string& error)
{
    SCHANNEL_CRED credentials{};
    credentials.dwVersion = SCHANNEL_CRED_VERSION;
    // SCH_CRED_NO_DEFAULT_CREDS keeps Schannel from choosing a client certificate by itself.
    // SCH_CRED_MANUAL_CRED_VALIDATION leaves the server's certificate to checkRelayCertificate.
    credentials.dwFlags = SCH_CRED_NO_DEFAULT_CREDS | SCH_CRED_MANUAL_CRED_VALIDATION;
    SECURITY_STATUS status = AcquireCredentialsHandleW(
        nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr, &credentials,
        nullptr, nullptr, &c.credentials, nullptr);
    if (status != SEC_E_OK) {
        error = hexCode("AcquireCredentialsHandle failed", static_cast<unsigned long>(status));
        return false;
    }
    c.haveCredentials = true;

    SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
    // The first call has no context and no input. The only good answer is SEC_I_CONTINUE_NEEDED,
    // with the client's opening message in `out`.
    status = initializeContext(c, nullptr, HANDSHAKE_FLAGS, nullptr, &c.context, &outDesc);
    if (status != SEC_I_CONTINUE_NEEDED) {
        if (out.pvBuffer != nullptr)
            freeContextBuffer(out.pvBuffer);
        error = hexCode("TLS handshake could not start", static_cast<unsigned long>(status));
        return false;
    }
    // Set as soon as the context exists, so that mailClose deletes it even when a later step
    // fails.
    c.haveContext = true;
    // Emptied so that the handshake begins by reading the relay's answer from the socket.
    c.cipherIn.clear();
    if (!sendToken(c, out, error) || !continueHandshake(c, error))
        return false;
    if (!checkRelayCertificate(c, error))
        return false;
    // mailSend needs these sizes to lay out each record's header, data and trailer.
    status = QueryContextAttributesW(&c.context, SECPKG_ATTR_STREAM_SIZES, &c.sizes);
    if (status != SEC_E_OK) {
        error = hexCode("TLS stream sizes unknown", static_cast<unsigned long>(status));
        return false;
    }
    // Only from here on do mailSend and mailReceive go through TLS.
    c.tls = true;
    return true;
}

bool mailSend(MailConnection& c, const std::string& data, std::string& error)
{
    if (!c.tls)
        return sendRaw(c, data.data(), data.size(), error);
    size_t offset = 0;
    std::vector<char> record;
    while (offset < data.size()) {
        size_t n = data.size() - offset;
        // The data is split into records of at most cbMaximumMessage bytes. Example: with a
        // maximum of 16384, 40000 bytes go out as 16384, 16384 and 7232.
        if (n > c.sizes.cbMaximumMessage)
            n = c.sizes.cbMaximumMessage;
        // Header, data and trailer sit in one buffer, and EncryptMessage enciphers the data in
        // place between them.
        record.assign(c.sizes.cbHeader + n + c.sizes.cbTrailer, 0);
        std::copy(data.begin() + offset, data.begin() + offset + n, record.begin() + c.sizes.cbHeader);
        SecBuffer b[4];
        b[0] = {c.sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()};
        b[1] = {static_cast<unsigned long>(n), SECBUFFER_DATA, record.data() + c.sizes.cbHeader};
        b[2] = {c.sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + c.sizes.cbHeader + n};
        b[3] = {0, SECBUFFER_EMPTY, nullptr};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, b};
        SECURITY_STATUS status = EncryptMessage(&c.context, 0, &desc, 0);
        if (status != SEC_E_OK) {
            // Not enciphered: the record still holds the line, maybe the login.
            SecureZeroMemory(record.data(), record.size());
            error = hexCode("TLS encipher failed", static_cast<unsigned long>(status));
            return false;
        }
        // The sizes EncryptMessage wrote back are the ones sent, since the trailer it produces can
        // be shorter than cbTrailer.
        if (!sendRaw(c, record.data(), b[0].cbBuffer + b[1].cbBuffer + b[2].cbBuffer, error))
            return false;
        offset += n;
    }
    return true;
}

int mailReceive(MailConnection& c, std::string& data, std::string& error)
{
    if (!c.tls)
        return receiveRaw(c, data, error);
    for (;;) {
        if (!c.cipherIn.empty()) {
            SecBuffer b[4];
            // All buffered bytes are offered as data. DecryptMessage deciphers in place and marks
            // any bytes beyond the first record as SECBUFFER_EXTRA.
            b[0] = {static_cast<unsigned long>(c.cipherIn.size()), SECBUFFER_DATA, &c.cipherIn[0]};
            for (int i = 1; i < 4; ++i)
                b[i] = {0, SECBUFFER_EMPTY, nullptr};
            SecBufferDesc desc{SECBUFFER_VERSION, 4, b};
            SECURITY_STATUS status = DecryptMessage(&c.context, &desc, 0, nullptr);
            if (status == SEC_E_OK || status == SEC_I_RENEGOTIATE || status == SEC_I_CONTEXT_EXPIRED) {
                // The buffers point into cipherIn: copy out before it changes.
                std::string plain, extra;
                for (int i = 0; i < 4; ++i) {
                    if (b[i].BufferType == SECBUFFER_DATA && b[i].cbBuffer > 0)
                        plain.append(static_cast<const char*>(b[i].pvBuffer), b[i].cbBuffer);
                    if (b[i].BufferType == SECBUFFER_EXTRA && b[i].cbBuffer > 0)
                        extra.assign(static_cast<const char*>(b[i].pvBuffer), b[i].cbBuffer);
                }
                // After the swap, cipherIn holds only the unconsumed bytes, and is empty when
                // there were none.
                c.cipherIn.swap(extra);
                data += plain;
                if (status == SEC_I_CONTEXT_EXPIRED)
                    return plain.empty() ? 0 : 1;
                // The bytes now in cipherIn are the input that continueHandshake feeds first.
                if (status == SEC_I_RENEGOTIATE && !continueHandshake(c, error))
                    return -1;
                if (!plain.empty())
                    return 1;
                // A record with no data for us is not an answer: whatever is left is deciphered,
                // or more is read.
                continue;
            }
            if (status != SEC_E_INCOMPLETE_MESSAGE) {
                error = hexCode("TLS decipher failed", static_cast<unsigned long>(status));
                return -1;
            }
        }
        int got = receiveRaw(c, c.cipherIn, error);
        // Both a closed connection (0) and a failure (-1) are passed through to the caller
        // unchanged.
        if (got <= 0)
            return got;
    }
}

void mailClose(MailConnection& c)
{
    // The closing alert is sent only over a live TLS session on an open socket, and not after the
    // deadline, when any further send would fail.
    if (c.tls && c.haveContext && c.socket != INVALID_SOCKET && !c.timedOut) {
        // close_notify: tell Schannel to shut down and send what it makes.
        DWORD shutdown = SCHANNEL_SHUTDOWN;
        SecBuffer token{sizeof shutdown, SECBUFFER_TOKEN, &shutdown};
        SecBufferDesc tokenDesc{SECBUFFER_VERSION, 1, &token};
        if (ApplyControlToken(&c.context, &tokenDesc) == SEC_E_OK) {
            SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
            SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
            // The result and any send error are ignored: the connection is closed either way.
            initializeContext(c, &c.context, HANDSHAKE_FLAGS, nullptr, nullptr, &outDesc);
            std::string ignored;
            sendToken(c, out, ignored);
        }
    }
    // Each resource is released only when its flag says it exists, and every flag is then cleared,
    // so calling mailClose again does nothing.
    c.tls = false;
    if (c.haveContext)
        DeleteSecurityContext(&c.context);
    c.haveContext = false;
    if (c.haveCredentials)
        FreeCredentialsHandle(&c.credentials);
    c.haveCredentials = false;
    if (c.socket != INVALID_SOCKET)
        closesocket(c.socket);
    c.socket = INVALID_SOCKET;
    c.cipherIn.clear();
}
