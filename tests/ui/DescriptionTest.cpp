// Reading window descriptions: syntax, the registry, references and the
// final pass, without a database.
#include <gtest/gtest.h>

#include <QLabel>

#include "WindowFixture.h"
#include "data/base/Component.h"
#include "ui/DescriptionReader.h"
#include "ui/Label.h"
#include "ui/Registry.h"
#include "ui/Scaling.h"
#include "ui/Windows1250.h"

namespace {

// Records what the reader does to it, to show the order of the steps.
std::vector<std::string> events;

class Probe : public ui::Described {
 public:
  explicit Probe(const std::string& name) : component_(name) {}
  data::TComponent& Component() override { return component_; }
  bool SetSetting(const std::string& name, const ui::SettingValue& value) override {
    if (name != "Value" || value.kind != ui::SettingValue::Kind::Integer) return false;
    events.push_back("set " + component_.Name);
    return true;
  }
  bool IsReference(const std::string& name) const override { return name == "Link"; }
  bool SetReference(const std::string&, data::TComponent* target) override {
    // The cast turns away a null target before Name is read. The name check refuses the window
    // itself, which gives the "wrong kind" case its failure.
    if (!dynamic_cast<data::TComponent*>(target) || target->Name.starts_with("Form")) return false;
    events.push_back("link " + component_.Name + "->" + target->Name);
    return true;
  }
  void Loaded() override { events.push_back("loaded " + component_.Name); }

 private:
  data::TComponent component_;
};

// The comma expression yields true after registering, so TProbe is known from static
// initialisation on, before a test body runs.
[[maybe_unused]] const bool registered =
    (ui::RegisterClass(
         "TProbe", [](QWidget*, const std::string& name) { return std::unique_ptr<ui::Described>(new Probe(name)); }),
     true);

const char* const kWindow =
    "[TForm1 Form1]\nCaption = \"Test\"\nFont.Height = -11\nFont.Name = \"MS Sans Serif\"\n"
    "PixelsPerInch = 96\nTextHeight = 13\n";

class DescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::EnsureApplication();
    // The log is shared by the whole process; without this a test would see the events of the one
    // before.
    events.clear();
  }
};

// A links forward to C, which does not exist yet when A is read, so links can only be made once
// every entry is there. B has no Value and therefore no "set" event.
TEST_F(DescriptionTest, ReferencesResolveBeforeTheFinalPassInStoredOrder) {
  ui::TForm1 form(std::string(kWindow) +
                      "[TProbe A]\nValue = 1\nLink = C\n"
                      "[TProbe B]\nLink = A\n"
                      "[TProbe C]\nValue = 3\n",
                  nullptr);
  const std::vector<std::string> expected = {"set A",    "set C",    "link A->C", "link B->A",
                                             "loaded A", "loaded B", "loaded C"};
  EXPECT_EQ(events, expected);
}

TEST_F(DescriptionTest, RefusedDescriptionsNameWhatWasRefused) {
  struct Case {
    const char* description;  // after the window entry
    const char* named;        // must appear in the message
  };
  const Case cases[] = {
      {"[TNoSuchClass X]\n", "TNoSuchClass"},
      {"[TProbe A]\nColour = 1\n", "A.Colour"},
      {"[TProbe A]\nValue = \"text\"\n", "\"text\""},
      {"[TProbe A]\nLink = Nobody\n", "Nobody"},
      {"[TProbe A]\nLink = Form1\n", "wrong kind"},
      {"[TProbe A]\nLink = 5\n", "A.Link"},
      {"[TProbe A]\n[TProbe a]\n", "duplicate component name a"},
      {"[TProbe A]\nValue 1\n", "line 8"},
      {"[TLabel L]\nCaption = \"bad \\q escape\"\n", "bad escape"},
      {"[TLabel L]\nCaption = \"\\x81\"\n", "$81"},
  };
  for (const Case& c : cases) {
    try {
      ui::TForm1 form(std::string(kWindow) + c.description, nullptr);
      ADD_FAILURE() << "read without failure: " << c.description;
    } catch (const ui::EReadError& e) {
      EXPECT_NE(e.Message().find(c.named), std::string::npos) << e.Message();
    }
  }
}

