#include "sqlite/SqliteDriver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/CoreRegistry.h"
#include "files/FileText.h"
#include "files/NetworkFileSystem.h"
#include "files/PrivateFiles.h"
#include "sqlite/SchemaAsData.h"
#include "sqlite/SqliteConnection.h"
#include "sqlite/SqliteCore.h"
#include "text/FoldSqlFunction.h"

namespace engine::sqlite {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// SQLite reads a local database through a mapping of the file of up to this
// size instead of copying each page into its own cache (2 MB by default,
// far less than a large table). A page that is not in that cache then costs
// no read call, so a search or a list reached at random costs about the same
// on a million rows as on a thousand. Other programs' changes are still seen:
// SQLite drops the mapping whenever another connection changed the file.
// Files on a network file system are read the usual way: a failed read in
// a mapping would end the process instead of returning an error.
constexpr const char* kMapFile = "PRAGMA mmap_size = 1073741824";

// Root may write anything, so the permission bits are checked as well.
bool writableByUs(const std::string& path) {
  struct stat st{};
  return access(path.c_str(), W_OK) == 0 && stat(path.c_str(), &st) == 0 &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// The reason to keep a file on a network file system read-only; none for a
// local one. A file system that cannot be asked may be a network one (a
// stale NFS handle answers so): it is treated as one. `probe` is the file,
// or its folder when it does not exist yet.
std::vector<std::string> networkReason(const std::string& path, const std::string& probe,
                                       const EngineOptions& options) {
  const std::string forSeveralUsers = "For several users, keep the data on a PostgreSQL server.";
  errno = 0;
  auto type = files::fileSystemOf(probe, options.fileSystemProbe);
  if (!type)
    return {"The file system of the database file '" + path + "' cannot be determined (" +
                (errno ? std::strerror(errno) : "no answer") +
                "); it may be a network file system, so the file is opened for reading only.",
            forSeveralUsers};
  auto name = files::networkFileSystemName(*type);
  if (!name) return {};
  return {"The database file '" + path + "' lies on a network file system (" + *name +
              "), where SQLite files are damaged when written by several computers; it is opened for reading only.",
          forSeveralUsers};
}

class SqliteDriver final : public Driver {
 public:
  Status connect(const ConnectRequest& request, std::unique_ptr<Connection>& out, Error& err) override {
    auto it = request.params.find("PATH");
    if (it == request.params.end() || it->second.empty()) {
      err.set(code::kConfigInvalid, "Alias '" + request.alias + "' gives no PATH of a database file.");
      return Status::Failed;
    }
    const std::string path = databasePath(it->second, request.configFolder);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    struct stat st{};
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
    // Group-writable is the shared case; writable by everyone, anyone could
    // change the data or add a trigger that runs on this user's changes.
    if (exists && (st.st_mode & S_IWOTH)) {
      err.set(code::kConnectFailed, "Database file '" + path + "' is not used: every user may change it (mode " +
                                        files::octalMode(st.st_mode) + "); run: chmod o-w " + files::shellQuoted(path));
      err.texts.push_back("For several users, share the file with their group instead (mode 0660).");
      return Status::Failed;
    }
    std::vector<std::string> remote = networkReason(path, exists ? path : folder, *request.options);
    if (!exists && !remote.empty()) {
      err.set(code::kNetworkFile, "A database cannot be created on a network file system.");
      err.texts.insert(err.texts.end(), remote.begin(), remote.end());
      return Status::Failed;
    }
    if (!exists && !files::createOwnerOnlyFile(path) && errno != EEXIST) {
      err.set(code::kConnectFailed, "Database file '" + path + "' cannot be created: " + std::strerror(errno) + ".");
      return Status::Failed;
    }
    const bool local = remote.empty();
    const bool writable = local && (!exists || (writableByUs(path) && writableByUs(folder)));
    int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | (request.create ? SQLITE_OPEN_CREATE : 0) |
                SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      err.set(code::kConnectFailed, "Database file '" + path + "' cannot be opened.");
      if (db) err.texts.push_back(std::string("SQLite: ") + sqlite3_errmsg(db));
      sqlite3_close_v2(db);
      return Status::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (treatSchemaAsData(db) != SQLITE_OK || text::registerFoldFunction(db) != SQLITE_OK) {
      err.set(code::kConnectFailed, "Database file '" + path + "' cannot be opened: SQLite refused its settings.");
      sqlite3_close_v2(db);
      return Status::Failed;
    }
    auto core = std::make_shared<Core>(db, path, writable);
    core->observeStatements(request.options->statementObserver);
    core->reportActivity(request.activity);
    core->setReadOnlyReason(std::move(remote));
    if (core->lockFile().markInUse(err) != Status::Ok) {
      err.texts.push_back("Database: " + path);
      return Status::Failed;
    }
    Error probe;
    if (core->query("SELECT count(*) FROM sqlite_master", {}, nullptr, probe) != Status::Ok ||
        (writable && core->query("PRAGMA journal_mode = WAL", {}, nullptr, probe) != Status::Ok) ||
        (local && core->query(kMapFile, {}, nullptr, probe) != Status::Ok)) {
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
