// Builds a scale database: the demo schema filled with N participants, N/5
// presentations and 5 attendance rows per participant, in one transaction of
// bound inserts through the engine. Names and titles come from short lists,
// so many repeat, as they do in a real conference series.
//
//   bench_generate FILE PARTICIPANTS
//
// FILE is written under a temporary name and renamed when complete, so an
// interrupted run never leaves a half-filled database behind. Next to it,
// FILE-noci.db (".db" dropped first) holds a copy of TRESZTVEVO without the case-insensitive name
// index, for the incremental search that has no index to follow.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Paths.h"
#include "admin/AdminSession.h"
#include "admin/Config.h"
#include "admin/Demo.h"
#include "admin/EngineFailure.h"
#include "admin/RowWriter.h"
#include "admin/Schema.h"

namespace {

constexpr std::array kSurnames = {
    "Nagy",    "Kovács",  "Tóth",     "Szabó",  "Horváth", "Varga",   "Kiss",     "Molnár", "Németh",
    "Farkas",  "Balogh",  "Papp",     "Takács", "Juhász",  "Lakatos", "Mészáros", "Oláh",   "Simon",
    "Rácz",    "Fekete",  "Szilágyi", "Török",  "Fehér",   "Balázs",  "Gál",      "Kis",    "Szűcs",
    "Kocsis",  "Orsós",   "Pintér",   "Fodor",  "Szalai",  "Sipos",   "Magyar",   "Lukács", "Gulyás",
    "Bíró",    "Király",  "Katona",   "László", "Jakab",   "Bogdán",  "Balog",    "Sándor", "Boros",
    "Fazekas", "Kelemen", "Antal",    "Orosz",  "Somogyi", "Fülöp",   "Veres",    "Budai",  "Vincze",
    "Hegedűs", "Deák",    "Pap",      "Bálint", "Illés",   "Pál",     "Vass",     "Szőke",  "Fábián",
    "Vörös",   "Lengyel", "Bognár",   "Jónás",  "Szűts",   "Ősz",     "Ürögi",    "Éles",   "Ács",
};
constexpr std::array kGivenNames = {
    "László", "István", "József",    "János",  "Zoltán", "Sándor", "Gábor",  "Ferenc",   "Attila",    "Péter",
    "Tamás",  "Zsolt",  "Tibor",     "András", "Csaba",  "Imre",   "Mária",  "Erzsébet", "Katalin",   "Éva",
    "Ilona",  "Anna",   "Zsuzsanna", "Margit", "Judit",  "Ágnes",  "Andrea", "Erika",    "Krisztina", "Irén",
    "Eszter", "Ildikó", "Gyöngyi",   "Tünde",  "Őrs",    "Ödön",   "Ákos",   "Győző",    "Réka",      "Dóra",
};
constexpr std::array kTitleStarts = {
    "Bevezetés a",
    "Újdonságok a",
    "Gyakorlati tapasztalatok a",
    "Kérdések és válaszok a",
    "Esettanulmány a",
    "Mérések a",
    "Áttekintés a",
    "A jövő a",
    "Hibák és tanulságok a",
    "Módszerek a",
};
constexpr std::array kTitleTopics = {
    "gépi tanulás területén",    "felhőszolgáltatásokban",      "adatbázis-tervezésben",
    "közösségi médiában",        "egészségügyi informatikában", "oktatásban",
    "szoftvertesztelésben",      "hálózatbiztonságban",         "térinformatikában",
    "nyílt adatok világában",    "könyvtári rendszerekben",     "mezőgazdaságban",
    "közlekedésszervezésben",    "energiagazdálkodásban",       "fordítóprogramokban",
    "ügyfélszolgálati munkában",
};

using engine::Value;

// Deterministic data: every run of the same size gives the same rows.
class Generator {
 public:
  // A fifth of the participants, rounded down but at least one: 1000 give 200 presentations, 12
  // give 2, and 4 give 1 instead of 0. Below(presentations_) divides by this number, so it must
  // not reach zero.
  explicit Generator(std::int64_t participants)
      : participants_(participants), presentations_(std::max<std::int64_t>(1, participants / 5)) {}

  // The order of the three fills matters. FillPresentations picks presenters from the two pools
  // that FillParticipants builds, and all three draw from the same rng_, so swapping them would
  // change the data.
  void Fill(engine::Connection& c) {
    admin::RowWriter people(c, "TRESZTVEVO"), talks(c, "TELOADAS"), attendance(c, "THALLGAT");
    engine::Error err;
    admin::check(c.begin(err), err);
    FillParticipants(people);
    FillPresentations(talks);
    FillAttendance(attendance);
    admin::check(c.commit(err), err);
  }

