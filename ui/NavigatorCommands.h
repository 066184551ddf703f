// The navigator keys of a window: a key of NavigatorKeys.h pressed in any
// control works the button of the record navigator of that control's pane,
// as a click on it does (the same enabled rule, the same delete question).
// An open lookup list keeps every key for itself.
#pragma once

class QWidget;

namespace ui {

class TDBNavigator;
class TForm1;

// Watches the keys of every visual control of the window.
void InstallNavigatorCommands(TForm1& form);

// The navigator of the pane `control` belongs to (the one bound to the same
// data source), or null.
TDBNavigator* NavigatorOfPane(const TForm1& form, const QWidget* control);

}  // namespace ui
