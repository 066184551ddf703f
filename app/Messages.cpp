/*
 * Turns an executable path into a title and exceptions into the texts of the failure boxes.
 * DescribeFailure rethrows the stored exception to sort it by type, and StartupFailureText formats
 * the report it returns. IsSilentAbort uses the same rethrow to tell EAbort from the rest.
 */
#include "app/Messages.h"

#include <cxxabi.h>

#include <QString>
#include <cinttypes>
#include <cstdlib>
#include <memory>

#include "data/base/Errors.h"

namespace app {

std::string ApplicationTitle(const std::string& executablePath) {
  const auto slash = executablePath.find_last_of("/\\");
  std::string name = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
  // "/opt/EVENTS.bin.old" gives "EVENTS" here and "Events" at the end; a name that starts with "."
  // becomes empty.
  name = name.substr(0, name.find('.'));
  const QString text = QString::fromStdString(name);
  if (text.isEmpty()) return {};
  // The first character stays as it is (a surrogate pair counts as one).
  const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return (text.left(first) + text.mid(first).toLower()).toStdString();
}

std::string ErrorBoxText(const std::string& message) {
  // "Failed" and "Why?" gain a full stop, "Stop!" does not. The cast makes UTF-8 bytes above 127
  // compare as large rather than negative.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

namespace {

// Works only inside a catch block, where the runtime knows the current exception.
std::string CurrentExceptionTypeName() {
  std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) return "Exception";
  int status = 0;
  // The demangled name is malloc memory, hence std::free.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : type->name();
}

}  // namespace

FailureReport DescribeFailure(std::exception_ptr failure, const std::string& executableName) {
  FailureReport r;
  r.moduleName = executableName;
  try {
    std::rethrow_exception(failure);
  } catch (const data::Exception& e) {
    r.className = e.ClassName();
    r.message = e.Message();
    // The offset is taken only together with its module name; otherwise it stays 0.
    if (!e.ModuleName().empty()) {
      r.moduleName = e.ModuleName();
      r.offset = e.ModuleOffset();
    }
  } catch (const std::exception& e) {
    r.className = CurrentExceptionTypeName();
    r.message = e.what();
  } catch (...) {
    r.className = CurrentExceptionTypeName();
  }
  return r;
}

std::string StartupFailureText(const FailureReport& report) {
  const char* dot = !report.message.empty() && report.message.back() != '.' ? "." : "";
  return data::Format("Exception %s in module %s at %08llX.\n%s%s", report.className.c_str(), report.moduleName.c_str(),
                      report.offset, report.message.c_str(), dot);
}

bool IsSilentAbort(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const data::EAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace app
