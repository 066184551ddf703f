// What every call of the engine answers: a Status and, when it is not Ok,
// an Error with a stable code and the engine's own texts (rules in
// engine/api.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------
// Error codes. Texts are the engine's own wording; codes are stable.
namespace code {
inline constexpr std::uint32_t kInitFailed = 0x2108;       // library missing or refused to start
inline constexpr std::uint32_t kVersionMismatch = 0x2109;  // library speaks another kApiVersion
inline constexpr std::uint32_t kConfigMissing = 0x2101;    // no configuration file
inline constexpr std::uint32_t kConfigInvalid = 0x2102;    // configuration file does not parse
inline constexpr std::uint32_t kAliasUnknown = 0x2103;     // alias not in the configuration
inline constexpr std::uint32_t kDriverUnknown = 0x2104;    // alias names a driver we do not have
inline constexpr std::uint32_t kConnectFailed = 0x2105;    // database file / server refused
inline constexpr std::uint32_t kLoginFailed = 0x2106;      // user name or password refused
inline constexpr std::uint32_t kTableNotFound = 0x2901;
inline constexpr std::uint32_t kReadOnly = 0x2902;          // table or file may only be read
inline constexpr std::uint32_t kNetworkFile = 0x290A;       // read only: a file not known to be local
inline constexpr std::uint32_t kPasswordRequired = 0x2903;  // table protected, no matching password
inline constexpr std::uint32_t kNoRecord = 0x2904;          // record not found (deleted meanwhile)
inline constexpr std::uint32_t kRecordLocked = 0x2905;      // record locked by another user
inline constexpr std::uint32_t kRecordChanged = 0x2906;     // record changed by another user since read
inline constexpr std::uint32_t kKeyViolation = 0x2907;      // unique key / primary key refused
inline constexpr std::uint32_t kRequiredMissing = 0x2908;   // NOT NULL refused by the database
inline constexpr std::uint32_t kConstraint = 0x2909;        // other constraint refused the write
inline constexpr std::uint32_t kFilterSyntax = 0x2A01;      // filter text does not parse
inline constexpr std::uint32_t kFilterType = 0x2A02;        // constant does not convert / type mismatch
inline constexpr std::uint32_t kFilterField = 0x2A03;       // filter names a field the table lacks
inline constexpr std::uint32_t kBadArgument = 0x2B01;       // caller passed something invalid
inline constexpr std::uint32_t kIo = 0x2C01;                // storage or network failure
inline constexpr std::uint32_t kConnectionLost = 0x2C02;    // the server's session was lost (or the wait given up)
inline constexpr std::uint32_t kOutcomeUnknown = 0x2C03;    // lost while a write was under way: saved or not
inline constexpr std::uint32_t kInternal = 0x2FFF;
}  // namespace code

struct Error {
  std::uint32_t code = 0;
  std::vector<std::string> texts;  // most specific first; may be empty

  void set(std::uint32_t c, std::string text) {
    code = c;
    texts.clear();
    texts.push_back(std::move(text));
  }
  void clear() {
    code = 0;
    texts.clear();
  }
};

// What a call answers; every Status but Ok fills the call's Error (the
// rules in engine/api.h).
enum class Status {
  Ok,
  NoRecord,          // a move/search found nothing, or a record no longer exists
  ReadOnly,          // openTable(readWrite=true): may only be opened for reading
  PasswordRequired,  // openTable: protected and no offered password matches
  Failed,            // see the Error
};

}  // namespace engine
