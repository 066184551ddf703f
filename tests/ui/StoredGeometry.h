// The stored 96-dpi place and size of the window's controls, in tab order
// for those that have one.
#pragma once

#include <QRect>
#include <string>
#include <vector>

namespace uitest {

struct StoredControl {
  std::string name;
  QRect rect;
};

inline const std::vector<StoredControl>& StoredTabControls() {
  static const std::vector<StoredControl> controls = {
      {"DBEdit1", {112, 56, 121, 21}},
      {"DBEdit2", {112, 88, 121, 21}},
      {"DBEdit3", {112, 120, 121, 21}},
      {"DBNavigator1", {48, 184, 240, 25}},
      {"DBCheckBox1", {112, 152, 97, 17}},
      {"DBEdit4", {376, 56, 121, 21}},
      {"DBEdit5", {376, 88, 121, 21}},
      {"DBEdit6", {376, 120, 121, 21}},
      {"DBNavigator2", {312, 184, 240, 25}},
      {"DBLookupComboBox1", {376, 152, 145, 21}},
      {"DBLookupComboBox2", {224, 272, 153, 21}},
      {"DBLookupComboBox3", {224, 232, 153, 21}},
      {"DBNavigator3", {184, 304, 240, 25}},
  };
  return controls;
}

// Labels: stored place and caption (their size follows the text).
struct StoredLabel {
  std::string name;
  QPoint place;
  const char* caption;  // UTF-8
};

inline const std::vector<StoredLabel>& StoredLabels() {
  static const std::vector<StoredLabel> labels = {
      {"Label1", {72, 56}, "Razon"},        {"Label2", {80, 88}, "Nev"},        {"Label3", {72, 120}, "Datum"},
      {"Label4", {72, 152}, "Eloado"},      {"Label5", {320, 64}, "Azonosíto"}, {"Label6", {320, 88}, "Cím"},
      {"Label7", {320, 120}, "Hossz"},      {"Label8", {320, 152}, "Előadó"},   {"Label9", {176, 272}, "Eloadas"},
      {"Label10", {160, 232}, "Resztvevő"},
  };
  return labels;
}

}  // namespace uitest
