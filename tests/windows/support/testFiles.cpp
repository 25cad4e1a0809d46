// See testFiles.h.
#include "testFiles.h"

#include <windows.h>

#include <cwchar>

// The name joins the temporary path (which GetTempPathW ends with a separator), the prefix, the
// process id and the tick count, for example prefix L"exam", process 4120 and tick 9000 give
// "<temp>exam-4120-9000\". The trailing separator lets callers append names directly, as
// folderNames and removeFolder do.
std::wstring makeTestFolder(const wchar_t* prefix)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t folder[MAX_PATH];
    swprintf(folder, MAX_PATH, L"%ls%ls-%lu-%lu\\", temp, prefix, (unsigned long)GetCurrentProcessId(),
             (unsigned long)GetTickCount());
    // The path is returned whether or not the folder was made here, so a folder that already
    // exists is used as it stands.
    CreateDirectoryW(folder, nullptr);
    return folder;
}

long long fileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    // The two 32-bit halves form the 64-bit size, for example high 1 and low 16 give 4294967312.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

Bytes readAll(const std::wstring& path)
{
    Bytes bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(static_cast<size_t>(GetFileSize(file, nullptr)));
    DWORD got = 0;
    if (!bytes.empty())
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    // Shrinking to the count actually read means a short or failed read returns only the bytes
    // delivered, not a zero-filled tail.
    bytes.resize(got);
    return bytes;
}

bool writeAllBytes(const std::wstring& path, const Bytes& bytes)
{
    // CREATE_ALWAYS truncates an existing file. Share mode 0 keeps others from opening it while it
    // is written.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    if (!bytes.empty())
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // An empty vector skips WriteFile and still counts as success, leaving an empty file.
    return written == bytes.size();
}

std::vector<std::wstring> folderNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    // The folder must end with a separator so that "*" matches the entries inside it.
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0)
            names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

void removeFolder(const std::wstring& folder)
{
    for (const std::wstring& name : folderNames(folder)) {
        std::wstring full = folder + name;
        if (GetFileAttributesW(full.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
            removeFolder(full + L"\\");
        else
            DeleteFileW(full.c_str());
    }
    // RemoveDirectoryW needs an empty folder, so the files and sub-folders go first.
    RemoveDirectoryW(folder.c_str());
}
