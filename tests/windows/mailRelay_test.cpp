// The exam e-mail end to end: the real dialog 146 and sendExamEmail, the worker,
// Winsock and Schannel with the certificate check, against local SMTP relays
// on 127.0.0.1 (tests/windows/smtp_test_relay.py, started by the ctest fixture
// of mailRelay.cmake). The relays' certificates come from a test CA of the
// build folder, which each test adds to the current user's root store of the
// build's own Wine prefix; validation itself is never switched off.
//
// Each test uses its own service mailbox and practitioner address, so the
// relays' event log can be read per test while tests run in parallel.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource.h"
#include "scriptedDialog.h"
#include "tests/common/base64Decode.h"
#include "tests/common/secretTrace.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/mailCodec.h"
#include "workstation/mailSettings.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/mailTask.h"
#include "workstation/win/sendEmail.h"

namespace {

const wchar_t TEST_KEY[] = L"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
const wchar_t TEST_IV[] = L"F0E1D2C3B4A5968778695A4B3C2D1E0F";
// "relay-pass-1" and "wrong-pass" under the test key, written backwards.
const wchar_t GUID_RIGHT_PASSWORD[] = L"DEBAE8B32133F1273D1961B77A40A92D";
const wchar_t GUID_WRONG_PASSWORD[] = L"16B8CFC252A00F21DC7A8E1ABF3F3006";
const char RELAY_PASSWORD[] = "relay-pass-1";

std::wstring widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// The relays' folder as Wine sees it (Z: is the Unix root).
std::wstring relayFolder()
{
    char unixPath[1024];
    DWORD n = GetEnvironmentVariableA("TRIVANE_MAIL_RELAY_DIR", unixPath, sizeof unixPath);
    std::string path;
    if (n > 0 && n < sizeof unixPath) {
        path = std::string("Z:") + unixPath;
    } else {
        char exe[MAX_PATH];
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        path = exe;
        path = path.substr(0, path.find_last_of("\\/")) + "\\mailRelay";
    }
    for (char& c : path)
        c = c == '/' ? '\\' : c;
    return widen(path) + L"\\";
}

std::string readFile(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

struct Event {
    std::string relay;
    std::string connection;
    std::string name;
    std::map<std::string, std::string> fields;
};

std::vector<Event> readEvents()
{
    std::vector<Event> events;
    std::istringstream lines(readFile(relayFolder() + L"events.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        Event e;
        words >> e.relay >> e.connection >> e.name;
        std::string field;
        while (words >> field) {
            size_t eq = field.find('=');
            e.fields[field.substr(0, eq)] = base64Decode(field.substr(eq + 1));
        }
        events.push_back(e);
    }
    return events;
}

// The events of the connections on which some event has fields[key] == value.
std::vector<Event> connectionEvents(const std::string& key, const std::string& value)
{
    std::vector<Event> all = readEvents();
    std::vector<std::string> ids;
    for (const Event& e : all) {
        auto f = e.fields.find(key);
        if (f != e.fields.end() && f->second == value)
            ids.push_back(e.relay + " " + e.connection);
    }
    std::vector<Event> out;
    for (const Event& e : all) {
        for (const std::string& id : ids) {
            if (e.relay + " " + e.connection == id) {
                out.push_back(e);
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> eventNames(const std::vector<Event>& events)
{
    std::vector<std::string> names;
    for (const Event& e : events)
        names.push_back(e.name);
    return names;
}

std::map<std::string, int> relayPorts()
{
    std::map<std::string, int> ports;
    std::istringstream lines(readFile(relayFolder() + L"ports.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            ports[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return ports;
}

// Adds the test CA to the current user's root store of the build's Wine prefix.
// The fixture keeps one CA for the life of the build folder, so adding it again
// changes nothing.
void trustTestCa()
{
    std::string der = readFile(relayFolder() + L"ca.der");
    ASSERT_FALSE(der.empty()) << "no test CA: are the relays running (ctest fixture mailrelay)?";
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                                 reinterpret_cast<const BYTE*>(der.data()),
                                                 static_cast<DWORD>(der.size()),
                                                 CERT_STORE_ADD_USE_EXISTING, nullptr));
    CertCloseStore(store, 0);
}

// Runs dialog 146 modally; `script` runs inside it once it has opened.
INT_PTR runDialog(const std::function<void(HWND)>& script)
{
    return runScriptedDialog(IDD_SEND_EMAIL, dlgSendEmail, nullptr, script);
}

void pressContinue(HWND hDlg)
{
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDC_SEND_EMAIL_CONTINUE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDC_SEND_EMAIL_CONTINUE)));
}

struct Typed {
    std::wstring name = L"  Ann Lee";
    std::wstring address;
    std::wstring phone = L"555-0100";
    std::wstring note = L"Note <1> & more";
};

// What the script saw right after "Continue".
struct AfterContinue {
    bool continueEnabled = false;
    bool visible = false;
};

class MailRelay : public ::testing::Test {
protected:
    std::wstring examPath;
    std::string examBytes;
    std::string mailbox;
    std::string address;
    // Boxes and debug lines of earlier tests in this process.
    size_t boxesAtStart = 0;
    size_t linesAtStart = 0;
    size_t eventsAtStart = 0;  // of the relays' log, which outlives a test

    void SetUp() override
    {
        useTestSettingsKey();
        AppLoadDefaults();
        captureDebugLines();
        recordMessageBoxes(IDOK);
        boxesAtStart = recordedMessageBoxes().size();
        linesAtStart = capturedDebugLines().size();
        eventsAtStart = readEvents().size();
        trustTestCa();
        if (HasFatalFailure())
            return;

        // A name of this test's own for the mailbox and the sender.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : test)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        mailbox = "exams-" + test + "@orvandel.example";
        address = "ann-" + test + "@clinic.example";

        useTestMailSettings();
        mailConnectTimeoutMs = 10000;
        mailSendTimeoutMs = 60000;

        wcscpy(patientLastName, L"O'Brien");
        wcscpy(patientFirstName, L"Jo & Co");
        wcscpy(patientId, L"ID-77");
        wcscpy(patientRegion, L"Lumbar");
        wcscpy(appVersion, L"1.0.25");
        wcscpy(pinfoName, L"Old Name");
        wcscpy(pinfoEmailAddress, L"old@clinic.example");
        wcscpy(pinfoPhone, L"000");
        wcscpy(emailNote, L"");

        // An exam file with every byte value, and runs of "." and line ends.
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        examPath = std::wstring(folder) + L"Lee_Ann_" + widen(test) + L".kelvo";
        for (int i = 0; i < 40000; ++i)
            examBytes += static_cast<char>((i * 31 + i / 256) & 0xFF);
        examBytes += "\r\n.\r\n.\n";
        std::ofstream(examPath.c_str(), std::ios::binary) << examBytes;
        wcscpy(examFilePath, examPath.c_str());
    }

    void TearDown() override
    {
        DeleteFileW(examPath.c_str());
    }

    // The relay, account and key of the tests (the settings store would
    // otherwise give this build's defaults).
    void useTestMailSettings()
    {
        skipIspCheck = 1;
        wcscpy(mailRelayHost, L"127.0.0.1");
        useRelay("good");
        wcscpy(mailServiceMailbox, widen(mailbox).c_str());
        wcscpy(mailKeyHex, TEST_KEY);
        wcscpy(mailIvHex, TEST_IV);
        wcscpy(clockGuid, GUID_RIGHT_PASSWORD);
    }

    void useRelay(const char* relay)
    {
        int port = relayPorts()[relay];
        ASSERT_GT(port, 0) << relay;
        swprintf(mailRelayPort, MAIL_PORT_CHARS, L"%d", port);
    }

    // Opens the dialog, types the fields, presses "Continue"; closes the
    // dialog with "Abort" when it stayed open. Returns the dialog's result.
    INT_PTR send(const Typed& typed, AfterContinue* after = nullptr)
    {
        return runDialog([&](HWND hDlg) {
            SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_NAME, typed.name.c_str());
            SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_ADDRESS, typed.address.c_str());
            SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_PHONE, typed.phone.c_str());
            SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_NOTE, typed.note.c_str());
            pressContinue(hDlg);
            if (after != nullptr) {
                after->continueEnabled = IsWindowEnabled(GetDlgItem(hDlg, IDC_SEND_EMAIL_CONTINUE)) != FALSE;
                after->visible = IsWindowVisible(hDlg) != FALSE;
            }
            PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
        });
    }

