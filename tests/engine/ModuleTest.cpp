// The run-time loaded library: its one entry point and the version check.
#include <dlfcn.h>

#include "EngineFixture.h"

using namespace enginetest;

namespace {

using StartFn = engine::Engine* (*)(std::uint32_t, const engine::EngineOptions*, engine::Error*);

TEST(Module, ExportsTheEntryPointAndChecksTheVersion) {
  void* lib = dlopen(EVENTS_ENGINE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto start = reinterpret_cast<StartFn>(dlsym(lib, kEngineStartSymbol));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(dlsym(lib, "_ZN6engine11startEngineERKNS_13EngineOptionsERNS_5ErrorE"), nullptr)
      << "only one symbol is exported";

  engine::Error err;
  const engine::EngineOptions options;
  EXPECT_EQ(start(engine::kApiVersion + 1, &options, &err), nullptr);
  EXPECT_EQ(err.code, engine::code::kVersionMismatch);

  std::unique_ptr<engine::Engine> e(start(engine::kApiVersion, &options, &err));
  ASSERT_NE(e, nullptr) << describe(err);
  e.reset();
  dlclose(lib);
}

}  // namespace
