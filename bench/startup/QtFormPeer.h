// The peer a Qt developer would write for the program's window: the same
// three panes at the same places, each an SQL table model (relational where
// a field names a row of another table) with a widget mapper on its current
// row, the relation's model as a combo box's list, and a row of buttons for
// its navigator, on Qt's SQLite driver (the default connection).
#pragma once

#include <QDataWidgetMapper>
#include <QWidget>

// Builds the panes in `form` and puts each on its first row; the mappers of
// the participants, presentations and attendance panes.
struct QtFormPanes {
  QDataWidgetMapper *people, *talks, *attendance;
};
QtFormPanes buildQtFormPeer(QWidget& form);
