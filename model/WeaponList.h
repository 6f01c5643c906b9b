#pragma once

#include "model/NumberFormat.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>

#include <array>

struct EquipmentItem;

// The installed items of the current design, one row per item, as the twelve
// text cells both weapon grids show. The cells are the interface: the weight,
// cost and combat rules read their figures back from this text, so one model
// serves both grids and they can never disagree. A numeric cell keeps the
// figure its text reads as beside it, formed whenever the cell is written, so
// a recalculation reads numbers instead of parsing every cell again.
class WeaponList : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Name, Pos, Heat, Damage, Tons, Mn, S, M, L, CV, Cost, Code };
    static constexpr int ColumnCount = 12;

    static QString header(int column);
    static int columnWidth(int column);

    explicit WeaponList(QObject *parent = nullptr);

    // The notation of the "Tons" and "CV" cells; the rules read them back with
    // it, the cells already listed included.
    void setLocale(const QLocale &locale);
    const QLocale &locale() const { return m_format.locale(); }
    // The same notation, looked up once, for texts built from the cells.
    const NumberFormat &numberFormat() const { return m_format; }

    int count() const { return int(m_rows.size()); }

    // Empties the list.
    void ResetWeaponGrids();
    // Appends one row and returns its index.
    int AddWeaponRow(const QString &name, const QString &pos, int heat, int damage, float tons,
                     int rangeMin, int rangeS, int rangeM, int rangeL, float cv, int cost,
                     const QString &code);
    int addEquipment(const EquipmentItem &item, const QString &pos);
    // Deletes the row and closes up; slots are the caller's business.
    void removeItem(int row);

    // The whole list as it stands, figures included, to be put back exactly
    // later (an undone step). Two are equal when their cells read the same.
    class Contents;
    Contents contents() const;
    // The views start afresh, as after a load: their rows are other rows now.
    void restore(const Contents &contents);

    // Out-of-range cells read as the empty text.
    const QString &cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // A cell read as a decimal integer, or as a general-format number; text
    // that is no number reads as 0.
    int cellInteger(int row, int column) const;
    float cellFloat(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row {
        std::array<QString, ColumnCount> text;
        // What the text reads as: `whole` in the integer columns, `real` in
        // "Tons" and "CV"; unused elsewhere.
        std::array<int, ColumnCount> whole{};
        std::array<float, ColumnCount> real{};
    };
    int appendRow(const QString &name, const QString &pos, int heat, int damage, float tons,
                  int rangeMin, int rangeS, int rangeM, int rangeL, float cv, int cost,
                  const QString &costText, const QString &code);
    void setFigures(Row &row, int column);
    float realFigure(float value, const QString &text) const;
    // A "Tons" or "CV" cell: formatGeneral's text of a figure and what the
    // text reads as.
    struct GeneralCell {
        QString text;
        float figure = 0.0f;
    };
    GeneralCell generalCell(float value);

    QList<Row> m_rows;
    NumberFormat m_format;
    // The "Tons" and "CV" cells this list has written, by the figure's bits, in
    // its current notation. A design's items come from a catalogue of a few
    // hundred, so every load writes the same few figures again, and finding
    // their shortest digits cost more than the rest of a row. The list's own
    // (one thread's); a change of notation empties it.
    QHash<quint32, GeneralCell> m_generalCells;
    // The abbreviation, code and cost text of each catalogue item this list has taken,
    // as texts of its own. The catalogue is shared by a pass's workers, and
    // every copy of one of its texts counted references on memory all of
    // them wrote; the list's own copies count on memory of its thread.
    // The cost's text too: most costs are beyond the ready-made decimals.
    struct ItemTexts {
        QString abbrev;
        QString code;
        int costFigure = 0;
        QString cost;
    };
    const ItemTexts &itemTexts(const EquipmentItem &item);
    QHash<const EquipmentItem *, ItemTexts> m_itemTexts;
};

class WeaponList::Contents {
public:
    bool operator==(const Contents &other) const;
    int count() const { return int(m_rows.size()); }
    const QString &cell(int row, int column) const;

private:
    friend class WeaponList;
    QList<Row> m_rows;
};