TEST_F(DescriptionTest, AKindRegisteredAfterStartUpOutlivesTheNextStartUp) {
  // The real label comes back whatever the test meets.
  struct RealLabelAfterwards {
    // Runs even when the form's constructor throws. The registry is process-wide, and the caption
    // test needs a TLabel that is a real QLabel.
    ~RealLabelAfterwards() { ui::RegisterControl<ui::TLabel>("TLabel"); }
  } restore;
  ui::RegisterClass("TLabel", [](QWidget*, const std::string& name) { return std::make_unique<Probe>(name); });
  ui::RegisterBuiltInComponents();  // as another window's start-up in the same process
  ui::TForm1 form(std::string(kWindow) + "[TLabel L]\nValue = 1\n", nullptr);
  // Had the second start-up put the built-in label back, the probe would have logged nothing.
  const std::vector<std::string> expected = {"set L", "loaded L"};
  EXPECT_EQ(events, expected);
}

TEST_F(DescriptionTest, TheWindowEntryComesFirst) {
  EXPECT_THROW(ui::TForm1("[TLabel L]\n", nullptr), ui::EReadError);
  // Colour lands in the still open window entry, so this is an unknown setting of the form itself.
  EXPECT_THROW(ui::TForm1(std::string(kWindow) + "Colour = clBtnFace\n", nullptr), ui::EReadError);
}

TEST_F(DescriptionTest, CaptionsDecodeFromWindows1250) {
  EXPECT_EQ(ui::Windows1250ToUtf8("\xF5"), "ő");
  // The literal is split because a hex escape takes every hex digit that follows, and "ad" would
  // be read as part of it.
  EXPECT_EQ(ui::Windows1250ToUtf8("El\xF5"
                                  "ad\xF3"),
            "Előadó");
  // The doubled backslash leaves the escape in the description, so the reader has to turn it into
  // the byte before decoding.
  ui::TForm1 form(std::string(kWindow) + "[TLabel L]\nCaption = \"Resztvev\\xF5\"\n", nullptr);
  auto* label = dynamic_cast<QLabel*>(form.FindComponent("L")->Widget());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QString::fromUtf8("Resztvevő"));
}

TEST_F(DescriptionTest, TheCursorsAreStoredInTheirOpeningOrder) {
  std::vector<std::string> tables;
  for (const auto& entry : ui::ParseDescription(ui::Unit1Description())) {
    if (entry.className == "TTable") tables.push_back(entry.name);
  }
  const std::vector<std::string> expected = {"Table1",       "Table2",          "Table3",
                                             "TableHallgat", "THallgatEloadas", "THallgatReszt"};
  EXPECT_EQ(tables, expected);
}

TEST(Scaling, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, result;
  };
  // -11 * 120 / 96 = -13.75 gives -14, and the exact halves 1.5 and -1.5 give 2 and -2. A zero
  // divisor gives -1 instead of dividing.
  const Case cases[] = {{-11, 120, 96, -14}, {-11, 96, 96, -11}, {13, 17, 13, 17}, {3, 1, 2, 2},
                        {-3, 1, 2, -2},      {7, 3, 0, -1},      {56, 16, 13, 69}};
  for (const Case& c : cases) EXPECT_EQ(ui::MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
  // The edges are scaled and the size is their difference: right 233 * 16 / 13 = 286.77 -> 287,
  // less 138 is 149; bottom 77 * 16 / 13 = 94.77 -> 95, less 69 is 26.
  EXPECT_EQ(ui::ScaleEdges(QRect(112, 56, 121, 21), 16, 13), QRect(138, 69, 149, 26));
}

}  // namespace
