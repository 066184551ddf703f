// TDBEdit: a single-line text box bound to one field of a data source's
// cursor. It shows the field's text, lets the user change it while the cursor
// is in edit or insert state, and writes it back when the focus leaves or the
// cursor collects pending values before a post.
#pragma once

#include <QLineEdit>
#include <string>

#include "ControlBinding.h"

namespace ui {

class TDBEdit : public DataControl<QLineEdit> {
  Q_OBJECT

 public:
  TDBEdit(QWidget* parent, const std::string& name);

  bool SetSetting(const std::string& name, const SettingValue& value) override;
  bool SetReference(const std::string& name, data::TComponent* target) override;
  void AfterScale() override;

  void SetDataField(const std::string& name) { link_.SetFieldName(name); }
  // The modified mark: the text was changed since it was loaded or written.
  bool Modified() const { return link_.Modified(); }
  // The height the font gives the box: one line plus eight border heights.
  int FontHeight() const;
  // Whether the text may change now: the cursor is editing or inserting and
  // the field can be written. Otherwise only the edit request can change it.
  bool Writable() const { return writable_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // A newly opened field sets the box's length limit again.
  class Link : public FieldLink<TDBEdit> {
   public:
    using FieldLink::FieldLink;
    void ActiveChanged() override;
    void StateChanged() override { control_.UpdateWritable(); }
  };
  friend class FieldLink<TDBEdit>;

  void LoadFromField();
  void WriteToField();
  void UpdateWritable();
  // The edit request before a change; true when the box may now change.
  bool RequestEdit();
  // A printable character the field refuses: beeps and reports true.
  bool RefuseCharacters(const QString& text);
  void HandleKey(QKeyEvent* event);

  Link link_{*this};
  bool writable_ = false;
  bool entered_ = false;  // the box holds the focus within its window
  bool limitTaken_ = false;
  bool loading_ = false;
};

}  // namespace ui
