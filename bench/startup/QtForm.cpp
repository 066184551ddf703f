// The start-up peer a Qt developer would write for the program's window:
// the same three panes at the same places, each an SQL table model
// (relational where a field names a row of another table) with a widget
// mapper on its current row, the relation's model as a combo box's list,
// and a row of buttons for its navigator. It reads the demo database with
// Qt's own SQLite driver and shows its first rows.
//
//   startup_qtform DATABASE_FILE
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>

#include "startup/QtFormPeer.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: startup_qtform DATABASE_FILE\n");
    return 2;
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
  db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
  if (!db.open()) {
    std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
    return 1;
  }
  QWidget form;
  buildQtFormPeer(form);
  form.show();
  return QApplication::exec();
}
