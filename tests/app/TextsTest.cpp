// The application title and the texts of the two failure boxes.
#include <gtest/gtest.h>

#include "app/Messages.h"
#include "data/base/Errors.h"

namespace {

// Checks the pure text functions behind the title and the failure boxes with tables of input and
// expected output, where no window is needed. The two box texts end their messages by different
// rules, so each has its own table. The later tests pass real exceptions through DescribeFailure
// into StartupFailureText, and ask IsSilentAbort which exceptions are to go unreported.
TEST(ApplicationTitle, FollowsTheExecutableName) {
  const std::pair<const char*, const char*> cases[] = {
      {"EVENTS.EXE", "Events"},
      {"ABC.EXE", "Abc"},
      {"my.tool.exe", "my"},
      {"events", "events"},
      {"C:\\Program Files/x\\APP.v2.EXE", "App"},
      {"/usr/local/bin\\odd/ÉVA.bin", "Éva"},
      {"/opt/dir.with.dots/PROG", "Prog"},
      {"", ""},
  };
  // The folders have to go before the name is cut at its first dot: "/opt/dir.with.dots/PROG" cut
  // first would leave "/opt/dir". Either slash ends a folder, and capitals after the first letter
  // become small, also beyond ASCII.
  for (const auto& [path, title] : cases) EXPECT_EQ(app::ApplicationTitle(path), title) << path;
}

// The last character decides. Apostrophe, bracket, space, comma, hyphen and exclamation mark all
// have codes below the period's 46 and stay as they are, while digits and letters get a period.
// The last byte of "Előadó" is B3, which must count as high and not as a negative char.
TEST(ErrorBoxText, AppendsAPeriodOnlyAfterCodesAboveIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"Field 'NEV' must have a value", "Field 'NEV' must have a value."},
      {"Key violation 7", "Key violation 7."},
      {"Already a sentence.", "Already a sentence."},
      {"Cannot connect to database 'ABI'", "Cannot connect to database 'ABI'"},
      {"Stop!", "Stop!"},
      {"(in brackets)", "(in brackets)"},
      {"trailing space ", "trailing space "},
      {"a-", "a-"},
      {"a,", "a,"},
      {"Előadó", "Előadó."},
      {"", ""},
  };
  for (const auto& [message, text] : cases) EXPECT_EQ(app::ErrorBoxText(message), text) << message;
}

// Here "Stop!" does get a period, unlike in the error box; only an empty message or one already
// ending in a period is left alone.
TEST(StartupFailureText, AppendsAPeriodUnlessTheMessageEndsInOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"Cannot connect to database 'ABI'", "Cannot connect to database 'ABI'."},
      {"Stop!", "Stop!."},
      {"Done.", "Done."},
      {"", ""},
  };
  for (const auto& [message, tail] : cases) {
    // The offset is padded to eight hexadecimal digits, so 0x1A2B reads 00001A2B.
    const app::FailureReport report{"EDatabaseError", "events", 0x1A2B, message};
    EXPECT_EQ(app::StartupFailureText(report),
              std::string("Exception EDatabaseError in module events at 00001A2B.\n") + tail);
  }
}

TEST(StartupFailureText, NamesClassModuleAndRaiseOffset) {
  try {
    // Thrown through data::raise so that the place is recorded; the module then comes from that
    // place and "fallback" is not used.
    data::raise(data::EDatabaseError("Cannot connect to database 'ABI'"));
  } catch (...) {
    const app::FailureReport r = app::DescribeFailure(std::current_exception(), "fallback");
    EXPECT_EQ(r.className, "EDatabaseError");
    EXPECT_EQ(r.moduleName, "events_app_tests");
    EXPECT_NE(r.offset, 0u);
    const std::string text = app::StartupFailureText(r);
    EXPECT_EQ(text.find("Exception EDatabaseError in module events_app_tests at "), 0u) << text;
    // Eight digits and a period stand before the line break, so the offset starts nine characters
    // back from it.
    EXPECT_EQ(text.substr(text.find('\n') - 9),
              data::Format("%08llX.\nCannot connect to database 'ABI'.", static_cast<unsigned long long>(r.offset)));
  }
  // Failures that record no site: the executable's name and offset zero.
  const app::FailureReport other = app::DescribeFailure(std::make_exception_ptr(std::runtime_error("x")), "events");
  EXPECT_EQ(app::StartupFailureText(other), "Exception std::runtime_error in module events at 00000000.\nx.");
}

TEST(SilentAbort, IsRecognisedWithItsDescendants) {
  // A descendant must be recognised too, so a comparison with the exact type would not be enough.
  struct Quiet : data::EAbort {};
  EXPECT_TRUE(app::IsSilentAbort(std::make_exception_ptr(data::EAbort())));
  EXPECT_TRUE(app::IsSilentAbort(std::make_exception_ptr(Quiet())));
  EXPECT_FALSE(app::IsSilentAbort(std::make_exception_ptr(data::Exception("x"))));
}

}  // namespace
