// sendEmail.cpp - dlgSendEmail and sendExamEmail: the practitioner's fields,
// the message with the exam file attached, the send on the mail worker and its
// result box.
//
// What the practitioner and the patient typed is not written to the debug
// output at level 1 (only at the silent level 0), and neither the stored nor
// the deciphered relay password is ever written: only their lengths.
#include "workstation/win/sendEmail.h"

#include <wininet.h>
#include <bcrypt.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/mailCodec.h"
#include "workstation/mailMime.h"
#include "workstation/mailSettings.h"
#include "workstation/mailText.h"
#include "workstation/settings.h"
#include "workstation/win/mailCrypt.h"
#include "workstation/win/mailTask.h"
#include "workstation/win/messageBox.h"
#include "workstation/win/placeDialog.h"
#include "workstation/win/uiWait.h"

// Field limits in characters, not counting the terminating zero; the edit controls, dialogText and
// the copies back after a send all use them.
static const int NAME_CHARS = 63;
static const int ADDRESS_CHARS = 127;
static const int PHONE_CHARS = 23;
static const int NOTE_CHARS = 199;

// A public address that answers quickly wherever the internet is reachable.
static const wchar_t PROBE_URL[] = L"http://www.msftconnecttest.com/connecttest.txt";

static const wchar_t CAPTION_STATUS[] = L"Send Email Status";
static const wchar_t CAPTION_ERROR[] = L"Error";

// Exam files are tens of kilobytes; anything near this is not an exam.
static const LONGLONG LARGEST_ATTACHMENT = 64LL * 1024 * 1024;

// The extra time the user-interface thread gives the worker beyond its own
// limit before it stops waiting.
static const ULONGLONG WAIT_MARGIN_MS = 15000;

SentMailJobHook sentMailJobHook = nullptr;

// The buffer holds chars characters plus a zero, so longer text is cut at chars; an empty control
// gives an empty string.
static std::wstring dialogText(HWND hDlg, int id, int chars)
{
    std::vector<wchar_t> buffer(static_cast<size_t>(chars) + 1, 0);
    GetDlgItemTextW(hDlg, id, buffer.data(), chars + 1);
    return buffer.data();
}

// Always returns false, so a caller rejects a field and keeps the dialog open in a single return;
// format needs exactly one %ls for the field name.
static bool fieldRejected(HWND hDlg, const wchar_t* format, const wchar_t* field, int id)
{
    wchar_t text[128];
    swprintf(text, 128, format, field);
    appMessageBox(hDlg, text, CAPTION_ERROR, MB_ICONERROR | MB_OK);
    SetFocus(GetDlgItem(hDlg, id));
    return false;
}

// Two hex digits per byte, high half first: bytes 0x3A and 0xF0 give "3af0", so 16 bytes give 32
// characters.
static std::string randomHex(size_t bytes)
{
    std::vector<unsigned char> random(bytes);
    BCryptGenRandom(nullptr, random.data(), static_cast<ULONG>(bytes), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : random) {
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

// Bias is UTC minus local time in minutes, so the offset passed is its negation: Bias 300 with
// daylight bias -60 gives 240, an offset of -240. An unreadable zone gives offset 0.
static std::string localDateText()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    TIME_ZONE_INFORMATION zone;
    DWORD which = GetTimeZoneInformation(&zone);
    long bias = zone.Bias;
    if (which == TIME_ZONE_ID_DAYLIGHT)
        bias += zone.DaylightBias;
    else if (which == TIME_ZONE_ID_STANDARD)
        bias += zone.StandardBias;
    else if (which == TIME_ZONE_ID_INVALID)
        bias = 0;
    return rfc5322Date(now.wYear, now.wMonth, now.wDay, now.wDayOfWeek, now.wHour, now.wMinute,
                       now.wSecond, static_cast<int>(-bias));
}

// The size is checked before any allocation, so a file over LARGEST_ATTACHMENT is refused unread;
// a short read fails, and an empty file succeeds with no bytes.
static bool readAttachment(const std::wstring& path, std::vector<uint8_t>& bytes, std::string& error)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        char text[96];
        std::snprintf(text, sizeof text, "AddFileAttachment: the exam file cannot be opened (%08lX)",
                      GetLastError());
        error = text;
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= LARGEST_ATTACHMENT;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty() ||
             (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
              read == bytes.size());
    }
    CloseHandle(file);
    if (!ok)
        error = "AddFileAttachment: the exam file cannot be read";
    return ok;
}

