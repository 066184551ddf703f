// Alias lookup in the engine configuration and the connect failures that
// name what is missing.
#include <gmock/gmock.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "EngineFixture.h"
#include "engine/config_location.h"
#include "files/WholeFile.h"

using namespace enginetest;
using ::testing::HasSubstr;

namespace {

// An engine that reads the configuration file `path`.
struct EngineHolder {
  // Startup has to give an engine even when the file is missing or malformed: the tests use this
  // pointer at once and expect the failure from connect() or readAlias().
  std::unique_ptr<engine::Engine> engine;
  explicit EngineHolder(const std::string& path) {
    engine::EngineOptions options;
    options.configFile = path;
    engine::Error err;
    engine = engine::startEngine(options, err);
  }
};

// One row of the table below: the alias is looked up in `ini`, and the connect has to fail with
// `code`.
struct ConnectCase {
  const char* what;
  const char* ini;  // null: no configuration file at all
  const char* alias;
  std::uint32_t code;
  const char* named;  // must appear in the message
};

class ConnectFailure : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectFailure, NamesWhatIsMissing) {
  const ConnectCase& c = GetParam();
  testsupport::TempFolder dir;
  std::unique_ptr<testsupport::ScopedConfig> config;
  // Without an ini text `config` stays null, and the engine gets a path in the still empty folder,
  // so the file cannot exist. `dir` is declared first and is therefore destroyed last.
  if (c.ini) config = std::make_unique<testsupport::ScopedConfig>(dir, c.ini);
  EngineHolder holder(config ? config->path() : dir.path() + "/none.ini");
  std::unique_ptr<engine::Connection> conn;
  engine::Error err;
  EXPECT_EQ(holder.engine->connect(c.alias, nullptr, conn, err), engine::Status::Failed);
  EXPECT_EQ(err.code, c.code) << describe(err);
  // An ASSERT, because the next line reads texts[0], which an empty list doesn't have.
  ASSERT_FALSE(err.texts.empty());
  EXPECT_THAT(err.texts[0], HasSubstr(c.named));
}

