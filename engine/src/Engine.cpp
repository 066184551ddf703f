// The engine object: alias lookup in the configuration, the drivers in use
// (from DriverSource.h), and the library's entry point.
#include <memory>
#include <mutex>

#include "DriverSource.h"
#include "config/Config.h"
#include "engine/administration.h"
#include "engine/ascii.h"
#include "engine/configuration.h"
#include "engine/linked.h"

namespace engine {

namespace {

// Turns an alias into an open connection through the driver its DRIVER setting names. Each way of
// connecting ends in connectTo, which builds the request, gets the driver from driverFor and lets
// it connect. Drivers are made on first use and kept in a map until shutdown, so aliases with the
// same DRIVER share one. Connections are handed pointers into this object, so it must outlive
// them. The C entry point at the end checks the interface version before it builds the engine.
class EngineImpl final : public Engine, public EngineAdministration {
 public:
  explicit EngineImpl(EngineOptions options) : options_(std::move(options)) {
    // Filled in once here, so that drivers reading the options through the request find a counter.
    if (!options_.roundTrips) options_.roundTrips = std::make_shared<RoundTripCounter>(0);
  }
  ~EngineImpl() override { shutdown(); }

  Status readAlias(const std::string& alias, AliasConfig& out, Error& err) override {
    return config::readAliasConfig(options_.configFile, alias, out, err);
  }

  Status connect(const AliasConfig& alias, const Credentials* credentials, std::unique_ptr<Connection>& out,
                 Error& err) override {
    return connectTo(alias, credentials, false, out, err);
  }

  Status connect(const std::string& alias, const Credentials* credentials, std::unique_ptr<Connection>& out,
                 Error& err) override {
    out.reset();
    AliasConfig config;
    if (readAlias(alias, config, err) != Status::Ok) return Status::Failed;
    return connectTo(config, credentials, false, out, err);
  }

  Status connectTo(const AliasConfig& alias, const Credentials* credentials, bool create,
                   std::unique_ptr<Connection>& out, Error& err) {
    out.reset();
    ConnectRequest request;
    request.alias = alias.name;
    request.params = alias.params;
    request.configFolder = alias.configFolder;
    request.credentials = credentials;
    request.create = create;
    // The hook is looked up at each call, not copied, so one set after connecting still takes
    // effect; with none set, waiting goes on.
    request.activity = [this] { return hook_ ? hook_() : WaitAnswer::KeepWaiting; };
    request.options = &options_;
    // Indexing adds an empty DRIVER when the alias has none, but only to the request's own copy.
    // "sqlite" becomes "SQLITE", the spelling makeDriver compares with.
    const std::string driverName = text::upperAscii(request.params["DRIVER"]);
    Driver* driver = driverFor(driverName, err);
    // A null driver has two meanings: with a code set, the driver exists but could not start, and
    // its message is kept; with code 0, the name is unknown and the message is written below.
    if (!driver && err.code != 0) {
      err.texts.push_back("Alias: " + alias.name + " (" + alias.configFile + ")");
      return Status::Failed;
    }
    if (!driver) {
      err.set(code::kDriverUnknown, driverName.empty() ? "Alias '" + alias.name + "' names no DRIVER."
                                                       : "Unknown database driver '" + request.params["DRIVER"] +
                                                             "' for alias '" + alias.name + "'.");
      err.texts.push_back("Configuration file: " + alias.configFile);
      return Status::Failed;
    }
    return driver->connect(request, out, err);
  }

  Status connectCreating(const AliasConfig& alias, const Credentials* credentials, std::unique_ptr<Connection>& out,
                         Error& err) override {
    return connectTo(alias, credentials, true, out, err);
  }

  EngineAdministration* administration() override { return this; }

  void setActivityHook(std::function<WaitAnswer()> hook) override { hook_ = std::move(hook); }

  void shutdown() override {
    // Drivers close their connections before they are destroyed. The destructor calls this again,
    // which does nothing once the map is empty.
    for (auto& [name, driver] : drivers_) driver->shutdown();
    drivers_.clear();
  }

 private:
  // Gives a pointer the map still owns, valid until shutdown. A failure is not remembered, so the
  // next connect tries again.
  Driver* driverFor(const std::string& name, Error& err) {
    if (auto it = drivers_.find(name); it != drivers_.end()) return it->second.get();
    std::unique_ptr<Driver> made = makeDriver(name, err);
    return made ? (drivers_[name] = std::move(made)).get() : nullptr;
  }

  // Requests carry the address of this member, so it must stay in place while connections live.
  EngineOptions options_;
  std::map<std::string, std::unique_ptr<Driver>> drivers_;
  std::function<WaitAnswer()> hook_;
};

}  // namespace

std::unique_ptr<Engine> startEngine(const EngineOptions& options, Error&) {
  return std::make_unique<EngineImpl>(options);
}

Status connectCreating(Engine& engine, const AliasConfig& alias, const Credentials* credentials,
                       std::unique_ptr<Connection>& out, Error& err) {
  out.reset();
  EngineAdministration* administration = engine.administration();
  // An engine may offer no administration, so null is answered with an error rather than called
  // through.
  if (!administration) {
    err.set(code::kBadArgument, "This engine object cannot create databases.");
    return Status::Failed;
  }
  return administration->connectCreating(alias, credentials, out, err);
}

Status connectCreating(Engine& engine, const std::string& alias, const Credentials* credentials,
                       std::unique_ptr<Connection>& out, Error& err) {
  out.reset();
  AliasConfig config;
  if (engine.readAlias(alias, config, err) != Status::Ok) return Status::Failed;
  return connectCreating(engine, config, credentials, out, err);
}

}  // namespace engine

extern "C" __attribute__((visibility("default"))) engine::Engine* events_engine_start(
    std::uint32_t apiVersion, const engine::EngineOptions* options, engine::Error* err) {
  engine::Error local;
  // The caller may pass no Error; a local one then takes the messages, and null is the only sign
  // of failure.
  engine::Error& e = err ? *err : local;
  e.clear();
  // Checked before options is read, since its layout may differ between versions.
  if (apiVersion != engine::kApiVersion) {
    e.set(engine::code::kVersionMismatch, "The database engine speaks interface version " +
                                              std::to_string(engine::kApiVersion) + "; the program asks for version " +
                                              std::to_string(apiVersion) + ".");
    return nullptr;
  }
  // An exception must not leave through the C entry point.
  try {
    // Ownership passes to the caller as a raw pointer. Null options mean the defaults.
    return engine::startEngine(options ? *options : engine::EngineOptions{}, e).release();
  } catch (const std::exception& failure) {
    e.set(engine::code::kInitFailed, std::string("The database engine cannot start: ") + failure.what());
  } catch (...) {
    e.set(engine::code::kInitFailed, "The database engine cannot start.");
  }
  return nullptr;
}