    Typed typed()
    {
        Typed t;
        t.address = widen(address);
        return t;
    }

    // Exactly one box since `since` (by default: since this test began).
    void expectOneBox(const wchar_t* text, const wchar_t* caption, size_t since = SIZE_MAX)
    {
        if (since == SIZE_MAX)
            since = boxesAtStart;
        const std::vector<RecordedBox>& boxes = recordedMessageBoxes();
        ASSERT_EQ(boxes.size(), since + 1);
        EXPECT_EQ(boxes[since].text, text);
        EXPECT_EQ(boxes[since].caption, caption);
    }

    // Events of one relay since this test began (only this test uses the
    // relays it asks for here).
    std::vector<Event> relayEventsOfThisTest(const std::string& relay)
    {
        std::vector<Event> all = readEvents();
        std::vector<Event> out;
        for (size_t i = eventsAtStart; i < all.size(); ++i) {
            if (all[i].relay == relay)
                out.push_back(all[i]);
        }
        return out;
    }

    bool lineSeen(const std::wstring& wanted)
    {
        std::vector<std::wstring> lines = capturedDebugLines();
        for (size_t i = linesAtStart; i < lines.size(); ++i) {
            if (lines[i] == wanted)
                return true;
        }
        return false;
    }

    void expectNoSecretInLog(const std::vector<std::wstring>& secrets)
    {
        for (const std::wstring& line : capturedDebugLines()) {
            for (const std::wstring& secret : secrets)
                EXPECT_EQ(line.find(secret), std::wstring::npos) << "logged: " << wideToUtf8(line);
        }
    }
};

}  // namespace

