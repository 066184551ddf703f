// TDBNavigator: a strip of ten self-drawn push buttons that call the cursor
// operations of its data source's cursor. It is not a tab stop and a click
// does not focus it; while it has the focus (reached by the arrow keys from a
// neighbouring control) Left, Right and Space work its buttons.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <string>

#include "ControlBinding.h"

namespace ui {

class TDBNavigator : public DataControl<QWidget> {
  Q_OBJECT

 public:
  enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
  static constexpr int kButtonCount = 10;
  static constexpr int kMinButtonWidth = 20;
  static constexpr int kMinHeight = 18;

  TDBNavigator(QWidget* parent, const std::string& name);

  bool SetSetting(const std::string& name, const SettingValue& value) override;
  bool SetReference(const std::string& name, data::TComponent* target) override;
  void AfterScale() override { TrimSize(); }

  bool ButtonEnabled(int button) const { return enabled_[button]; }
  data::TDataSource* DataSource() const { return link_.DataSource(); }
  QRect ButtonRect(int button) const;
  int FocusedButton() const { return focused_; }
  // The button last pressed from the keyboard or by assistive technology,
  // until the focused button changes or the navigator loses the focus; -1
  // for none.
  int KeyPressed() const { return keyPressed_; }
  // The hint of each button; held for the window's hint setting, never shown.
  static QString Hint(int button);
  // Acts as a click of the button (the delete confirmation first); failures
  // go to the error box. False when it failed.
  bool Click(int button);
  // A click made from the keyboard (Space on the focused button, a navigator
  // key) or by assistive technology: the same, and then what changed is
  // announced through the control that has the focus.
  bool PressByKey(int button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class Link : public data::TDataLink {
   public:
    explicit Link(TDBNavigator& navigator) : navigator_(navigator) {}
    void ActiveChanged() override { navigator_.UpdateButtons(); }
    void RecordChanged(data::TField*) override { navigator_.UpdateButtons(); }
    void StateChanged() override { navigator_.UpdateButtons(); }

   private:
    TDBNavigator& navigator_;
  };

  void UpdateButtons();
  void Act(int button);
  void TrimSize();
  int ButtonAt(const QPoint& pos) const;
  void RepeatTick();
  void StopPress();
  // Announces what changed since the last call: buttons enabled or
  // disabled, and the focused button while the navigator has the focus.
  void AnnounceChanges();
  // After a press from the keyboard or by assistive technology, once the
  // press is done: a control of the pane that has the focus is announced
  // again with its new value; the focused button says the pane's new values
  // (its description then).
  void AnnouncePress();

  Link link_{*this};
  std::array<bool, kButtonCount> enabled_{};
  int focused_ = nbFirst;
  int keyPressed_ = -1;
  int pressed_ = -1;   // button the left mouse button went down on
  bool down_ = false;  // drawn pressed: held and the pointer over it
  QTimer repeat_;
  // What AnnounceChanges last saw, kept while nothing listens too, so that a
  // screen reader that starts later hears only what changes from then on.
  // The first call only takes note.
  bool noted_ = false;
  std::array<bool, kButtonCount> announcedEnabled_{};
  int announcedFocus_ = -1;
};

}  // namespace ui
