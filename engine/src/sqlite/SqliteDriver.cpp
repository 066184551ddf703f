#include "sqlite/SqliteDriver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "common/CoreRegistry.h"
#include "sqlite/SqliteConnection.h"
#include "sqlite/SqliteCore.h"
#include "text/Fold.h"

namespace engine::sqlite {

namespace {

constexpr int kBusyTimeoutMs = 5000;

void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  std::string folded = text::foldCase(std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
  sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// Root may write anything, so the permission bits are checked as well.
bool writableByUs(const std::string& path) {
  struct stat st {};
  return access(path.c_str(), W_OK) == 0 && stat(path.c_str(), &st) == 0 &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

class SqliteDriver final : public Driver {
 public:
  Status connect(const ConnectRequest& request, std::unique_ptr<Connection>& out, Error& err) override {
    auto it = request.params.find("PATH");
    if (it == request.params.end() || it->second.empty()) {
      err.set(code::kConfigInvalid, "Alias '" + request.alias + "' gives no PATH of a database file.");
      return Status::Failed;
    }
    std::filesystem::path file(it->second);
    if (file.is_relative()) file = std::filesystem::path(request.configFolder) / file;
    const std::string path = file.lexically_normal().string();
    const std::string folder = file.lexically_normal().parent_path().string();

    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (!exists && !request.create) {
      err.set(code::kConnectFailed, "Database file '" + path + "' not found.");
      err.texts.push_back("Alias: " + request.alias);
      return Status::Failed;
    }
    if (exists && !S_ISREG(st.st_mode)) {
      err.set(code::kConnectFailed, "'" + path + "' is not a database file.");
      return Status::Failed;
    }
    const bool writable = !exists || (writableByUs(path) && writableByUs(folder));
    int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                (request.create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      err.set(code::kConnectFailed, "Database file '" + path + "' cannot be opened.");
      if (db) err.texts.push_back(std::string("SQLite: ") + sqlite3_errmsg(db));
      sqlite3_close_v2(db);
      return Status::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_create_function_v2(db, text::kFoldFunction, 1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               &foldFunction, nullptr, nullptr, nullptr);
    auto core = std::make_shared<Core>(db, path, writable);
    Error probe;
    if (core->query("SELECT count(*) FROM sqlite_master", {}, nullptr, probe) != Status::Ok ||
        (writable && core->query("PRAGMA journal_mode = WAL", {}, nullptr, probe) != Status::Ok)) {
      err.set(code::kConnectFailed, "'" + path + "' is not a usable database file.");
      if (probe.texts.size() > 1) err.texts.push_back(probe.texts[1]);
      return Status::Failed;
    }
    cores_.add(core);
    out = std::make_unique<SqliteConnection>(std::move(core));
    return Status::Ok;
  }

  void shutdown() override { cores_.closeAll(); }

 private:
  common::CoreRegistry<Core> cores_;
};

}  // namespace

std::unique_ptr<Driver> makeDriver() { return std::make_unique<SqliteDriver>(); }

}  // namespace engine::sqlite
