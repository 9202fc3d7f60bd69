// Unit1: the clock window and the routine that copies an embedded asset out
// of the executable into a file.
#pragma once

#include <string>

// Copies the raw-data (RCDATA) resource `name` of this executable into the
// file at `path`, replacing any file there with exactly the resource's bytes.
// Resource names match without regard to case. The bytes go to a temporary
// file in the same folder first and are then moved over `path` in one step,
// so another process never sees a half-written file.
// Throws std::runtime_error (UTF-8 message) that names the resource when it
// does not exist (no file is created) and names the file, with the system's
// reason, when the file cannot be written.
void ExtractResourceToFile(const std::wstring& name, const std::wstring& path);
