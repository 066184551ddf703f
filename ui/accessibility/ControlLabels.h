// Which label names which control, for assistive technology. The window ties
// no label to a control; a screen reader still needs to say "Nev" rather than
// "text" for the edit that the label "Nev" stands before. The tie follows
// from the window's layout, never from a list of names.
#pragma once

#include <QString>
#include <vector>

class QLabel;
class QWidget;

namespace ui {

// The label that names `control`: among the labels that share its parent,
// those on its row (their vertical extents overlap) that begin left of it,
// the nearest one (the greatest right edge). Null when no label stands before
// the control on its row.
QLabel* LabelBefore(const QWidget& control);

// What a label names its control with: the text as the label shows it (the
// window's labels have no keyboard accelerator, so an "&" is shown and read
// as it is).
QString LabelName(const QLabel& label);

// Gives every control that has no accessible name of its own the name of its
// label; a check box's caption is then not read at all. Controls without a
// label keep what they have.
void NameControlsByLabels(const std::vector<QWidget*>& controls);

}  // namespace ui
