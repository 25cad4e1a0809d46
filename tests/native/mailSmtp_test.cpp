// The SMTP submission dialogue against scripted relay replies: what the client
// sends at each step, that credentials never leave before TLS, what ends a
// session, and that replies split anywhere across reads give the same result.
#include <gtest/gtest.h>

#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "tests/common/freedHeapTrace.h"
#include "tests/common/secretTrace.h"
#include "workstation/mailMime.h"
#include "workstation/mailSmtp.h"

namespace {

const char TLS[] = "<tls>";  // the transport's handshake, in place of a reply

SmtpSession newSession()
{
    SmtpSession s;
    s.heloName = "workstation";
    s.user = "exams@orvandel.example";
    s.password = "s3cret!";
    s.sender = "ann@clinic.example";
    s.recipient = "exams@orvandel.example";
    s.dataBlock = smtpDataBlock("Subject: x\r\n\r\n.hidden\r\nbody\r\n");
    return s;
}

std::string drain(SmtpSession& s, size_t piece = 7)
{
    std::string sent;
    for (;;) {
        std::string out = smtpTakeOutput(s, piece);
        if (out.empty())
            return sent;
        sent += out;
    }
}

// Plays the relay: each step is a reply (or the TLS handshake) and what the
// client must have sent in answer. `chunk` splits each reply into reads of
// that many bytes.
struct Step {
    const char* reply;
    std::string sent;
};

void play(SmtpSession& s, const std::vector<Step>& script, size_t chunk = 0)
{
    for (const Step& step : script) {
        std::string reply = step.reply;
        if (reply == TLS) {
            ASSERT_EQ(s.step, SMTP_TLS_HANDSHAKE);
            smtpTlsStarted(s);
        } else if (chunk == 0) {
            smtpReceive(s, reply.data(), reply.size());
        } else {
            for (size_t i = 0; i < reply.size(); i += chunk)
                smtpReceive(s, reply.data() + i, std::min(chunk, reply.size() - i));
        }
        ASSERT_EQ(drain(s), step.sent) << "after " << step.reply;
    }
}

const std::string USER64 = "ZXhhbXNAb3J2YW5kZWwuZXhhbXBsZQ==";  // exams@orvandel.example
const std::string PASS64 = "czNjcmV0IQ==";                      // s3cret!

std::vector<Step> successfulScript()
{
    return {
        {"220 relay.example ESMTP ready\r\n", "EHLO workstation\r\n"},
        {"250-relay.example\r\n250-AUTH PLAIN\r\n250-STARTTLS\r\n250 SIZE 1000\r\n", "STARTTLS\r\n"},
        {"220 go ahead\r\n", ""},
        {TLS, "EHLO workstation\r\n"},
        {"250-relay.example\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n", "AUTH LOGIN\r\n"},
        {"334 VXNlcm5hbWU6\r\n", USER64 + "\r\n"},
        {"334 UGFzc3dvcmQ6\r\n", PASS64 + "\r\n"},
        {"235 2.7.0 Authentication successful\r\n", "MAIL FROM:<ann@clinic.example>\r\n"},
        {"250 OK\r\n", "RCPT TO:<exams@orvandel.example>\r\n"},
        {"250 OK\r\n", "DATA\r\n"},
        {"354 End data with <CR><LF>.<CR><LF>\r\n", "Subject: x\r\n\r\n..hidden\r\nbody\r\n.\r\n"},
        {"250 OK queued\r\n", "QUIT\r\n"},
        {"221 Bye\r\n", ""},
    };
}

}  // namespace

TEST(MailSmtp, SuccessfulSubmissionSendsEveryCommandInOrder)
{
    for (size_t chunk : {size_t(0), size_t(1), size_t(5)}) {
        SmtpSession s = newSession();
        play(s, successfulScript(), chunk);
        EXPECT_EQ(s.step, SMTP_CLOSED);
        EXPECT_TRUE(s.messageAccepted);
        EXPECT_TRUE(s.quitAnswered);
        EXPECT_FALSE(s.failed) << s.errorText;
        EXPECT_EQ(smtpPercentDone(s), 100);
    }
}

