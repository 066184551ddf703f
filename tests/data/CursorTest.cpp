// The ten operations of a table cursor on a real database: record states,
// the beginning and end flags, where each operation leaves the cursor, and
// what a failing operation keeps.
#include "DataFixture.h"

#include <functional>

#include "data/base/Errors.h"

namespace datatest {
namespace {

using data::TDataSetState;

// Moves and changes a table cursor on a real database and compares where it ends up. Describe
// condenses state, flags and current key into one string such as "edit bof 10"; its array is
// indexed by the state's number, so the order of the names must match the enumeration. The tables
// of cases feed letters to RunOps and compare that string, while the single tests call the
// operations directly. Those also count stored rows, read through a second cursor or write through
// the engine, because the cursor's own view does not show what was stored. Test controls stand in
// for the edits of a form, holding typed text and recording notices.
std::string Describe(const data::TTable& t) {
  static const char* states[] = {"inactive", "browse", "edit", "insert"};
  std::string s = states[static_cast<int>(t.State())];
  s += t.Bof() ? " bof" : "";
  s += t.Eof() ? " eof" : "";
  return s + " " + std::to_string(Razon(t));
}

// Runs operations by letter: F P N L first/prior/next/last, I insert,
// E edit, S post, C cancel, D delete, R refresh, W write NEV.
void RunOps(data::TTable& t, const std::string& ops) {
  // The letters act on one cursor in turn, so each starts from what the one before left behind.
  for (char op : ops) {
    switch (op) {
      case 'F':
        t.First();
        break;
      case 'P':
        t.Prior();
        break;
      case 'N':
        t.Next();
        break;
      case 'L':
        t.Last();
        break;
      case 'I':
        t.Insert();
        break;
      case 'E':
        t.Edit();
        break;
      case 'S':
        t.Post();
        break;
      case 'C':
        t.Cancel();
        break;
      case 'D':
        t.Delete();
        break;
      case 'R':
        t.Refresh();
        break;
      case 'W':
        // This only sets the field and does not start an edit, so W has to follow an E or an I.
        t.FieldByName("NEV").SetText("Uj nev");
        break;
      default:
        FAIL() << "unknown op " << op;
    }
  }
}

// The keys to store first, the letters to run after opening, and the description expected at the
// end.
struct StateCase {
  std::vector<int> rows;
  std::string ops;
  std::string expected;  // state, flags and current RAZON (-1: none)
};

// The test framework prints a failing case with this; without it the case would appear as raw
// bytes. It has to be in the namespace of the type to be found.
void PrintTo(const StateCase& c, std::ostream* os) { *os << "ops '" << c.ops << "' rows " << c.rows.size(); }

class StatesAndFlags : public DataFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StatesAndFlags, AfterOperations) {
  auto t = OpenParticipants(GetParam().rows);
  RunOps(*t, GetParam().ops);
  EXPECT_EQ(Describe(*t), GetParam().expected) << "ops '" << GetParam().ops << "'";
}

// The gaps and the free room at both ends let tests add keys such as 5 and 40 around these.
const std::vector<int> kThree = {10, 20, 30};

// Reaching the last record by Next leaves the end flag off: "NN" gives 30, and only the third N,
// finding nothing, sets eof. Last sets it at once. Edit and Insert keep a flag, but leaving them
// clears it, so "EC" ends without bof. In "IN" the blank insertion is dropped, the cursor is back
// on 10 and then moves to 20. After a delete the following record is current, or the previous one
// if there is none: "ND" gives 30, "LD" gives 20. On an empty table Edit becomes an insertion.
INSTANTIATE_TEST_SUITE_P(
    Cursor, StatesAndFlags,
    ::testing::Values(StateCase{kThree, "", "browse bof 10"}, StateCase{kThree, "N", "browse 20"},
                      StateCase{kThree, "NN", "browse 30"}, StateCase{kThree, "NNN", "browse eof 30"},
                      StateCase{kThree, "L", "browse eof 30"}, StateCase{kThree, "LP", "browse 20"},
                      StateCase{kThree, "P", "browse bof 10"}, StateCase{kThree, "NF", "browse bof 10"},
                      StateCase{kThree, "E", "edit bof 10"}, StateCase{kThree, "LE", "edit eof 30"},
                      StateCase{kThree, "NE", "edit 20"}, StateCase{kThree, "EWS", "browse 10"},
                      StateCase{kThree, "EC", "browse 10"}, StateCase{kThree, "I", "insert bof -1"},
                      StateCase{kThree, "LI", "insert eof -1"}, StateCase{kThree, "IC", "browse 10"},
                      StateCase{kThree, "NIC", "browse 20"}, StateCase{kThree, "IN", "browse 20"},
                      StateCase{kThree, "LEN", "browse eof 30"}, StateCase{kThree, "NEWN", "browse 30"},
                      StateCase{kThree, "D", "browse 20"}, StateCase{kThree, "ED", "browse 20"},
                      StateCase{kThree, "LD", "browse 20"}, StateCase{kThree, "NID", "browse 20"},
                      StateCase{kThree, "ND", "browse 30"}, StateCase{kThree, "NED", "browse 30"},
                      StateCase{kThree, "NDP", "browse 10"}, StateCase{kThree, "R", "browse 10"},
                      StateCase{kThree, "LR", "browse 30"}, StateCase{kThree, "EWR", "browse 10"},
                      StateCase{kThree, "II", "insert -1"}, StateCase{{}, "", "browse bof eof -1"},
                      StateCase{{}, "E", "insert bof eof -1"}, StateCase{{}, "IC", "browse bof eof -1"},
                      StateCase{{}, "NPLFR", "browse bof eof -1"}, StateCase{{10}, "D", "browse bof eof -1"},
                      StateCase{{10}, "LN", "browse eof 10"}));

using CursorTest = DataFixture;

// An insertion with no field written counts as unmodified, so Next drops it instead of posting it.
// The move then starts from 10, where the insertion began, and the row count stays at 3.
TEST_F(CursorTest, InsertThenNextVanishesWithoutWrite) {
  auto t = OpenParticipants({10, 20, 30});
  t->Insert();
  EXPECT_FALSE(t->Modified());
  t->Next();
  EXPECT_EQ(Razon(*t), 20);
  EXPECT_EQ(CountRows("TRESZTVEVO"), 3);
}

// The insertion starts while 10 is current, but the key decides its place: 5 goes between 3 and
// 10. One Next and two Priors walk 10, 5, 3 to show both neighbours.
TEST_F(CursorTest, InsertedRecordLandsAtItsPlaceInTheOrder) {
  auto t = OpenParticipants({3, 10, 20});
  t->Next();
  ASSERT_EQ(Razon(*t), 10);
  t->Insert();
  t->FieldByName("RAZON").SetText("5");
  t->FieldByName("NEV").SetText("Otodik");
  EXPECT_TRUE(t->Modified());
  t->Post();
  EXPECT_EQ(Describe(*t), "browse 5");
  EXPECT_FALSE(t->Modified());
  t->Next();
  EXPECT_EQ(Razon(*t), 10);
  t->Prior();
  t->Prior();
  EXPECT_EQ(Razon(*t), 3);
  EXPECT_EQ(CountRows("TRESZTVEVO"), 4);
}

// Changing 10 to 25 moves the record past 20. The cursor goes with it, so Next leads to 30 and not
// to the old neighbour 20.
TEST_F(CursorTest, ChangedKeyMovesTheRecordAndKeepsItCurrent) {
  auto t = OpenParticipants({10, 20, 30});
  t->Edit();
  t->FieldByName("RAZON").SetText("25");
  t->Post();
  EXPECT_EQ(Razon(*t), 25);
  t->Next();
  EXPECT_EQ(Razon(*t), 30);
}

// With nothing after 20 the cursor falls back to 10. Deleting that too leaves an empty table with
// both flags on, where a further delete is refused with an error.
TEST_F(CursorTest, DeleteOfLastAndOfOnlyRecord) {
  auto t = OpenParticipants({10, 20});
  t->Last();
  t->Delete();
  EXPECT_EQ(Describe(*t), "browse 10");
  t->Delete();
  EXPECT_EQ(Describe(*t), "browse bof eof -1");
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_EQ(CountRows("TRESZTVEVO"), 0);
  EXPECT_EQ(FailureOf([&] { t->Delete(); }),
            "EDatabaseError: Table1: Cannot perform this operation on an empty dataset");
}

// The record with key 15 was never stored, so Delete acts as a cancel: the cursor returns to 20
// and both stored rows remain.
TEST_F(CursorTest, DeleteWhileInsertingDropsOnlyTheNewRecord) {
  auto t = OpenParticipants({10, 20});
  t->Next();
  t->Insert();
  t->FieldByName("RAZON").SetText("15");
  t->Delete();
  EXPECT_EQ(Describe(*t), "browse 20");
  EXPECT_EQ(CountRows("TRESZTVEVO"), 2);
}

// Both cursors stand on 10 when the second one deletes it. The first cursor's delete then raises
// nothing and moves on to 20, as if it had removed the record itself.
TEST_F(CursorTest, DeleteOfARecordAlreadyGoneCountsAsDone) {
  auto t1 = OpenParticipants({10, 20});
  auto t2 = OpenCursor("Table2", "TRESZTVEVO", "Razon");
  t2->Delete();
  t1->Delete();
  EXPECT_EQ(Describe(*t1), "browse 20");
}

// Rows another program adds beyond either end after the cursor's first ops:
// a move towards an end already reached stays put and asks the engine
// nothing, while a move with the flag off finds them.
struct AddedBeyondCase {
  std::string before;  // ops run before the other program inserts 5 and 40
  std::string after;   // ops run after it
  std::string expected;
};

void PrintTo(const AddedBeyondCase& c, std::ostream* os) { *os << "'" << c.before << "' then '" << c.after << "'"; }

class RowsAddedBeyondAnEnd : public DataFixture, public ::testing::WithParamInterface<AddedBeyondCase> {};

// The rows have to arrive between the two runs of letters, when the cursor has already settled its
// flags. In the case "L" then "PNN" the cursor goes from 30 to 20, back to 30 with the flag off,
// and then finds 40.
TEST_P(RowsAddedBeyondAnEnd, AreFoundOnlyWhileTheEndsFlagIsOff) {
  auto t = OpenParticipants(kThree);
  RunOps(*t, GetParam().before);
  InsertRows("TRESZTVEVO", {{I(5), T("N5"), Value(), T("I")}, {I(40), T("N40"), Value(), T("I")}});
  RunOps(*t, GetParam().after);
  EXPECT_EQ(Describe(*t), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cursor, RowsAddedBeyondAnEnd,
                         ::testing::Values(AddedBeyondCase{"L", "N", "browse eof 30"},  // end flag on: no move
                                           AddedBeyondCase{"", "P", "browse bof 10"},   // beginning flag on: no move
                                           AddedBeyondCase{"L", "EN",
                                                           "browse 40"},  // leaving the edit cancels it: flags off
                                           AddedBeyondCase{"NN", "N", "browse 40"},     // last row, end flag off
                                           AddedBeyondCase{"N", "PP", "browse 5"},      // first row, beginning flag off
                                           AddedBeyondCase{"L", "PNN", "browse 40"}));  // Prior turned the end flag off

// Edit reads the record again before it locks it: a change that another
// cursor or another program saved since the record was shown is what the
// edit starts from, so the post keeps that change and is not refused as a
// record changed meanwhile.
TEST_F(CursorTest, EditStartsFromTheRecordAsStoredMeanwhile) {
  auto t = OpenParticipants({10, 20});
  const struct {
    const char* writer;
    std::string name, flag;  // NEV saved by the writer, ELOADO set by the edit
    std::function<void(const std::string&)> save;
  } writers[] = {
      {"another cursor", "Masik kurzor", "H",
       [&](const std::string& name) {
         // A newly opened cursor stands on its first record, which in this order is 10, the same
         // one the tested cursor shows.
         auto other = OpenCursor("Table3", "TRESZTVEVO", "Razon");
         other->Edit();
         other->FieldByName("NEV").SetText(name);
         other->Post();
       }},
      {"another program", "Masik program", "I",
       [&](const std::string& name) {
         engine::Error err;
         std::unique_ptr<engine::Table> table;
         engine::Row row, written;
         ASSERT_EQ(Admin().openTable("TRESZTVEVO", true, {}, table, err), engine::Status::Ok);
         ASSERT_EQ(table->first(row, err), engine::Status::Ok);
         // Makes sure that the engine's first row is the one the tested cursor stands on, before
         // it is changed.
         ASSERT_EQ(row.values[0], I(10));
         // All values are copied and only NEV, at index 1, is replaced, so the other fields are
         // written back as read.
         std::vector<Value> values = row.values;
         values[1] = T(name);
         ASSERT_EQ(table->update(row, values, written, err), engine::Status::Ok);
       }},
  };
  // Both rounds use the same cursor and record, so the second starts from what the first stored.
  // The names and flags differ between rounds, so a value left over from the first cannot pass for
  // the second.
  for (const auto& w : writers) {
    SCOPED_TRACE(w.writer);
    ASSERT_EQ(Razon(*t), 10);
    w.save(w.name);
    t->Edit();
    EXPECT_EQ(t->FieldByName("NEV").DisplayText(), w.name);
    t->FieldByName("ELOADO").SetText(w.flag);
    EXPECT_NO_THROW(t->Post());
    EXPECT_EQ(Describe(*t), "browse 10");
    // A fresh cursor is opened to read what was stored, since the tested one could be showing its
    // own copy. Both the writer's name and the flag set in the edit must be there.
    auto stored = OpenCursor("Stored", "TRESZTVEVO", "Razon");
    EXPECT_EQ(stored->FieldByName("NEV").DisplayText(), w.name);
    EXPECT_EQ(stored->FieldByName("ELOADO").DisplayText(), w.flag);
  }
}

// Refresh in an edit with changes posts them first instead of throwing them away. The second
// cursor was opened before that, so it refreshes before its value is compared.
TEST_F(CursorTest, RefreshPostsAModifiedRecord) {
  auto t = OpenParticipants({10, 20});
  auto other = OpenCursor("Table3", "TRESZTVEVO", "Razon");
  t->Edit();
  t->FieldByName("NEV").SetText("Frissitett");
  t->Refresh();
  EXPECT_EQ(Describe(*t), "browse 10");
  other->Refresh();
  EXPECT_EQ(other->FieldByName("NEV").DisplayText(), "Frissitett");
}

// The field shows the stored N10 again and the cursor no longer counts as modified, so a later
// move has nothing to post.
TEST_F(CursorTest, CancelRestoresTheStoredValues) {
  auto t = OpenParticipants({10, 20});
  t->Edit();
  t->FieldByName("NEV").SetText("Eldobott");
  t->Cancel();
  EXPECT_EQ(t->FieldByName("NEV").DisplayText(), "N10");
  EXPECT_FALSE(t->Modified());
}

// The key is only typed into a control, and Post collects it before it checks the required fields.
// That is why the failed post still leaves 5 in the record, while no row has been written.
TEST_F(CursorTest, RequiredFieldFailureKeepsTheInsertionAndAsksForFocus) {
  MakeParticipants({10});
  auto t = MakeCursor("Table1", "TRESZTVEVO", "Razon");
  data::TDataSource source("DataSource1");
  source.SetDataSet(t.get());
  TestControl razon("DBEdit1"), nev("DBEdit2");
  razon.Link("RAZON", source);
  nev.Link("NEV", source);
  t->Open();

  t->Insert();
  razon.Type("5");
  ASSERT_EQ(FailureOf([&] { t->Post(); }), "EDatabaseError: Field 'NEV' must have a value");
  // The focus goes to the control linked to the field that is missing, not to the one typed in
  // last.
  EXPECT_TRUE(nev.focused);
  EXPECT_FALSE(razon.focused);
  EXPECT_EQ(t->State(), TDataSetState::Insert);
  EXPECT_EQ(Razon(*t), 5);
  EXPECT_EQ(CountRows("TRESZTVEVO"), 1);

  // The record is still there to be completed.
  nev.Type("Otodik");
  t->Post();
  EXPECT_EQ(Describe(*t), "browse 5");
}

// Next first collects the typed texts. "Kovacs" gets into its field, then "1-2" fails to convert
// and the move ends before the cursor leaves 10. The edit stays open and the bad text stays in its
// control to be corrected.
TEST_F(CursorTest, BadTextAtTheCollectRequestStopsTheMove) {
  MakeParticipants({10, 20});
  auto t = MakeCursor("Table1", "TRESZTVEVO", "Razon");
  data::TDataSource source("DataSource1");
  source.SetDataSet(t.get());
  TestControl nev("DBEdit2"), razon("DBEdit1");
  nev.Link("NEV", source);
  razon.Link("RAZON", source);
  t->Open();

  // Typing alone does not open an edit here; the control asks the dataset for one first.
  ASSERT_TRUE(nev.Edit());
  nev.Type("Kovacs");
  razon.Type("1-2");
  ASSERT_EQ(FailureOf([&] { t->Next(); }), "EConvertError: '1-2' is not a valid integer value for field 'RAZON'");
  EXPECT_EQ(Describe(*t), "edit bof 10");
  EXPECT_EQ(t->FieldByName("NEV").DisplayText(), "Kovacs");
  EXPECT_TRUE(razon.Modified());
  EXPECT_EQ(razon.pending, "1-2");

  // Another cursor still reads N10, so the accepted name reached only the edited record and not
  // the table.
  auto other = OpenCursor("Table3", "TRESZTVEVO", "Razon");
  EXPECT_EQ(other->FieldByName("NEV").DisplayText(), "N10");
}

TEST_F(CursorTest, WritingNeedsEditOrInsertState) {
  auto t = OpenParticipants({10});
  // The plus signs turn the lambdas into plain function pointers. Two lambdas have different
  // types, and the loop's list needs a single one.
  for (auto attempt :
       {+[](data::TTable& c) { c.FieldByName("NEV").SetText("x"); }, +[](data::TTable& c) { c.Post(); }}) {
    EXPECT_EQ(FailureOf([&] { attempt(*t); }), "EDatabaseError: Table1: Dataset not in edit or insert mode");
  }
  EXPECT_EQ(t->FieldByName("NEV").DisplayText(), "N10");
}

TEST_F(CursorTest, KeyViolationIsTheEnginesMessageAndKeepsTheInsertion) {
  auto t = OpenParticipants({10});
  t->Insert();
  t->FieldByName("RAZON").SetText("10");
  t->FieldByName("NEV").SetText("Masodik");
  // Caught by hand because the error code is checked as well as the text.
  try {
    t->Post();
    FAIL() << "duplicate key posted";
  } catch (const data::EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), engine::code::kKeyViolation);
    // The cursor's own errors begin with the component's name, as in "Table1: Dataset not in edit
    // or insert mode"; the engine's message is passed on without it.
    EXPECT_EQ(e.Message().find("Table1"), std::string::npos);
  }
  // The refused record stays in insertion with its typed values, so the user can change the key
  // and post again.
  EXPECT_EQ(t->State(), TDataSetState::Insert);
  EXPECT_EQ(t->FieldByName("NEV").DisplayText(), "Masodik");
}

