// The demo database: the event schema with a small Hungarian data set.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/Demo.h"

#include "admin/EngineFailure.h"
#include "admin/RowWriter.h"
#include "admin/Schema.h"
#include "engine/ascii.h"

namespace admin {
namespace {

using engine::Value;

// The razon values must run from 1 without gaps, because insertData computes attendance keys from
// the row count instead of looking them up.
struct Participant {
  int razon;
  const char* nev;
  const char* szul;  // null: unknown
  const char* eloado;
};

// Presenters are flagged "I", the others "H"; one row carries the flag in
// lower case, which the presenter list's filter "ELOADO='I'" leaves out.
constexpr Participant kParticipants[] = {
    {1, "Őry Gábor", "1975-03-14", "I"},        {2, "Szőke Éva", "1982-07-02", "I"},
    {3, "Kovács Ákos", "1990-11-23", "H"},      {4, "Nagy Zsófia", "1968-01-30", "I"},
    {5, "Tóth Bálint", "1995-05-17", "H"},      {6, "Horváth Ildikó", "1979-09-08", "I"},
    {7, "Varga Levente", "1987-12-12", "H"},    {8, "Kiss Réka", "1993-04-25", "H"},
    {9, "Molnár Péter", "1971-06-06", "I"},     {10, "Németh Csilla", "1984-10-19", "H"},
    {11, "Farkas Ödön", "1959-02-11", "I"},     {12, "Balogh Tünde", "1991-08-03", "H"},
    {13, "Papp Gergely", "1976-03-28", "i"},    {14, "Takács Júlia", "1998-01-09", "H"},
    {15, "Juhász Máté", "1983-05-21", "H"},     {16, "Lakatos Enikő", "1970-07-15", "I"},
    {17, "Mészáros Zoltán", "1965-11-02", "H"}, {18, "Oláh Dóra", "1996-02-27", "H"},
    {19, "Simon Barnabás", "1988-09-30", "I"},  {20, "Rácz Katalin", "1974-04-04", "H"},
    {21, "Fekete Ünige", "1992-12-01", "H"},    {22, "Szabó Lőrinc", "1980-06-18", "I"},
    {23, "Török Hajnalka", "1986-03-07", "H"},  {24, "Fehér Győző", "1962-10-10", "H"},
    {25, "Balázs Boglárka", "1999-08-22", "H"}, {26, "Gál Imre", "1957-05-05", "I"},
    {27, "Kocsis Nóra", "1994-01-16", "H"},     {28, "Pintér Ádám", "1985-07-29", "H"},
    {29, "Vincze Orsolya", "1977-11-11", "I"},  {30, "Hegedűs Tamás", "1990-02-14", "H"},
    {31, "Őrsi Bence", "1989-04-12", "H"},      {32, "Ács Viktória", "1997-09-09", "I"},
    {33, "Éles Dániel", "1981-06-26", "H"},     {34, "Ürögdi Margit", "1955-03-03", "H"},
    {35, "Sipos Anikó", "1973-08-08", "H"},     {36, "Kun Szilárd", nullptr, "H"},
};

// Here eloado is the razon of a row in kParticipants, unlike the one-letter flag of the same name
// in Participant; nullopt is stored as null.
struct Presentation {
  int eazon;
  const char* cim;
  int hossz;  // minutes
  std::optional<int> eloado;
};

// One round table has no presenter; one talk is given by a participant
// flagged "H", so it is missing from the presenter list.
const Presentation kPresentations[] = {
    {1, "A magyar népzene öröksége", 45, 1},    {2, "Őszi madárvonulás a Hortobágyon", 30, 2},
    {3, "Gépi tanulás a gyakorlatban", 60, 4},  {4, "Budapest hídjai", 40, 6},
    {5, "Kerékpárral a Balaton körül", 25, 9},  {6, "Régi magyar ételek", 35, 11},
    {7, "Fenntartható építészet", 50, 16},      {8, "Csillagászat kezdőknek", 45, 19},
    {9, "Az Árpád-kor emlékei", 55, 22},        {10, "Szőlő és bor a Tokaji-hegyalján", 40, 26},
    {11, "Gyógynövények a kertben", 30, 29},    {12, "Ünnepi szokások Erdélyben", 35, 32},
    {13, "Zöld energia a háztartásban", 45, 1}, {14, "Kerekasztal: a jövő iskolája", 90, std::nullopt},
    {15, "Fotózás telefonnal", 20, 7},
};

constexpr int kParticipantCount = sizeof kParticipants / sizeof kParticipants[0];
// The attendees of a presentation differ only while kParticipantCount divides none of 11, 22 and
// 33: with 33 rows, the first and the fourth would be the same participant.
constexpr int kAttendeesPerPresentation = 4;

// Turns a null pointer into a default Value, as the unknown birth date of participant 36 needs, so
// Value::text gets only real strings.
Value text(const char* s) { return s ? Value::text(s) : Value(); }

// Inserts the rows that others refer to first: a presentation names its presenter's razon, and
// attendance pairs a razon with an eazon. It opens no transaction itself; an exception passes
// through to the one in buildDemo.
void insertData(engine::Connection& connection) {
  RowWriter participants(connection, "TRESZTVEVO");
  for (const Participant& p : kParticipants)
    participants.insertNamed(
        {{"RAZON", Value::integer(p.razon)}, {"NEV", text(p.nev)}, {"SZUL", text(p.szul)}, {"ELOADO", text(p.eloado)}});

  RowWriter presentations(connection, "TELOADAS");
  for (const Presentation& p : kPresentations)
    presentations.insertNamed({{"EAZON", Value::integer(p.eazon)},
                               {"CIM", text(p.cim)},
                               {"HOSSZ", Value::integer(p.hossz)},
                               {"ELOADO", p.eloado ? Value::integer(*p.eloado) : Value()}});

  // Four different participants at each presentation, spread over the list.
  RowWriter attendance(connection, "THALLGAT");
  for (const Presentation& p : kPresentations)
    for (int k = 0; k < kAttendeesPerPresentation; ++k) {
      // The remainder is 0 to 35, and adding 1 makes it an existing razon. Presentation 1 gives 5,
      // 16, 27 and 38 % 36 = 2, so participants 6, 17, 28 and 3 attend.
      int razon = (p.eazon * 5 + k * 11) % kParticipantCount + 1;
      attendance.insertNamed({{"RAZON", Value::integer(razon)}, {"EAZON", Value::integer(p.eazon)}});
    }
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. A table
// added to the demo schema must be listed here too, since buildDemo looks for conflicts by these
// names, not by the schema.
const std::vector<std::string>& demoTableNames() {
  static const std::vector<std::string> names{"TRESZTVEVO", "TELOADAS", "THALLGAT"};
  return names;
}

// Looks for conflicts before the transaction begins and ignores case, so an existing "teloadas"
// also stops it with nothing written.
void buildDemo(engine::Connection& connection) {
  std::vector<std::string> existing;
  engine::Error err;
  check(connection.tableNames(existing, err), err);
  for (const std::string& name : existing)
    for (const std::string& demo : demoTableNames())
      if (engine::text::equalsNoCase(name, demo))
        throw std::runtime_error("The database already holds table " + name + "; the demo database was not built");

  // Parsed outside the transaction, so an exception from parseSchema leaves nothing to roll back.
  Schema schema = parseSchema(demoSchemaText());
  // The tables must exist before insertData fills them; an exception from either step rolls back
  // both.
  inTransaction(connection, [&] {
    createSchemaObjects(connection, schema);
    insertData(connection);
  });
}

}  // namespace admin
