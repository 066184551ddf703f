// The files of an SQLite database: who may read the ones the engine creates,
// and why a database on a network file system is only read.
#include <sqlite3.h>
#include <sys/stat.h>

#include <optional>

#include "EngineFixture.h"
#include "files/NetworkFileSystem.h"

namespace enginetest {
namespace {

using engine::files::FileSystemType;

constexpr long kNfs = 0x6969;
constexpr long kExt4 = 0xEF53;
constexpr long kFuse = 0x65735546;

class UmaskGuard {
 public:
  explicit UmaskGuard(mode_t mask) : old_(umask(mask)) {}
  ~UmaskGuard() { umask(old_); }

 private:
  mode_t old_;
};

using Probe = decltype(engine::EngineOptions::fileSystemProbe);

mode_t modeOf(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// A connection with table PEOPLE open, and the row written into it.
struct OpenPeople {
  std::unique_ptr<engine::Connection> conn;
  std::unique_ptr<engine::Table> table;
  engine::Row row;
};

// An engine with alias TEST on <dir>/events.db.
struct SqliteAlias {
  testsupport::TempFolder dir;
  testsupport::ScopedConfig config{dir, "[Test]\nDRIVER = SQLITE\nPATH = events.db\n"};
  // Answers for the kernel while set.
  Probe probe;
  std::unique_ptr<engine::Engine> engine;
  std::string file = dir.path() + "/events.db";

  SqliteAlias() {
    engine::EngineOptions options = config.options();
    options.fileSystemProbe = [this](const std::string& path) {
      return probe ? probe(path) : engine::files::fileSystemOf(path);
    };
    engine::Error err;
    engine = engine::startEngine(options, err);
  }
  Status connect(bool create, std::unique_ptr<engine::Connection>& out, engine::Error& err) {
    return create ? engine::connectCreating(*engine, "TEST", nullptr, out, err)
                  : engine->connect("TEST", nullptr, out, err);
  }
  // Table PEOPLE with one row (ID 1, `name`), written through the engine;
  // the connection and table stay open in `out`.
  void createPeople(const std::string& name, OpenPeople& out) {
    engine::Error err;
    ASSERT_EQ(connect(true, out.conn, err), Status::Ok) << describe(err);
    ASSERT_EQ(
        out.conn->administration()->createTable(
            {"PEOPLE", {field("ID", FieldType::Int32, 0, true), field("NAME", FieldType::VarChar, 20)}, {"ID"}}, err),
        Status::Ok)
        << describe(err);
    ASSERT_EQ(out.conn->openTable("PEOPLE", true, {}, out.table, err), Status::Ok) << describe(err);
    ASSERT_EQ(out.table->insert({Value::integer(1), Value::text(name)}, out.row, err), Status::Ok) << describe(err);
  }
};

// A write, a record lock and the WAL files while the connection is open:
// each file the engine or SQLite made has the database's permissions, and a
// database the engine made is its owner's only, even under umask 0. A lock
// file made while the database was still owner-only follows it once it is
// made group-shared.
TEST(DatabaseFiles, CompanionFilesTakeTheDatabasePermissions) {
  struct Case {
    const char* name;
    mode_t umask;
    std::optional<mode_t> existingMode;  // none: the engine creates the file
    bool usedWhileOwnerOnly;             // its files were made at 0600 first
    mode_t expected;
  };
  const Case cases[] = {
      {"new database", 0, std::nullopt, false, 0600},
      {"group-shared database", 022, 0660, false, 0660},
      {"made group-shared after use", 022, 0660, true, 0660},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UmaskGuard openUmask(c.umask);
    SqliteAlias alias;
    if (c.existingMode) {
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(alias.file.c_str(), &raw), SQLITE_OK);
      sqlite3_close(raw);
      ASSERT_EQ(chmod(alias.file.c_str(), c.usedWhileOwnerOnly ? 0600 : *c.existingMode), 0);
    }
    OpenPeople people;
    ASSERT_NO_FATAL_FAILURE(alias.createPeople("Anna", people));
    engine::Error err;
    ASSERT_EQ(people.table->lock(people.row, err), Status::Ok) << describe(err);
    if (c.usedWhileOwnerOnly) {
      ASSERT_EQ(modeOf(alias.file + ".locks"), 0600u);
      const engine::Row row = people.row;
      people = OpenPeople{};
      people.row = row;
      ASSERT_EQ(chmod(alias.file.c_str(), *c.existingMode), 0);
      ASSERT_EQ(alias.connect(false, people.conn, err), Status::Ok) << describe(err);
      ASSERT_EQ(people.conn->openTable("PEOPLE", true, {}, people.table, err), Status::Ok) << describe(err);
      ASSERT_EQ(people.table->lock(people.row, err), Status::Ok) << describe(err);
    }

    for (const char* suffix : {"", "-wal", "-shm", ".locks"}) {
      SCOPED_TRACE(suffix);
      EXPECT_EQ(modeOf(alias.file + suffix), c.expected);
    }
  }
}

// The connection reads the file through a mapping of it. Another program
// grows the file far past what was mapped, changes a row already read, and
// shrinks the file again (VACUUM), each time moving its changes from the
// WAL into the database file: every read afterwards sees the file as it now
// is, and none reaches past its end.
TEST(DatabaseFiles, AnotherProgramsChangesAreSeenAsTheFileGrowsAndShrinks) {
  SqliteAlias alias;
  OpenPeople people;
  ASSERT_NO_FATAL_FAILURE(alias.createPeople("Anna", people));
  auto& table = people.table;
  const engine::Row& row = people.row;

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(alias.file.c_str(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 5000);
  auto otherRuns = [&](const std::string& sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(other, (sql + "; PRAGMA wal_checkpoint(TRUNCATE)").c_str(), nullptr, nullptr, &message),
              SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
  };
  struct stat file{};
  auto fileSize = [&] { return stat(alias.file.c_str(), &file) == 0 ? file.st_size : -1; };
  engine::Error err;
  auto name = [&](Status st, const engine::Row& found) {
    EXPECT_EQ(st, Status::Ok) << describe(err);
    return st == Status::Ok ? found.values.at(1).asText() : std::string();
  };
  auto rows = [&] {
    std::int64_t n = -1;
    EXPECT_EQ(table->count(n, err), Status::Ok) << describe(err);
    return n;
  };
  engine::Row found;
  ASSERT_EQ(table->setOrder(0, err), Status::Ok) << describe(err);  // by ID
  ASSERT_EQ(name(table->first(found, err), found), "Anna");
  const auto smallSize = fileSize();

  otherRuns(
      "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO PEOPLE SELECT i, 'Name ' || i FROM n");
  const auto grownSize = fileSize();
  ASSERT_GT(grownSize, smallSize + 200000);
  EXPECT_EQ(name(table->last(found, err), found), "Name 20000");
  EXPECT_EQ(name(table->seekKey({Value::integer(12345)}, found, err), found), "Name 12345");
  EXPECT_EQ(rows(), 20000);

  otherRuns("UPDATE PEOPLE SET NAME = 'Béla' WHERE ID = 1");
  EXPECT_EQ(name(table->reread(row, found, err), found), "Béla");

  otherRuns("DELETE FROM PEOPLE WHERE ID > 1; VACUUM");
  EXPECT_LT(fileSize(), grownSize / 10) << "the file did not shrink";
  EXPECT_EQ(name(table->last(found, err), found), "Béla");
  EXPECT_EQ(table->seekKey({Value::integer(12345)}, found, err), Status::NoRecord) << describe(err);
  EXPECT_EQ(rows(), 1);
  sqlite3_close(other);
}

TEST(NetworkFileSystems, TypesThatReachAnotherMachine) {
  struct Case {
    long magic;
    const char* mountType;
    bool network;
  };
  const Case cases[] = {
      {kNfs, "", true},
      {0x517B, "", true},                          // SMB
      {static_cast<long>(0xFF534D42u), "", true},  // CIFS
      {static_cast<long>(0xFE534D42u), "", true},  // SMB2
      {0x5346414F, "", true},                      // AFS
      {0x01021997, "", true},                      // 9P
      {0x00C36400, "", true},                      // CephFS
      {0x0BD00BD0, "", true},                      // Lustre
      {0x47504653, "", true},                      // GPFS
      {0x7461636F, "", true},                      // OCFS2
      {0x01161970, "", true},                      // GFS2
      {0x73757245, "", true},                      // Coda
      {0x786F4256, "", true},                      // VirtualBox shared folder
      {kFuse, "fuse.sshfs", true},
      {kFuse, "fuse.gvfsd-fuse", true},
      {kFuse, "fuse.rclone", true},
      {kExt4, "", false},
      {0x01021994, "", false},    // tmpfs
      {0x58465342, "", false},    // XFS
      {kFuse, "fuseblk", false},  // a local disk through FUSE
      {kFuse, "fuse.portal", false},
      {kFuse, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.magic) + " " + c.mountType);
    EXPECT_EQ(engine::files::networkFileSystemName({c.magic, c.mountType}).has_value(), c.network);
  }
}

TEST(NetworkFileSystems, TheTestFolderIsLocal) {
  testsupport::TempFolder dir;
  auto type = engine::files::fileSystemOf(dir.path());
  ASSERT_TRUE(type.has_value());
  EXPECT_FALSE(engine::files::networkFileSystemName(*type).has_value()) << type->magic << " " << type->mountType;
}

// Reading stays possible; writing is refused naming the file and pointing
// to a database server. A file system that cannot be asked counts as a
// network one.
TEST(NetworkFileSystems, ADatabaseThereIsOnlyRead) {
  struct Case {
    std::optional<FileSystemType> type;
    const char* reason;
  };
  const Case cases[] = {
      {FileSystemType{kNfs, ""}, "network file system (NFS)"},
      {std::nullopt, "cannot be determined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SqliteAlias alias;
    {
      OpenPeople people;
      ASSERT_NO_FATAL_FAILURE(alias.createPeople("Béla", people));
    }
    // Every file system asked about reports the type; none: the question
    // fails, as statfs() does on a stale network handle.
    alias.probe = [type = c.type](const std::string&) { return type; };
    std::unique_ptr<engine::Connection> conn;
    engine::Error err;
    ASSERT_EQ(alias.connect(false, conn, err), Status::Ok) << describe(err);

    std::unique_ptr<engine::Table> table;
    ASSERT_EQ(conn->openTable("PEOPLE", true, {}, table, err), Status::ReadOnly);
    EXPECT_EQ(err.code, engine::code::kNetworkFile);
    const std::string message = describe(err);
    EXPECT_NE(message.find(alias.file), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_NE(message.find("PostgreSQL"), std::string::npos) << message;
    EXPECT_EQ(conn->administration()->createTable({"OTHER", {field("ID", FieldType::Int32)}, {}}, err), Status::Failed);
    EXPECT_NE(describe(err).find("PostgreSQL"), std::string::npos) << describe(err);

    ASSERT_EQ(conn->openTable("PEOPLE", false, {}, table, err), Status::Ok) << describe(err);
    engine::Row row;
    ASSERT_EQ(table->first(row, err), Status::Ok) << describe(err);
    EXPECT_EQ(row.values.at(1), Value::text("Béla"));
  }
}

TEST(NetworkFileSystems, NoDatabaseIsCreatedThere) {
  SqliteAlias alias;
  alias.probe = [](const std::string&) { return std::optional<FileSystemType>(FileSystemType{kFuse, "fuse.sshfs"}); };
  std::unique_ptr<engine::Connection> conn;
  engine::Error err;
  ASSERT_EQ(alias.connect(true, conn, err), Status::Failed);
  EXPECT_NE(describe(err).find(alias.file), std::string::npos) << describe(err);
  EXPECT_NE(describe(err).find("PostgreSQL"), std::string::npos) << describe(err);
  EXPECT_EQ(modeOf(alias.file), 0u) << "the file was created";
}

}  // namespace
}  // namespace enginetest
