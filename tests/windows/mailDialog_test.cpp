// Dialog 146 without a relay: what it shows when it opens, the keys and
// buttons that close it without sending, and the field checks that keep it
// open with a message box.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "resources/resource.h"
#include "scriptedDialog.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/mailSettings.h"
#include "workstation/settings.h"
#include "workstation/win/sendEmail.h"

namespace {

// Runs dialog 146 modally; `script` runs inside it once it has opened.
INT_PTR runDialog(const std::function<void(HWND)>& script)
{
    // Returns whatever value ends the dialog, whether the script's own EndDialog or a button's, so
    // each test can tell who closed it.
    return runScriptedDialog(IDD_SEND_EMAIL, dlgSendEmail, nullptr, script);
}

std::wstring itemText(HWND hDlg, int id)
{
    // Starts empty so a missing control or a failed read gives an empty string; longer texts are
    // cut to 255 characters.
    wchar_t text[256] = L"";
    GetDlgItemTextW(hDlg, id, text, 256);
    return text;
}

class MailDialog : public ::testing::Test {
protected:
    // Each test starts from defaults under the test settings key, with message boxes recorded and
    // answered IDOK instead of shown.
    void SetUp() override
    {
        useTestSettingsKey();
        AppLoadDefaults();
        captureDebugLines();
        recordMessageBoxes(IDOK);
        skipIspCheck = 1;
        // The leading blank is part of the stored name: the opening test expects it shown as is,
        // and the later tests check that it is still unchanged.
        wcscpy(pinfoName, L" Dr. Ada Moss");
        wcscpy(pinfoEmailAddress, L"ada@clinic.example");
        wcscpy(pinfoPhone, L"555-0199");
        wcscpy(emailNote, L"left from last time");
        // Never reached by these tests; a relay that cannot answer anyway.
        wcscpy(mailRelayHost, L"127.0.0.1");
        // A path inside a folder that does not exist.
        wcscpy(examFilePath, L"C:\\no such folder\\exam.kelvo");
    }
};

}  // namespace

TEST_F(MailDialog, OpensWithTheStoredFieldsLimitsAndFocusOnContinue)
{
    std::wstring caption, name, address, phone, note, label;
    // Filled in the same order as the edits array in the script: name, address, phone, note.
    LRESULT limits[4] = {};
    bool focusOnContinue = false, okHidden = false;
    INT_PTR result = runDialog([&](HWND hDlg) {
        wchar_t text[64];
        GetWindowTextW(hDlg, text, 64);
        caption = text;
        name = itemText(hDlg, IDC_SEND_EMAIL_NAME);
        address = itemText(hDlg, IDC_SEND_EMAIL_ADDRESS);
        phone = itemText(hDlg, IDC_SEND_EMAIL_PHONE);
        note = itemText(hDlg, IDC_SEND_EMAIL_NOTE);
        label = itemText(hDlg, IDC_SEND_EMAIL_NOTE_LABEL);
        const int edits[] = {IDC_SEND_EMAIL_NAME, IDC_SEND_EMAIL_ADDRESS, IDC_SEND_EMAIL_PHONE, IDC_SEND_EMAIL_NOTE};
        for (int i = 0; i < 4; ++i)
            limits[i] = SendDlgItemMessageW(hDlg, edits[i], EM_GETLIMITTEXT, 0, 0);
        focusOnContinue = GetFocus() == GetDlgItem(hDlg, IDC_SEND_EMAIL_CONTINUE);
        okHidden = !IsWindowVisible(GetDlgItem(hDlg, IDOK));
        // 77 is a value no control of the dialog returns, so a result of 77 proves that the script
        // ended the dialog rather than a button.
        EndDialog(hDlg, 77);
    });
    EXPECT_EQ(result, 77);
    EXPECT_EQ(caption, L"HIPAA compliant email");
    EXPECT_EQ(name, L" Dr. Ada Moss");
    EXPECT_EQ(address, L"ada@clinic.example");
    EXPECT_EQ(phone, L"555-0199");
    EXPECT_EQ(note, L"left from last time");
    EXPECT_EQ(label, L"Short Note (Limit to 199 characters )");
    // EM_GETLIMITTEXT counts characters; the note's 199 matches the limit its label states.
    EXPECT_EQ(limits[0], 63);
    EXPECT_EQ(limits[1], 127);
    EXPECT_EQ(limits[2], 23);
    EXPECT_EQ(limits[3], 199);
    EXPECT_TRUE(focusOnContinue);
    EXPECT_TRUE(okHidden);
}

