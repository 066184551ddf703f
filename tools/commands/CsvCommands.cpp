// events-admin import ALIAS TABLE CSVFILE | export ALIAS TABLE [CSVFILE]
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "admin/AdminSession.h"
#include "admin/Progress.h"
#include "admin/TableCsv.h"
#include "commands/Commands.h"
#include "commands/Terminal.h"

namespace admin::cli {

int importCommand(const engine::EngineOptions& options, const Args& args) {
  expectArgs(args, 3, 3, "import");
  // Opened before the session, so a wrong file name fails before the alias is used.
  std::ifstream in(args[2], std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read CSV file '" + args[2] + "'");
  AdminSession session(options, args[0], false, readSecret);
  auto table = session.openTable(args[1], true);
  // On a terminal the import shows how far it is; in a pipe or a file its
  // output stays the one line at the end.
  std::optional<ProgressLine> progress;
  std::int64_t n;
  try {
    if (stdoutIsTerminal()) {
      // The percentage needs a total, so the file is read twice on a terminal. Counting leaves the
      // stream at its end: clear() and seekg(0) must both run before importCsv, which takes the
      // current position as the start.
      const std::int64_t total = countCsvRecords(in);
      in.clear();
      in.seekg(0);
      progress.emplace(std::cout, total, "records");
    }
    n = importCsv(session.connection(), *table, in, [&](std::int64_t done) {
      if (progress) progress->update(done);
    });
  } catch (const std::runtime_error& e) {
    // Takes the progress line away before the error is printed, so that the two do not share a
    // line.
    if (progress) progress->clear();
    // The remark holds because importCsv inserts within a single transaction.
    throw std::runtime_error(args[2] + ": " + e.what() + " (nothing was imported)");
  }
  if (progress) progress->clear();
  std::cout << "Imported " << n << " records into " << table->name() << "\n";
  return 0;
}

int exportCommand(const engine::EngineOptions& options, const Args& args) {
  expectArgs(args, 2, 3, "export");
  AdminSession session(options, args[0], false, readSecret);
  auto table = session.openTable(args[1], false);
  // Here standard output carries the data, so no closing message is printed and a failed write
  // shows in the exit code.
  if (args.size() == 2) {
    exportCsv(*table, std::cout);
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  // Opening truncates an existing file, so it happens only after the session and the table have
  // opened; a wrong table name leaves the old export intact.
  std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot write CSV file '" + args[2] + "'");
  std::int64_t n = exportCsv(*table, out);
  // Closing writes out what is still buffered, and a full disk may show only then, so the stream
  // is tested once more afterwards.
  out.close();
  if (!out) throw std::runtime_error("Writing CSV file '" + args[2] + "' failed");
  std::cerr << "Exported " << n << " records of " << table->name() << " to " << args[2] << "\n";
  return 0;
}

}  // namespace admin::cli
