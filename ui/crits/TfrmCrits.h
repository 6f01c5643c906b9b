#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>

#include <array>
#include <memory>

namespace Ui {
class TfrmCrits;
}
class CriticalSlots;
class Dataset;
class EquipmentCatalog;
class PlacementOffer;
class Prompter;
class QLabel;
class WeaponList;

// The Criticals window: the design's critical slots over a picture of the
// walker's body, and the installed items, which the user places into body
// locations. It lives for the whole run and is shown modally from the main
// window's "Allocate Criticals" button; its labels follow the slot table and
// its grid shows the main window's item list, shown or not.
class TfrmCrits : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCrits(QWidget *parent = nullptr);
    ~TfrmCrits() override;

    // The main window's design, item list and slot table; the window shows
    // and edits these, it has none of its own. offer: what the window would
    // offer by now, when it is made after the items changed; null works it
    // out from the last row.
    void attach(Dataset &design, WeaponList &weapons, CriticalSlots &criticals,
                const EquipmentCatalog &catalog, Prompter &prompter,
                const PlacementOffer *offer = nullptr);

    // Where each label over the body picture sits in the window, with the body
    // location it belongs to (0 for the side captions).
    struct LabelPlace {
        QLabel *label;
        int location;
        QRect rect;
    };
    QList<LabelPlace> slotLabelRects() const;
    // What a label over the picture shows of its text in the room it has.
    static QString shownText(const QLabel *label);

    void FormShow();
    void FillLocationList();
    // A load handed over whole (EquipmentPanel::loaded): the grid goes to its
    // row and the box offers what was offered for it as it was appended.
    void takeLoad(int row, const QList<int> &locations);
    void cmdAllocateClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape does nothing; the window manager's close button and Alt+F4 close
    // the window as "OK" does.
    void reject() override {}
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void slotChanged(int index);
    void showSlot(int index);
    // Fills the box with the list last computed.
    void drawLocationList();
    int selectedRow() const;
    void fitLabelsToOutlines();
    void layOut();
    void showLabelText(QLabel *label, const QString &text, const QString &hint);

    struct PictureLabel {
        QLabel *label;
        int location;
        QRectF design;
        QString text;
        QString hint;
    };

    std::unique_ptr<Ui::TfrmCrits> ui;
    QPointer<Dataset> m_design;
    WeaponList *m_weapons = nullptr;
    CriticalSlots *m_criticals = nullptr;
    const EquipmentCatalog *m_catalog = nullptr;
    Prompter *m_prompter = nullptr;
    std::array<QLabel *, 52> m_slotLabels{};
    QList<PictureLabel> m_pictureLabels;
    bool m_slotsStale = false;
    // The locations last offered for the selected row; the box shows them
    // once the window is shown.
    QList<int> m_locations;
    bool m_locationBoxStale = false;
};
