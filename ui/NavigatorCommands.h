// The navigator keys of a window: a key of NavigatorKeys.h pressed in any
// control works the button of the record navigator of that control's pane,
// as a click on it does (the same enabled rule, the same delete question).
// An open lookup list keeps every key for itself.
#pragma once

#include <vector>

class QWidget;

namespace ui {

class TDBNavigator;
class TForm1;

// Watches the keys of every visual control of the window.
void InstallNavigatorCommands(TForm1& form);

// The navigator of the pane `control` belongs to (the one bound to the same
// data source), or null.
TDBNavigator* NavigatorOfPane(const TForm1& form, const QWidget* control);

// The other controls of a navigator's pane (bound to its data source), in
// reading order: top to bottom, then left to right.
std::vector<QWidget*> ControlsOfPane(const TDBNavigator& navigator);

// Names each navigator, for assistive technology, by what it moves: the
// labels of its pane's controls ("Resztvevő, Eloadas"). Run after the
// controls are named by their labels.
void NameNavigatorsByPanes(TForm1& form);

}  // namespace ui