TEST_F(CursorTest, NoticesArriveAfterStateAndFlagsAreSet) {
  MakeParticipants({10, 20});
  auto t = MakeCursor("Table1", "TRESZTVEVO", "Razon");
  data::TDataSource source("DataSource1");
  source.SetDataSet(t.get());
  TestControl nev("DBEdit2");
  nev.Link("nev", source);  // field names match without regard to case
  t->Open();
  ASSERT_NE(nev.Field(), nullptr);
  EXPECT_EQ(nev.Field()->FieldName(), "NEV");

  // Each notice is recorded with the state, flags and key seen when it arrives, so a notice sent
  // too early would show the old ones. The steps run in order on one cursor and each relies on the
  // previous one.
  struct Step {
    void (*op)(data::TTable&);
    std::vector<std::string> notices;
  } steps[] = {
      {[](data::TTable& c) { c.Last(); }, {"record browse eof 20"}},
      {[](data::TTable& c) { c.Insert(); }, {"state insert eof -1", "record insert eof -1"}},
      {[](data::TTable& c) { c.FieldByName("RAZON").SetText("15"); }, {"field insert eof 15"}},
      {[](data::TTable& c) { c.Cancel(); }, {"state browse 20", "record browse 20"}},
      {[](data::TTable& c) { c.Edit(); }, {"state edit 20", "record edit 20"}},
      {[](data::TTable& c) { c.Prior(); }, {"state browse 20", "record browse 20", "record browse 10"}},
  };
  for (const Step& step : steps) {
    // Notices of opening and of earlier steps are dropped, so each comparison covers one
    // operation. The last step gives three: Prior leaves the edit and shows 20 again, and only
    // then moves to 10.
    nev.notices.clear();
    step.op(*t);
    EXPECT_EQ(nev.notices, step.notices);
  }
}

}  // namespace
}  // namespace datatest