TEST(MailSmtp, ProgressRisesWhileTheMessageIsHandedOut)
{
    SmtpSession s = newSession();
    s.dataBlock = smtpDataBlock(std::string(10000, 'x'));
    std::vector<Step> script = successfulScript();
    script.resize(10);  // up to the DATA command
    play(s, script);
    smtpReceive(s, "354 go\r\n", 8);
    int last = smtpPercentDone(s);
    EXPECT_EQ(last, 10);
    size_t total = 0;
    for (;;) {
        std::string piece = smtpTakeOutput(s, 1000);
        if (piece.empty())
            break;
        total += piece.size();
        int now = smtpPercentDone(s);
        EXPECT_GE(now, last);
        last = now;
    }
    EXPECT_EQ(total, s.dataBlock.size());
    EXPECT_EQ(s.step, SMTP_BODY_END);
    EXPECT_EQ(last, 99);
}

TEST(MailSmtp, RelayWithoutStartTlsGetsNoCredentials)
{
    SmtpSession s = newSession();
    play(s, {
                {"220 relay ready\r\n", "EHLO workstation\r\n"},
                // Offers a login in clear, but no STARTTLS.
                {"250-relay\r\n250-AUTH LOGIN PLAIN\r\n250 OK\r\n", "QUIT\r\n"},
                {"221 Bye\r\n", ""},
            });
    EXPECT_TRUE(s.failed);
    EXPECT_FALSE(s.messageAccepted);
    EXPECT_NE(s.errorText.find("STARTTLS"), std::string::npos);
    EXPECT_EQ(s.step, SMTP_CLOSED);
}

TEST(MailSmtp, WhatTheRelayOfferedBeforeTlsIsForgotten)
{
    SmtpSession s = newSession();
    play(s, {
                {"220 ready\r\n", "EHLO workstation\r\n"},
                {"250-relay\r\n250-AUTH LOGIN\r\n250 STARTTLS\r\n", "STARTTLS\r\n"},
                {"220 go\r\n", ""},
                {TLS, "EHLO workstation\r\n"},
                {"250-relay\r\n250 AUTH PLAIN\r\n", "QUIT\r\n"},
            });
    EXPECT_TRUE(s.failed);
    EXPECT_NE(s.errorText.find("AUTH LOGIN"), std::string::npos);
}

TEST(MailSmtp, ClearTextAfterTheStartTlsReplyEndsTheSession)
{
    SmtpSession s = newSession();
    play(s, {
                {"220 ready\r\n", "EHLO workstation\r\n"},
                {"250-relay\r\n250 STARTTLS\r\n", "STARTTLS\r\n"},
                {"220 go\r\n250-injected\r\n", ""},
            });
    EXPECT_EQ(s.step, SMTP_CLOSED);
    EXPECT_TRUE(s.failed);
    smtpTlsStarted(s);  // too late: nothing follows
    EXPECT_EQ(drain(s), "");
}

TEST(MailSmtp, RefusalsEndWithQuitAndTheRelaysReason)
{
    const struct {
        size_t stepsBefore;  // of the successful script
        const char* refusal;
        const char* reason;
    } cases[] = {
        {0, "554 no service\r\n", "relay greeting"},
        {1, "502 no EHLO\r\n", "EHLO refused"},
        {2, "454 TLS not available\r\n", "STARTTLS refused"},
        {5, "504 mechanism unknown\r\n", "AUTH LOGIN refused"},
        {7, "535 5.7.8 Authentication credentials invalid\r\n", "login refused: 535"},
        // Relays often quote the sender; the practitioner's address stays out of the log.
        {8, "553 5.7.1 <Ann@Clinic.Example>: Sender address rejected\r\n", "sender refused: 553"},
        {9, "550 no such user\r\n", "recipient refused"},
        {10, "554 no valid recipients\r\n", "DATA refused"},
        {11, "552 too big\r\n", "message refused"},
    };
    for (const auto& c : cases) {
        SmtpSession s = newSession();
        std::vector<Step> script = successfulScript();
        script.resize(c.stepsBefore);
        play(s, script);
        smtpReceive(s, c.refusal, std::string(c.refusal).size());
        EXPECT_EQ(drain(s), "QUIT\r\n") << c.refusal;
        EXPECT_TRUE(s.failed);
        EXPECT_FALSE(s.messageAccepted);
        EXPECT_NE(s.errorText.find(c.reason), std::string::npos) << s.errorText;
        EXPECT_EQ(s.errorText.find("s3cret"), std::string::npos);
        EXPECT_EQ(s.errorText.find(PASS64), std::string::npos);
        std::string lower(s.errorText);
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(lower.find("ann@clinic.example"), std::string::npos) << s.errorText;
        smtpConnectionClosed(s);
        EXPECT_EQ(s.step, SMTP_CLOSED);
    }
}

