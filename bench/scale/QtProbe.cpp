// The peer a Qt developer would write for the same window: an SQL table
// model per pane (relational where a field points to another table), a
// widget mapper showing the current row, and the relation's own model as the
// list of a combo box. Reads only: the database's case-insensitive indexes
// use a function that only our engine provides.
#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRelationalDelegate>
#include <QSqlRelationalTableModel>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "Probes.h"
#include "Timing.h"

namespace scale {
namespace {

const char* const kConnection = "scale";

// Qt's SQL models read 255 rows at a time, when a step runs past the rows
// read. A walk forward is timed over ten such reads from a freshly selected
// model, so its figure holds the reading at the rate a user's walk causes it;
// a walk back goes over the same rows, already read.
constexpr int kWalkCalls = 2550;

// One pane: its model, a mapper and one line edit per column.
struct Pane {
  std::unique_ptr<QSqlRelationalTableModel> model;
  QDataWidgetMapper mapper;
  std::vector<std::unique_ptr<QWidget>> editors;

  Pane(const QString& table, const std::vector<std::pair<int, QSqlRelation>>& relations) {
    model = std::make_unique<QSqlRelationalTableModel>(nullptr, QSqlDatabase::database(kConnection));
    model->setTable(table);
    model->setJoinMode(QSqlRelationalTableModel::LeftJoin);
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    for (const auto& [column, relation] : relations) model->setRelation(column, relation);
    if (!model->select()) throw std::runtime_error(model->lastError().text().toStdString());
    mapper.setModel(model.get());
    mapper.setItemDelegate(new QSqlRelationalDelegate(&mapper));
    for (int c = 0; c < model->columnCount(); ++c) {
      QSqlTableModel* list = model->relationModel(c);
      if (list != nullptr) {
        auto combo = std::make_unique<QComboBox>();
        combo->setModel(list);
        combo->setModelColumn(list->fieldIndex(model->relation(c).displayColumn()));
        mapper.addMapping(combo.get(), c);
        editors.push_back(std::move(combo));
      } else {
        auto edit = std::make_unique<QLineEdit>();
        mapper.addMapping(edit.get(), c);
        editors.push_back(std::move(edit));
      }
    }
    mapper.toFirst();
  }

  // Rows read afresh: only the first batch of them, as after opening.
  void Reselect() {
    if (!model->select()) throw std::runtime_error(model->lastError().text().toStdString());
    mapper.toFirst();
  }
  // The last row a walk forward from a fresh model reaches.
  void ToWalkEnd() {
    Reselect();
    while (model->rowCount() < kWalkCalls && model->canFetchMore()) model->fetchMore();
    mapper.setCurrentIndex(std::min(model->rowCount(), kWalkCalls) - 1);
  }
  void FetchAll() {
    while (model->canFetchMore()) model->fetchMore();
  }
  // toNext, fetching more rows when the fetched ones run out; starts over at the end.
  void Next() {
    if (mapper.currentIndex() + 1 >= model->rowCount() && model->canFetchMore()) model->fetchMore();
    if (mapper.currentIndex() + 1 >= model->rowCount()) mapper.toFirst();
    else mapper.toNext();
  }
  void Prior() {
    if (mapper.currentIndex() == 0) mapper.setCurrentIndex(model->rowCount() - 1);
    else mapper.toPrevious();
  }
};

std::vector<std::unique_ptr<Pane>> OpenPanes() {
  std::vector<std::unique_ptr<Pane>> panes;
  panes.push_back(std::make_unique<Pane>("TRESZTVEVO", std::vector<std::pair<int, QSqlRelation>>{}));
  panes.push_back(std::make_unique<Pane>(
      "TELOADAS", std::vector<std::pair<int, QSqlRelation>>{{3, QSqlRelation("TRESZTVEVO", "RAZON", "NEV")}}));
  panes.push_back(std::make_unique<Pane>(
      "THALLGAT", std::vector<std::pair<int, QSqlRelation>>{{0, QSqlRelation("TRESZTVEVO", "RAZON", "NEV")},
                                                            {1, QSqlRelation("TELOADAS", "EAZON", "CIM")}}));
  return panes;
}

// The true last row: fetched to the end first, on a freshly selected model.
double TrueLast(Pane& pane, std::int64_t participants) {
  std::vector<double> runs;
  const int count = participants > 100000 ? 1 : 3;
  for (int i = 0; i < count; ++i) {
    pane.model->select();
    runs.push_back(Once([&] {
      pane.FetchAll();
      pane.mapper.toLast();
    }));
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

void ReportSteps(const std::string& prefix, Pane& pane, std::int64_t participants) {
  Report(prefix + ".first", PerCall([&] { pane.mapper.toFirst(); }));
  Report(prefix + ".last", TrueLast(pane, participants));
  Report(prefix + ".next", PerCall([&] { pane.Next(); }, [&] { pane.Reselect(); }, kWalkCalls));
  Report(prefix + ".prior", PerCall([&] { pane.Prior(); }, [&] { pane.ToWalkEnd(); }, kWalkCalls));
}

}  // namespace

int RunQt(int argc, char** argv, const ProbeArgs& args) {
  QApplication app(argc, argv);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kConnection);
    db.setDatabaseName(QString::fromStdString(args.database));
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
  }
  Report("open", PerCall([&] { OpenPanes(); }));
  auto panes = OpenPanes();
  ReportSteps("t1", *panes[0], args.participants);
  ReportSteps("th", *panes[2], args.participants);
  // Stepping through presentations shows the presenter's name (the relation's value).
  Report("relation.next", PerCall([&] { panes[1]->Next(); }, [&] { panes[1]->Reselect(); }, kWalkCalls));

  // The presenter combo box finds the stored key in its list model, which
  // must hold every participant for the search to be right. It searches the
  // keys the other probes search: the first presenter at or after each of
  // the same random participants.
  QSqlTableModel* presenters = panes[1]->model->relationModel(3);
  while (presenters->canFetchMore()) presenters->fetchMore();
  const int razon = presenters->fieldIndex("RAZON");
  const int flag = presenters->fieldIndex("ELOADO");
  std::vector<qlonglong> presenterKeys;
  for (int row = 0; row < presenters->rowCount(); ++row) {
    if (presenters->index(row, flag).data().toString() == QLatin1String("I"))
      presenterKeys.push_back(presenters->index(row, razon).data().toLongLong());
  }
  std::sort(presenterKeys.begin(), presenterKeys.end());
  std::mt19937_64 rng(7);
  std::vector<qlonglong> keys;
  while (keys.size() < kLookupKeys) {
    const auto at = std::lower_bound(presenterKeys.begin(), presenterKeys.end(),
                                     1 + static_cast<qlonglong>(rng() % args.participants));
    if (at != presenterKeys.end()) keys.push_back(*at);
  }
  std::size_t k = 0;
  Report("lookup.exact", PerCall(
                             [&] {
                               presenters->match(presenters->index(0, razon), Qt::EditRole, keys[k++ % keys.size()], 1,
                                                 Qt::MatchExactly);
                             },
                             [&] { k = 0; }));
  const double mapped = MappedKb(args.database);
  panes.clear();
  QSqlDatabase::database(kConnection).close();
  ReportPeakMemory("peak_kb", mapped);
  return 0;
}

}  // namespace scale
