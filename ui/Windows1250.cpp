/*
 * Converts a whole string in one iconv pass through an oversized buffer, then trims the buffer to
 * what was written.
 */
#include "ui/Windows1250.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "data/base/Errors.h"

namespace ui {

std::string Windows1250ToUtf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP1250");
  if (cd == reinterpret_cast<iconv_t>(-1)) data::raise(data::Exception("Code page 1250 is not available"));
  std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);

  std::string in = bytes;
  std::string out(in.size() * 3 + 4, '\0');  // a byte gives at most three UTF-8 bytes
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  // On failure iconv leaves inPtr at the byte it stopped on, which the message prints.
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    data::raise(data::Exception(
        data::Format("Byte $%02X has no character in code page 1250", static_cast<unsigned char>(*inPtr))));
  }
  // Three ASCII bytes: 13 allocated, 10 left, 3 kept.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace ui
