// The administration interfaces: asked of the engine and of a connection,
// answered null where there is none, and reached on the engine loaded at
// run time as on the one linked in.
#include <dlfcn.h>

#include <filesystem>

#include "EngineFixture.h"

using namespace enginetest;

namespace {

// An engine and a connection of a kind that offers no administration.
class BareEngine final : public engine::Engine {
 public:
  // The stubs report Failed without touching the Error they get, so a code or text found in it
  // afterwards must have been put there by the helper under test.
  Status readAlias(const std::string&, engine::AliasConfig&, engine::Error&) override { return Status::Failed; }
  Status connect(const engine::AliasConfig&, const engine::Credentials*, std::unique_ptr<engine::Connection>&,
                 engine::Error&) override {
    return Status::Failed;
  }
  Status connect(const std::string&, const engine::Credentials*, std::unique_ptr<engine::Connection>&,
                 engine::Error&) override {
    return Status::Failed;
  }
  void setActivityHook(std::function<engine::WaitAnswer()>) override {}
  void shutdown() override {}
};

// Nothing about administration is overridden here or in BareEngine, so the helpers meet the answer
// of the base classes. The connection also serves as something non-null to hand to
// connectCreating.
class BareConnection final : public engine::Connection {
 public:
  Status openTable(const std::string&, bool, const std::vector<std::string>&, std::unique_ptr<engine::Table>&,
                   engine::Error&) override {
    return Status::Failed;
  }
  Status prepareTables(const std::vector<std::string>&, engine::Error&) override { return Status::Ok; }
  Status firstRows(const std::vector<engine::Table*>&, std::vector<Row>&, std::vector<Status>&,
                   engine::Error&) override {
    return Status::Failed;
  }
  Status watchChanges(engine::ChangeWatch&, engine::Error&) override { return Status::Failed; }
  Status takeChanges(engine::Changes&, engine::ChangeWatch&, engine::Error&) override { return Status::Failed; }
  Status tableNames(std::vector<std::string>&, engine::Error&) override { return Status::Failed; }
  Status recordLocks(std::vector<engine::RecordLock>&, engine::Error&) override { return Status::Failed; }
  Status begin(engine::Error&) override { return Status::Ok; }
  Status commit(engine::Error&) override { return Status::Ok; }
  Status rollback(engine::Error&) override { return Status::Ok; }
};

// Both helpers must turn a missing interface into Failed, kBadArgument and exactly one text, and
// must leave no pointer behind that a caller could go on using.
TEST(Administration, AnEngineOrConnectionWithoutOneIsRefusedWithAMessage) {
  BareEngine bare;
  engine::AliasConfig alias;
  alias.name = "ABI";
  // Starting with a live connection gives the null check below its meaning: an empty pointer would
  // pass even if connectCreating never reset it.
  std::unique_ptr<engine::Connection> out = std::make_unique<BareConnection>();
  engine::Error err;
  EXPECT_EQ(engine::connectCreating(bare, alias, nullptr, out, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kBadArgument);
  EXPECT_EQ(err.texts, std::vector<std::string>{"This engine object cannot create databases."});
  EXPECT_EQ(out, nullptr) << "the connection passed in is let go";

  BareConnection connection;
  engine::Administration* administration = nullptr;
  // The same Error served the call above; cleared, it cannot pass the next checks with what was
  // left from there.
  err.clear();
  EXPECT_EQ(engine::administrationOf(connection, administration, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kBadArgument);
  EXPECT_EQ(err.texts, std::vector<std::string>{"This database driver cannot change the schema."});
  EXPECT_EQ(administration, nullptr);
}

// The engine library the program loads offers the same administration as
// the one linked in, across the library's boundary: a new database file is
// made, and its connection changes the schema.
TEST(Administration, TheEngineLoadedAtRunTimeCreatesADatabaseAndItsTables) {
  testsupport::TempFolder dir;
  // The relative PATH is resolved to the temporary folder, where the test later looks for new.db,
  // so the file goes away with the folder.
  testsupport::ScopedConfig config(dir, "[ABI]\nDRIVER=SQLITE\nPATH=new.db\n");
  // RTLD_NOW resolves the library's functions at once, so a missing one fails here with a dlerror
  // text and not in the middle of a call. RTLD_LOCAL keeps its symbols from being used to resolve
  // those of libraries loaded later.
  void* lib = dlopen(EVENTS_ENGINE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using StartFn = engine::Engine* (*)(std::uint32_t, const engine::EngineOptions*, engine::Error*);
  // dlsym returns a bare address, so nothing checks the cast: StartFn has to match the exported
  // function's real signature.
  auto start = reinterpret_cast<StartFn>(dlsym(lib, kEngineStartSymbol));
  ASSERT_NE(start, nullptr);
  engine::Error err;
  const engine::EngineOptions options = config.options();
  // The raw pointer from the library is owned from here on, and deleting it runs code that lies
  // inside the library.
  std::unique_ptr<engine::Engine> loaded(start(engine::kApiVersion, &options, &err));
  ASSERT_NE(loaded, nullptr) << describe(err);
  {
    // The inner scope ends the connection before the engine that made it is released.
    std::unique_ptr<engine::Connection> conn;
    ASSERT_EQ(engine::connectCreating(*loaded, "ABI", nullptr, conn, err), Status::Ok) << describe(err);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/new.db"));
    engine::Administration* administration = nullptr;
    ASSERT_EQ(engine::administrationOf(*conn, administration, err), Status::Ok) << describe(err);
    ASSERT_EQ(administration->createTable({"T", {field("ID", FieldType::Int32)}, {}}, err), Status::Ok)
        << describe(err);
    std::vector<std::string> names;
    ASSERT_EQ(conn->tableNames(names, err), Status::Ok) << describe(err);
    EXPECT_EQ(names, std::vector<std::string>{"T"});
  }
  // The engine must be gone before dlclose, because its destructor is library code; left to the
  // end of the test, the unique_ptr would call into unmapped memory. An ASSERT that returns
  // earlier skips dlclose, so the library is then still mapped when the engine is destroyed.
  loaded.reset();
  dlclose(lib);
}

}  // namespace
