#include "LookupFixture.h"

#include <QApplication>
#include <QTest>

#include <stdexcept>

#include "StoredRows.h"
#include "admin/Admin.h"
#include "admin/AdminSession.h"
#include "data/Session.h"
#include "ui/Guard.h"

namespace {

void Check(engine::Status status, const engine::Error& err) { admin::check(status, err); }

engine::Value TextOrNull(const std::string& text) {
  return text.empty() ? engine::Value() : engine::Value::text(text);
}

}  // namespace

EventData ThreePresenters() {
  return {{{1, "Kovács Anna", "I"},
           {2, "Nagy Béla", "H"},
           {3, "Szabó Csaba", "I"},
           {4, "Tóth Dóra", "I"},
           {5, "Kiss Elemér", "H"}},
          {{10, "Első", 3},
           {20, "Második", std::nullopt},
           {30, "Harmadik", 2},
           {40, "Negyedik", 99},
           {50, "Ötödik", 1},
           {60, "Hatodik", 4}}};
}

void LookupFixture::MakeDatabase(const EventData& data) {
  alias_ = std::make_unique<testsupport::ScopedAlias>("events-lookup");
  dbPath_ = alias_->file("events.db");
  alias_->addAlias("ABI", {{"DRIVER", "SQLITE"}, {"PATH", dbPath_}});

  data::Session::Instance().SetEngineFactory(data::EngineLibrary(data::DefaultEngineLibraryPath(), alias_->options()));

  engine::Error err;
  {
    admin::AdminSession admin(alias_->options(), "ABI", true);
    engine::Connection* connection = &admin.connection();
    admin::applySchema(*connection, admin::parseSchema(admin::demoSchemaText()));
    Check(connection->begin(err), err);
    {
      // Through the engine: its case-insensitive indexes need the engine's own functions.
      admin::RowWriter participants(*connection, "TRESZTVEVO");
      for (const Participant& p : data.participants)
        participants.insertNamed({{"RAZON", engine::Value::integer(p.razon)},
                                  {"NEV", TextOrNull(p.nev)},
                                  {"ELOADO", TextOrNull(p.eloado)}});
      admin::RowWriter presentations(*connection, "TELOADAS");
      for (const Presentation& p : data.presentations)
        presentations.insertNamed({{"EAZON", engine::Value::integer(p.eazon)},
                                   {"CIM", TextOrNull(p.cim)},
                                   {"ELOADO", p.eloado ? engine::Value::integer(*p.eloado) : engine::Value()}});
    }
    Check(connection->commit(err), err);
  }
}

void LookupFixture::Open(const EventData& data, const std::string& description) {
  MakeDatabase(data);
  ui::SetFailureHandler([this](std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      failures.emplace_back(e.what());
    }
  });
  form = description.empty() ? std::make_unique<ui::TForm1>()
                             : std::make_unique<ui::TForm1>(description, nullptr);
  Box().SetClock([this] { return now_; });
}

void LookupFixture::LockPresentation(int eazon) {
  engine::Error err;
  otherUser_ = std::make_unique<admin::AdminSession>(alias_->options(), "ABI", false);
  Check(otherUser_->connection().openTable("TELOADAS", true, {}, otherTable_, err), err);
  engine::Row row;
  Check(otherTable_->setOrder(0, err), err);
  Check(otherTable_->seekKey({engine::Value::integer(eazon)}, row, err), err);
  Check(otherTable_->lock(row, err), err);
}

void LookupFixture::TearDown() {
  otherTable_.reset();
  otherUser_.reset();
  form.reset();
  data::Session::Instance().Shutdown();
  ui::SetFailureHandler({});
  alias_.reset();
}

ui::TDBLookupComboBox& LookupFixture::Box() const {
  auto* box = dynamic_cast<ui::TDBLookupComboBox*>(form->FindComponent("DBLookupComboBox1"));
  if (!box) throw std::runtime_error("DBLookupComboBox1 is not a lookup box");
  return *box;
}

data::TTable& LookupFixture::Table(const std::string& name) const {
  auto* table = dynamic_cast<data::TTable*>(&form->FindComponent(name)->Component());
  if (!table) throw std::runtime_error(name + " is not a table cursor");
  return *table;
}

void LookupFixture::ShowPresentation(int eazon) {
  data::TTable& table = Table("Table2");
  table.First();
  while (table.FieldByName("EAZON").Value() != engine::Value::integer(eazon)) {
    if (table.Eof()) throw std::runtime_error("no presentation " + std::to_string(eazon));
    table.Next();
  }
}

void LookupFixture::FocusBox() {
  form->show();
  form->activateWindow();
  if (!QTest::qWaitForWindowActive(form.get())) throw std::runtime_error("window not active");
  Box().setFocus(Qt::OtherFocusReason);
  if (!Box().hasFocus()) throw std::runtime_error("box has no focus");
}

void LookupFixture::PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(&Box(), key, modifiers);
}

void LookupFixture::Type(const std::string& text) {
  for (const QChar c : QString::fromStdString(text))
    QTest::sendKeyEvent(QTest::Click, &Box(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

std::string LookupFixture::Stored(const std::string& sql) const {
  return testsupport::StoredRows::OfSqliteFile(dbPath_).Scalar(sql).value_or("");
}

std::string LookupFixture::Eloado(int eazon) const {
  return Stored("SELECT ELOADO FROM TELOADAS WHERE EAZON = " + std::to_string(eazon));
}
