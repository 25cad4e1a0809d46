// mailSmtp.h - the client side of one SMTP submission as a state machine over
// a byte stream: greeting, EHLO, STARTTLS, EHLO again on the protected
// channel, AUTH LOGIN, MAIL FROM, RCPT TO, DATA, the message, QUIT.
//
// It owns no socket. The transport feeds it what the relay sent (already
// deciphered once TLS runs), sends what smtpTakeOutput hands out, and performs
// the TLS handshake when the session stands at SMTP_TLS_HANDSHAKE, then calls
// smtpTlsStarted. Credentials can only be sent from the steps after
// smtpTlsStarted, and a relay that does not offer STARTTLS ends the session
// with a failure: the login never travels in clear text.
#pragma once

#include <cstddef>
#include <string>

#include "workstation/mailSecret.h"

enum SmtpStep {
    SMTP_GREETING,       // waiting for 220
    SMTP_EHLO,           // EHLO sent in clear
    SMTP_STARTTLS,       // STARTTLS sent
    SMTP_TLS_HANDSHAKE,  // the transport must start TLS now
    SMTP_EHLO_TLS,       // EHLO sent again over TLS
    SMTP_AUTH,           // AUTH LOGIN sent
    SMTP_AUTH_USER,      // user name sent
    SMTP_AUTH_PASSWORD,  // password sent
    SMTP_MAIL_FROM,
    SMTP_RCPT_TO,
    SMTP_DATA,
    SMTP_BODY,           // handing out the message
    SMTP_BODY_END,       // message handed out, waiting for its 250
    SMTP_QUIT,           // QUIT sent
    SMTP_CLOSED          // nothing more to send or read
};

struct SmtpSession {
    // What to send; set before the first byte arrives.
    std::string heloName;
    std::string user;
    MailSecret password;       // sent only base64-encoded, after TLS
    std::string sender;
    std::string recipient;
    std::string dataBlock;     // smtpDataBlock of the message

    // Progress.
    SmtpStep step = SMTP_GREETING;
    std::string received;      // bytes not yet making a whole line
    int replyCode = 0;         // of the reply being read, 0 between replies
    std::string replyText;     // its lines, joined by " | "
    int replyLines = 0;
    std::string output;        // commands not yet handed out; wiped, never
                               // left behind, as it may hold the password
    size_t bodyHandedOut = 0;
    bool offersStartTls = false;
    bool offersAuthLogin = false;

    // Outcome.
    bool messageAccepted = false;  // the relay answered 250 to the message
    bool quitSent = false;         // QUIT was queued for the relay
    bool quitAnswered = false;     // the relay answered 221 to QUIT
    bool failed = false;
    std::string errorText;         // why it failed, for the log; never a secret

    ~SmtpSession();                // wipes the output
};

// Bytes that arrived from the relay. Whole replies move the session on.
void smtpReceive(SmtpSession& session, const char* data, size_t size);

// The transport finished the TLS handshake and checked the relay's certificate
// and host name. Forgets what the relay offered in clear text and sends EHLO.
void smtpTlsStarted(SmtpSession& session);

// The transport lost the connection or the handshake failed: the session ends
// as failed with this text (unless it had already ended).
void smtpTransportFailed(SmtpSession& session, const std::string& why);

// The relay closed the connection. After QUIT this is the normal end.
void smtpConnectionClosed(SmtpSession& session);

// Up to maxBytes of what is to be sent next (commands, then the message in
// pieces). Empty when the session waits for the relay.
std::string smtpTakeOutput(SmtpSession& session, size_t maxBytes);

// 0 to 100: how far the submission has come (the message's share by bytes).
int smtpPercentDone(const SmtpSession& session);
