// The mail connection's TLS handshake against a scripted Schannel, for the
// answers that Wine's Schannel never gives: a relay that asks for an optional
// client certificate. The relay's end is a plain socket on 127.0.0.1 that
// sends one handshake flight and then shuts its sending side, so a read the
// client makes after that flight ends at once instead of waiting; the
// certificate check after the handshake runs on the real platform and finds
// no certificate on the scripted context.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "workstation/win/mailConnection.h"

namespace {

const char FLIGHT[] = "server-hello certificate certificate-request server-hello-done";

struct Answer {
    SECURITY_STATUS status;
    std::string token;  // handed out for the relay
};

struct Call {
    bool first;  // no context yet
    std::wstring target;
    unsigned long flags;
    std::string input;
};

std::vector<Answer> answers;
std::vector<Call> calls;

SECURITY_STATUS SEC_ENTRY scriptedInitialize(PCredHandle, PCtxtHandle context, SEC_WCHAR* target,
                                             unsigned long flags, unsigned long, unsigned long,
                                             PSecBufferDesc input, unsigned long, PCtxtHandle newContext,
                                             PSecBufferDesc output, unsigned long* attributes, PTimeStamp)
{
    Call call{context == nullptr, target != nullptr ? target : L"", flags, ""};
    if (input != nullptr && input->cBuffers > 0 && input->pBuffers[0].BufferType == SECBUFFER_TOKEN) {
        call.input.assign(static_cast<const char*>(input->pBuffers[0].pvBuffer), input->pBuffers[0].cbBuffer);
        // As Schannel does with a record that has not all arrived.
        if (call.input.size() < std::strlen(FLIGHT))
            return SEC_E_INCOMPLETE_MESSAGE;
    }
    calls.push_back(call);
    if (newContext != nullptr)
        *newContext = CtxtHandle{0, 0};  // no real call accepts it
    if (attributes != nullptr)
        *attributes = 0;
    if (calls.size() > answers.size())
        return SEC_E_INTERNAL_ERROR;
    const Answer& answer = answers[calls.size() - 1];
    if (!answer.token.empty() && output != nullptr) {
        void* token = std::malloc(answer.token.size());
        std::memcpy(token, answer.token.data(), answer.token.size());
        output->pBuffers[0].pvBuffer = token;
        output->pBuffers[0].cbBuffer = static_cast<unsigned long>(answer.token.size());
    }
    return answer.status;
}

SECURITY_STATUS SEC_ENTRY freeScriptedToken(void* token)
{
    std::free(token);
    return SEC_E_OK;
}

class MailHandshake : public ::testing::Test {
protected:
    SOCKET listener = INVALID_SOCKET;
    SOCKET relay = INVALID_SOCKET;
    MailConnection c;

    void SetUp() override
    {
        WSADATA wsa;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
        mailInitializeSecurityContextHook = scriptedInitialize;
        mailFreeContextBufferHook = freeScriptedToken;
        calls.clear();
    }

    void TearDown() override
    {
        mailClose(c);
        if (relay != INVALID_SOCKET)
            closesocket(relay);
        if (listener != INVALID_SOCKET)
            closesocket(listener);
        mailInitializeSecurityContextHook = nullptr;
        mailFreeContextBufferHook = nullptr;
        WSACleanup();
    }

    // Connects `c` to a relay's end that has sent FLIGHT and shut its sending side.
    void connectToRelay()
    {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
        c.deadline = GetTickCount64() + 10000;
        std::string error;
        ASSERT_TRUE(mailConnect(c, L"127.0.0.1", ntohs(address.sin_port), 5000, error)) << error;
        relay = accept(listener, nullptr, nullptr);
        ASSERT_NE(relay, INVALID_SOCKET);
        ASSERT_EQ(send(relay, FLIGHT, static_cast<int>(std::strlen(FLIGHT)), 0), static_cast<int>(std::strlen(FLIGHT)));
        ASSERT_EQ(shutdown(relay, SD_SEND), 0);
    }

    // All that the client sent, once it has closed.
    std::string relayReceived()
    {
        mailClose(c);
        std::string all;
        char buffer[1024];
        for (int n; (n = recv(relay, buffer, sizeof buffer, 0)) > 0;)
            all.append(buffer, static_cast<size_t>(n));
        return all;
    }
};

}  // namespace

TEST_F(MailHandshake, RequestForAClientCertificateGoesOnWithoutOne)
{
    const struct {
        const char* what;
        std::vector<Answer> answers;
        const char* error;  // how mailStartTls ends
        const char* sent;   // what reached the relay
    } cases[] = {
        {"the relay asks for a certificate",
         {{SEC_I_CONTINUE_NEEDED, "client-hello"}, {SEC_I_INCOMPLETE_CREDENTIALS, ""},
          {SEC_E_OK, "no-certificate key-exchange finished"}},
         // The handshake is complete: the relay's certificate is checked.
         "the relay showed no certificate", "client-hello" "no-certificate key-exchange finished"},
        {"Schannel still wants credentials",
         {{SEC_I_CONTINUE_NEEDED, "client-hello"}, {SEC_I_INCOMPLETE_CREDENTIALS, ""},
          {SEC_I_INCOMPLETE_CREDENTIALS, ""}},
         "TLS handshake stopped (00090320)", "client-hello"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        answers = k.answers;
        calls.clear();
        connectToRelay();
        if (HasFatalFailure())
            return;
        std::string error;
        EXPECT_FALSE(mailStartTls(c, error));
        EXPECT_EQ(error.compare(0, std::strlen(k.error), k.error), 0) << error;
        EXPECT_EQ(relayReceived(), k.sent);

        // The certificate request comes with the flight; the same flight goes
        // in again, with the flag to go on without a client certificate, and
        // no read (which would have found the relay's side shut) in between.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_TRUE(calls[0].first);
        EXPECT_EQ(calls[0].input, "");
        EXPECT_EQ(calls[1].input, FLIGHT);
        EXPECT_EQ(calls[1].flags & ISC_REQ_USE_SUPPLIED_CREDS, 0u);
        EXPECT_EQ(calls[2].input, FLIGHT);
        EXPECT_EQ(calls[2].flags, calls[1].flags | ISC_REQ_USE_SUPPLIED_CREDS);
        for (const Call& call : calls) {
            EXPECT_EQ(call.target, L"127.0.0.1");
            EXPECT_EQ(call.flags & ISC_REQ_MANUAL_CRED_VALIDATION, ISC_REQ_MANUAL_CRED_VALIDATION);
        }

        closesocket(relay);
        closesocket(listener);
        relay = listener = INVALID_SOCKET;
        c = MailConnection();
    }
}