// The cases fail one step later each time, apart from the last: no file, no such section, no
// usable driver, no database. A missing DRIVER shares the code of an unknown one, but the message
// can then only name the alias. The "database file" case writes driver and alias in lower case and
// still gets as far as the path, so neither lookup depends on case.
INSTANTIATE_TEST_SUITE_P(
    Config, ConnectFailure,
    ::testing::Values(
        ConnectCase{"no file", nullptr, "ABI", engine::code::kConfigMissing, "none.ini"},
        ConnectCase{"alias", "[OTHER]\nDRIVER=SQLITE\nPATH=x.db\n", "ABI", engine::code::kAliasUnknown, "'ABI'"},
        ConnectCase{"driver", "[ABI]\nDRIVER=FOOBASE\n", "ABI", engine::code::kDriverUnknown, "'FOOBASE'"},
        ConnectCase{"no driver", "[ABI]\nPATH=x.db\n", "ABI", engine::code::kDriverUnknown, "'ABI'"},
        ConnectCase{"database file", "[ABI]\nDRIVER=sqlite\nPATH=sub/missing.db\n", "abi", engine::code::kConnectFailed,
                    "sub/missing.db"},
        ConnectCase{"bad line", "[ABI]\nthis is no entry\n", "ABI", engine::code::kConfigInvalid, "line 2"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "no driver"
      // becomes "no_driver". The names must also differ from each other.
      std::string n = info.param.what;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// Files that a loose reader would take in another sense than they were
// written: each must be refused naming the file and the right line, and a
// secret value must never appear in the message.
TEST(Config, HostileFilesAreRefusedWithFileAndLine) {
  struct Case {
    const char* what;
    // A std::string rather than a C string, so that the NUL case keeps the text behind its zero
    // byte.
    std::string ini;
    // Counted from 1. For a repeated key it is the line of the repetition, not of the first use.
    int line;
    const char* why;
  };
  const std::string secret = "s3cret-Value";
  const std::vector<Case> cases = {
      {"line longer than the reader's buffer",
       "[ABI]\nSSLMODE=verify-full\nDBNAME=" + std::string(192, 'd') + "SSLMODE=disable\n", 3, "longer than 198"},
      {"indented line continuing a value", "[ABI]\nHOST=db\n  PASSWORD=" + secret + "\n", 3, "white space"},
      {"indented section header", "[OTHER]\nDRIVER=SQLITE\n\t[ABI]\n", 3, "white space"},
      {"line beginning with a carriage return", "[ABI]\nDRIVER=SQLITE\n\rPATH=x.db\n", 3, "white space"},
      {"repeated key", "[ABI]\nSSLMODE=verify-full\nHOST=db\nsslmode=disable\n", 4, "second time"},
      {"repeated key under a second header", "[ABI]\nHOST=a\n[abi]\nHost = b\n", 4, "second time"},
      {"password", "[ABI]\nDRIVER=POSTGRESQL\nPASSWORD = " + secret + "\n", 3, "secret"},
      {"ssl key password", "[ABI]\nDRIVER=POSTGRESQL\nsslpassword=" + secret + "\n", 3, "secret"},
      {"secret in another alias", "[OTHER]\nApi Token=" + secret + "\n[ABI]\nDRIVER=SQLITE\n", 2, "secret"},
      {"line without a key", "[ABI]\r\nDRIVER=SQLITE\r\nno entry here\r\n", 3, "does not parse"},
      {"NUL inside a value", std::string("[ABI]\nDRIVER=SQLITE\nPATH=a.db") + '\0' + ".bak\n", 3, "NUL"},
      {"escape in a key", "[ABI]\nDRIVER=SQLITE\nX\x1b]0;owned\x07=1\n", 3, "a key holds a control character"},
      {"escape in an alias name", "[ABI]\nDRIVER=SQLITE\n[A\x1b[2J]\nHOST=a\n", 4, "section name holds a control"},
      // inih keeps 49 characters of a section name: the two would be one alias.
      {"section name cut short",
       "[ABI]\nDRIVER=SQLITE\n[" + std::string(49, 'A') + "1]\nHOST=a\n[" + std::string(49, 'A') + "2]\nHOST=b\n", 3,
       "longer than 49"},
  };
  // Each case gets its own folder, file and engine, so nothing carries over. A failed ASSERT ends
  // the whole test, not just the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder dir;
    testsupport::ScopedConfig config(dir, c.ini);
    EngineHolder holder(config.path());
    engine::AliasConfig alias;
    engine::Error err;
    ASSERT_EQ(holder.engine->readAlias("ABI", alias, err), engine::Status::Failed);
    EXPECT_EQ(err.code, engine::code::kConfigInvalid) << describe(err);
    ASSERT_FALSE(err.texts.empty());
    EXPECT_THAT(err.texts[0], HasSubstr("'" + config.path() + "', line " + std::to_string(c.line) + ":"));
    EXPECT_THAT(err.texts[0], HasSubstr(c.why));
    // Looks through the full description, not only the first text. Four of the cases put the
    // secret into their file; for the others this holds trivially.
    EXPECT_THAT(describe(err), ::testing::Not(HasSubstr(secret)));
  }
}

// A read that fails part-way would leave a shorter file that still parses
// (here without its PATH); a folder reads as empty. Both are refused naming
// the file and the system's reason.
TEST(Config, AFileReadOnlyInPartOrAFolderIsRefused) {
  testsupport::TempFolder dir;
  testsupport::ScopedConfig config(dir, "[ABI]\nDRIVER=SQLITE\nPATH=events.db\n");
  int reads = 0;
  // Stands in for the system's read: the first call delivers 13 bytes, 6 for "[ABI]" with its line
  // break and 7 for "DRIVER=", and the next one fails with EIO.
  engine::files::setFileReadForTesting([&](int fd, void* buffer, std::size_t) -> ssize_t {
    if (++reads == 1) return ::read(fd, buffer, 13);  // "[ABI]\nDRIVER="
    errno = EIO;
    return -1;
  });
  EngineHolder holder(config.path());
  engine::AliasConfig alias;
  engine::Error err;
  // EXPECT instead of ASSERT, so that a failure here still reaches the next line. The replacement
  // refers to the local `reads` and must not outlive this test.
  EXPECT_EQ(holder.engine->readAlias("ABI", alias, err), engine::Status::Failed);
  engine::files::setFileReadForTesting({});
  // Two calls: the reader goes on after a short read and gives up at the first error.
  EXPECT_EQ(reads, 2);
  EXPECT_THAT(describe(err), HasSubstr("'" + config.path() + "' cannot be read: Input/output error"));
  // The same engine now succeeds, so a failed read is not remembered.
  ASSERT_EQ(holder.engine->readAlias("ABI", alias, err), engine::Status::Ok) << describe(err);

  // The folder itself is given as the configuration file. It exists, hence the code for an invalid
  // file and not the one for a missing file.
  EngineHolder again(dir.path());
  EXPECT_EQ(again.engine->readAlias("ABI", alias, err), engine::Status::Failed);
  EXPECT_EQ(err.code, engine::code::kConfigInvalid);
  EXPECT_THAT(describe(err), HasSubstr("'" + dir.path() + "' is not a file (Is a directory)"));
}

TEST(Config, LinesUpToTheLimitAndIndentedCommentsAreRead) {
  testsupport::TempFolder dir;
  // "PATH=" takes 5 characters and the slash 1, so with kConfigMaxLine - 6 letters the whole line
  // is exactly kConfigMaxLine long.
  const std::string path = "/" + std::string(engine::kConfigMaxLine - 6, 'p');
  testsupport::ScopedConfig config(dir, "  ; a comment\n[ABI]\n\t# another\nDRIVER=SQLITE\nPATH=" + path + "\n   \n[" +
                                            std::string(engine::kConfigMaxSectionName, 'A') + "]\nDRIVER=SQLITE\n");
  EngineHolder holder(config.path());
  engine::AliasConfig alias;
  engine::Error err;
  ASSERT_EQ(holder.engine->readAlias("ABI", alias, err), engine::Status::Ok) << describe(err);
  std::map<std::string, std::string>& params = alias.params;
  EXPECT_EQ(params["PATH"], path);
  // DRIVER and PATH only: neither the indented comments nor the blank line nor the second section
  // added an entry.
  EXPECT_EQ(params.size(), 2u);
}

TEST(Config, AliasAndKeysIgnoreCaseAndKeysComeUpperCased) {
  testsupport::TempFolder dir;
  testsupport::ScopedConfig config(dir, "[abi]\ndriver = SQLITE\nPath = events.db\nUser Name = anna\n");
  EngineHolder holder(config.path());
  engine::AliasConfig alias;
  engine::Error err;
  ASSERT_EQ(holder.engine->readAlias("ABI", alias, err), engine::Status::Ok) << describe(err);
  std::map<std::string, std::string>& params = alias.params;
  EXPECT_EQ(params["DRIVER"], "SQLITE");
  // The blank inside the key is kept, while those around the equals sign are dropped. Only the key
  // is upper-cased, not the value.
  EXPECT_EQ(params["USER NAME"], "anna");
  EXPECT_EQ(params["PATH"], "events.db");
}

// Creates the database file of alias ABI.
void CreateDatabase(engine::Engine& engine) {
  // The connection is closed on return, and only the file remains. A failed ASSERT leaves just
  // this function, so the caller carries on.
  std::unique_ptr<engine::Connection> conn;
  engine::Error err;
  ASSERT_EQ(engine::connectCreating(engine, "ABI", nullptr, conn, err), engine::Status::Ok) << describe(err);
}

TEST(Config, RelativePathIsBesideTheConfiguration) {
  testsupport::TempFolder dir;
  testsupport::ScopedConfig config(dir, "[ABI]\nDRIVER=SQLITE\nPATH=events.db\n");
  EngineHolder holder(config.path());
  std::unique_ptr<engine::Connection> conn;
  engine::Error err;
  CreateDatabase(*holder.engine);
  // The file appears in the configuration's folder, although PATH gives no folder and the test
  // does not change the working directory.
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/events.db"));
  // A plain connect, which needs the file made above; the "database file" case shows it failing
  // without one.
  ASSERT_EQ(holder.engine->connect("Abi", nullptr, conn, err), engine::Status::Ok) << describe(err);
}

// An alias as read is all a connect needs: the file is not read a second
// time, so a login asked for in between cannot see one file and connect to
// another.
TEST(Config, AConnectWithTheAliasAsReadDoesNotReadTheFileAgain) {
  testsupport::TempFolder dir;
  testsupport::ScopedConfig config(dir, "[ABI]\nDRIVER=SQLITE\nPATH=events.db\n");
  EngineHolder holder(config.path());
  CreateDatabase(*holder.engine);
  std::unique_ptr<engine::Connection> conn;
  engine::Error err;
  engine::AliasConfig alias;
  ASSERT_EQ(holder.engine->readAlias("abi", alias, err), engine::Status::Ok) << describe(err);
  EXPECT_EQ(alias.configFile, config.path());

  // With the file gone, a connect that read it again would have to fail. The connect with `alias`
  // succeeds, and the one by name, which does read the file, shows that it is really missing.
  std::filesystem::remove(config.path());
  EXPECT_EQ(holder.engine->connect(alias, nullptr, conn, err), engine::Status::Ok) << describe(err);
  conn.reset();
  EXPECT_EQ(holder.engine->connect("ABI", nullptr, conn, err), engine::Status::Failed);
  EXPECT_EQ(err.code, engine::code::kConfigMissing) << describe(err);
}

TEST(Config, FoundAtTheXdgLocationWithoutTheVariable) {
  testsupport::ScopedVariable config("EVENTS_ENGINE_CONFIG", std::nullopt);
  testsupport::ScopedVariable xdg("XDG_CONFIG_HOME", "/some/where");
  EXPECT_EQ(engine::configFilePath(), "/some/where/events/engine.ini");
  // XDG_CONFIG_HOME is still set here, so this shows that the variable wins over it. The path is
  // worked out anew at each call, since the second call sees the change.
  setenv("EVENTS_ENGINE_CONFIG", "/else/engine.ini", 1);
  EXPECT_EQ(engine::configFilePath(), "/else/engine.ini");
}

}  // namespace