TEST(MailSmtp, MalformedRepliesEndTheSessionWithoutAnotherCommand)
{
    const char* const replies[] = {
        "hello\r\n",
        "22\r\n",
        "220x\r\n",
        "999 out of range\r\n",
        "250-first\r\n251 second code differs\r\n",
    };
    for (const char* reply : replies) {
        SmtpSession s = newSession();
        std::vector<Step> script = successfulScript();
        script.resize(1);
        play(s, script);
        smtpReceive(s, reply, std::string(reply).size());
        EXPECT_EQ(s.step, SMTP_CLOSED) << reply;
        EXPECT_TRUE(s.failed);
        EXPECT_EQ(drain(s), "");
    }

    SmtpSession s = newSession();
    std::string endless(5000, 'x');
    smtpReceive(s, endless.data(), endless.size());
    EXPECT_EQ(s.step, SMTP_CLOSED);
    EXPECT_TRUE(s.failed);

    SmtpSession many = newSession();
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += "220-more\r\n";
    smtpReceive(many, lines.data(), lines.size());
    EXPECT_EQ(many.step, SMTP_CLOSED);
}

TEST(MailSmtp, ConnectionLossIsAFailureExceptAfterQuit)
{
    SmtpSession s = newSession();
    std::vector<Step> script = successfulScript();
    script.resize(4);
    play(s, script);
    smtpConnectionClosed(s);
    EXPECT_TRUE(s.failed);
    EXPECT_EQ(s.step, SMTP_CLOSED);

    SmtpSession done = newSession();
    script = successfulScript();
    script.pop_back();  // no 221
    play(done, script);
    smtpConnectionClosed(done);
    EXPECT_FALSE(done.failed);
    EXPECT_TRUE(done.messageAccepted);
    EXPECT_FALSE(done.quitAnswered);

    SmtpSession lost = newSession();
    smtpTransportFailed(lost, "certificate not trusted");
    EXPECT_TRUE(lost.failed);
    EXPECT_EQ(lost.errorText, "certificate not trusted");
    smtpTransportFailed(lost, "second reason");
    EXPECT_EQ(lost.errorText, "certificate not trusted");
}

TEST(MailSmtp, TlsStartOutOfTurnIsIgnored)
{
    SmtpSession s = newSession();
    smtpTlsStarted(s);
    EXPECT_EQ(s.step, SMTP_GREETING);
    EXPECT_EQ(drain(s), "");
}

TEST(MailSmtp, EmptyPasswordIsSentAsAnEmptyLine)
{
    SmtpSession s = newSession();
    s.password.clear();
    std::vector<Step> script = successfulScript();
    script[6].sent = "\r\n";
    script.resize(8);
    play(s, script);
    EXPECT_EQ(s.step, SMTP_MAIL_FROM);
}

// A session placed in `storage`, so that its bytes can be searched once it is
// destroyed, played through the user name of AUTH LOGIN.
static SmtpSession* sessionAfterTheUserName(void* storage)
{
    SmtpSession* s = new (storage) SmtpSession(newSession());
    std::vector<Step> script = successfulScript();
    script.resize(6);
    play(*s, script);
    return s;
}

TEST(MailSmtp, NoCopyOfThePasswordOrItsLineStaysInTheSession)
{
    const struct {
        const char* what;
        const char* replies;  // after AUTH LOGIN and the user name
        const char* sent;
    } cases[] = {
        {"password line handed out", "334 UGFzc3dvcmQ6\r\n", "czNjcmV0IQ==\r\n"},
        {"password line dropped by a malformed reply", "334 UGFzc3dvcmQ6\r\nbogus\r\n", ""},
    };
    for (const auto& c : cases) {
        alignas(SmtpSession) unsigned char storage[sizeof(SmtpSession)];
        SmtpSession* s = sessionAfterTheUserName(storage);
        smtpReceive(*s, c.replies, std::string(c.replies).size());
        EXPECT_EQ(drain(*s), c.sent) << c.what;
        EXPECT_FALSE(holdsPartOf(storage, sizeof storage, PASS64)) << c.what;
        s->~SmtpSession();
        EXPECT_FALSE(holdsPartOf(storage, sizeof storage, "s3cret!")) << c.what;
        EXPECT_FALSE(holdsPartOf(storage, sizeof storage, PASS64)) << c.what;
    }
}