TEST_F(MailRelay, SavedExamReachesTheRelayOverTls)
{
    Typed t = typed();
    EXPECT_EQ(send(t), IDC_SEND_EMAIL_CONTINUE);
    expectOneBox(L"HIPAA complaint email successfully sent.", L"Send Email Status");
    // The fields become the next defaults as typed, leading blanks included.
    EXPECT_STREQ(pinfoName, L"  Ann Lee");
    EXPECT_EQ(std::wstring(pinfoEmailAddress), t.address);
    EXPECT_STREQ(pinfoPhone, L"555-0100");
    EXPECT_STREQ(emailNote, L"Note <1> & more");

    std::vector<Event> events = connectionEvents("user", mailbox);
    ASSERT_EQ(eventNames(events), (std::vector<std::string>{"connect", "ehlo", "starttls", "ehlo", "auth",
                                                             "data", "quit"}));
    EXPECT_EQ(events[1].fields["tls"], "0");
    EXPECT_EQ(events[3].fields["tls"], "1");
    const Event& auth = events[4];
    EXPECT_EQ(auth.fields.at("tls"), "1");
    EXPECT_EQ(auth.fields.at("mechanism"), "LOGIN");
    EXPECT_EQ(auth.fields.at("password"), RELAY_PASSWORD);

    std::map<std::string, std::string> data = events[5].fields;
    EXPECT_EQ(data["tls"], "1");
    EXPECT_EQ(data["sender"], address);
    EXPECT_EQ(data["to"], mailbox);
    EXPECT_EQ(data["subject"], "Kelvo Pratitioner Results -- name: Ann Lee  email: " + address);
    EXPECT_EQ(data["html"],
              "<b>Practitioner Name:</b> Ann Lee<p><b>Pratitioner Email:</b> " + address +
                  "</p><b>Practitioner Phone Number:</b> 555-0100<p><b> Patient Last Name : </b> "
                  "O&#39;Brien</p><p><b> Patient First Name : </b> Jo &amp; Co</p><p><b>Patient ID : </b> "
                  "ID-77</p><p><b>Region : </b> Lumbar</p><p><b>Notes : </b> Note &lt;1&gt; &amp; more</p>"
                  "<b>sw ver: </b> 1.0.25</p>");
    EXPECT_EQ(data["filename"], wideToUtf8(examPath.substr(examPath.find_last_of(L'\\') + 1)));
    EXPECT_TRUE(data["attachment"] == examBytes) << "attachment differs from the exam file";
    // Base64 lines of at most 76 characters, and nothing else longer.
    EXPECT_LE(std::atoi(data["longest_body_line"].c_str()), 76);
    EXPECT_EQ(data["bare_lf"], "0");

    EXPECT_TRUE(lineSeen(L"IDC_SEND_EMAIL_CONTINUE\n"));
    EXPECT_TRUE(lineSeen(L"100 percent done\n"));
    EXPECT_TRUE(lineSeen(L"Send Email Status: HIPAA complaint email successfully sent.\n"));
    expectNoSecretInLog({L"relay-pass-1", GUID_RIGHT_PASSWORD, L"D29A04A77B1691D3721F33123B8EABED",
                         L"Ann Lee", L"O'Brien", L"555-0100", L"Note <1>", examPath});
}

