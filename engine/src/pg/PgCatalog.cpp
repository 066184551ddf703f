/*
 * Reads what the engine needs to know about PostgreSQL tables: fields, indexes, row identity,
 * rights and password hashes. For each table it queues several statements whose row callbacks fill
 * one TableFacts, runs those of all tables together, and then works out what depends on several
 * results. Order matters: index rows look up fields by name, and the identity needs the primary
 * key from the index rows. The same code maps column types to field types and back. A table that
 * does not exist is not an error; its catalog name just stays empty.
 */
#include "pg/PgCatalog.h"

#include <regex>

#include "common/DefaultLiteral.h"
#include "engine/ascii.h"
#include "text/Fold.h"

namespace engine::pg {

namespace {

using text::upperAscii;

// Changes only A to Z, so the result does not depend on the locale.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The oid of the user table named $1, matched without regard to case (the
// exact spelling first); null when there is none.
constexpr const char* kTableOid =
    "(SELECT c.oid FROM pg_class c WHERE c.relkind IN ('r', 'p') "
    "AND pg_table_is_visible(c.oid) AND lower(c.relname) = lower($1::text) "
    "AND c.relnamespace IN (SELECT oid FROM pg_namespace WHERE nspname = ANY (current_schemas(false))) "
    "ORDER BY c.relname = $1::text DESC, c.oid LIMIT 1)";

// A column default that is a plain literal ("'it''s'::text", "1", "true",
// "(-5)"), as a value of the field's type; expressions give no fixed value.
Value literalDefault(std::string t, FieldType type) {
  while (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = t.substr(1, t.size() - 2);
  // Letters allowed in the cast after a bare number; the wider set below serves quoted literals,
  // whose casts may name types with digits, quotes, dots or a length.
  constexpr std::string_view kTypeNameLetters = "abcdefghijklmnopqrstuvwxyz ";
  constexpr std::string_view kCastLetters = "abcdefghijklmnopqrstuvwxyz0123456789_ .\"()";
  std::string literal;
  std::string_view rest;
  // Used for bare numbers only: in "1::numeric" the literal is the part before the cast.
  const std::size_t cast = t.find("::");
  if (common::quotedLiteral(t, literal, rest) && common::castSuffix(rest, kCastLetters)) {
    // the text as written, its quotes undone
  } else if (t == "true" || t == "false") {
    // Booleans are brought to 1 and 0, the form the Logical case below tests for.
    literal = t == "true" ? "1" : "0";
  } else if (common::isNumberLiteral(std::string_view(t).substr(0, cast)) &&
             (cast == std::string::npos || common::castSuffix(std::string_view(t).substr(cast), kTypeNameLetters))) {
    literal = t.substr(0, cast);
  } else {
    // A null Value means there is no fixed default, as with a call to nextval.
    return Value();
  }
  // std::stoll and std::stod throw on text that is no number or is out of range. Such a default is
  // reported as null and does not stop the table from being read.
  try {
    switch (type) {
      case FieldType::Int16:
      case FieldType::Int32:
      case FieldType::UInt16:
        return Value::integer(std::stoll(literal));
      case FieldType::Logical:
        return Value::integer(literal == "1" || literal == "t" || literal == "true" ? 1 : 0);
      case FieldType::Float:
      case FieldType::Decimal:
        return Value::real(std::stod(literal));
      case FieldType::Binary:
        return Value();
      default:
        return Value::text(literal);
    }
  } catch (...) {
    return Value();
  }
}

// "events_fold(\"NEV\"::text)" -> "NEV"; empty when the part is not a fold.
std::string foldedColumn(const std::string& part) {
  // The first group is a quoted name, in which "" stands for a quote, and the second a bare one;
  // only the group that matched is used.
  static const std::regex fold(R"re(^\s*events_fold\(\s*(?:"((?:[^"]|"")+)"|(\w+))(::[a-z ]+)?\s*\)\s*$)re");
  std::smatch m;
  if (!std::regex_match(part, m, fold)) return "";
  return m[1].matched ? std::regex_replace(m[1].str(), std::regex("\"\""), "\"") : m[2].str();
}

// Compares exactly, case included, since both names come from the server's catalog. It returns -1
// for a name that is not a reported field, such as the hidden row id.
int fieldIndex(const Catalog& cat, const std::string& name) {
  for (std::size_t i = 0; i < cat.fields.size(); ++i)
    if (cat.fields[i].name == name) return static_cast<int>(i);
  return -1;
}

// The statement that reads the fields of the table named by $1.
Statement readFields(const std::string& table, Catalog& out, bool& hasHiddenRowid) {
  // The callback keeps references to out and hasHiddenRowid and runs only when the statement does,
  // so both must still be alive then. Each row is one column, in table order.
  return Statement{
      "SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
      "CASE WHEN t.typtype = 'd' THEN t.typname ELSE '' END, "
      "CASE WHEN t.typtype = 'd' THEN format_type(t.typbasetype, t.typtypmod) ELSE '' END, "
      "a.attnotnull OR (t.typtype = 'd' AND t.typnotnull), a.attidentity, a.attgenerated, "
      "pg_get_expr(d.adbin, d.adrelid), coalesce(co.collname, ''), "
      "(SELECT datcollate FROM pg_database WHERE datname = current_database()) "
      "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
      "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
      "LEFT JOIN pg_collation co ON co.oid = a.attcollation "
      "WHERE a.attrelid = " +
          std::string(kTableOid) + " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
      {Value::text(table)},
      [&](const ResultRow& r) {
        const std::string name = r.text(0);
        // The hidden row id is noted but not listed. Returning before any push_back keeps fields,
        // defaults and foreignCollation in step, one entry per field.
        if (name == kHiddenRowid) {
          hasHiddenRowid = true;
          return;
        }
        const std::string domain = r.text(2);
        // For a domain the type is taken from its base type, and the domain's name is passed along
        // so that special ones can be recognised.
        FieldDef f = fieldFromColumnType(name, domain.empty() ? r.text(1) : r.text(3), domain);
        f.required = r.text(4) == "t";
        f.readOnly = r.text(5) == "a" || !r.text(6).empty();  // identity ALWAYS, generated
        // PostgreSQL stores the expression of a generated column in the same place as a default,
        // so it is excluded here.
        out.defaults.push_back(r.isNull(7) || !r.text(6).empty() ? Value() : literalDefault(r.text(7), f.type));
        std::string collation = r.text(8);
        // "default" only refers to the database's own collation, so that name is looked at
        // instead.
        if (collation == "default") collation = r.text(9);
        const bool textual =
            f.type == FieldType::FixedChar || f.type == FieldType::VarChar || f.type == FieldType::Memo;
        // Marks text that does not sort by plain byte values. Columns declared through
        // columnTypeFor carry COLLATE "C" and are not marked.
        out.foreignCollation.push_back(textual && collation != "C" && collation != "POSIX");
        out.fields.push_back(std::move(f));
      }};
}

// The statement that reads the indexes of the table named by $1; the fields
// must have been read.
Statement readIndexes(const std::string& table, Catalog& out, std::vector<int>& primaryKey) {
  // Gives one row per key part, grouped by index and ordered by position, with the primary key
  // first. Partial and invalid indexes are left out, and indnkeyatts leaves out columns that are
  // merely included. The callback depends on this order.
  return Statement{
      "SELECT c.relname, i.indisprimary, i.indisunique, k.n, i.indkey[k.n - 1], "
      "i.indoption[k.n - 1], pg_get_indexdef(i.indexrelid, k.n, true), "
      "(SELECT attname FROM pg_attribute WHERE attrelid = i.indrelid AND attnum = i.indkey[k.n - 1]) "
      "FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid, "
      "generate_series(1, i.indnkeyatts) AS k(n) "
      "WHERE i.indrelid = " +
          std::string(kTableOid) +
          " AND i.indisvalid AND i.indpred IS NULL "
          "ORDER BY i.indisprimary DESC, i.indexrelid, k.n",
      {Value::text(table)},
      [&](const ResultRow& r) {
        // Part 1 opens a new index; the following rows add to the last one. indexes and orders
        // grow together and share their positions.
        if (r.text(3) == "1") {
          IndexDef def;
          def.primary = r.text(1) == "t";
          def.name = def.primary ? "PRIMARY" : r.text(0);
          def.unique = r.text(2) == "t";
          out.indexes.push_back(std::move(def));
          out.orders.emplace_back();
        }
        IndexDef& def = out.indexes.back();
        IndexOrder& order = out.orders.back();
        // The lowest bit of indoption marks a descending part.
        const bool desc = (std::stoi(r.text(5)) & 1) != 0;
        def.descending = def.descending || desc;
        order.descending.push_back(desc);
        // A column number of 0 means that the part is an expression.
        if (r.text(4) == "0") {
          def.expression = true;
          const std::string part = r.text(6);
          // If the expression is events_fold of a known field, that field is reported; otherwise
          // the lookup gives -1 and the expression's own text stands in for a name.
          const int f = fieldIndex(out, foldedColumn(part));
          def.fields.push_back(f >= 0 ? out.fields[static_cast<std::size_t>(f)].name : part);
          if (f >= 0) order.foldedField = f;
          // The part is not a plain column, so its field number is -1 even when foldedField names
          // the field under the fold.
          order.fields.push_back(-1);
        } else {
          const int f = fieldIndex(out, r.text(7));
          // The name is kept even when the lookup gives -1; hideIdentitySuffix recognises the
          // hidden row id by it.
          def.fields.push_back(r.text(7));
          order.fields.push_back(f);
          if (def.primary) primaryKey.push_back(f);
        }
        // Worked out again with each part: a lone folded part sets it and a second part clears it.
        def.caseInsensitive = def.fields.size() == 1 && order.foldedField >= 0;
      }};
}

// The engine's indexes end in the row identity (see createIndex); the cursor
// appends it to every order anyway, so an index is reported by the fields
// before it, as it was defined.
void hideIdentitySuffix(Catalog& cat, bool hasHiddenRowid) {
  const std::vector<int>& id = cat.identity.fields;
  for (std::size_t i = 0; i < cat.indexes.size(); ++i) {
    IndexDef& def = cat.indexes[i];
    IndexOrder& order = cat.orders[i];
    // A unique index keeps all its parts: reporting one on (NEV, ID) as NEV alone would claim that
    // NEV is unique. An index with no more parts than the identity would have none left.
    if (def.primary || def.unique || order.fields.size() <= id.size()) continue;
    // With identity ID, an index on (NEV, ID) has two parts, so keep is 1 and only the part at
    // position 1 is compared.
    const std::size_t keep = order.fields.size() - id.size();
    bool suffix = true;
    for (std::size_t k = 0; k < id.size(); ++k) {
      // The number -1 can also mean an expression or ctid, so the hidden row id is confirmed by
      // its name.
      const bool hidden = id[k] < 0 && hasHiddenRowid && def.fields[keep + k] == kHiddenRowid;
      // Every identity part must match in the same order and ascending; otherwise the index is
      // reported in full.
      suffix = suffix && !order.descending[keep + k] && (hidden || (id[k] >= 0 && order.fields[keep + k] == id[k]));
    }
    if (!suffix) continue;
    def.fields.resize(keep);
    order.fields.resize(keep);
    order.descending.resize(keep);
    // Both flags were computed with the suffix included. An index on a folded NEV plus ID had two
    // parts and now counts as case-insensitive.
    def.descending = false;
    for (bool d : order.descending) def.descending = def.descending || d;
    def.caseInsensitive = def.fields.size() == 1 && order.foldedField >= 0;
  }
}

}  // namespace

// Names starting with _events, in any case, are reserved: findTable reports them as absent and
// readTables leaves their facts empty.
bool isInternalTable(const std::string& name) { return upperAscii(name).starts_with("_EVENTS"); }

FieldDef fieldFromColumnType(const std::string& name, const std::string& type, const std::string& domain) {
  FieldDef f;
  f.name = name;
  // Splits a type as the server prints it: "numeric(10,2)" gives numeric, 10 and 2, and
  // "timestamp(0) without time zone" gives timestamp and 0.
  static const std::regex sized(R"(^([a-z ]+?)\s*(?:\((\d+)(?:,(\d+))?\))?( with(out)? time zone)?$)");
  std::smatch m;
  const std::string t = lowerAscii(type);
  const std::string base = std::regex_match(t, m, sized) ? m[1].str() : t;
  // After a failed match m is empty, hence the size tests here and at the scale; a type such as
  // "integer[]" then keeps its full text and ends as Memo.
  const int size = m.size() > 2 && m[2].matched ? std::stoi(m[2].str()) : 0;
  // Tested before the base type, which would otherwise decide and lose the unsigned range.
  if (domain == kUInt16Domain) {
    f.type = FieldType::UInt16;
  } else if (base == "character" || base == "bpchar") {
    f.type = FieldType::FixedChar;
    f.size = size > 0 ? size : 1;
  } else if (base == "character varying" && size > 0) {
    f.type = FieldType::VarChar;
    f.size = size;
  } else if (base == "smallint") {
    f.type = FieldType::Int16;
  } else if (base == "integer" || base == "bigint") {
    f.type = FieldType::Int32;
  } else if (base == "double precision" || base == "real") {
    f.type = FieldType::Float;
  } else if (base == "numeric" || base == "money") {
    f.type = FieldType::Decimal;
    // A numeric without precision keeps 0, which columnTypeFor writes back as plain numeric.
    f.precision = size;
    f.scale = m.size() > 3 && m[3].matched ? std::stoi(m[3].str()) : 0;
  } else if (base == "date") {
    f.type = FieldType::Date;
  } else if (base == "time") {
    f.type = FieldType::Time;
  } else if (base == "timestamp") {
    f.type = FieldType::DateTime;
  } else if (base == "boolean") {
    f.type = FieldType::Logical;
  } else if (base == "bytea") {
    f.type = FieldType::Binary;
  } else {
    f.type = FieldType::Memo;  // text, unbounded varchar, and anything shown as text
  }
  return f;
}

// Gives the column type for a new field. Text gets COLLATE "C" to sort by byte value, and times
// get no fractional digits, matching the whole seconds of the ISO text.
std::string columnTypeFor(const FieldDef& field) {
  switch (field.type) {
    case FieldType::FixedChar:
      return "char(" + std::to_string(std::max(field.size, 1)) + ") COLLATE \"C\"";
    case FieldType::VarChar:
      // A VarChar without a size becomes text, so it is read back as Memo.
      return field.size > 0 ? "varchar(" + std::to_string(field.size) + ") COLLATE \"C\"" : "text COLLATE \"C\"";
    case FieldType::Int16:
      return "smallint";
    case FieldType::Int32:
      return "integer";
    case FieldType::UInt16:
      return kUInt16Domain;
    case FieldType::Float:
      return "double precision";
    case FieldType::Decimal:
      return field.precision > 0
                 ? "numeric(" + std::to_string(field.precision) + "," + std::to_string(field.scale) + ")"
                 : "numeric";
    case FieldType::Date:
      return "date";
    case FieldType::Time:
      return "time(0)";
    case FieldType::DateTime:
      return "timestamp(0)";
    case FieldType::Logical:
      return "boolean";
    case FieldType::Memo:
      return "text COLLATE \"C\"";
    case FieldType::Binary:
      return "bytea";
  }
  return "bytea";
}

// Ok with oid 0 and an empty stored name means that there is no such table; Failed is left for the
// query itself.
Status findTable(Core& core, const std::string& name, std::string& stored, std::uint32_t& oid, Error& err) {
  stored.clear();
  oid = 0;
  if (isInternalTable(name)) return Status::Ok;
  return core.query(
      "SELECT c.oid, c.relname FROM pg_class c WHERE c.oid = " + std::string(kTableOid), {Value::text(name)},
      [&](const ResultRow& r) {
        // An oid uses the full unsigned 32 bits, more than a signed int can hold.
        oid = static_cast<std::uint32_t>(std::stoul(r.text(0)));
        stored = r.text(1);
      },
      err);
}

namespace {

// What one table's facts are assembled from while its statements run.
struct TableReading {
  bool hasHiddenRowid = false;
  // Field numbers in key order, which finishTable turns into the row identity.
  std::vector<int> primaryKey;
};

// The statements that read one table's facts into `out`.
void addTableStatements(const std::string& name, bool passwordStoreKnown, TableFacts& out, TableReading& reading,
                        std::vector<Statement>& statements) {
  Catalog& cat = out.catalog;
  // One row even without the table: whether the password store exists
  // must be known when a dropped table's password is to be removed.
  statements.push_back(
      Statement{"SELECT c.oid, c.relname, has_table_privilege(c.oid, 'SELECT'), "
                "has_table_privilege(c.oid, 'INSERT') AND has_table_privilege(c.oid, 'UPDATE') "
                "AND has_table_privilege(c.oid, 'DELETE') AND NOT pg_is_in_recovery() "
                "AND current_setting('default_transaction_read_only') = 'off', "
                "to_regprocedure('events_fold(text)') IS NOT NULL AND to_regtype('events_uint16') IS NOT NULL, "
                "to_regclass('_events_passwords') IS NOT NULL "
                "FROM (SELECT 1) AS one LEFT JOIN pg_class c ON c.oid = " +
                    std::string(kTableOid),
                {Value::text(name)},
                [&](const ResultRow& r) {
                  // Set before the null test, because this row arrives even when the table does
                  // not exist.
                  out.passwordStore = r.text(5) == "t";
                  // Leaves the catalog name empty, which finishTable takes as a missing table.
                  if (r.isNull(0)) return;
                  cat.oid = static_cast<std::uint32_t>(std::stoul(r.text(0)));
                  cat.name = r.text(1);
                  out.canRead = r.text(2) == "t";
                  out.canWrite = r.text(3) == "t";
                  out.helpersPresent = r.text(4) == "t";
                }});
  statements.push_back(readFields(name, cat, reading.hasHiddenRowid));
  // Queued after the fields, since its callback searches cat.fields for each index part.
  statements.push_back(readIndexes(name, cat, reading.primaryKey));
  // Naming a table that does not exist would fail the query, so the hashes are requested only once
  // the store is known. Otherwise the first statement reports the store, and prepareTables reads
  // again.
  if (passwordStoreKnown)
    statements.push_back(
        Statement{std::string("SELECT hash FROM ") + kPasswordTable + " WHERE lower(table_name) = lower($1::text)",
                  {Value::text(name)},
                  [&](const ResultRow& r) { out.passwordHashes.push_back(r.text(0)); }});
}

// The row identity, once the fields and indexes are read.
void finishTable(const sql::SqlDialect& d, TableFacts& out, const TableReading& reading) {
  Catalog& cat = out.catalog;
  if (cat.name.empty()) return;
  if (!reading.primaryKey.empty()) {
    for (int f : reading.primaryKey) {
      cat.identity.exprs.push_back(d.quoteIdentifier(cat.fields[static_cast<std::size_t>(f)].name));
      cat.identity.fields.push_back(f);
    }
  } else {
    // Without a primary key rows are identified by the hidden row id or, failing that, by ctid,
    // the row's physical place, which changes when the row is updated. Field -1 says that the
    // identity is not a reported field.
    cat.identity.exprs.push_back(reading.hasHiddenRowid ? d.quoteIdentifier(kHiddenRowid) : "ctid");
    cat.identity.fields.push_back(-1);
  }
  // Comes last because it compares the index parts with the identity set above.
  hideIdentitySuffix(cat, reading.hasHiddenRowid);
}

}  // namespace

Status readTables(Core& core, const std::vector<std::string>& names, bool passwordStoreKnown,
                  std::vector<TableFacts>& out, Error& err) {
  // One entry per name, in the same order, with anything from an earlier read dropped. The
  // callbacks hold references into this vector, so it must not be resized before the run is over.
  out.assign(names.size(), TableFacts{});
  // Sized once: the statements write into these while they run.
  std::vector<TableReading> readings(names.size());
  std::vector<Statement> statements;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!isInternalTable(names[i])) addTableStatements(names[i], passwordStoreKnown, out[i], readings[i], statements);
  if (statements.empty()) return Status::Ok;
  if (core.run(statements, err) != Status::Ok) return Status::Failed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (isInternalTable(names[i])) continue;
    // Tells a table without a password from one whose hashes were not requested; both have an
    // empty list.
    out[i].hashesRead = passwordStoreKnown;
    finishTable(core.dialect(), out[i], readings[i]);
  }
  return Status::Ok;
}

Status readTable(Core& core, const std::string& name, bool passwordStoreKnown, TableFacts& out, Error& err) {
  std::vector<TableFacts> read;
  if (readTables(core, {name}, passwordStoreKnown, read, err) != Status::Ok) {
    // Clears the caller's facts, so a failed read cannot leave old ones in use.
    out = TableFacts{};
    return Status::Failed;
  }
  out = std::move(read.front());
  return Status::Ok;
}

}  // namespace engine::pg
