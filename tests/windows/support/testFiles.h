// Files and folders for Windows tests that save and import exams: a fresh
// folder under the temporary folder, whole-file reads and writes, listings
// and removal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A new folder "<temp><prefix>-<process>-<tick>\" (with the trailing
// separator), made on the spot.
std::wstring makeTestFolder(const wchar_t* prefix);

// The size of a file, or -1 when there is none.
long long fileSize(const std::wstring& path);

// The whole file; empty when it cannot be read.
Bytes readAll(const std::wstring& path);

// Writes the file anew with exactly these bytes; false when it could not.
bool writeAllBytes(const std::wstring& path, const Bytes& bytes);

// The names in a folder (files and sub-folders, without "." and "..").
std::vector<std::wstring> folderNames(const std::wstring& folder);

// Removes a folder with its files and sub-folders.
void removeFolder(const std::wstring& folder);
