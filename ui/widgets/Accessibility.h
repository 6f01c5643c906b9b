#pragma once

class QWidget;

// A label that shows a figure ("17.75" beside "Total") carries its caption as
// its accessible name ("Total weight"). Qt's own label interface would then
// hide the figure: a label offers nothing but its name. This one offers the
// shown text as the label's value and as its text as well, and behaves as
// Qt's for a label without a name of its own. Installs it for every label of
// the program, once; it must run before the first label of a window is made,
// since an interface, once made, stays the object's.
void installLabelAccessibility();

// What a window's controls tell assistive technology beyond their names: a
// control's status-bar hint becomes its description (a tooltip already is
// one), an arrow of a spin pair takes the hint of its pair, and the text field
// of an editable drop-down box takes the box's name.
void describeControls(QWidget *window);
