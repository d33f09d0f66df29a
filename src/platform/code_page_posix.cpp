#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/code_page.h"

namespace tessaly::platform {
namespace {

class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("no converter from " + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts input; on a sequence the target cannot take or the source does not hold, writes "?"
  // and skips what skip() says the offending source character spans.
  template <typename Skip>
  std::string Run(std::string_view input, Skip skip) {
    std::string out;
    out.resize(input.size() * 2 + 16);
    char* in_ptr = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    std::size_t written = 0;
    while (in_left > 0) {
      char* out_ptr = out.data() + written;
      std::size_t out_left = out.size() - written;
      std::size_t rc = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      written = out.size() - out_left;
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ, or EINVAL for a sequence cut off at the end of the input.
      if (out.size() - written < 1) out.resize(out.size() * 2);
      out[written++] = '?';
      std::size_t n = std::min(skip(static_cast<unsigned char>(*in_ptr)), in_left);
      in_ptr += n;
      in_left -= n;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state.
    for (;;) {
      char* out_ptr = out.data() + written;
      std::size_t out_left = out.size() - written;
      std::size_t rc = iconv(cd_, nullptr, nullptr, &out_ptr, &out_left);
      written = out.size() - out_left;
      if (rc != static_cast<std::size_t>(-1) || errno != E2BIG) break;
      out.resize(out.size() * 2);
    }
    out.resize(written);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

CodePage CodePage::System() {
  std::string codeset = nl_langinfo(CODESET);
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
      codeset == "US-ASCII") {
    return Utf8();
  }
  // Windows' Shift-JIS is CP932; glibc's SHIFT_JIS maps 0x5C to the yen sign.
  if (codeset == "SHIFT_JIS" || codeset == "SJIS" || codeset == "Shift_JIS") return Cp932();
  return CodePage(codeset);
}

std::string ToCodePage(std::string_view utf8, const CodePage& page) {
  if (page.IsUtf8()) {
    return IsValidUtf8(utf8) ? std::string(utf8) : FromCodePage(utf8, page);
  }
  Converter converter(page.Name(), "UTF-8");
  return converter.Run(utf8, Utf8SequenceLength);
}

std::string FromCodePage(std::string_view bytes, const CodePage& page) {
  if (page.IsUtf8() && IsValidUtf8(bytes)) return std::string(bytes);
  Converter converter("UTF-8", page.Name());
  return converter.Run(bytes, [](unsigned char) { return std::size_t{1}; });
}

}  // namespace tessaly::platform