namespace {
// The object bytes of the job sendExamEmail built, as they stand after its send.
std::string sentJobBytes;
std::string sentJobPassword;

void keepSentJob(const MailJob& job)
{
    sentJobBytes.assign(reinterpret_cast<const char*>(&job), sizeof job);
    sentJobPassword.assign(job.password.data(), job.password.size());
}
}  // namespace

TEST_F(MailRelay, TheDialogsJobHoldsNoPasswordOnceTheSendIsUnderWay)
{
    sentJobBytes = sentJobPassword = "not called";
    sentMailJobHook = keepSentJob;
    EXPECT_EQ(send(typed()), IDC_SEND_EMAIL_CONTINUE);
    sentMailJobHook = nullptr;
    expectOneBox(L"HIPAA complaint email successfully sent.", L"Send Email Status");
    std::vector<Event> events = connectionEvents("user", mailbox);
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[4].fields["password"], RELAY_PASSWORD);  // the job did carry it

    ASSERT_EQ(sentJobBytes.size(), sizeof(MailJob));
    EXPECT_TRUE(sentJobPassword.empty());
    // Short enough to be kept inside the job's own bytes, where a plain move
    // would have left it.
    EXPECT_FALSE(holdsPartOf(sentJobBytes.data(), sentJobBytes.size(), RELAY_PASSWORD));
}

TEST_F(MailRelay, AddressWithTrailingBlanksIsSentWithoutThem)
{
    Typed t = typed();
    t.address += L" \t";
    EXPECT_EQ(send(t), IDC_SEND_EMAIL_CONTINUE);
    expectOneBox(L"HIPAA complaint email successfully sent.", L"Send Email Status");
    // Kept as typed for the next e-mail.
    EXPECT_EQ(std::wstring(pinfoEmailAddress), t.address);

    std::vector<Event> events = connectionEvents("user", mailbox);
    ASSERT_EQ(eventNames(events), (std::vector<std::string>{"connect", "ehlo", "starttls", "ehlo", "auth",
                                                             "data", "quit"}));
    EXPECT_EQ(events[5].fields["sender"], address);
    EXPECT_EQ(events[5].fields["subject"], "Kelvo Pratitioner Results -- name: Ann Lee  email: " + address);
}