// Steps 7 to 9: the relay password, the job and the message. False, with the
// reason logged, when the message cannot be made.
static bool prepareJob(const std::wstring& subject, const std::wstring& body, const std::wstring& sender,
                       const std::wstring& attachPath, MailJob& job)
{
    // The stored cipher text comes from clockGuid and is deciphered with the stored key and IV
    // into job.password; a failure is only logged and the job carries on.
    std::wstring cipherHex = clockGuidCipherHex(clockGuid, CLOCK_GUID_CHARS);
    TsDbg(1, L"Clock GUID: %d characters\n", static_cast<int>(cipherHex.size()));
    if (!mailDecipher(mailKeyHex, mailIvHex, cipherHex.c_str(), job.password))
        TsDbg(1, L"DecryptStringENC: the stored password does not decipher\n");
    TsDbg(1, L"SMTP password: %d characters\n", static_cast<int>(job.password.size()));

    job.host = mailRelayHost;
    job.port = mailPortNumber(mailRelayPort);
    std::wstring mailbox = mailServiceMailbox;
    // A relay setting that cannot be used ends the send before the exam file is read.
    if (!isSingleMailAddress(mailbox) || job.host.empty() || job.port == 0) {
        TsDbg(1, L"%hs\n", "the relay host, port or service mailbox setting is not usable");
        return false;
    }
    // The service mailbox is both the login and the recipient; the practitioner's address is only
    // the sender.
    job.user = wideToUtf8(mailbox);
    job.recipient = job.user;
    job.sender = wideToUtf8(sender);

    std::vector<uint8_t> file;
    std::string error;
    if (!readAttachment(attachPath, file, error)) {
        TsDbg(1, L"%hs\n", error.c_str());
        return false;
    }
    MimeMessage message;
    message.from = job.sender;
    message.to = job.recipient;
    message.subject = subject;
    message.htmlBody = body;
    message.attachmentName = fileBaseName(attachPath);
    message.attachment = file.data();
    message.attachmentSize = file.size();
    message.date = localDateText();
    message.messageId = "<" + randomHex(16) + job.sender.substr(job.sender.find('@')) + ">";
    // The random part makes it unlikely that the boundary line also occurs in the body or the
    // attachment.
    message.boundary = "=_Kelvo_" + randomHex(16);
    // message.attachment points into the local vector file, so the message has to be built before
    // prepareJob returns.
    job.message = buildMimeMessage(message);
    return true;
}

// Step 12: polls the task every 100 ms, logging the progress, while still
// serving what other threads send to this one. Gives up (and cancels) when
// the worker has overrun its own time limit.
static void waitForTask(MailTask& task)
{
    // With mailSendTimeoutMs 30000 the deadline lies 45 seconds ahead; past it the task is
    // cancelled and the worker gets up to 5 more seconds to finish.
    const ULONGLONG giveUp = GetTickCount64() + mailSendTimeoutMs + WAIT_MARGIN_MS;
    int logged = 0;
    while (!task.finished.load()) {
        if (GetTickCount64() >= giveUp) {
            mailCancelTask(task);
            waitServingMessages(task.finishedEvent, 5000);
            return;
        }
        // Each pass waits at most 100 ms; a percentage is logged only when it changes, so 0 is
        // never logged and 40 then 100 give two lines.
        waitServingMessages(task.finishedEvent, 100);
        int percent = task.percentDone.load();
        if (percent != logged) {
            TsDbg(1, L"%d percent done\n", percent);
            logged = percent;
        }
    }
}

