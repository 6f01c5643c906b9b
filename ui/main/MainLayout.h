#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QMainWindow;
class QScrollArea;
class QTableView;
class QWidget;

// Where the extra room of a main window larger than 800 × 594 goes, and how
// the form's fixed positions follow the window's font. The positions in the
// .ui file are drawn for an 11-pixel font; a larger font scales every one of
// them, so the window keeps its proportions, and at 11 pixels they are the
// form's exactly.
namespace MainRoom {

// The form's font size: positions are multiplied by this.
double fontScale(const QFont &font, double logicalDpi);
// A form rectangle at a scale; neighbouring edges stay neighbours.
QRect scaled(const QRect &form, double scale);

// The room beyond the form's own sizes, at one window size. All figures in
// pixels of the screen (already scaled).
struct Room {
    // Extra rows for the design list, which push the scroll area down.
    int listExtra = 0;
    // The scroll area's height; its top is the form's plus listExtra.
    int scrollHeight = 0;
};
// windowHeight: the main window's height; contentWidth: the width its
// controls have; lastScrollHeight: the scroll area's height before, which a
// window of 200 pixels or less keeps; panelHeight: the editor panel's height
// with the scroll area's frame, the most the scroll area ever needs.
Room windowRoom(int windowHeight, int contentWidth, int lastScrollHeight, int panelHeight,
                double scale);

// The editor panel's extra room, split between the equipment list (and
// what stands right of it) and the item grid.
struct PanelRoom {
    int equipmentWidth = 0;
    int itemGridWidth = 0;
    int height = 0;
};
PanelRoom panelRoom(QSize panel, double scale);

// A name column's width: its form width and as much of the grid's extra
// width as its longest text needs.
int nameColumnWidth(int formWidth, int gridExtra, int textNeed);

} // namespace MainRoom

// Applies MainRoom to the main window's controls whenever the window, the
// panel or a grid's contents change. Column widths the user drags are the
// user's from then on and are never sized again.
class MainLayout : public QObject {
    Q_OBJECT
public:
    // content: the central widget that holds the tool row, the design list
    // and the scroll area; panel: the scroll area's editor panel; grids: those
    // whose column widths the user may set; nameGrids: those whose first
    // column, the names, widens with the grid.
    MainLayout(QMainWindow *window, QWidget *content, QScrollArea *scrollBox, QWidget *panel,
               const std::vector<QTableView *> &grids, const QList<QTableView *> &nameGrids);

    double scale() const { return m_scale; }
    // The window's size for the form's 800 × 594 at the current font.
    QSize defaultWindowSize() const;
    // The layout for the window's size now (FormResize).
    void apply();
    // A bar over the design list (the filters). While it shows it takes its
    // height at the list's top, and the list and the editor below move down
    // by as much, the editor's scroll area giving up that height as far as
    // it can; hidden, the window is laid out as without it.
    void setListBar(QWidget *bar);

    // The widths the user gave the columns of a grid, by column title.
    QMap<QString, int> userWidths(const QTableView *grid) const;
    void setUserWidths(QTableView *grid, const QMap<QString, int> &widths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rescale();
    void layOutPanel();
    void sizeColumns(QTableView *grid);
    void applyGeometry(QWidget *widget, QRect rect);

    QMainWindow *m_window;
    QWidget *m_content;
    QScrollArea *m_scrollBox;
    QWidget *m_panel;
    QScrollArea *m_outer;
    QWidget *m_listBar = nullptr;
    // The form's own geometry of every control placed by hand.
    QHash<QWidget *, QRect> m_form;
    std::vector<QTableView *> m_grids;
    QList<QTableView *> m_nameGrids;
    // Per grid: the form width of each column, and the widths the user set.
    QHash<const QTableView *, std::vector<int>> m_formColumns;
    QHash<const QTableView *, QMap<QString, int>> m_userWidths;
    double m_scale = 1.0;
    int m_scrollHeight = 0;
    bool m_applying = false;
};