TEST_F(MailRelay, RefusedLoginIsNotSentAndKeepsTheOldFields)
{
    wcscpy(clockGuid, GUID_WRONG_PASSWORD);
    EXPECT_EQ(send(typed()), IDC_SEND_EMAIL_CONTINUE);
    expectOneBox(L"Email NOT successfully sent.", L"Send Email Status");
    EXPECT_STREQ(pinfoName, L"Old Name");
    EXPECT_STREQ(pinfoEmailAddress, L"old@clinic.example");
    EXPECT_STREQ(emailNote, L"");

    std::vector<Event> events = connectionEvents("user", mailbox);
    ASSERT_EQ(eventNames(events), (std::vector<std::string>{"connect", "ehlo", "starttls", "ehlo", "auth", "quit"}));
    EXPECT_EQ(events[4].fields["password"], "wrong-pass");
    EXPECT_TRUE(lineSeen(L"login refused: 535 5.7.8 Authentication credentials invalid\n"));
    expectNoSecretInLog({L"wrong-pass", GUID_WRONG_PASSWORD});
}

TEST_F(MailRelay, WrongKeyGivesAnEmptyPasswordAndTheSendGoesOn)
{
    wcscpy(mailKeyHex, L"1F1E1D1C1B1A191817161514131211100F0E0D0C0B0A09080706050403020100");
    EXPECT_EQ(send(typed()), IDC_SEND_EMAIL_CONTINUE);
    expectOneBox(L"Email NOT successfully sent.", L"Send Email Status");
    EXPECT_TRUE(lineSeen(L"SMTP password: 0 characters\n"));
    std::vector<Event> events = connectionEvents("user", mailbox);
    ASSERT_EQ(eventNames(events), (std::vector<std::string>{"connect", "ehlo", "starttls", "ehlo", "auth", "quit"}));
    EXPECT_EQ(events[4].fields["password"], "");
}

TEST_F(MailRelay, RelayWithoutStartTlsGetsNoCredentials)
{
    useRelay("plain");
    EXPECT_EQ(send(typed()), IDC_SEND_EMAIL_CONTINUE);
    expectOneBox(L"Email NOT successfully sent.", L"Send Email Status");
    EXPECT_TRUE(lineSeen(L"the relay does not offer STARTTLS; nothing was sent\n"));
    // This is the only test that uses the plain relay: nothing there but a
    // connection, one EHLO and QUIT.
    EXPECT_EQ(eventNames(relayEventsOfThisTest("plain")),
              (std::vector<std::string>{"connect", "ehlo", "quit"}));
    EXPECT_EQ(connectionEvents("user", mailbox).size(), 0u);
}

TEST_F(MailRelay, CertificatesThatFailTheCheckAreRefusedBeforeTheLogin)
{
    for (const char* relay : {"untrusted", "wrongname"}) {
        useRelay(relay);
        const size_t boxesBefore = recordedMessageBoxes().size();
        const size_t linesBefore = capturedDebugLines().size();
        EXPECT_EQ(send(typed()), IDC_SEND_EMAIL_CONTINUE) << relay;
        expectOneBox(L"Email NOT successfully sent.", L"Send Email Status", boxesBefore);
        bool refusedLine = false;
        std::vector<std::wstring> lines = capturedDebugLines();
        for (size_t i = linesBefore; i < lines.size(); ++i)
            refusedLine = refusedLine || lines[i].find(L"certificate was refused") != std::wstring::npos;
        EXPECT_TRUE(refusedLine) << relay;
        // The relay saw the clear-text start and STARTTLS, then nothing.
        EXPECT_EQ(eventNames(relayEventsOfThisTest(relay)),
                  (std::vector<std::string>{"connect", "ehlo", "starttls"}))
            << relay;
    }
    EXPECT_STREQ(pinfoName, L"Old Name");
}