bool sendExamEmail(HWND hDlg)
{
    // 1. The internet probe.
    if (skipIspCheck == 0 && !InternetCheckConnectionW(PROBE_URL, FLAG_ICC_FORCE_CONNECTION, 0)) {
        appMessageBox(hDlg, L"No interent connection.", L"Internet Status", MB_ICONWARNING | MB_OK);
        return false;
    }

    // 2 to 4. The practitioner's fields.
    std::wstring name = trimLeadingBlanks(dialogText(hDlg, IDC_SEND_EMAIL_NAME, NAME_CHARS).c_str());
    TsDbg(0, L"%ls\n", name.c_str());
    if (name.empty())
        return fieldRejected(hDlg, L"The [%ls] field is required.\n", L"name", IDC_SEND_EMAIL_NAME);
    std::wstring address = trimAddressBlanks(dialogText(hDlg, IDC_SEND_EMAIL_ADDRESS, ADDRESS_CHARS).c_str());
    TsDbg(0, L"%ls\n", address.c_str());
    if (address.empty())
        return fieldRejected(hDlg, L"The [%ls] field is required.\n", L"email address", IDC_SEND_EMAIL_ADDRESS);
    // The address becomes the sender of the message and of MAIL FROM: it must
    // be one address and nothing more.
    if (!isSingleMailAddress(address)) {
        return fieldRejected(hDlg, L"The [%ls] field must hold one e-mail address.\n", L"email address",
                             IDC_SEND_EMAIL_ADDRESS);
    }
    std::wstring phone = trimLeadingBlanks(dialogText(hDlg, IDC_SEND_EMAIL_PHONE, PHONE_CHARS).c_str());
    TsDbg(0, L"%ls\n", phone.c_str());
    std::wstring note = dialogText(hDlg, IDC_SEND_EMAIL_NOTE, NOTE_CHARS);

    // 5. Subject, body and the file to attach.
    std::wstring subject = emailSubject(name, address);
    EmailBodyFields fields{name, address, phone, patientLastName, patientFirstName,
                           patientId, patientRegion, note, appVersion};
    std::wstring body = emailHtmlBody(fields);
    // examFilePath is read up to PATH_CHARS - 1 characters, so a missing zero cannot run the copy
    // past that.
    std::wstring attachPath(examFilePath, wcsnlen(examFilePath, PATH_CHARS - 1));
    TsDbg(0, L"attach path and filename: %ls\n", attachPath.c_str());

    // 6.
    EnableWindow(GetDlgItem(hDlg, IDC_SEND_EMAIL_CONTINUE), FALSE);

    // 7 to 11. Password, message, and the worker. A failure here leaves the
    // dialog open with "Continue" disabled.
    MailJob job;
    if (!prepareJob(subject, body, address, attachPath, job))
        return false;
    std::string error;
    // The job is moved into the worker; whatever job still holds afterwards is what
    // sentMailJobHook sees at the end.
    std::shared_ptr<MailTask> task = mailRunTask(std::move(job), error);
    if (!task) {
        TsDbg(1, L"%hs\n", error.c_str());
        return false;
    }

    // 12.
    waitForTask(*task);

    // 13. The result.
    const wchar_t* text;
    const wchar_t* caption;
    bool finished = task->finished.load();
    // A task still running after waitForTask gave up counts as TASK_STATUS_RUNNING without its
    // status being read.
    int status = finished ? task->status.load() : TASK_STATUS_RUNNING;
    // Only a completed task with a true result counts as sent; the four fields then go back to the
    // globals, whose buffer sizes are the limits plus one, so the dialog reopens with them.
    if (status == TASK_STATUS_COMPLETED && task->resultBool) {
        text = L"HIPAA complaint email successfully sent.";
        caption = CAPTION_STATUS;
        GetDlgItemTextW(hDlg, IDC_SEND_EMAIL_NAME, pinfoName, 64);
        GetDlgItemTextW(hDlg, IDC_SEND_EMAIL_ADDRESS, pinfoEmailAddress, 128);
        GetDlgItemTextW(hDlg, IDC_SEND_EMAIL_PHONE, pinfoPhone, 24);
        GetDlgItemTextW(hDlg, IDC_SEND_EMAIL_NOTE, emailNote, 200);
        TsDbg(1, L"%ls: %ls\n", caption, text);
    } else if (status == TASK_STATUS_COMPLETED) {
        TsDbg(1, L"%hs\n", task->resultErrorText.c_str());
        text = L"Email NOT successfully sent.";
        caption = CAPTION_STATUS;
    } else {
        TsDbg(1, L"Task did not complete.\n");
        TsDbg(1, L"task status: %hs\n", finished ? mailTaskStatusText(*task).c_str() : "running (no answer in time)");
        if (finished && !task->resultErrorText.empty())
            TsDbg(1, L"%hs\n", task->resultErrorText.c_str());
        text = L"Task did not complete.";
        caption = CAPTION_ERROR;
    }

    // 14. The connection's end, then the result box.
    if (finished && !task->closedCleanly) {
        TsDbg(1, L"Connection to SMTP server not closed cleanly.\n");
        appMessageBox(hDlg, L"Connection to SMTP server not closed cleanly.\n", caption, MB_OK);
    }
    // Releases this thread's share of the task before the hook runs and the result box is shown.
    task.reset();
    if (sentMailJobHook != nullptr)
        sentMailJobHook(job);
    EnableWindow(GetDlgItem(hDlg, IDC_SEND_EMAIL_CONTINUE), TRUE);
    // The dialog is hidden before the result box appears; the true return then lets dlgSendEmail
    // end it.
    ShowWindow(hDlg, SW_HIDE);
    appMessageBox(hDlg, text, caption, MB_OK);
    return true;
}

