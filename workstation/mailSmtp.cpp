// mailSmtp.cpp - the SMTP submission dialogue, one reply at a time.
//
// Reply lines are "ddd-text" (more to come) or "ddd text" (last line). A relay
// is an outside peer: replies are bounded in line length and line count, and
// anything malformed ends the session without another command.
#include "workstation/mailSmtp.h"

#include <algorithm>
#include <cctype>

#include "workstation/mailCodec.h"

static const size_t LONGEST_LINE = 2048;
static const int MOST_REPLY_LINES = 100;
static const size_t LONGEST_ERROR_REPLY = 300;

static char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The reply text with every mention of the sender (the practitioner's own
// address, which relays like to quote back) taken out, in any letter case.
static std::string withoutSender(const std::string& text, const std::string& sender)
{
    if (sender.empty())
        return text;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        bool match = i + sender.size() <= text.size();
        for (size_t k = 0; match && k < sender.size(); ++k)
            match = lowerAscii(text[i + k]) == lowerAscii(sender[k]);
        if (match) {
            out += "(sender)";
            i += sender.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// A reply as it may be shown in a log: printable ASCII, bounded, without the
// sender's address.
static std::string printableReply(const SmtpSession& s)
{
    std::string out;
    for (char c : withoutSender(s.replyText, s.sender)) {
        if (out.size() >= LONGEST_ERROR_REPLY)
            break;
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return std::to_string(s.replyCode) + " " + out;
}

// Nothing more goes out: what is still queued (the password's line among it,
// when the relay's replies ran ahead of the transport) is wiped.
static void closeSession(SmtpSession& s)
{
    s.step = SMTP_CLOSED;
    mailWipe(s.output);
}

static void endSession(SmtpSession& s, const std::string& why)
{
    if (!s.failed && !s.messageAccepted) {
        s.failed = true;
        s.errorText = why;
    }
    closeSession(s);
}

SmtpSession::~SmtpSession()
{
    mailWipe(output);
}

// Room for `more` bytes of output. The output may hold the password's line,
// so it never grows in place (that would free a copy unwiped): it moves to a
// new buffer and the old one is wiped. Its capacity is at least the size of
// a string object, so it is never stored inside the object, and handing it
// out (a swap) passes the buffer on instead of copying its bytes.
static void reserveOutput(SmtpSession& s, size_t more)
{
    size_t need = std::max(s.output.size() + more, sizeof(std::string));
    if (need <= s.output.capacity())
        return;
    std::string grown;
    grown.reserve(need);
    grown.append(s.output);
    mailWipe(s.output);
    s.output.swap(grown);
}

static void send(SmtpSession& s, SmtpStep next, const std::string& command)
{
    reserveOutput(s, command.size() + 2);
    s.output += command;
    s.output += "\r\n";
    s.step = next;
}

// The password's line, encoded straight into the output.
static void sendPassword(SmtpSession& s, SmtpStep next)
{
    reserveOutput(s, (s.password.size() + 2) / 3 * 4 + 2);
    base64Append(s.password.data(), s.password.size(), s.output);
    s.output += "\r\n";
    s.step = next;
}

// The relay refused a step: note why and leave politely with QUIT.
static void refuse(SmtpSession& s, const std::string& why)
{
    s.failed = true;
    s.errorText = why;
    mailWipe(s.output);
    s.quitSent = true;
    send(s, SMTP_QUIT, "QUIT");
}

static std::string upper(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// One line of an EHLO reply after the first: an extension and its parameters.
static void noteExtension(SmtpSession& s, const std::string& line)
{
    std::string ext = upper(line);
    if (ext == "STARTTLS")
        s.offersStartTls = true;
    if (ext.compare(0, 5, "AUTH ") == 0 || ext.compare(0, 5, "AUTH=") == 0) {
        std::string mechanisms = " " + ext.substr(5) + " ";
        if (mechanisms.find(" LOGIN ") != std::string::npos)
            s.offersAuthLogin = true;
    }
}

static void onReply(SmtpSession& s)
{
    int code = s.replyCode;
    switch (s.step) {
    case SMTP_GREETING:
        if (code != 220)
            return refuse(s, "relay greeting: " + printableReply(s));
        return send(s, SMTP_EHLO, "EHLO " + s.heloName);
    case SMTP_EHLO:
        if (code != 250)
            return refuse(s, "EHLO refused: " + printableReply(s));
        if (!s.offersStartTls)
            return refuse(s, "the relay does not offer STARTTLS; nothing was sent");
        return send(s, SMTP_STARTTLS, "STARTTLS");
    case SMTP_STARTTLS:
        if (code != 220)
            return refuse(s, "STARTTLS refused: " + printableReply(s));
        // Whatever came after the 220 in clear text could be an injected reply
        // that would be read as if it came over TLS.
        if (!s.received.empty())
            return endSession(s, "the relay sent data after its STARTTLS reply");
        s.step = SMTP_TLS_HANDSHAKE;
        return;
    case SMTP_EHLO_TLS:
        if (code != 250)
            return refuse(s, "EHLO over TLS refused: " + printableReply(s));
        if (!s.offersAuthLogin)
            return refuse(s, "the relay does not offer AUTH LOGIN");
        return send(s, SMTP_AUTH, "AUTH LOGIN");
    case SMTP_AUTH:
        if (code != 334)
            return refuse(s, "AUTH LOGIN refused: " + printableReply(s));
        return send(s, SMTP_AUTH_USER, base64Encode(s.user.data(), s.user.size()));
    case SMTP_AUTH_USER:
        if (code != 334)
            return refuse(s, "login user name refused: " + printableReply(s));
        return sendPassword(s, SMTP_AUTH_PASSWORD);
    case SMTP_AUTH_PASSWORD:
        if (code != 235)
            return refuse(s, "login refused: " + printableReply(s));
        return send(s, SMTP_MAIL_FROM, "MAIL FROM:<" + s.sender + ">");
    case SMTP_MAIL_FROM:
        if (code != 250)
            return refuse(s, "sender refused: " + printableReply(s));
        return send(s, SMTP_RCPT_TO, "RCPT TO:<" + s.recipient + ">");
    case SMTP_RCPT_TO:
        if (code != 250 && code != 251)
            return refuse(s, "recipient refused: " + printableReply(s));
        return send(s, SMTP_DATA, "DATA");
    case SMTP_DATA:
        if (code != 354)
            return refuse(s, "DATA refused: " + printableReply(s));
        s.step = SMTP_BODY;
        s.bodyHandedOut = 0;
        return;
    case SMTP_BODY:
        // The relay has not had the whole message and its final "." yet, so
        // a 250 cannot be for it: the relay is out of step, nothing more goes.
        if (code == 250)
            return endSession(s, "the relay answered before the whole message was sent: " +
                                     printableReply(s));
        return refuse(s, "message refused: " + printableReply(s));
    case SMTP_BODY_END:
        if (code != 250)
            return refuse(s, "message refused: " + printableReply(s));
        s.messageAccepted = true;
        s.quitSent = true;
        return send(s, SMTP_QUIT, "QUIT");
    case SMTP_QUIT:
        s.quitAnswered = code == 221;
        return closeSession(s);
    case SMTP_TLS_HANDSHAKE:
    case SMTP_CLOSED:
        return;
    }
}

// One whole line (without its line end).
static void onLine(SmtpSession& s, const std::string& line)
{
    if (s.step == SMTP_TLS_HANDSHAKE || s.step == SMTP_CLOSED)
        return endSession(s, "the relay sent data out of turn");
    bool wellFormed = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                      std::isdigit(static_cast<unsigned char>(line[1])) &&
                      std::isdigit(static_cast<unsigned char>(line[2])) &&
                      (line.size() == 3 || line[3] == ' ' || line[3] == '-');
    int code = wellFormed ? std::stoi(line.substr(0, 3)) : 0;
    if (!wellFormed || code < 200 || code > 599 || (s.replyCode != 0 && code != s.replyCode))
        return endSession(s, "malformed reply from the relay");
    if (++s.replyLines > MOST_REPLY_LINES)
        return endSession(s, "overlong reply from the relay");

    std::string text = line.size() > 4 ? line.substr(4) : std::string();
    if (s.replyCode != 0 && (s.step == SMTP_EHLO || s.step == SMTP_EHLO_TLS))
        noteExtension(s, text);
    if (s.replyCode != 0)
        s.replyText += " | ";
    s.replyText += text;
    s.replyCode = code;

    bool last = line.size() == 3 || line[3] == ' ';
    if (!last)
        return;
    onReply(s);
    s.replyCode = 0;
    s.replyLines = 0;
    s.replyText.clear();
}

void smtpReceive(SmtpSession& s, const char* data, size_t size)
{
    if (s.step == SMTP_CLOSED)
        return;
    s.received.append(data, size);
    size_t start = 0;
    for (;;) {
        size_t end = s.received.find('\n', start);
        if (end == std::string::npos)
            break;
        size_t lineEnd = end > start && s.received[end - 1] == '\r' ? end - 1 : end;
        std::string line = s.received.substr(start, lineEnd - start);
        start = end + 1;
        // The STARTTLS check looks at what is left after the 220's line.
        s.received.erase(0, start);
        start = 0;
        onLine(s, line);
        if (s.step == SMTP_CLOSED || s.step == SMTP_TLS_HANDSHAKE)
            return;
    }
    if (s.received.size() > LONGEST_LINE)
        endSession(s, "overlong line from the relay");
}

void smtpTlsStarted(SmtpSession& s)
{
    if (s.step != SMTP_TLS_HANDSHAKE)
        return;
    // What the relay offered before TLS was open to tampering.
    s.offersStartTls = false;
    s.offersAuthLogin = false;
    s.received.clear();
    send(s, SMTP_EHLO_TLS, "EHLO " + s.heloName);
}

void smtpTransportFailed(SmtpSession& s, const std::string& why)
{
    if (s.step == SMTP_CLOSED)
        return;
    endSession(s, why);
}

void smtpConnectionClosed(SmtpSession& s)
{
    if (s.step == SMTP_CLOSED)
        return;
    if (s.step == SMTP_QUIT)
        return closeSession(s);
    endSession(s, "the relay closed the connection");
}

std::string smtpTakeOutput(SmtpSession& s, size_t maxBytes)
{
    if (!s.output.empty()) {
        std::string out;
        out.swap(s.output);
        return out;
    }
    if (s.step == SMTP_BODY) {
        size_t rest = s.dataBlock.size() - s.bodyHandedOut;
        size_t n = rest < maxBytes ? rest : maxBytes;
        std::string out = s.dataBlock.substr(s.bodyHandedOut, n);
        s.bodyHandedOut += n;
        if (s.bodyHandedOut == s.dataBlock.size())
            s.step = SMTP_BODY_END;
        return out;
    }
    return std::string();
}

int smtpPercentDone(const SmtpSession& s)
{
    if (s.messageAccepted)
        return 100;
    switch (s.step) {
    case SMTP_GREETING: return 0;
    case SMTP_EHLO: return 1;
    case SMTP_STARTTLS: return 2;
    case SMTP_TLS_HANDSHAKE: return 3;
    case SMTP_EHLO_TLS: return 4;
    case SMTP_AUTH: return 5;
    case SMTP_AUTH_USER: return 6;
    case SMTP_AUTH_PASSWORD: return 7;
    case SMTP_MAIL_FROM: return 8;
    case SMTP_RCPT_TO: return 9;
    case SMTP_DATA: return 10;
    case SMTP_BODY:
        return s.dataBlock.empty() ? 99
                                   : 10 + static_cast<int>(89.0 * s.bodyHandedOut / s.dataBlock.size());
    case SMTP_BODY_END: return 99;
    case SMTP_QUIT:
    case SMTP_CLOSED: return 0;
    }
    return 0;
}
