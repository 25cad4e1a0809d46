// mailConnection.h - one TCP connection to the mail relay over Winsock, which
// can be turned into TLS in place (STARTTLS) with Schannel.
//
// The relay's certificate is checked by us after the handshake against the
// system's trust store, for server authentication and for the relay's host
// name (the name we connected to, also sent as SNI); a certificate that fails
// ends the connection before any byte of ours is enciphered. Every wait is
// bounded by the connection's deadline and can be cut short by `cancel`.
#pragma once

#include <winsock2.h>
#include <windows.h>
#define SECURITY_WIN32
#include <security.h>
#include <schannel.h>

#include <atomic>
#include <string>

struct MailConnection {
    SOCKET socket = INVALID_SOCKET;
    ULONGLONG deadline = 0;              // GetTickCount64 value; nothing waits past it
    const std::atomic<bool>* cancel = nullptr;
    bool timedOut = false;               // a wait reached the deadline

    std::wstring host;                   // the relay's name as configured
    bool tls = false;                    // every byte now goes through Schannel
    CredHandle credentials{};
    bool haveCredentials = false;
    CtxtHandle context{};
    bool haveContext = false;
    SecPkgContext_StreamSizes sizes{};
    std::string cipherIn;                // received TLS records not yet deciphered
};

// The Schannel calls of the handshake, behind seams so that a test can play
// Schannel's part (Wine's never asks for a client certificate, as Windows does
// when a relay requests one): null, the default, is the platform's function.
extern INITIALIZE_SECURITY_CONTEXT_FN_W mailInitializeSecurityContextHook;
extern FREE_CONTEXT_BUFFER_FN mailFreeContextBufferHook;

// Resolves the host and connects to the first address that answers within
// connectTimeoutMs (and before the deadline). False with a reason otherwise.
bool mailConnect(MailConnection& c, const std::wstring& host, unsigned short port,
                 unsigned long connectTimeoutMs, std::string& error);

// The local end's address as an EHLO literal, e.g. "[192.0.2.7]".
std::string mailLocalAddressLiteral(const MailConnection& c);

// Sends all bytes (enciphered once TLS runs).
bool mailSend(MailConnection& c, const std::string& data, std::string& error);

// Waits for bytes from the relay and appends them (deciphered once TLS runs).
// 1: bytes arrived; 0: the relay closed the connection; -1: failure (see error).
int mailReceive(MailConnection& c, std::string& data, std::string& error);

// Runs the TLS handshake as a client and checks the relay's certificate.
bool mailStartTls(MailConnection& c, std::string& error);

// Ends TLS politely (best effort) and closes the socket. Safe to call twice.
void mailClose(MailConnection& c);