// Fields refill from the last successful send; each edit is capped at the same limit dialogText
// reads, and the note label shows NOTE_CHARS, e.g. "Limit to 199 characters".
static void initSendEmailDialog(HWND hDlg)
{
    SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_NAME, pinfoName);
    SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_ADDRESS, pinfoEmailAddress);
    SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_PHONE, pinfoPhone);
    SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_NOTE, emailNote);
    SetFocus(GetDlgItem(hDlg, IDC_SEND_EMAIL_CONTINUE));
    SendDlgItemMessageW(hDlg, IDC_SEND_EMAIL_NAME, EM_LIMITTEXT, NAME_CHARS, 0);
    SendDlgItemMessageW(hDlg, IDC_SEND_EMAIL_ADDRESS, EM_LIMITTEXT, ADDRESS_CHARS, 0);
    SendDlgItemMessageW(hDlg, IDC_SEND_EMAIL_PHONE, EM_LIMITTEXT, PHONE_CHARS, 0);
    SendDlgItemMessageW(hDlg, IDC_SEND_EMAIL_NOTE, EM_LIMITTEXT, NOTE_CHARS, 0);
    wchar_t label[64];
    swprintf(label, 64, L"Short Note (Limit to %d characters )", NOTE_CHARS);
    SetWindowTextW(GetDlgItem(hDlg, IDC_SEND_EMAIL_NOTE_LABEL), label);
    placeDialog(hDlg);
}

INT_PTR CALLBACK dlgSendEmail(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        initSendEmailDialog(hDlg);
        return FALSE;  // the focus is already on "Continue"
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_SEND_EMAIL_CONTINUE:
            TsDbg(1, L"IDC_SEND_EMAIL_CONTINUE\n");
            // A false return leaves the dialog open for another try once the rejected field is
            // corrected.
            if (sendExamEmail(hDlg))
                EndDialog(hDlg, IDC_SEND_EMAIL_CONTINUE);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndDialog(hDlg, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    // WM_CLOSE ends the dialog with 16 and WM_DESTROY with 2, the value of IDCANCEL.
    case WM_CLOSE:
        EndDialog(hDlg, 16);
        return TRUE;
    case WM_DESTROY:
        TsDbg(1, L"WM_DESTROY\n");
        EndDialog(hDlg, 2);
        return TRUE;
    }
    return FALSE;
}
