// Every reader that takes a path, on every kind of thing a path can name: the first input byte
// picks the kind, the second the reader, and the rest is the content of the regular file. A FIFO
// that nobody writes to, a device, a folder, a socket, a file longer than the reader takes (sparse,
// so it costs no disk) and names that lead nowhere must all be refused, and at once: a reader that
// blocks is a finding through the fuzzer's timeout.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "archive/animation_file.h"
#include "archive/message_file.h"
#include "archive/sff_loader.h"
#include "platform/file_io.h"
#include "sprmaker/sprite_pcx.h"
#include "viewer/viewer_state.h"

using namespace tessaly;

namespace {

// The names a reader is given, made once per process in a folder of its own. The first two name
// the regular file, directly and through a symbolic link; every reader refuses all the others
// but the sparse files within its limit.
class Names {
 public:
  Names() {
    std::string pattern = std::filesystem::temp_directory_path() / "tessaly-types-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    regular = At("regular.bin");
    Create(regular, 0);
    paths_ = {regular, Linked("regular.link", regular)};
    const std::string fifo = At("fifo");
    if (mkfifo(fifo.c_str(), 0600) != 0) std::abort();
    const std::string folder = At("folder");
    std::filesystem::create_directory(folder);
    paths_.insert(paths_.end(),
                  {fifo, folder, "/dev/zero", Linked("zero.link", "/dev/zero"),
                   Socket(At("socket")), At("missing"), Linked("dangling.link", At("missing"))});
    // Just past the message file's and the PCX reader's limit, just past the SFF loader's, and
    // far more than the memory.
    for (const std::uint64_t length :
         {(std::uint64_t{64} << 20) + 1, std::uint64_t{1} << 31, std::uint64_t{1} << 40}) {
      paths_.push_back(At("sparse-" + std::to_string(length)));
      Create(paths_.back(), length);
      lengths_.resize(paths_.size());
      lengths_.back() = length;
    }
  }
  ~Names() { std::filesystem::remove_all(folder_); }
  Names(const Names&) = delete;
  Names& operator=(const Names&) = delete;

  std::size_t Kinds() const { return paths_.size(); }
  const std::string& Path(std::size_t kind) const { return paths_[kind]; }
  // Whether a reader that takes files of up to limit bytes must refuse kind.
  bool Refused(std::size_t kind, std::uint64_t limit) const {
    return kind >= 2 && (kind >= lengths_.size() || lengths_[kind] == 0 || lengths_[kind] > limit);
  }

  std::string regular;

 private:
  std::string At(const std::string& name) const { return folder_ + "/" + name; }
  static void Create(const std::string& path, std::uint64_t length) {
    if (platform::WriteWholeFile(path, std::string_view()) ||
        truncate(path.c_str(), static_cast<off_t>(length)) != 0) {
      std::abort();
    }
  }
  std::string Linked(const std::string& name, const std::string& target) const {
    const std::string path = At(name);
    if (symlink(target.c_str(), path.c_str()) != 0) std::abort();
    return path;
  }
  static std::string Socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) std::abort();
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      std::abort();
    }
    close(fd);  // the socket's name stays in the folder
    return path;
  }

  std::string folder_;
  std::vector<std::string> paths_;
  std::vector<std::uint64_t> lengths_;  // of the sparse files; 0 for the others
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Names names;
  if (size < 2) return 0;
  const std::size_t kind = data[0] % names.Kinds();
  if (kind < 2 && platform::WriteWholeFile(names.regular, {data + 2, size - 2})) std::abort();
  const std::string& path = names.Path(kind);

  switch (data[1] % 5) {
    case 0: {
      SffArchive archive;
      SpriteList rows;
      const mdlMain::LoadResult result =
          mdlMain::LoadSff(path, "types.sff", archive, rows, [] { return true; });
      if (names.Refused(kind, mdlMain::kLargestSffFile) &&
          result.outcome != mdlMain::LoadOutcome::Refused) {
        std::abort();
      }
      break;
    }
    case 1: {
      viewer::ViewerState state;
      state.Load();
      const auto refusal = state.OpenPcx(path);
      if (names.Refused(kind, tessaly::kLargestPcxFile) && (!refusal || !refusal->unreadable)) {
        std::abort();
      }
      state.PcxRle();
      break;
    }
    case 2:
      mdlGlobal::MessageFile::Load(path).GetIniString("MESSAGE", "ERR_MSG_0", "");
      break;
    case 3: {
      const auto read = sprmaker::ReadSpritePcx(path);
      if (names.Refused(kind, tessaly::kLargestPcxFile) &&
          !std::holds_alternative<sprmaker::PcxProblem>(read)) {
        std::abort();
      }
      break;
    }
    case 4: {
      const auto read = mdlMain::ReadAnimationFile(path);
      if (names.Refused(kind, mdlMain::kLargestAnimationFile) &&
          !std::holds_alternative<platform::FileFailure>(read)) {
        std::abort();
      }
      break;
    }
  }
  return 0;
}
