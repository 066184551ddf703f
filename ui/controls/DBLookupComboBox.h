// TDBLookupComboBox: the lookup box. It stores a key taken from one table
// cursor (the list cursor) into a field of another (the data cursor) and
// shows the user the list field of the list record with that key, with a
// drop-down list to choose from and an incremental search by typing.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "ControlBinding.h"
#include "DBLookupComboBoxSearch.h"
#include "data/fields/Fields.h"
#include "data/fields/Value.h"

namespace data {
class TDataSource;
class TTable;
}  // namespace data

namespace ui {

class LookupList;

class TDBLookupComboBox : public DataControl<QWidget> {
  Q_OBJECT

 public:
  TDBLookupComboBox(QWidget* parent, const std::string& name);

  // Stored settings.
  void SetDataSource(data::TDataSource* source);
  void SetListSource(data::TDataSource* source);
  void SetDataField(const std::string& name);
  void SetKeyField(const std::string& name);
  void SetListField(const std::string& name);
  data::TDataSource* DataSource() const;
  data::TDataSource* ListSource() const;

  // Described.
  bool SetSetting(const std::string& name, const SettingValue& value) override;
  bool IsReference(const std::string& name) const override;
  bool SetReference(const std::string& name, data::TComponent* target) override;
  void AfterScale() override;

  // State.
  const data::Value& KeyValue() const { return value_; }
  QString Text() const { return text_; }
  QString SearchText() const { return search_.Text(); }
  // Open list cursor, and a data field that the data cursor lets us write.
  bool CanModify() const;
  bool ListVisible() const { return listOpen_; }
  LookupList& List() const { return *list_; }

  void DropDown();
  void CloseUp(bool accept);
  // Replaces the clock of both search texts (milliseconds).
  void SetClock(LookupSearchText::Clock clock);

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The data side: the field that holds the chosen key. It names the list
  // cursor whose rows the engine may read along with each record.
  class DataLink : public FieldLink<TDBLookupComboBox> {
   public:
    using FieldLink::FieldLink;
    bool Lookup(int& field, data::TTable*& list) const override;
    // Answers for its field even while the box cannot take the focus.
    bool FocusControl(data::TField* field) override;
  };
  // The list side: only the opening of the list cursor concerns the box; its
  // moves are the box's own doing.
  class ListLink : public data::TDataLink {
   public:
    explicit ListLink(TDBLookupComboBox& box) : box_(box) {}
    void ActiveChanged() override { box_.ListActiveChanged(); }
    void OthersChanged(const data::Changes& changes) override { box_.ListChangedByOthers(changes); }

   private:
    TDBLookupComboBox& box_;
  };
  friend class FieldLink<TDBLookupComboBox>;

  bool ListActive() const;
  data::TTable* ListTable() const;
  // The data field's value: taken over and looked up when it changed.
  void LoadFromField();
  // A chosen key is written at once: nothing is ever pending.
  void WriteToField() {}
  void ListActiveChanged();
  // Another user changed rows of the list table: the shown value is looked
  // up again where its row may be among them, the open list reads its rows
  // again where they may; the highlight and the open list stay.
  void ListChangedByOthers(const data::Changes& changes);
  // Computes the shown text. `withRecord`: the data cursor's notice of a
  // record, which may bring the list row read along with it.
  void LookUp(bool withRecord);
  // The list row read with the data cursor's record, when one came: the
  // list cursor is put on it when `found`. False when none came.
  bool TakeLookedUp(bool& found);
  void Choose(data::Value key);
  void StepClosed(int delta);
  void Search(const QString& character);
  void HandleKey(QKeyEvent* event);
  bool HandleListKey(int key, bool alt);
  QRect ButtonRect() const;
  // After the shown text may have changed (`before` is the text shown until
  // then): announces the new value.
  void AnnounceShownText(const QString& before);
  // After the list opened, closed or moved its highlight: announces the row
  // now highlighted in the open list whenever it is another record, also
  // when the list scrolled under a highlight that stays on the same row (a
  // selection and a focus event on that record's own object); rows that
  // scrolling changed are announced as reordered. Once the list has closed,
  // the box is announced again.
  void AnnounceHighlight();

  DataLink dataLink_{*this};
  ListLink listLink_{*this};
  std::string keyFieldName_, listFieldName_;
  const data::TField* keyField_ = nullptr;
  const data::TField* listField_ = nullptr;

  data::Value value_;
  // The identity of the list row the last lookup found (empty: none found).
  std::vector<data::Value> shownRow_;
  QString text_;
  data::TAlignment alignment_ = data::TAlignment::Left;
  LookupSearchText search_;

  LookupList* list_;
  bool listOpen_ = false;
  bool pressed_ = false;        // left button held since a press on the box
  bool listTookPress_ = false;  // ... and dragged into the open list
  bool buttonDown_ = false;     // drop button drawn pressed

  // What AnnounceHighlight last announced.
  static constexpr int kClosed = -2;
  int announcedRow_ = kClosed;              // -1: the open list with no row highlighted
  data::Value announcedKey_;                // the highlighted value announced
  std::vector<data::Value> announcedKeys_;  // the rows' keys as last announced
};

}  // namespace ui
