// The real window TForm1 on a temporary SQLite event database under the
// alias ABI, filled with the rows a test asks for, and its presenter lookup
// box DBLookupComboBox1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "ui/controls/DBLookupComboBox.h"

namespace controlstest {

struct Participant {
  int razon;
  std::string nev;
  std::string eloado;  // "I" presenter, "H" not
};

struct Presentation {
  int eazon;
  std::string cim;
  std::optional<int> eloado;
};

struct EventData {
  std::vector<Participant> participants;
  std::vector<Presentation> presentations;
};

// Presenters 1, 3 and 4 (in RAZON order); 2 and 5 are not presenters.
// Presentation 10 is given by 3, 20 has none, 30 names a non-presenter, 40
// a participant that does not exist, 50 the first and 60 the last presenter.
EventData ThreePresenters();

class LookupFixture : public uitest::WindowFixture {
 protected:
  // Makes the database, then the window (from `description` when given).
  void Open(const EventData& data, const std::string& description = {});
  void MakeDatabase(const EventData& data);

  ui::TDBLookupComboBox& Box() const;
  // Moves Table2 to the presentation with this EAZON.
  void ShowPresentation(int eazon);
  // Gives the box the focus in the active window.
  void FocusBox();
  void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void Type(const std::string& text);
  // Time seen by the box's search texts.
  void Wait(int ms) { now_ += ms; }

  // Another user of the database locks the presentation with this EAZON.
  void LockPresentation(int eazon);

  // The first column of the first row, read past the program ("" for null).
  std::string Stored(const std::string& sql) const;
  std::string Eloado(int eazon) const;

 private:
  std::int64_t now_ = 1'000'000;
};

}  // namespace controlstest