TEST_F(MailDialog, EnterAbortAndCloseEndItWithoutSending)
{
    const struct {
        UINT message;
        WPARAM wParam;
        INT_PTR result;
    } cases[] = {
        {WM_COMMAND, IDOK, IDOK},          // Enter in an edit
        {WM_COMMAND, IDCANCEL, IDCANCEL},  // "Abort" or Escape
        {WM_CLOSE, 0, 16},                 // the close box
    };
    for (const auto& c : cases) {
        INT_PTR result = runDialog([&](HWND hDlg) {
            // The name is changed before every close, so the check of pinfoName below shows that
            // no way of closing stores the field.
            SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_NAME, L"Changed");
            // Posted rather than sent, so the dialog's own modal loop handles it after the script
            // returns.
            PostMessageW(hDlg, c.message, c.wParam, 0);
        });
        EXPECT_EQ(result, c.result);
    }
    // Enter really is the hidden "OK": a key press in an edit ends the dialog.
    INT_PTR result = runDialog([&](HWND hDlg) {
        HWND edit = GetDlgItem(hDlg, IDC_SEND_EMAIL_NOTE);
        SetFocus(edit);
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        // A key-up lParam: repeat count 1, with the previous-state and transition bits set.
        PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
        // If Enter fails to end the dialog, this timer ends it after three seconds with 99, so the
        // test fails instead of hanging.
        SetTimer(hDlg, 1, 3000, [](HWND h, UINT, UINT_PTR, DWORD) { EndDialog(h, 99); });
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(recordedMessageBoxes().empty());
    EXPECT_STREQ(pinfoName, L" Dr. Ada Moss");
    // The Continue handler never ran, so no field check or send was started.
    EXPECT_FALSE(debugLineSeen(L"IDC_SEND_EMAIL_CONTINUE\n"));
}

TEST_F(MailDialog, FieldChecksKeepTheDialogOpenWithTheirBox)
{
    const struct {
        const wchar_t* name;
        const wchar_t* address;
        const wchar_t* box;
        int focus;
    } cases[] = {
        {L" \t ", L"ada@clinic.example", L"The [name] field is required.\n", IDC_SEND_EMAIL_NAME},
        {L"", L"", L"The [name] field is required.\n", IDC_SEND_EMAIL_NAME},
        {L"Ada", L"  \t", L"The [email address] field is required.\n", IDC_SEND_EMAIL_ADDRESS},
        {L"Ada", L"ada@clinic.example, eve@elsewhere.example",
         L"The [email address] field must hold one e-mail address.\n", IDC_SEND_EMAIL_ADDRESS},
        {L"Ada", L"Ada <ada@clinic.example>", L"The [email address] field must hold one e-mail address.\n",
         IDC_SEND_EMAIL_ADDRESS},
        {L"Ada", L"ada.clinic.example", L"The [email address] field must hold one e-mail address.\n",
         IDC_SEND_EMAIL_ADDRESS},
    };
    for (const auto& c : cases) {
        // Recorded boxes pile up across cases, so each case reads only the box added after this
        // count.
        const size_t before = recordedMessageBoxes().size();
        bool focusRight = false, continueEnabled = false, visible = false;
        INT_PTR result = runDialog([&](HWND hDlg) {
            SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_NAME, c.name);
            SetDlgItemTextW(hDlg, IDC_SEND_EMAIL_ADDRESS, c.address);
            // Sent rather than posted, so the field check has finished before the state below is
            // read.
            SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDC_SEND_EMAIL_CONTINUE, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDC_SEND_EMAIL_CONTINUE)));
            focusRight = GetFocus() == GetDlgItem(hDlg, c.focus);
            continueEnabled = IsWindowEnabled(GetDlgItem(hDlg, IDC_SEND_EMAIL_CONTINUE)) != FALSE;
            visible = IsWindowVisible(hDlg) != FALSE;
            // Closes the dialog that the failed check left open; IDCANCEL as the result shows it
            // was still open.
            PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(result, IDCANCEL) << c.box;
        // Stops this case before indexing if no box, or more than one, came up.
        ASSERT_EQ(recordedMessageBoxes().size(), before + 1) << c.box;
        const RecordedBox& box = recordedMessageBoxes()[before];
        EXPECT_EQ(box.text, c.box);
        EXPECT_EQ(box.caption, L"Error");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONERROR | MB_OK));
        EXPECT_TRUE(focusRight) << c.box;
        EXPECT_TRUE(continueEnabled) << c.box;
        EXPECT_TRUE(visible) << c.box;
    }
    // No failed check stored the typed name over the saved one.
    EXPECT_STREQ(pinfoName, L" Dr. Ada Moss");
}