 private:
  // Returns 0 to n - 1, and n must be positive because it is the divisor. A draw advances the
  // shared rng_, so adding or dropping one shifts the values drawn after it.
  std::int64_t Below(std::int64_t n) { return static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(n)); }
  // Below(100) gives 0 to 99, so p values out of 100 pass: Percent(20) is true for 0 to 19.
  bool Percent(int p) { return Below(100) < p; }

  void FillParticipants(admin::RowWriter& t) {
    flags_.reserve(static_cast<std::size_t>(participants_));
    char date[16];
    for (std::int64_t razon = 1; razon <= participants_; ++razon) {
      // About a fifth present; a few carry a lower-case flag the filter skips.
      const char* flag = Percent(20) ? "I" : (Percent(1) ? "i" : "H");
      // Remembers the flag by position, RAZON - 1, for the split into pools after the loop. The
      // second Percent is drawn only when the first fails, so "i" goes to about 1% of the
      // remaining 80%.
      flags_.push_back(flag[0]);
      std::string name = std::string(kSurnames[Below(kSurnames.size())]) + " " + kGivenNames[Below(kGivenNames.size())];
      Value birth;
      // About 3 in 100 participants keep the default-constructed Value as their birth date.
      if (!Percent(3)) {
        // Years run from 1940 to 2005. Days stop at 28 so that the date exists in each month,
        // February included. The text takes 10 characters and a terminator, which fits the 16
        // bytes.
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", static_cast<int>(1940 + Below(66)),
                      static_cast<int>(1 + Below(12)), static_cast<int>(1 + Below(28)));
        birth = Value::text(date);
      }
      t.insert({Value::integer(razon), Value::text(std::move(name)), birth, Value::text(flag)});
    }
    // Position i holds the flag of RAZON i + 1, hence the shift. The test is for the capital
    // letter, so "i" rows land in formerPresenters_ together with the "H" rows.
    for (std::int64_t i = 0; i < participants_; ++i)
      (flags_[static_cast<std::size_t>(i)] == 'I' ? presenters_ : formerPresenters_).push_back(i + 1);
  }

  void FillPresentations(admin::RowWriter& t) {
    for (std::int64_t eazon = 1; eazon <= presentations_; ++eazon) {
      std::string title =
          std::string(kTitleStarts[Below(kTitleStarts.size())]) + " " + kTitleTopics[Below(kTitleTopics.size())];
      // Some talks have no presenter yet, some a presenter no longer flagged "I".
      Value presenter;
      if (!Percent(4)) {
        // About one assigned talk in twenty draws from the people not flagged "I". In a small run
        // presenters_ can be empty, and then the other pool holds all the participants.
        const auto& pool = (Percent(5) || presenters_.empty()) ? formerPresenters_ : presenters_;
        presenter = Value::integer(pool[static_cast<std::size_t>(Below(static_cast<std::int64_t>(pool.size())))]);
      }
      // The length runs from 15 to 90 in steps of 5: Below(16) of 0 gives 15, and 15 gives 90.
      t.insert({Value::integer(eazon), Value::text(std::move(title)), Value::integer(15 + 5 * Below(16)), presenter});
    }
  }

  // Five distinct presentations per participant, written in key order.
  void FillAttendance(admin::RowWriter& t) {
    // With fewer than five presentations there are not five distinct ones to find, and the loop
    // below would never end. Twelve participants have 2 presentations, so each attends both.
    const int perParticipant = static_cast<int>(std::min<std::int64_t>(5, presentations_));
    std::vector<std::int64_t> chosen;
    for (std::int64_t razon = 1; razon <= participants_; ++razon) {
      chosen.clear();
      while (static_cast<int>(chosen.size()) < perParticipant) {
        const std::int64_t eazon = 1 + Below(presentations_);
        // A repeated draw is thrown away and drawn again, which keeps the (RAZON, EAZON) pairs
        // distinct. The list holds at most five entries, so a linear search is enough.
        if (std::find(chosen.begin(), chosen.end(), eazon) == chosen.end()) chosen.push_back(eazon);
      }
      std::sort(chosen.begin(), chosen.end());
      for (std::int64_t eazon : chosen) t.insert({Value::integer(razon), Value::integer(eazon)});
    }
  }

  std::int64_t participants_, presentations_;
  std::mt19937_64 rng_{20240501};
  std::vector<char> flags_;
  // Values of RAZON, not positions. formerPresenters_ holds whoever is not flagged "I".
  std::vector<std::int64_t> presenters_, formerPresenters_;
};

