/*
 * Fills a given form with three database panes, each made of a table model, a mapper and the
 * widgets mapped to its columns. pane() creates and selects the model, edit() and combo() attach
 * widgets to it, navigator() wires buttons to the mapper, and a final toFirst() loads the rows.
 * The default database connection has to be open beforehand, because the models use it without
 * being told. Widgets, models and mappers are children of the form, so the returned mappers live
 * only as long as it does.
 */
#include "startup/QtFormPeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRelationalDelegate>
#include <QSqlRelationalTableModel>

#include <cstdio>

namespace {

// In pixels, relative to the form's top left corner.
struct Place {
  int left, top, width, height;
};

void place(QWidget* w, const Place& p) { w->setGeometry(p.left, p.top, p.width, p.height); }

void label(QWidget* form, const char* text, const Place& p) { place(new QLabel(QString::fromUtf8(text), form), p); }

// One pane's model, selected, and its mapper on the first row.
QDataWidgetMapper* pane(QWidget* form, const QString& table, const QString& order,
                        const std::vector<std::pair<int, QSqlRelation>>& relations) {
  // The table has to be set before the steps below, since relations and the sort column refer to
  // its fields, and select() comes last because it runs the query they shape.
  auto* model = new QSqlRelationalTableModel(form);
  model->setTable(table);
  // Keeps rows whose related row is missing; an inner join would drop them from the pane.
  model->setJoinMode(QSqlRelationalTableModel::LeftJoin);
  model->setEditStrategy(QSqlTableModel::OnRowChange);
  for (const auto& [column, relation] : relations) model->setRelation(column, relation);
  model->setSort(model->fieldIndex(order), Qt::AscendingOrder);
  // A failed select is only printed, and the form is still built with that pane empty.
  if (!model->select()) std::fprintf(stderr, "%s\n", qPrintable(model->lastError().text()));
  auto* mapper = new QDataWidgetMapper(form);
  mapper->setModel(model);
  // This delegate makes a combo box write the related row's key back instead of the name it shows.
  // The mapper does not own its delegate, so it is made its parent.
  mapper->setItemDelegate(new QSqlRelationalDelegate(mapper));
  return mapper;
}

QComboBox* combo(QWidget* form, QDataWidgetMapper* mapper, int column, const Place& p) {
  // Holds because pane() gives its mappers no other kind of model.
  auto* model = static_cast<QSqlRelationalTableModel*>(mapper->model());
  auto* box = new QComboBox(form);
  // The column must have been given a relation in pane(), as there is no list model for it
  // otherwise.
  QSqlTableModel* list = model->relationModel(column);
  box->setModel(list);
  // Turns the relation's display field into a column number of the list, so the presenter box
  // shows NEV and not RAZON.
  box->setModelColumn(list->fieldIndex(model->relation(column).displayColumn()));
  place(box, p);
  mapper->addMapping(box, column);
  return box;
}

void edit(QWidget* form, QDataWidgetMapper* mapper, int column, const Place& p) {
  auto* line = new QLineEdit(form);
  place(line, p);
  mapper->addMapping(line, column);
}

// First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh.
void navigator(QWidget* form, QDataWidgetMapper* mapper, const Place& p) {
  const char* glyphs[] = {"|<", "<", ">", ">|", "+", "-", "^", "v", "x", "r"};
  // Whole pixels for each of ten buttons: a width of 240 gives 24.
  const int width = p.width / 10;
  for (int i = 0; i < 10; ++i) {
    auto* button = new QPushButton(QString::fromLatin1(glyphs[i]), form);
    button->setGeometry(p.left + i * width, p.top, width, p.height);
    // The position in glyphs decides the action, so reordering the glyphs means changing these
    // numbers as well.
    if (i == 0) QObject::connect(button, &QPushButton::clicked, mapper, &QDataWidgetMapper::toFirst);
    if (i == 1) QObject::connect(button, &QPushButton::clicked, mapper, &QDataWidgetMapper::toPrevious);
    if (i == 2) QObject::connect(button, &QPushButton::clicked, mapper, &QDataWidgetMapper::toNext);
    if (i == 3) QObject::connect(button, &QPushButton::clicked, mapper, &QDataWidgetMapper::toLast);
    // Writes the mapped widgets' contents into the model and submits the row.
    if (i == 7) QObject::connect(button, &QPushButton::clicked, mapper, &QDataWidgetMapper::submit);
    // Drops what was typed and loads the widgets from the model again.
    if (i == 8) QObject::connect(button, &QPushButton::clicked, mapper, &QDataWidgetMapper::revert);
  }
}

}  // namespace

