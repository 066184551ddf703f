/*
 * Builds a temporary event database from plain structs, opens the window on it and drives the
 * window's lookup box with focus, keys and a test clock. Open does the whole setup; the helpers
 * that reach the box or a table go through the form, so they need Open first. Results are read
 * with SQL from the database rather than from the controls.
 */
#include "LookupFixture.h"

#include <QTest>

#include <stdexcept>

namespace controlstest {

namespace {

// Gives an empty string the same default Value that a missing presenter gets, so these structs
// cannot ask for a stored empty text.
engine::Value TextOrNull(const std::string& text) { return text.empty() ? engine::Value() : engine::Value::text(text); }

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
  uitest::TableRows participants{"TRESZTVEVO", {"RAZON", "NEV", "ELOADO"}, {}};
  for (const Participant& p : data.participants)
    participants.rows.push_back({engine::Value::integer(p.razon), TextOrNull(p.nev), TextOrNull(p.eloado)});
  uitest::TableRows presentations{"TELOADAS", {"EAZON", "CIM", "ELOADO"}, {}};
  for (const Presentation& p : data.presentations)
    presentations.rows.push_back({engine::Value::integer(p.eazon), TextOrNull(p.cim),
                                  p.eloado ? engine::Value::integer(*p.eloado) : engine::Value()});
  UseDatabase(
      uitest::WindowDatabase::WithRows(uitest::Driver::Sqlite, uitest::DemoSchema(), {participants, presentations}));
}

void LookupFixture::Open(const EventData& data, const std::string& description) {
  MakeDatabase(data);
  // Set before the form exists, so that failures reported while it is being built are collected
  // too.
  CollectFailures();
  CreateForm(description);
  // The lambda reads now_ at the moment of the call, so Wait(500) moves the box's time by 500 ms
  // without sleeping.
  Box().SetClock([this] { return now_; });
}

void LookupFixture::LockPresentation(int eazon) { LockAsOtherUser("TELOADAS", {engine::Value::integer(eazon)}); }

ui::TDBLookupComboBox& LookupFixture::Box() const {
  auto* box = dynamic_cast<ui::TDBLookupComboBox*>(form_->FindComponent("DBLookupComboBox1"));
  if (!box) throw std::runtime_error("DBLookupComboBox1 is not a lookup box");
  return *box;
}

void LookupFixture::ShowPresentation(int eazon) {
  data::TTable& table = Table("Table2");
  table.First();
  // The value is compared before Eof is tested, so a matching row is accepted even if the cursor
  // already reports Eof.
  while (table.FieldByName("EAZON").Value() != engine::Value::integer(eazon)) {
    if (table.Eof()) throw std::runtime_error("no presentation " + std::to_string(eazon));
    table.Next();
  }
}

void LookupFixture::FocusBox() {
  // Qt gives a widget the keyboard focus only in the active window, so activation has to come
  // first.
  ShowAndActivate();
  Box().setFocus(Qt::OtherFocusReason);
  if (!Box().hasFocus()) throw std::runtime_error("box has no focus");
}

void LookupFixture::PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(&Box(), key, modifiers); }

void LookupFixture::Type(const std::string& text) { WindowFixture::Type(Box(), QString::fromStdString(text)); }

std::string LookupFixture::Stored(const std::string& sql) const { return Database().Stored().Scalar(sql).value_or(""); }

std::string LookupFixture::Eloado(int eazon) const {
  return Stored("SELECT ELOADO FROM TELOADAS WHERE EAZON = " + std::to_string(eazon));
}

}  // namespace controlstest
