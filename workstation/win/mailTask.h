// mailTask.h - sends one exam e-mail on a worker thread of its own, so that the
// user-interface thread only polls: has it finished, how many percent are done,
// did it complete, what is its true/false result and its error text.
//
// The worker connects to the relay, speaks the SMTP dialogue of mailSmtp over
// mailConnection (STARTTLS with the certificate check before the login), and
// always ends within its time limit: a relay that stops answering makes the
// task end as aborted ("not completed"), never hang.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "workstation/mailSecret.h"

// Status codes of a task; only COMPLETED means the send ran to its end (its
// result then says whether the relay accepted the message).
const int TASK_STATUS_RUNNING = 4;
const int TASK_STATUS_CANCELED = 5;
const int TASK_STATUS_ABORTED = 6;
const int TASK_STATUS_COMPLETED = 7;

// Time limits of a send: connecting to one address, and the whole send from
// connect to QUIT. Tests shorten them.
extern unsigned long mailConnectTimeoutMs;
extern unsigned long mailSendTimeoutMs;

struct MailJob {
    std::wstring host;
    unsigned short port = 587;
    std::string user;
    MailSecret password;    // a move leaves no copy behind
    std::string sender;
    std::string recipient;
    std::string message;    // the whole MIME message
};

struct MailTask {
    MailJob job;
    void* finishedEvent = nullptr;        // event HANDLE, set once when the worker ends
    std::atomic<bool> finished{false};
    std::atomic<int> percentDone{0};
    std::atomic<int> status{TASK_STATUS_RUNNING};
    std::atomic<bool> cancel{false};
    // Written by the worker before `finished`, read after it.
    bool resultBool = false;
    bool closedCleanly = true;
    std::string resultErrorText;
    std::string statusText = "running";

    ~MailTask();
};

// Starts the worker. Null (with the reason in `error`) when it cannot start.
std::shared_ptr<MailTask> mailRunTask(MailJob job, std::string& error);

// Asks a running worker to stop at its next wait; it then ends as cancelled.
void mailCancelTask(MailTask& task);

// "running", "canceled", "aborted" or "completed", with a reason when aborted.
std::string mailTaskStatusText(const MailTask& task);
