// libFuzzer target for the SMTP submission dialogue: whatever a relay sends,
// in whatever pieces it arrives, the session must stay defined, and nothing of
// the login (the AUTH LOGIN command, the user name or the password, in clear
// or in base64) may be handed out before the TLS step has been taken.
//
// The input drives a transport, one record at a time; each record starts with
// a control byte c:
//   c 0x00..0x7F  the next c + 1 bytes (or what is left) arrive from the relay
//   c 0x80..0xBF  the transport sends what is queued, in pieces of
//                 (c & 0x3F) + 1 bytes
//   c 0xC0..0xFF  by c & 3: 0 a TLS handshake out of turn (to be ignored),
//                 1 the relay closes the connection, 2 the connection is lost,
//                 3 the transport sends what is queued in one piece
// Whenever the session asks for TLS, the transport first sends what is
// queued (in clear) and then takes the TLS step. At the end of the input it
// sends what is queued and the relay closes the connection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "workstation/mailCodec.h"
#include "workstation/mailMime.h"
#include "workstation/mailSmtp.h"

namespace {

const char USER[] = "exams@orvandel.example";
const char PASSWORD[] = "s3cret-Pa55!";

struct Transport {
    SmtpSession session;
    bool tlsStarted = false;
    std::string clearText;  // everything handed out before the TLS step
};

std::string upper(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

// In clear, only the steps before TLS may have been sent, and none of the
// login. Checked on everything handed out so far, so that a secret split
// across pieces is still found.
void checkClearText(const Transport& t)
{
    static const std::string user64 = base64Encode(USER, sizeof USER - 1);
    static const std::string password64 = base64Encode(PASSWORD, sizeof PASSWORD - 1);
    const std::string& clear = t.clearText;
    if (upper(clear).find("AUTH") != std::string::npos || clear.find(user64) != std::string::npos ||
        clear.find(password64) != std::string::npos || clear.find(PASSWORD) != std::string::npos)
        std::abort();
    size_t start = 0;
    for (size_t end; (end = clear.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = clear.substr(start, end - start);
        if (line != "EHLO workstation" && line != "STARTTLS" && line != "QUIT")
            std::abort();
    }
}

void send(Transport& t, size_t piece)
{
    for (;;) {
        std::string out = smtpTakeOutput(t.session, piece);
        if (out.empty())
            break;
        if (!t.tlsStarted) {
            t.clearText += out;
            checkClearText(t);
        }
    }
}

void takeTlsWhenAsked(Transport& t)
{
    if (t.session.step != SMTP_TLS_HANDSHAKE)
        return;
    send(t, 64);
    t.tlsStarted = true;
    smtpTlsStarted(t.session);
}

void checkOutcome(const Transport& t)
{
    const SmtpSession& s = t.session;
    const int percent = smtpPercentDone(s);
    if (percent < 0 || percent > 100)
        std::abort();
    // A message can only be accepted after the login, which needs TLS, and
    // a session never reports both a success and a failure.
    if (s.messageAccepted && (!t.tlsStarted || s.failed))
        std::abort();
    // Nor before the whole message was handed out.
    if (s.messageAccepted && s.bodyHandedOut != s.dataBlock.size())
        std::abort();
    // An ended session keeps nothing queued: it may have held the login.
    if (s.step == SMTP_CLOSED && !s.output.empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Transport t;
    t.session.heloName = "workstation";
    t.session.user = USER;
    t.session.password = PASSWORD;
    t.session.sender = "ann@clinic.example";
    t.session.recipient = USER;
    t.session.dataBlock = smtpDataBlock("Subject: exam\r\n\r\n.line\r\nbody\r\n");

    size_t i = 0;
    while (i < size) {
        const uint8_t c = data[i++];
        if (c < 0x80) {
            size_t n = static_cast<size_t>(c) + 1;
            if (n > size - i)
                n = size - i;
            // An exact-size copy, so that the address sanitizer sees any read
            // past the piece.
            const std::string piece(reinterpret_cast<const char*>(data + i), n);
            i += n;
            smtpReceive(t.session, piece.data(), piece.size());
        } else if (c < 0xC0) {
            send(t, static_cast<size_t>(c & 0x3F) + 1);
        } else {
            switch (c & 3) {
            case 0:
                smtpTlsStarted(t.session);
                break;
            case 1:
                smtpConnectionClosed(t.session);
                break;
            case 2:
                smtpTransportFailed(t.session, "connection lost");
                break;
            default:
                send(t, 1 << 16);
                break;
            }
        }
        takeTlsWhenAsked(t);
        checkOutcome(t);
    }
    send(t, 1 << 16);
    smtpConnectionClosed(t.session);
    send(t, 1 << 16);
    checkOutcome(t);
    return 0;
}