QtFormPanes buildQtFormPeer(QWidget& form) {
  form.setWindowTitle(QStringLiteral("Form1"));
  QFont font(QStringLiteral("MS Sans Serif"));
  // A size in pixels stays the same at any screen resolution, as the fixed positions below do.
  font.setPixelSize(11);
  form.setFont(font);
  form.move(267, 173);
  form.resize(605, 395);

  label(&form, "Razon", {72, 56, 31, 13});
  label(&form, "Nev", {80, 88, 20, 13});
  label(&form, "Datum", {72, 120, 31, 13});
  label(&form, "Eloado", {72, 152, 33, 13});
  label(&form, "Azonosíto", {320, 64, 47, 13});
  label(&form, "Cím", {320, 88, 18, 13});
  label(&form, "Hossz", {320, 120, 29, 13});
  label(&form, "Előadó", {320, 152, 33, 13});
  label(&form, "Eloadas", {176, 272, 38, 13});
  label(&form, "Resztvevő", {160, 232, 51, 13});

  // Participants: RAZON, NEV, SZUL, ELOADO.
  QDataWidgetMapper* people = pane(&form, QStringLiteral("TRESZTVEVO"), QStringLiteral("RAZON"), {});
  // The numbers are column positions in the table, in the order listed above.
  edit(&form, people, 0, {112, 56, 121, 21});
  edit(&form, people, 1, {112, 88, 121, 21});
  edit(&form, people, 2, {112, 120, 121, 21});
  auto* presenter = new QCheckBox(QStringLiteral("Eloado"), &form);
  place(presenter, {112, 152, 97, 17});
  people->addMapping(presenter, 3);
  navigator(&form, people, {48, 184, 240, 25});

  // Presentations: EAZON, CIM, HOSSZ, ELOADO (the presenter by name).
  QDataWidgetMapper* talks =
      pane(&form, QStringLiteral("TELOADAS"), QStringLiteral("EAZON"),
           {{3, QSqlRelation(QStringLiteral("TRESZTVEVO"), QStringLiteral("RAZON"), QStringLiteral("NEV"))}});
  edit(&form, talks, 0, {376, 56, 121, 21});
  edit(&form, talks, 1, {376, 88, 121, 21});
  edit(&form, talks, 2, {376, 120, 121, 21});
  combo(&form, talks, 3, {376, 152, 145, 21});
  navigator(&form, talks, {312, 184, 240, 25});

  // Attendance: RAZON, EAZON, both by name.
  QDataWidgetMapper* attendance =
      pane(&form, QStringLiteral("THALLGAT"), QStringLiteral("RAZON"),
           {{0, QSqlRelation(QStringLiteral("TRESZTVEVO"), QStringLiteral("RAZON"), QStringLiteral("NEV"))},
            {1, QSqlRelation(QStringLiteral("TELOADAS"), QStringLiteral("EAZON"), QStringLiteral("CIM"))}});
  // Both columns have a relation in the pane above, as combo() requires.
  combo(&form, attendance, 0, {224, 232, 153, 21});
  combo(&form, attendance, 1, {224, 272, 153, 21});
  navigator(&form, attendance, {184, 304, 240, 25});

  // A mapper has no current row until it is moved to one, so this is what first puts data into the
  // widgets. It comes after the mappings, so each pane is filled in one go.
  for (QDataWidgetMapper* mapper : {people, talks, attendance}) mapper->toFirst();
  return {people, talks, attendance};
}
