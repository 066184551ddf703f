// The run-time loaded libraries: the engine's and each driver's entry point
// with their version checks, and the engine loading only the driver module an
// alias names, from its own folder.
#include <dlfcn.h>
#include <elf.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Driver.h"
#include "EngineFixture.h"
#include "common/DriverModuleEntry.h"

using namespace enginetest;

namespace {

using StartFn = engine::Engine* (*)(std::uint32_t, const engine::EngineOptions*, engine::Error*);
using DriverStartFn = engine::Driver* (*)(std::uint32_t, std::uint32_t, engine::Error*);

// The names a shared library exports: the global and weak symbols its
// dynamic symbol table defines (what dlsym can find in it).
std::set<std::string> ExportedSymbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The whole file is held in memory so that the offsets in its headers can index it directly. A
  // path that cannot be opened reads as empty and gives an empty set, which matches no expected
  // set below.
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  Elf64_Ehdr header;
  if (file.size() < sizeof header) return names;
  // Copied out rather than cast in place, since the bytes of a string need not be aligned for the
  // ELF structures.
  std::memcpy(&header, file.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;
  auto section = [&](std::size_t i) {
    Elf64_Shdr s;
    // The step is the entry size the file states: with a table at 1000 and entries of 64 bytes,
    // section 3 starts at 1192.
    std::memcpy(&s, file.data() + header.e_shoff + i * header.e_shentsize, sizeof s);
    return s;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    // The full symbol table (SHT_SYMTAB) is passed over: it also lists names dlsym cannot find,
    // and stripping removes it.
    if (symbols.sh_type != SHT_DYNSYM) continue;
    // For a symbol table, sh_link is the section index of the string table holding its names.
    const Elf64_Shdr strings = section(symbols.sh_link);
    for (std::size_t off = 0; off + sizeof(Elf64_Sym) <= symbols.sh_size; off += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      std::memcpy(&sym, file.data() + symbols.sh_offset + off, sizeof sym);
      const int bind = ELF64_ST_BIND(sym.st_info);
      // Undefined entries are imports, such as libc functions the library calls, so they are not
      // exports.
      if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      // st_name is a byte offset into the string table, where each name ends in a NUL, which is
      // where the copy stops.
      names.insert(file.data() + strings.sh_offset + sym.st_name);
    }
  }
  return names;
}

// Whole sets are compared, so an extra export fails the test just as a missing entry point does.
TEST(Module, EachLibraryExportsItsEntryPointAndNothingElse) {
  const std::set<std::string> engineOnly{kEngineStartSymbol}, driverOnly{kDriverStartSymbol};
  EXPECT_EQ(ExportedSymbols(EVENTS_ENGINE_MODULE), engineOnly);
  EXPECT_EQ(ExportedSymbols(EVENTS_SQLITE_DRIVER_MODULE), driverOnly);
  EXPECT_EQ(ExportedSymbols(EVENTS_PG_DRIVER_MODULE), driverOnly);
}

TEST(Module, TheEngineChecksTheVersion) {
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
  // instead of a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
  // afterwards.
  void* lib = dlopen(EVENTS_ENGINE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto start = reinterpret_cast<StartFn>(dlsym(lib, kEngineStartSymbol));
  ASSERT_NE(start, nullptr);

  engine::Error err;
  const engine::EngineOptions options;
  EXPECT_EQ(start(engine::kApiVersion + 1, &options, &err), nullptr);
  EXPECT_EQ(err.code, engine::code::kVersionMismatch);

  std::unique_ptr<engine::Engine> e(start(engine::kApiVersion, &options, &err));
  ASSERT_NE(e, nullptr) << describe(err);
  // The engine's code lives in the library, so the object must be gone before dlclose can unmap
  // it.
  e.reset();
  dlclose(lib);
}

TEST(Module, EachDriverModuleChecksBothInterfaceVersions) {
  for (const char* path : {EVENTS_SQLITE_DRIVER_MODULE, EVENTS_PG_DRIVER_MODULE}) {
    SCOPED_TRACE(path);
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto start = reinterpret_cast<DriverStartFn>(dlsym(lib, kDriverStartSymbol));
    ASSERT_NE(start, nullptr);

    const std::uint32_t api = engine::kApiVersion, driver = engine::kDriverInterfaceVersion;
    // Each round raises one version and keeps the other right, so a module that checked only one
    // of them would fail a round.
    for (auto [a, d] : {std::pair{api + 1, driver}, std::pair{api, driver + 1}}) {
      engine::Error err;
      EXPECT_EQ(start(a, d, &err), nullptr);
      EXPECT_EQ(err.code, engine::code::kVersionMismatch);
      ASSERT_FALSE(err.texts.empty());
      // The first text must name both versions asked for: if the right ones were 3 and 2, the
      // rounds would look for "4.2" and "3.3".
      EXPECT_NE(err.texts[0].find(std::to_string(a) + "." + std::to_string(d)), std::string::npos) << err.texts[0];
    }
    engine::Error err;
    std::unique_ptr<engine::Driver> made(start(api, driver, &err));
    ASSERT_NE(made, nullptr) << describe(err);
    // Shutdown, destruction and unloading go in this order, as the first two still run code from
    // the module.
    made->shutdown();
    made.reset();
    dlclose(lib);
  }
}

// The engine and the SQLite driver alone in a folder, as on a machine where
// the PostgreSQL driver (or libpq) is not installed: SQLite aliases work, a
// PostgreSQL alias is refused naming the driver and the file looked for.
// A driver that throws while it starts fails through the module's C entry
// point as an engine error; nothing is thrown across it.
TEST(Module, ADriverThatThrowsWhileStartingFailsWithAnError) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can capture nothing.
    std::unique_ptr<engine::Driver> (*make)(engine::Error&);
    const char* reason;
  };
  // An exception derived from std::exception adds its what() text after a colon. A thrown int
  // carries no text, so that message ends with a full stop.
  const Case cases[] = {
      {"std::exception", [](engine::Error&) -> std::unique_ptr<engine::Driver> { throw std::runtime_error("no room"); },
       "The TEST driver cannot start: no room"},
      {"anything else", [](engine::Error&) -> std::unique_ptr<engine::Driver> { throw 42; },
       "The TEST driver cannot start."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Error err;
    engine::Driver* driver = nullptr;
    // Both versions are the right ones, so the version check cannot refuse the call before c.make
    // runs and throws.
    EXPECT_NO_THROW(driver = engine::common::startDriverModule("TEST", engine::kApiVersion,
                                                               engine::kDriverInterfaceVersion, &err, c.make));
    EXPECT_EQ(driver, nullptr);
    EXPECT_EQ(err.code, engine::code::kInitFailed);
    EXPECT_NE(describe(err).find(c.reason), std::string::npos) << describe(err);
  }
}

TEST(Module, SqliteWorksWithoutThePostgresqlModule) {
  testsupport::TempFolder dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.file("lib"));
  // The engine is copied too because it looks for drivers beside itself, and this folder holds
  // only the SQLite one.
  fs::copy_file(EVENTS_ENGINE_MODULE, dir.file("lib/libevents-engine.so"));
  fs::copy_file(EVENTS_SQLITE_DRIVER_MODULE, dir.file("lib/libevents-driver-sqlite.so"));

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file("events.db").c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE T (ID INTEGER PRIMARY KEY, N VARCHAR(10)); INSERT INTO T VALUES (7, 'hét')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The table is made through SQLite directly and closed here, so the engine opens the file with
  // no other connection on it.
  sqlite3_close(raw);
  testsupport::ScopedConfig config(dir,
                                   "[LOCAL]\nDRIVER = SQLITE\nPATH = events.db\n"
                                   "[SERVER]\nDRIVER = POSTGRESQL\nHOST = 127.0.0.1\nDBNAME = events\n");

