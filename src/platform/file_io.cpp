#include "platform/file_io.h"

#include "platform/temp_files.h"

namespace tessaly::platform {

void ReplacementFile::Name(std::string name) {
  temp_ = std::move(name);
  pending_ = temp_files::List(temp_);
}

void ReplacementFile::Unname() {
  temp_files::Unlist(pending_);
  pending_ = -1;
  temp_.clear();
}

std::optional<FileFailure> WriteWholeFile(const std::string& path,
                                          std::span<const std::uint8_t> bytes, Replace how) {
  ReplacementFile file;
  if (auto failure = file.Open(path, how)) return failure;
  if (auto failure = file.Write(bytes)) return failure;
  return file.Commit();
}

std::optional<FileFailure> WriteWholeFile(const std::string& path, std::string_view bytes,
                                          Replace how) {
  return WriteWholeFile(
      path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), how);
}

}  // namespace tessaly::platform
