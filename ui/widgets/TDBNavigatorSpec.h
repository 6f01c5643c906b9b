#pragma once

#include "ui/widgets/Prompter.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class Dataset;
class QAbstractItemView;
class QToolButton;

// A row of record buttons on a dataset. All fourteen exist in a fixed order;
// setVisibleButtons() picks the ones shown, and the shown ones share the
// widget's width evenly. Each button follows the dataset's state (nothing to
// go back to at the first row, nothing to post while browsing, ...) and every
// action runs through guard(), so a refused action shows the engine's error and
// leaves the dataset as it was. Object names: "nbFirst", "nbJumpBack", ...
class TDBNavigatorSpec : public QWidget {
    Q_OBJECT
public:
    enum class Button {
        First = 0x0001,
        JumpBack = 0x0002,
        Prior = 0x0004,
        Next = 0x0008,
        JumpForward = 0x0010,
        Last = 0x0020,
        Insert = 0x0040,
        Delete = 0x0080,
        Edit = 0x0100,
        Post = 0x0200,
        Cancel = 0x0400,
        Refresh = 0x0800,
        SetBookmark = 0x1000,
        GotoBookmark = 0x2000,
    };
    Q_DECLARE_FLAGS(Buttons, Button)
    static constexpr int ButtonCount = 14;
    static constexpr Buttons AllButtons = Buttons::fromInt(0x3fff);

    explicit TDBNavigatorSpec(QWidget *parent = nullptr);

    void setDataSource(Dataset *dataset);
    Dataset *dataSource() const;
    // Navigates the rows of a read-only list instead of a dataset: the moves
    // and the bookmark act on the view's current row (a bookmark lasts until the
    // list is filled anew); the editing buttons stay disabled.
    void setView(QAbstractItemView *view);
    // Questions and error boxes; without one, real message boxes are shown.
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }

    // While a text is set, every shown button is available and a click shows
    // the text instead of acting: a window whose records are out of reach
    // says why rather than leaving dead buttons. The empty text ends it.
    void setRefusal(const QString &text);

    void setVisibleButtons(Buttons buttons);
    Buttons visibleButtons() const { return m_visible; }
    // Rows moved by the jump buttons.
    void setJump(int rows);
    int jump() const { return m_jump; }
    // What a row is, for the buttons' accessible names: "Next design", "Jump
    // back 4 designs". Rows are records unless told otherwise.
    void setRowNoun(const QString &row, const QString &rows);

    QToolButton *button(Button which) const;

private:
    void act(Button which);
    void actOnView(Button which);
    void updateButtons();
    void nameButtons();
    Prompter &prompter();

    std::array<QToolButton *, ButtonCount> m_buttons{};
    QPointer<Dataset> m_dataset;
    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_viewBookmark;
    Prompter *m_prompter = nullptr;
    MessageBoxPrompter m_ownPrompter{this};
    Buttons m_visible = AllButtons;
    int m_jump = 10;
    QString m_row = QStringLiteral("record");
    QString m_rows = QStringLiteral("records");
    std::optional<qint64> m_bookmark;
    QString m_refusal;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDBNavigatorSpec::Buttons)
