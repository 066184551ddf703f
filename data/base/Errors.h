// Failures of the database layer and of the program.
//
// Every failure records where it was raised: the file name of the module
// (executable or shared library) holding the raising code, and that code's
// offset from the module's start. The start-up failure box prints both.
// Raise failures with data::raise(...) so that the site is the caller's.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace engine {
struct Error;
}  // namespace engine

namespace data {

class TComponent;

class Exception : public std::exception {
 public:
  explicit Exception(std::string message);
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }
  virtual const char* ClassName() const { return "Exception"; }

  // Filled by raise(): the module file name without directory, and the offset.
  const std::string& ModuleName() const { return module_; }
  std::uintptr_t ModuleOffset() const { return offset_; }
  void SetRaiseAddress(const void* address);

 private:
  std::string message_;
  std::string module_;
  std::uintptr_t offset_ = 0;
};

// The silent failure: the error box shows nothing for it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  const char* ClassName() const override { return "EAbort"; }
};

class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(std::string message) : Exception(std::move(message)) {}
  // "%s: %s" with the component's name in front (bare message when unnamed).
  EDatabaseError(const TComponent* component, const std::string& message);
  const char* ClassName() const override { return "EDatabaseError"; }
};

// A failure reported by the engine: its texts one per line, each once;
// "Engine error $%.4x" when it gave none. Never carries a component name.
class EDBEngineError : public EDatabaseError {
 public:
  explicit EDBEngineError(const engine::Error& error);
  const char* ClassName() const override { return "EDBEngineError"; }
  std::uint32_t ErrorCode() const { return code_; }

 private:
  std::uint32_t code_;
};

// A text that does not convert to a field's type (Part of the field rules).
class EConvertError : public Exception {
 public:
  explicit EConvertError(std::string message) : Exception(std::move(message)) {}
  const char* ClassName() const override { return "EConvertError"; }
};

// Throws `failure` with the raise site set to the caller of raise().
template <class E>
[[noreturn]] __attribute__((noinline)) void raise(E failure) {
  failure.SetRaiseAddress(__builtin_extract_return_addr(__builtin_return_address(0)));
  throw failure;
}

// printf-style formatting for messages ("%s", "%g", "%d", "%.4x" ...).
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace data