TEST_F(MailRelay, StalledRelayEndsAsNotCompletedWhileSentMessagesAreServed)
{
    useRelay("stall");
    mailSendTimeoutMs = 5000;

    // A window of this thread that another thread sends to while the send
    // waits, as the capture thread does with the main window's controls.
    HWND target = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(target, nullptr);
    std::atomic<ULONGLONG> servedAfter{0};
    ULONGLONG start = GetTickCount64();
    std::thread sender([&] {
        Sleep(1000);
        SendMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"served"));
        servedAfter = GetTickCount64() - start;
    });
    INT_PTR result = send(typed());
    ULONGLONG took = GetTickCount64() - start;
    sender.join();
    DestroyWindow(target);

    EXPECT_EQ(result, IDC_SEND_EMAIL_CONTINUE);
    expectOneBox(L"Task did not complete.", L"Error");
    EXPECT_TRUE(lineSeen(L"Task did not complete.\n"));
    EXPECT_TRUE(lineSeen(L"task status: aborted (time limit reached)\n"));
    EXPECT_LT(servedAfter.load(), took - 1000) << "the sent message waited for the end of the send";
    EXPECT_STREQ(pinfoName, L"Old Name");
}

TEST_F(MailRelay, DeletedExamFileSendsNothingAndKeepsTheDialogOpen)
{
    DeleteFileW(examPath.c_str());
    AfterContinue after;
    EXPECT_EQ(send(typed(), &after), IDCANCEL);
    EXPECT_EQ(recordedMessageBoxes().size(), boxesAtStart);
    EXPECT_TRUE(after.visible);
    EXPECT_FALSE(after.continueEnabled);
    EXPECT_EQ(connectionEvents("user", mailbox).size(), 0u);
    EXPECT_EQ(connectionEvents("sender", address).size(), 0u);
}

namespace {
// Types into the e-mail dialog once the main window's "Send" has opened it.
std::function<void(HWND)> whenDialogOpens;

void CALLBACK lookForEmailDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindowW(L"#32770", L"HIPAA compliant email");
    if (dialog == nullptr || !IsWindowVisible(dialog))
        return;
    KillTimer(nullptr, timer);
    whenDialogOpens(dialog);
}
}  // namespace

TEST_F(MailRelay, MainWindowSendButtonMailsTheSavedExam)
{
    HWND main = startMainWindow();
    ASSERT_NE(main, nullptr);
    useTestMailSettings();  // over what the start loaded
    // As a save leaves the window: the exam file named, "Send" enabled.
    EnableWindow(GetDlgItem(main, IDC_SEND), TRUE);
    SetDlgItemTextW(main, IDC_STATUS, L"File Saved!");
    linesAtStart = capturedDebugLines().size();

    Typed t = typed();
    whenDialogOpens = [&](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_SEND_EMAIL_NAME, t.name.c_str());
        SetDlgItemTextW(dialog, IDC_SEND_EMAIL_ADDRESS, t.address.c_str());
        pressContinue(dialog);
    };
    UINT_PTR timer = SetTimer(nullptr, 0, 100, lookForEmailDialog);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_SEND, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, IDC_SEND)));
    KillTimer(nullptr, timer);

    expectOneBox(L"HIPAA complaint email successfully sent.", L"Send Email Status");
    wchar_t status[64] = L"?";
    GetDlgItemTextW(main, IDC_STATUS, status, 64);
    EXPECT_STREQ(status, L"");
    std::vector<Event> events = connectionEvents("user", mailbox);
    ASSERT_EQ(eventNames(events), (std::vector<std::string>{"connect", "ehlo", "starttls", "ehlo", "auth",
                                                             "data", "quit"}));
    EXPECT_TRUE(events[5].fields["attachment"] == examBytes);
    EXPECT_EQ(closeMainWindow(), 0);
}
