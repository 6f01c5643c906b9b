#pragma once

class QAbstractItemView;

// Who gets Ctrl+Home and Ctrl+End in a grid whose window has shortcuts on
// them: the window (the design list, whose rows are the designs the main
// window's shortcuts move through) or the grid itself (a list of something
// else, in which the keys would otherwise move to another design).
enum class GridRowKeys { Window, Grid };

// A grid keeps the arrow keys, which move between its cells, but not Tab:
// Tab and Shift+Tab, and Ctrl+Tab and Ctrl+Shift+Tab as everywhere in Qt, move
// the focus on to the next or previous control, so a keyboard user is never
// caught in a grid of many rows and columns.
void letTabLeaveGrid(QAbstractItemView *grid, GridRowKeys rowKeys = GridRowKeys::Window);