  void* lib = dlopen(dir.file("lib/libevents-engine.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto start = reinterpret_cast<StartFn>(dlsym(lib, kEngineStartSymbol));
  ASSERT_NE(start, nullptr);
  engine::Error err;
  engine::EngineOptions options;
  options.configFile = config.path();
  std::unique_ptr<engine::Engine> e(start(engine::kApiVersion, &options, &err));
  ASSERT_NE(e, nullptr) << describe(err);

  {
    // The inner block destroys the table and then the connections, in reverse order of
    // declaration, before the engine is reset and its library closed.
    std::unique_ptr<engine::Connection> local;
    ASSERT_EQ(e->connect("LOCAL", nullptr, local, err), Status::Ok) << describe(err);
    std::unique_ptr<engine::Table> t;
    ASSERT_EQ(local->openTable("T", false, {}, t, err), Status::Ok) << describe(err);
    Row row;
    ASSERT_EQ(t->first(row, err), Status::Ok) << describe(err);
    EXPECT_EQ(row.values, (std::vector<Value>{Value::integer(7), Value::text("hét")}));

    std::unique_ptr<engine::Connection> server;
    // The engine started although SERVER was already configured; the absent module matters only
    // once its alias is connected to.
    ASSERT_EQ(e->connect("SERVER", nullptr, server, err), Status::Failed);
    EXPECT_EQ(err.code, engine::code::kDriverUnknown);
    const std::string all = describe(err);
    EXPECT_NE(all.find("The PostgreSQL driver could not be loaded."), std::string::npos) << all;
    // The full path is expected, which shows that the search went to the folder of the copied
    // engine.
    EXPECT_NE(all.find(dir.file("lib/libevents-driver-postgresql.so")), std::string::npos) << all;
    EXPECT_NE(all.find("SERVER"), std::string::npos) << all;
  }
  e.reset();
  dlclose(lib);
}

}  // namespace