// The relay's replies to the whole login and submission may arrive in one
// read, before anything queued was handed out; and the transport may drop a
// session at any step. However it ends, the queued commands, the password's
// line among them, are wiped, in the output and in any storage given back.
TEST(MailSmtp, TheLoginLineQueuedWhenTheSessionEndsIsWiped)
{
    const char allReplies[] =
        "334 UGFzc3dvcmQ6\r\n235 2.7.0 Authentication successful\r\n250 OK\r\n250 OK\r\n"
        "354 End data with <CR><LF>.<CR><LF>\r\n250 OK queued\r\n";
    const struct {
        const char* what;
        std::string replies;  // after the user name, in one read
        bool relayCloses;     // then the relay closes the connection
        bool ended;           // the session has ended before it is destroyed
    } cases[] = {
        {"every reply through 221", std::string(allReplies) + "221 Bye\r\n", false, true},
        {"every reply, then the relay closes", allReplies, true, true},
        {"destroyed with the password line queued", "334 UGFzc3dvcmQ6\r\n", false, false},
    };
    for (const auto& c : cases) {
        alignas(SmtpSession) unsigned char storage[sizeof(SmtpSession)];
        SmtpSession* s = sessionAfterTheUserName(storage);

        FreedSecretWatch freed(PASS64);
        smtpReceive(*s, c.replies.data(), c.replies.size());
        if (c.relayCloses)
            smtpConnectionClosed(*s);
        ASSERT_EQ(s->step == SMTP_CLOSED, c.ended) << c.what;
        if (c.ended) {
            EXPECT_TRUE(s->output.empty()) << c.what;
            EXPECT_FALSE(holdsPartOf(s->output.data(), s->output.capacity(), PASS64)) << c.what;
        }
        s->~SmtpSession();
        EXPECT_FALSE(holdsPartOf(storage, sizeof storage, "s3cret!")) << c.what;
        EXPECT_FALSE(holdsPartOf(storage, sizeof storage, PASS64)) << c.what;
        EXPECT_FALSE(freed.sawSecret()) << c.what << ": freed unwiped";
    }
    EXPECT_TRUE(freedHeapIsWatched()) << "storage given back was not checked in this build";
}

// The relay can only accept a message it has had whole, its final "." line
// included: a 250 that comes while the message is still being handed out ends
// the send as a failure, and no more of the message goes out.
TEST(MailSmtp, OnlyAReplyAfterTheWholeMessageAcceptsIt)
{
    const SmtpSession sample = newSession();
    const size_t whole = sample.dataBlock.size();
    ASSERT_EQ(sample.dataBlock.substr(whole - 5), "\r\n.\r\n");
    const struct {
        const char* what;
        size_t handedOut;  // bytes of the message handed out before the 250
        bool accepted;
    } cases[] = {
        {"none of the message", 0, false},
        {"part of the message", whole / 2, false},
        {"all but the final dot line", whole - 3, false},
        {"the whole message", whole, true},
    };
    for (const auto& c : cases) {
        SmtpSession s = newSession();
        std::vector<Step> script = successfulScript();
        script.resize(10);  // up to the DATA command
        play(s, script);
        smtpReceive(s, "354 go\r\n", 8);
        if (c.handedOut > 0) {
            EXPECT_EQ(smtpTakeOutput(s, c.handedOut), s.dataBlock.substr(0, c.handedOut)) << c.what;
        }
        const std::string accepted = "250 2.0.0 OK queued\r\n";
        smtpReceive(s, accepted.data(), accepted.size());
        EXPECT_EQ(s.messageAccepted, c.accepted) << c.what;
        EXPECT_EQ(s.failed, !c.accepted) << c.what;
        EXPECT_EQ(drain(s), c.accepted ? "QUIT\r\n" : "") << c.what;
        if (!c.accepted) {
            EXPECT_EQ(s.step, SMTP_CLOSED) << c.what;
            EXPECT_NE(s.errorText.find("250 2.0.0 OK queued"), std::string::npos) << c.what << ": " << s.errorText;
        }
    }
}
