// Reading a small file whole, telling a missing file, a folder and a read
// that failed part-way apart (a stream read would take the part it got as
// the whole file).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace engine::files {

enum class WholeFile { Read, Missing, NotAFile, Failed };

// The file's bytes in `out` when Read; otherwise `why` holds the system's
// reason ("Is a directory", "Input/output error"). `opened`, when given, gets
// the status of the file that was read (its owner and mode, for a check).
WholeFile readWholeFile(const std::string& path, std::string& out, std::string& why, struct stat* opened = nullptr);

// Tests: replaces the read(2) call readWholeFile makes; an empty function
// restores it.
void setFileReadForTesting(std::function<ssize_t(int fd, void* buffer, std::size_t size)> read);

}  // namespace engine::files
