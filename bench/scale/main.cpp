// Scale benchmark: our cursors against the bare engine and the usual Qt
// models, on databases of growing size. See bench/README.md and
// scripts/bench.
//
//   scale_bench report --data DIR --sizes 1000,100000,1000000 [--startup LABEL=MS]... [--pg-config INI]
//   scale_bench probe ours|ours-noci|raw|qt --db FILE --n PARTICIPANTS [--alias NAME]
#include <algorithm>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "Probes.h"
#include "Report.h"

namespace {

int Usage() {
  std::cerr << "usage: scale_bench report --data DIR --sizes N[,N...] [--startup LABEL=MS]... [--pg-config INI]\n"
               "       scale_bench probe ours|ours-noci|raw|qt --db FILE --n PARTICIPANTS [--alias NAME]\n";
  return 2;
}

// Needs argc of at least 3, which main checks before calling. Options are read in pairs from
// argv[3] on, and a repeated option overwrites the earlier value.
int Probe(int argc, char** argv) {
  const std::string kind = argv[2];
  scale::ProbeArgs args;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--db") args.database = argv[i + 1];
    else if (option == "--n") args.participants = std::stoll(argv[i + 1]);
    else if (option == "--alias") args.alias = argv[i + 1];
    else return Usage();
  }
  // Checked before any probe starts, so a count of zero or below ends with the usage text.
  if (args.participants < 1) return Usage();
  if (kind == "ours") return scale::RunOurs(args);
  if (kind == "ours-noci") return scale::RunOursWithoutNameIndex(args);
  if (kind == "raw") return scale::RunRaw(args);
  if (kind == "qt") return scale::RunQt(argc, argv, args);
  return Usage();
}

int ReportMain(int argc, char** argv) {
  scale::ReportArgs args;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--data") {
      args.dataDir = value;
    } else if (option == "--sizes") {
      // For "1000,100000" the first pass takes positions 0 to 4 and the second starts at 5, where
      // find returns npos and std::min turns it into the length 11; start then becomes 12 and ends
      // the loop. An empty piece, as after a trailing comma, still reaches std::stoll, which
      // throws.
      for (std::size_t start = 0; start <= value.size();) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        args.sizes.push_back(std::stoll(value.substr(start, comma - start)));
        start = comma + 1;
      }
    } else if (option == "--pg-config") {
      args.pgConfig = value;
    } else if (option == "--startup") {
      // Splits at the first '=': "cold=12.5" becomes the label cold with 12.5 milliseconds.
      const std::size_t eq = value.find('=');
      if (eq == std::string::npos) return Usage();
      args.startup.emplace_back(value.substr(0, eq), std::stod(value.substr(eq + 1)));
    } else {
      return Usage();
    }
  }
  if (args.dataDir.empty() || args.sizes.empty()) return Usage();
  return scale::WriteReport(args, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 3 && std::strcmp(argv[1], "probe") == 0) return Probe(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "report") == 0) return ReportMain(argc, argv);
  } catch (const std::exception& e) {
    // Numbers that std::stoll or std::stod cannot convert arrive here as exceptions and give exit
    // status 1, while a wrong command line gives 2.
    std::cerr << "scale_bench: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
