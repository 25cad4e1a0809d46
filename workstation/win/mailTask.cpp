// mailTask.cpp - the worker thread of one exam e-mail.
#include "workstation/win/mailTask.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "workstation/debugPrint.h"
#include "workstation/mailMime.h"
#include "workstation/mailSecret.h"
#include "workstation/mailSmtp.h"
#include "workstation/win/mailConnection.h"

unsigned long mailConnectTimeoutMs = 30000;
unsigned long mailSendTimeoutMs = 120000;

// Most bytes handed to one send, so a long message goes out in pieces and the percentage can rise
// between them.
static const size_t SEND_PIECE = 16384;

MailTask::~MailTask()
{
    if (finishedEvent != nullptr)
        CloseHandle(finishedEvent);
}

// Only ever raises the percentage, so a poller never sees it fall.
static void noteProgress(MailTask& task, const SmtpSession& session)
{
    int now = smtpPercentDone(session);
    if (now > task.percentDone.load())
        task.percentDone.store(now);
}

// Runs the dialogue until the session ends or the connection fails.
static void converse(MailTask& task, MailConnection& c, SmtpSession& s)
{
    std::string error;
    // Pending output goes first, the handshake starts only when no output waits, and only then is
    // the relay's answer awaited; each failure hands its reason to the session and ends the loop.
    while (s.step != SMTP_CLOSED) {
        std::string out = smtpTakeOutput(s, SEND_PIECE);
        if (!out.empty()) {
            bool sent = mailSend(c, out, error);
            mailWipe(out);  // may have held the login
            if (!sent)
                return smtpTransportFailed(s, error);
            noteProgress(task, s);
            continue;
        }
        if (s.step == SMTP_TLS_HANDSHAKE) {
            if (!mailStartTls(c, error))
                return smtpTransportFailed(s, error);
            smtpTlsStarted(s);
            continue;
        }
        std::string in;
        int got = mailReceive(c, in, error);
        if (got < 0)
            return smtpTransportFailed(s, error);
        if (got == 0)
            return smtpConnectionClosed(s);
        smtpReceive(s, in.data(), in.size());
        noteProgress(task, s);
    }
}

// Takes its own share of the task, so the task stays alive while the worker runs even if the
// caller lets go of it.
static void workerMain(std::shared_ptr<MailTask> task)
{
    MailJob& job = task->job;
    SmtpSession s;
    s.user = job.user;
    s.password = std::move(job.password);
    s.sender = job.sender;
    s.recipient = job.recipient;
    s.dataBlock = smtpDataBlock(job.message);
    job.message.clear();

    MailConnection c;
    // One deadline for the whole send, from connect to QUIT, shared by every wait in the
    // connection.
    c.deadline = GetTickCount64() + mailSendTimeoutMs;
    c.cancel = &task->cancel;
    WSADATA wsa;
    int started = WSAStartup(MAKEWORD(2, 2), &wsa);
    std::string error;
    if (started != 0) {
        smtpTransportFailed(s, "Winsock could not start");
    } else if (!mailConnect(c, job.host, job.port, mailConnectTimeoutMs, error)) {
        smtpTransportFailed(s, error);
    } else {
        s.heloName = mailLocalAddressLiteral(c);
        converse(*task, c, s);
    }
    // Close runs on every path, and Winsock is released only when it started.
    mailClose(c);
    if (started == 0)
        WSACleanup();
    s.password.clear();

    // A message the relay accepted counts as sent even when the time ran out
    // while waiting for the answer to QUIT.
    if (s.messageAccepted) {
        task->status = TASK_STATUS_COMPLETED;
        task->statusText = "completed";
        task->resultBool = true;
        task->closedCleanly = s.quitAnswered;
    } else if (c.timedOut) {
        task->status = TASK_STATUS_ABORTED;
        task->statusText = "aborted (time limit reached)";
        task->resultErrorText = s.errorText;
    } else if (task->cancel.load()) {
        task->status = TASK_STATUS_CANCELED;
        task->statusText = "canceled";
        task->resultErrorText = s.errorText;
    } else {
        task->status = TASK_STATUS_COMPLETED;
        task->statusText = "completed";
        task->resultBool = false;
        task->resultErrorText = s.errorText;
        // A session that never sent QUIT counts as cleanly closed.
        task->closedCleanly = !s.quitSent || s.quitAnswered;
    }
    // finished is stored after every result field, so a reader that sees it true also sees them;
    // the event is set last.
    task->finished = true;
    SetEvent(task->finishedEvent);
}

std::shared_ptr<MailTask> mailRunTask(MailJob job, std::string& error)
{
    std::shared_ptr<MailTask> task = std::make_shared<MailTask>();
    task->job = std::move(job);
    // Manual reset, initially unset: once the worker sets it, every later wait returns at once.
    task->finishedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (task->finishedEvent == nullptr) {
        error = "the task's event could not be created";
        return nullptr;
    }
    try {
        // The thread holds its own copy of the pointer, so after detaching, the task stays owned
        // by both sides until each lets go.
        std::thread(workerMain, task).detach();
    } catch (const std::system_error& e) {
        error = std::string("the task's thread could not start: ") + e.what();
        return nullptr;
    }
    return task;
}

void mailCancelTask(MailTask& task)
{
    task.cancel = true;
}

std::string mailTaskStatusText(const MailTask& task)
{
    if (!task.finished.load())
        return "running";
    return task.statusText;
}
