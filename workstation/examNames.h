// Names of exam files: the check of the patient fields that go into a file
// name, the name proposed for a new exam, the extension rules of the save
// dialog's three filters, and the names derived from an exam's path (its
// picture, its folder, its base name). Plain text work, no file is touched.
#pragma once

#include <cstddef>
#include <cstdint>

struct ExamTime;

// The save and open dialogs' filters, by their 1-based index.
const uint32_t FILTER_KELVO = 1;
const uint32_t FILTER_Y16 = 2;
const uint32_t FILTER_ALL = 3;

// The four patient fields in the order they are checked.
const int PATIENT_FIELD_LAST_NAME = 0;
const int PATIENT_FIELD_FIRST_NAME = 1;
const int PATIENT_FIELD_ID = 2;
const int PATIENT_FIELD_REGION = 3;
const int PATIENT_FIELD_COUNT = 4;

extern const wchar_t* const INVALID_CHARACTER_CAPTION;

// True when the text (at most `capacity` characters) may stand in a file name:
// none of < > : " / \ | ? * and no control character.
bool patientFieldIsValid(const wchar_t* text, size_t capacity);

// The message for an invalid patient field (one of PATIENT_FIELD_...), with
// the list of invalid characters and the hint, cut to `outChars` - 1.
void makeInvalidFieldMessage(int field, wchar_t* out, size_t outChars);

// "%s_%s_%s_%s_%02d%02d%02d_%02d%02d%02d" of the patient fields and the exam
// time. Returns false (and an empty text) when it does not fit `outChars`.
bool makeProposedName(const wchar_t* lastName, const wchar_t* firstName, const wchar_t* id,
                      const wchar_t* region, const ExamTime& time, wchar_t* out, size_t outChars);

// The exam path for a name chosen under a filter: ".kelvo" appended under
// filter 1 and ".y16" under filter 2 unless the name already ends so (letters
// compared without regard to case); unchanged under filter 3. Returns false
// when the result does not fit `outChars`.
bool examPathForFilter(const wchar_t* chosen, uint32_t filterIndex, wchar_t* out, size_t outChars);

// The picture's name: the extension of the path's file name replaced by
// ".bmp", or ".bmp" appended to a file name without ".". `stem` (optional)
// receives the name before ".bmp" is added. False when it does not fit.
bool makeBmpFileName(const wchar_t* examPath, wchar_t* out, size_t outChars,
                     wchar_t* stem = nullptr, size_t stemChars = 0);

// The drive and folder of a path, keeping the trailing separator.
bool folderOfPath(const wchar_t* path, wchar_t* out, size_t outChars);

// The file name with its extension, without the folder (a pointer into
// `path`).
const wchar_t* fileNameOfPath(const wchar_t* path);

// The file name without folder and extension.
bool baseNameOfPath(const wchar_t* path, wchar_t* out, size_t outChars);

// Two paths naming the same file, letters compared without regard to case.
bool samePathIgnoringCase(const wchar_t* a, const wchar_t* b);

// True when `text` ends with `suffix`, letters compared without regard to case.
bool endsWithIgnoringCase(const wchar_t* text, const wchar_t* suffix);
