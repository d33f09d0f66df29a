// Inside the file writer: the hidden names of its temporary files, listed so that an ending
// program can remove them, and the steps that give a file such a name or take it away.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::platform::temp_files {

// Lists a hidden name; returns its slot, or -1 when it could not be listed (a name too long for
// a slot, or one more than the slots hold): a later run removes that one once it is old.
int List(const std::string& path);
void Unlist(int slot);
bool IsListed(const std::string& path);

// A fresh hidden name in folder, and whether a name in a folder is one of ours.
std::string NameIn(const std::string& folder);
bool IsName(std::string_view name);

// The folder part of a path, "." for a bare name; a path in folder.
std::string FolderOf(const std::string& path);
std::string InFolder(const std::string& folder, std::string_view name);

// Around a file system call that names or unnames a temporary file together with the listing
// or unlisting of that name: the cleanup of an ending program sees both done or neither. Once
// the cleanup runs, a thread that begins a step waits for the end of the program.
void BeginNamingStep() noexcept;
void EndNamingStep() noexcept;

// Removes the file at path at once; safe in a signal handler. Each side has its own.
void RemoveNow(const char* path) noexcept;
// A short wait, safe in a signal handler.
void Nap(int milliseconds) noexcept;

}  // namespace tessaly::platform::temp_files
