/*
 * Builds the demo database through an engine linked into the test, then points the program's
 * session at the same alias through the engine library. FormTest keeps one such database for a
 * suite, while each test makes its own window and shuts the session down afterwards. Teardown runs
 * from user to used: window, session, then database.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "data/Session.h"
#include "engine/linked.h"
#include "tools/admin/Admin.h"

namespace uitest {

void EnsureApplication() {
  if (QApplication::instance()) return;
  // Has to be set before the application is constructed, which is when Qt picks its platform.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps references to argc and argv, so they must outlive this call.
  static int argc = 1;
  static char name[] = "events-ui-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

DemoDatabase::DemoDatabase(const std::map<std::string, std::string>& extraParams) {
  database_ = alias_.file("events.db");
  std::map<std::string, std::string> params = {{"DRIVER", "SQLITE"}, {"PATH", database_}};
  // insert keeps existing keys, so extraParams can add to DRIVER and PATH but not replace them.
  params.insert(extraParams.begin(), extraParams.end());
  if (params.count("USER NAME") > 0) login_ = engine::Credentials{"demo", "demo"};
  Build(params);
}

DemoDatabase::DemoDatabase(const std::map<std::string, std::string>& aliasParams,
                           std::optional<engine::Credentials> login)
    : login_(std::move(login)) {
  Build(aliasParams);
}

void DemoDatabase::Build(const std::map<std::string, std::string>& aliasParams) {
  alias_.addAlias("ABI", aliasParams);
  {
    engine::Error err;
    std::unique_ptr<engine::Engine> eng = engine::startEngine(Options(), err);
    if (!eng) throw admin::EngineFailure(err);
    std::unique_ptr<engine::Connection> connection;
    admin::check(engine::connectCreating(*eng, "ABI", login_ ? &*login_ : nullptr, connection, err), err);
    admin::buildDemo(*connection);
  }
  data::Session& session = data::Session::Instance();
  // Saved only after the build succeeded; if that throws, the session's factory has not been
  // touched.
  previousFactory_ = session.GetEngineFactory();
  session.SetEngineFactory(data::EngineLibrary(data::DefaultEngineLibraryPath(), Options()));
}

DemoDatabase::~DemoDatabase() { data::Session::Instance().SetEngineFactory(std::move(previousFactory_)); }

void DemoDatabase::WithConnection(const std::function<void(engine::Connection&)>& work) const {
  engine::Error err;
  std::unique_ptr<engine::Engine> eng = engine::startEngine(Options(), err);
  if (!eng) throw admin::EngineFailure(err);
  std::unique_ptr<engine::Connection> connection;
  admin::check(eng->connect("ABI", login_ ? &*login_ : nullptr, connection, err), err);
  work(*connection);
}

DemoDatabase* FormTest::database_ = nullptr;

void FormTest::SetUpTestSuite() {
  EnsureApplication();
  database_ = new DemoDatabase;
}

void FormTest::TearDownTestSuite() {
  // The session must let go of its engine before the database object and its folder disappear.
  data::Session::Instance().Shutdown();
  delete database_;
  database_ = nullptr;
}

void FormTest::TearDown() {
  // The window goes first, while the session its components work with is still running.
  form_.reset();
  data::Session::Instance().Shutdown();
}

ui::TForm1& FormTest::CreateForm() {
  form_ = std::make_unique<ui::TForm1>();
  return *form_;
}

QWidget* FormTest::Control(const std::string& name) {
  ui::Described* d = form_ ? form_->FindComponent(name) : nullptr;
  // Records a failure without ending the test, so the caller can still receive null.
  EXPECT_TRUE(d && d->Widget()) << "no control " << name;
  return d ? d->Widget() : nullptr;
}

// Needs CreateForm first, as form_ is used unchecked.
void FormTest::ShowAndActivate() {
  form_->show();
  form_->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
}

}  // namespace uitest
