// What a lookup box asks of its list cursor: searches, relative moves and a
// window of records around the current one.
#include "DataFixture.h"

namespace datatest {
namespace {

using ListWindowTest = DataFixture;

// Reduces each row to its first column, read as an integer, so that a window compares with a plain
// list of keys.
std::vector<std::int64_t> Keys(const std::vector<std::vector<Value>>& rows) {
  std::vector<std::int64_t> keys;
  for (const auto& row : rows) keys.push_back(row[0].asInteger());
  return keys;
}

std::vector<std::int64_t> Range(int from, int to) {
  std::vector<std::int64_t> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

std::vector<int> OneTo(int n) {
  std::vector<int> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

TEST_F(ListWindowTest, SearchesLeaveTheCursorWhereItWasWhenNothingIsFound) {
  MakeParticipantRows({{I(1), T("Kiss Anna"), Value(), T("I")},
                       {I(2), T("Nagy Bela"), Value(), T("I")},
                       {I(3), T("nagyobb Cecil"), Value(), T("I")}});
  auto t = OpenCursor("THallgatReszt", "TRESZTVEVO", "razon");
  EXPECT_TRUE(t->LocateKey(I(3)));
  EXPECT_EQ(Razon(*t), 3);
  EXPECT_FALSE(t->LocateKey(I(99)));
  EXPECT_EQ(Razon(*t), 3);
  // Finds record 2 from record 3, so the search is not limited to the records ahead, and NAGY
  // matches Nagy whatever the case.
  EXPECT_TRUE(t->LocatePrefix(t->FieldByName("NEV"), "NAGY"));
  EXPECT_EQ(Razon(*t), 2);
  EXPECT_FALSE(t->LocatePrefix(t->FieldByName("NEV"), "Zold"));
  EXPECT_EQ(Razon(*t), 2);
  EXPECT_EQ(t->RecordCount(), 3);
}

TEST_F(ListWindowTest, MoveByStopsAtEitherEnd) {
  MakeParticipants(OneTo(20));
  auto t = OpenCursor("THallgatReszt", "TRESZTVEVO", "razon");
  struct Step {
    int distance, moved;
    std::int64_t at;
    bool bof, eof;
  } steps[] = {
      {3, 3, 4, false, false}, {-100, -3, 1, true, false}, {100, 19, 20, false, true}, {-2, -2, 18, false, false}};
  // Each step starts where the last one ended: 1 to 4, back only 3 to 1 although 100 were asked,
  // on 19 to 20, then back to 18, where both end flags are clear.
  for (const Step& s : steps) {
    EXPECT_EQ(t->MoveBy(s.distance), s.moved);
    EXPECT_EQ(Razon(*t), s.at);
    EXPECT_EQ(t->Bof(), s.bof);
    EXPECT_EQ(t->Eof(), s.eof);
  }
}

TEST_F(ListWindowTest, WindowCentresTheCurrentRecordAndFillsUpAtTheEnds) {
  MakeParticipants(OneTo(20));
  auto t = OpenCursor("THallgatReszt", "TRESZTVEVO", "razon");
  struct Case {
    int current;
    std::vector<std::int64_t> rows;
    int index;
  } cases[] = {
      {10, Range(7, 13), 3}, {1, Range(1, 7), 0}, {2, Range(1, 7), 1}, {20, Range(14, 20), 6}, {19, Range(14, 20), 5}};
  for (const Case& c : cases) {
    ASSERT_TRUE(t->LocateKey(I(c.current)));
    int index = -2;
    // With 3 rows wanted before the current one and 7 in all, record 10 gives 7 to 13 at index 3.
    // Record 19 has one row after it, so the window reaches back to 14 and the index becomes 5.
    EXPECT_EQ(Keys(t->Window(3, 7, index)), c.rows) << c.current;
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(Razon(*t), c.current) << "Window moved the cursor";
  }
  int index = -2;
  const auto rows = t->Window(3, 7, index);
  // The last case left the cursor on 19, so the rows are 14 to 20 and rows[1] is record 15.
  t->GoTo(rows[1]);
  EXPECT_EQ(Razon(*t), 15);
}

// Opening a list: the record of the key, or the first record when no
// record has it; the window read with it is the one Window() gives.
TEST_F(ListWindowTest, LocateKeyOrFirstGoesToTheKeyOrToTheFirstRecord) {
  MakeParticipants(OneTo(20));
  auto t = OpenCursor("THallgatReszt", "TRESZTVEVO", "razon");
  struct Case {
    Value key;
    bool found;
    std::int64_t at;
    std::vector<std::int64_t> rows;
    int index;
  } cases[] = {{I(10), true, 10, Range(7, 13), 3},
               {I(99), false, 1, Range(1, 7), 0},
               {Value(), false, 1, Range(1, 7), 0},
               {I(20), true, 20, Range(14, 20), 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    // Keeps a case from starting on the record it expects: the four searches begin at 6, 15, 6 and
    // 6.
    t->MoveBy(5);
    EXPECT_EQ(t->LocateKeyOrFirst(c.key, 8), c.found);
    EXPECT_EQ(Razon(*t), c.at);
    EXPECT_EQ(t->Bof(), !c.found) << "as First when not found";
    // Holds even on 20, the last record: reaching it by key does not set Eof, as MoveBy running
    // into the end does.
    EXPECT_FALSE(t->Eof());
    int index = -2;
    EXPECT_EQ(Keys(t->Window(3, 7, index)), c.rows);
    EXPECT_EQ(index, c.index);
  }
}

TEST_F(ListWindowTest, WindowOfASmallOrEmptyTable) {
  MakeParticipants({5, 6});
  auto t = OpenCursor("THallgatReszt", "TRESZTVEVO", "razon");
  t->Last();
  int index = -2;
  EXPECT_EQ(Keys(t->Window(3, 7, index)), (std::vector<std::int64_t>{5, 6}));
  EXPECT_EQ(index, 1);
  // Two deletes empty the table only if the cursor lands on 5 once 6 is gone.
  t->Delete();
  t->Delete();
  EXPECT_TRUE(t->Window(3, 7, index).empty());
  EXPECT_EQ(index, -1);
}

}  // namespace
}  // namespace datatest
