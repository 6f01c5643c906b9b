#pragma once

class QWidget;

// Qt's item views draw their whole viewport again each time their window is
// activated or deactivated, for the selection's inactive colours. Where the
// active and inactive colour groups are the same (the usual desktop palette)
// that drawing changes no pixel, yet it comes right after a start's first
// image, when the window manager activates the window. This leaves it out
// for every item view in window (title bars included) while the viewport's
// two groups are equal; a palette whose groups differ is drawn again as Qt
// does. Views made later are not covered.
void skipActivationRepaintsOfSameColours(QWidget *window);
