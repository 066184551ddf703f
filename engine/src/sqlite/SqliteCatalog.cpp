#include "sqlite/SqliteCatalog.h"

#include <algorithm>

#include "common/DefaultLiteral.h"
#include "engine/ascii.h"
#include "sqlite/DeclarationText.h"

namespace engine::sqlite {

namespace {

using text::upperAscii;

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// "NUMERIC(8, 2)" -> base "NUMERIC", sizes {8, 2}.
void splitType(const std::string& declared, std::string& base, std::vector<int>& sizes) {
  std::string upper = upperAscii(declared);
  auto open = upper.find('(');
  // Without a parenthesis the whole text is the base. Words after the sizes are dropped, so
  // "NUMERIC(8,2) UNSIGNED" has the base "NUMERIC", but "INT UNSIGNED" stays whole.
  base = trim(upper.substr(0, open));
  // Collapse inner blanks: "DOUBLE  PRECISION" -> "DOUBLE PRECISION". A plain
  // scan: this runs for every column of every table opened.
  std::string collapsed;
  for (char c : base) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    if (!blank) collapsed += c;
    else if (collapsed.empty() || collapsed.back() != ' ') collapsed += ' ';
  }
  base = std::move(collapsed);
  if (open == std::string::npos) return;
  sizes = typeSizes(upper.substr(open + 1));
}

bool oneOf(const std::string& s, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return s == n; });
}

// A declared default that is a plain literal, as a value of the field's type.
Value literalDefault(const std::string& text, FieldType type) {
  std::string t = trim(text);
  while (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = trim(t.substr(1, t.size() - 2));
  if (t.empty() || upperAscii(t) == "NULL") return Value();
  std::string literal;
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') {
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
      literal += t[i];
      if (t[i] == '\'') ++i;  // '' stands for one quote
    }
  } else if (upperAscii(t) == "TRUE" || upperAscii(t) == "FALSE") {
    // As digits the word suits the number conversions below: TRUE on a Logical field becomes the
    // integer 1.
    literal = upperAscii(t) == "TRUE" ? "1" : "0";
  } else if (common::isNumberLiteral(t)) {
    literal = t;
  } else {
    return Value();  // an expression (CURRENT_DATE, ...): no fixed value
  }
  switch (type) {
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16:
    case FieldType::Logical:
      // A literal that is no number, such as 'abc', or one out of range makes stoll throw; the
      // field then simply has no default.
      try {
        return Value::integer(std::stoll(literal));
      } catch (...) {
        return Value();
      }
    case FieldType::Float:
    case FieldType::Decimal:
      try {
        return Value::real(std::stod(literal));
      } catch (...) {
        return Value();
      }
    case FieldType::Binary:
      return Value();
    default:
      return Value::text(literal);
  }
}