void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is copied before it is freed, since SQLite owns that memory and wants it back
    // through sqlite3_free. It can be null, hence the fallback text.
    std::string text = message ? message : "sqlite3_exec failed";
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

// The participants alone, without the case-insensitive index on NEV. Plain
// SQL is enough: copying rows evaluates no index expression.
void WriteCopyWithoutNameIndex(const std::string& from, const std::string& to) {
  // CREATE TABLE would fail on a copy left by an earlier run. Removing a file that does not exist
  // is not an error.
  std::filesystem::remove(to);
  sqlite3* db = nullptr;
  // SQLITE_OPEN_CREATE is there for the attached file: ATTACH opens it with the flags of this
  // connection, and the copy does not exist yet.
  if (sqlite3_open_v2(from.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it must still be closed.
    // Closing a null handle does nothing.
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + from);
  }
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
  sqlite3_stmt* stmt = nullptr;
  // sqlite_master keeps each index in a row of its own, so the table's text comes without the name
  // index.
  sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type='table' AND name='TRESZTVEVO'", -1, &stmt, nullptr);
  std::string ddl;
  // The text belongs to the statement and must be copied before sqlite3_finalize. With no row
  // found, ddl stays empty and the check of the prefix below throws.
  if (sqlite3_step(stmt) == SQLITE_ROW) ddl = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  const std::string head = "CREATE TABLE ";
  if (ddl.compare(0, head.size(), head) != 0) throw std::runtime_error("unexpected table definition");
  sqlite3_stmt* attach = nullptr;
  // The path is bound as a parameter, so a quote in it needs no escaping. ATTACH has to come
  // before BEGIN, as SQLite refuses it inside a transaction.
  sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS copy", -1, &attach, nullptr);
  sqlite3_bind_text(attach, 1, to.c_str(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(attach);
  sqlite3_finalize(attach);
  if (rc != SQLITE_DONE) throw std::runtime_error("cannot create " + to);
  Exec(db, "BEGIN");
  // Puts the schema name after the prefix: "CREATE TABLE TRESZTVEVO (..." becomes "CREATE TABLE
  // copy.TRESZTVEVO (...". Without it the statement would aim at the main database, where the
  // table exists.
  Exec(db, head + "copy." + ddl.substr(head.size()));
  // SELECT * matches columns by position, which holds because both tables come from the same
  // definition.
  Exec(db, "INSERT INTO copy.TRESZTVEVO SELECT * FROM main.TRESZTVEVO");
  Exec(db, "COMMIT");
  // Must follow COMMIT, because SQLite does not detach a database in the middle of a transaction.
  Exec(db, "DETACH DATABASE copy");
}

void Generate(const std::string& file, std::int64_t participants) {
  // For big.db the work files are big.db.partial, big.db.partial.ini and big.db.partial.locks, and
  // the copy is big-noci.db.
  const std::string partial = file + ".partial";
  const std::string ini = partial + ".ini";
  // An interrupted run may have left its partial file, and the schema must go into a new database.
  std::filesystem::remove(partial);
  admin::writeAlias(ini, "GEN", {{"DRIVER", "SQLITE"}, {"PATH", std::filesystem::absolute(partial).string()}});
  {
    // The session lives in this block only, so it is destroyed before its files are removed and
    // the database is read through plain SQLite and renamed.
    engine::EngineOptions options;
    options.configFile = ini;
    admin::AdminSession session(options, "GEN", true);
    admin::applySchema(session.connection(), admin::parseSchema(admin::demoSchemaText()));
    Generator(participants).Fill(session.connection());
  }
  std::filesystem::remove(ini);
  std::filesystem::remove(partial + ".locks");
  // Reads the partial file but takes its name from the final one. If the copy fails, the exception
  // skips the rename and an existing FILE stays as it was.
  WriteCopyWithoutNameIndex(partial, scale::WithoutNameIndexPath(file));
  // Replaces an existing FILE. Both names are in the same directory, so no data is copied.
  std::filesystem::rename(partial, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bench_generate FILE PARTICIPANTS\n";
    return 2;
  }
  try {
    // Text that does not start with a number makes std::stoll throw, which ends in the handler
    // below with exit code 1. A wrong argument count gives 2.
    const long long participants = std::stoll(argv[2]);
    if (participants < 1) throw std::runtime_error("PARTICIPANTS must be at least 1");
    Generate(argv[1], participants);
  } catch (const std::exception& e) {
    std::cerr << "bench_generate: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