// The parts of the column list of a CREATE INDEX statement, split at the
// top-level commas.
std::vector<std::string> indexParts(const std::string& createSql) {
  std::vector<std::string> parts;
  // The search for the list starts at ON, so a parenthesis in the index name is not taken for its
  // start. upperAscii is used only to find the position; the parts keep their original case.
  auto on = upperAscii(createSql).find(" ON ");
  auto open = createSql.find('(', on == std::string::npos ? 0 : on);
  // An index without SQL text, such as one SQLite made for a constraint, ends here with no parts.
  if (open == std::string::npos) return parts;
  int depth = 0;
  char quote = 0;
  std::string current;
  for (std::size_t i = open + 1; i < createSql.size(); ++i) {
    char c = createSql[i];
    // Commas and parentheses inside quotes are plain text. A doubled quote closes and at once
    // reopens the quoted stretch, so it needs no case of its own.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // At depth 0 this is the parenthesis that ends the list, so a WHERE clause behind it is
      // never read. In (events_fold("NEV") DESC, KOD) the inner pair goes to depth 1 and back, and
      // the comma then splits off the first part.
      if (depth-- == 0) break;
    } else if (c == ',' && depth == 0) {
      parts.push_back(trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  // No comma follows the last part, so it is added here.
  parts.push_back(trim(current));
  return parts;
}

int fieldIndex(const Catalog& cat, const std::string& name) {
  for (std::size_t i = 0; i < cat.fields.size(); ++i)
    if (text::equalsNoCase(cat.fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

struct IndexRow {
  std::string name;
  std::string sql;
  bool unique = false;
  bool primary = false;
};

// Adds one index to the catalog. The fields must have been read already; on failure neither
// indexes nor orders gets an entry.
Status readIndex(Core& core, Catalog& cat, const IndexRow& row, Error& err) {
  IndexDef def;
  IndexOrder order;
  def.name = row.name;
  def.unique = row.unique;
  def.primary = row.primary;
  std::vector<std::string> parts = indexParts(row.sql);
  // Counts the rows of the query, which come in seqno order and so match the order of the parts in
  // the SQL text.
  int partNo = 0;
  Status st = core.query(
      "SELECT cid, name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno", {Value::text(row.name)},
      [&](sqlite3_stmt* s) {
        int cid = sqlite3_column_int(s, 0);
        bool desc = sqlite3_column_int(s, 2) != 0;
        def.descending = def.descending || desc;
        order.descending.push_back(desc);
        // SQLite reports -2 for an expression, with no column name, so the text has to come from
        // the matching part.
        if (cid == -2) {
          def.expression = true;
          std::string part = partNo < static_cast<int>(parts.size()) ? parts[partNo] : "";
          std::string folded = foldedColumn(part);
          int f = folded.empty() ? -1 : fieldIndex(cat, folded);
          // A fold of a known column is listed under that column's name; any other expression is
          // listed by its own text.
          if (f >= 0) {
            def.fields.push_back(cat.fields[f].name);
            order.foldedField = f;
          } else {
            def.fields.push_back(stripOrderWords(part));
          }
          // Marks a part that is not a plain column. The entry is needed even so, to keep
          // order.fields level with order.descending and def.fields.
          order.fields.push_back(-1);
        } else {
          const char* n = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
          int f = fieldIndex(cat, n ? n : "");
          def.fields.push_back(f >= 0 ? cat.fields[f].name : (n ? n : ""));
          order.fields.push_back(f);
        }
        ++partNo;
        return true;
      },
      err);
  if (st != Status::Ok) return st;
  // Only an index on a single folded column counts; with more parts foldedField is still set, but
  // this stays false.
  def.caseInsensitive = def.fields.size() == 1 && order.foldedField >= 0;
  cat.indexes.push_back(std::move(def));
  cat.orders.push_back(std::move(order));
  return Status::Ok;
}

}  // namespace

bool isInternalTable(const std::string& name) {
  std::string u = upperAscii(name);
  return u.starts_with("_EVENTS") || u.starts_with("SQLITE_");
}

// The order of the tests matters: exact names come first, and the searches for a piece of the name
// only catch what is left.
FieldDef fieldFromDeclaredType(const std::string& name, const std::string& declaredType) {
  FieldDef f;
  f.name = name;
  std::string base;
  std::vector<int> sizes;
  splitType(declaredType, base, sizes);
  // 0 stands for "no size given", which decides between VarChar and Memo below.
  const int size = sizes.empty() ? 0 : sizes[0];
  if (oneOf(base, {"CHAR", "CHARACTER", "NCHAR", "NATIONAL CHARACTER", "NATIVE CHARACTER"})) {
    f.type = FieldType::FixedChar;
    // CHAR without a length means one character, as in standard SQL.
    f.size = size > 0 ? size : 1;
  } else if (oneOf(base, {"VARCHAR", "VARYING CHARACTER", "CHARACTER VARYING", "NVARCHAR", "NATIONAL VARYING CHARACTER",
                          "TEXT", "VARYING"}) &&
             size > 0) {
    // VARCHAR(20) and TEXT(20) end up here; the same names without a size fall through to Memo.
    f.type = FieldType::VarChar;
    f.size = size;
  } else if (oneOf(base, {"SMALLINT", "INT2", "INT16"})) {
    f.type = FieldType::Int16;
  } else if (oneOf(base, {"WORD", "USMALLINT", "UINT16"})) {
    f.type = FieldType::UInt16;
  } else if (oneOf(base, {"INTEGER", "INT", "INT4", "INT32", "MEDIUMINT", "BIGINT", "INT8"})) {
    f.type = FieldType::Int32;
  } else if (oneOf(base, {"REAL", "FLOAT", "DOUBLE", "DOUBLE PRECISION"})) {
    f.type = FieldType::Float;
  } else if (oneOf(base, {"NUMERIC", "DECIMAL"})) {
    f.type = FieldType::Decimal;
    // NUMERIC(8,2) gives precision 8 and scale 2, NUMERIC(8) scale 0, and plain NUMERIC 0 for
    // both.
    f.precision = size;
    f.scale = sizes.size() > 1 ? sizes[1] : 0;
  } else if (base == "DATE") {
    f.type = FieldType::Date;
  } else if (base == "TIME") {
    f.type = FieldType::Time;
  } else if (oneOf(base, {"DATETIME", "TIMESTAMP"})) {
    f.type = FieldType::DateTime;
  } else if (oneOf(base, {"BOOLEAN", "BOOL", "LOGICAL"})) {
    f.type = FieldType::Logical;
  } else if (oneOf(base, {"MEMO", "CLOB", "TEXT", "VARCHAR", "NVARCHAR", "CHARACTER VARYING"})) {
    f.type = FieldType::Memo;
  } else if (oneOf(base, {"BLOB", "BINARY", "VARBINARY", "BYTEA", ""})) {
    // The empty name is a column declared without a type, to which SQLite also gives BLOB
    // affinity.
    f.type = FieldType::Binary;
  } else if (base.find("INT") != std::string::npos) {  // SQLite's affinity rules
    // Catches names such as TINYINT or INT UNSIGNED. It has to come before the CHAR and REAL
    // searches, as SQLite tests for INT first.
    f.type = FieldType::Int32;
  } else if (base.find("CHAR") != std::string::npos || base.find("CLOB") != std::string::npos ||
             base.find("TEXT") != std::string::npos) {
    f.type = FieldType::Memo;
  } else if (base.find("BLOB") != std::string::npos) {
    f.type = FieldType::Binary;
  } else if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
             base.find("DOUB") != std::string::npos) {
    f.type = FieldType::Float;
  } else {
    // What matches nothing becomes a number, in line with SQLite's NUMERIC affinity for unknown
    // names.
    f.type = FieldType::Decimal;
  }
  return f;
}

// The reverse of fieldFromDeclaredType: reading the result back gives the same field type, except
// for a VarChar without a size, which is written as TEXT and comes back as Memo.
std::string declaredTypeFor(const FieldDef& field) {
  switch (field.type) {
    case FieldType::FixedChar:
      return "CHAR(" + std::to_string(std::max(field.size, 1)) + ")";
    case FieldType::VarChar:
      return field.size > 0 ? "VARCHAR(" + std::to_string(field.size) + ")" : "TEXT";
    case FieldType::Int16:
      return "SMALLINT";
    case FieldType::Int32:
      return "INTEGER";
    case FieldType::UInt16:
      return "WORD";
    case FieldType::Float:
      return "DOUBLE";
    case FieldType::Decimal:
      return field.precision > 0
                 ? "NUMERIC(" + std::to_string(field.precision) + "," + std::to_string(field.scale) + ")"
                 : "NUMERIC";
    case FieldType::Date:
      return "DATE";
    case FieldType::Time:
      return "TIME";
    case FieldType::DateTime:
      return "TIMESTAMP";
    case FieldType::Logical:
      return "BOOLEAN";
    case FieldType::Memo:
      return "TEXT";  // TEXT affinity; MEMO would get NUMERIC
    case FieldType::Binary:
      return "BLOB";
  }
  return "BLOB";
}

// A missing table is no error: the status is Ok and `stored` stays empty, so callers must look at
// both. Internal tables are reported as missing without a query.
Status findTable(Core& core, const std::string& name, std::string& stored, Error& err) {
  stored.clear();
  if (isInternalTable(name)) return Status::Ok;
  return core.query(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {Value::text(name)},
      [&](sqlite3_stmt* s) {
        // The name in its stored spelling, which may differ in case from the one asked for.
        stored = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        return false;
      },
      err);
}

Status readCatalog(Core& core, const std::string& table, Catalog& out, Error& err) {
  out = Catalog{};
  out.name = table;
  std::vector<std::string> pkColumns;
  std::string rowidCandidate;
  Status st = core.query(
      "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?) ORDER BY cid",
      {Value::text(table)},
      [&](sqlite3_stmt* s) {
        auto text = [s](int c) {
          const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
          return std::string(p ? p : "");
        };
        int hidden = sqlite3_column_int(s, 5);
        if (hidden == 1) return true;  // hidden column of a virtual table
        FieldDef f = fieldFromDeclaredType(text(0), text(1));
        f.required = sqlite3_column_int(s, 2) != 0;
        f.readOnly = hidden != 0;  // generated columns
        // The literal is converted by the field's type, so the type must be known first. One entry
        // is added per field, a null value where there is no fixed default.
        out.defaults.push_back(sqlite3_column_type(s, 3) == SQLITE_NULL ? Value() : literalDefault(text(3), f.type));
        if (sqlite3_column_int(s, 4) > 0) {
          pkColumns.push_back(f.name);
          // Only the exact type INTEGER makes a primary key the rowid; INT PRIMARY KEY is an
          // ordinary column with an index of its own.
          if (upperAscii(trim(text(1))) == "INTEGER") rowidCandidate = f.name;
        }
        out.fields.push_back(std::move(f));
        return true;
      },
      err);
  if (st != Status::Ok) return st;

  // An INTEGER PRIMARY KEY is the rowid itself and has no index of its own.
  std::vector<IndexRow> rows;
  bool pkIndexed = false;
  st = core.query(
      "SELECT name, \"unique\", origin FROM pragma_index_list(?)", {Value::text(table)},
      [&](sqlite3_stmt* s) {
        IndexRow r;
        r.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        r.unique = sqlite3_column_int(s, 1) != 0;
        const char* origin = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        // The origin "pk" marks the index SQLite made for the primary key; others come from UNIQUE
        // constraints or CREATE INDEX.
        r.primary = origin && std::string(origin) == "pk";
        pkIndexed = pkIndexed || r.primary;
        rows.push_back(std::move(r));
        return true;
      },
      err);
  if (st != Status::Ok) return st;
  // A table WITHOUT ROWID lists an index for its key, so pkIndexed keeps even a single INTEGER key
  // there from being taken for the rowid.
  if (!pkIndexed && pkColumns.size() == 1 && !rowidCandidate.empty()) {
    out.rowidField = fieldIndex(out, rowidCandidate);
    IndexDef def;
    def.name = "PRIMARY";
    def.fields = {out.fields[out.rowidField].name};
    def.primary = def.unique = true;
    out.indexes.push_back(def);
    out.orders.push_back(IndexOrder{{out.rowidField}, {false}, -1});
  }
  // Creation order: the row order of sqlite_master.
  std::map<std::string, std::pair<std::int64_t, std::string>> master;
  // tbl_name is compared with case, so `table` must be in the stored spelling, as findTable
  // returns it. With another spelling no SQL text is found and index expressions lose their names.
  st = core.query(
      "SELECT rowid, name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?", {Value::text(table)},
      [&](sqlite3_stmt* s) {
        const char* sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        master[reinterpret_cast<const char*>(sqlite3_column_text(s, 1))] = {sqlite3_column_int64(s, 0), sql ? sql : ""};
        return true;
      },
      err);
  if (st != Status::Ok) return st;
  // Also creates an entry for an index missing from sqlite_master, with position 0 and no SQL, so
  // the sort below only looks up names that exist.
  for (auto& r : rows) r.sql = master[r.name].second;
  std::stable_sort(rows.begin(), rows.end(), [&](const IndexRow& a, const IndexRow& b) {
    // The primary key goes first whatever its position; the others follow by their row in
    // sqlite_master.
    if (a.primary != b.primary) return a.primary;
    return master[a.name].first < master[b.name].first;
  });
  for (const IndexRow& r : rows) {
    if ((st = readIndex(core, out, r, err)) != Status::Ok) return st;
    // Renamed only after readIndex has used the real name in its query. The key gets the same name
    // as the rowid key above, whichever way SQLite stores it.
    if (r.primary) out.indexes.back().name = "PRIMARY";
  }
  return Status::Ok;
}

}  // namespace engine::sqlite
