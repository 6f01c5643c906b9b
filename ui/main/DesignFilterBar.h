#pragma once

#include "store/DesignFilter.h"

#include <QFrame>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

// The filters over the design list, all of which a design must pass together
// with the name search. Hidden until asked for. A change of a choice or a
// number is reported at once; typing only once the user pauses, so a long
// database is not searched at every key.
class DesignFilterBar : public QFrame {
    Q_OBJECT
public:
    // How long typing in a text field waits before it counts as a change.
    static constexpr int TypingPauseMs = 250;

    explicit DesignFilterBar(QWidget *parent = nullptr);

    // The filters with `name` as the name search. Nothing, with `problem`
    // set to why, while a text field holds a text no search takes.
    std::optional<DesignFilter> filter(const SearchText &name, QString *problem) const;
    // Whether a design must obey the construction rules; not asked of the
    // database, since only the audit can tell.
    DesignFilter::Choice obeysRules() const;
    bool isEmpty() const;

    // Every field back to "any", reported as one change.
    void clear();

    QSpinBox *tonnageFromBox() const { return m_tonnageFrom; }
    QSpinBox *tonnageToBox() const { return m_tonnageTo; }
    QComboBox *weightClassBox() const { return m_weightClass; }
    QSpinBox *walkingBox() const { return m_walking; }
    QSpinBox *jumpingBox() const { return m_jumping; }
    QLineEdit *eraBox() const { return m_era; }
    QComboBox *featureBox(DesignFilter::Feature f) const { return m_features[std::size_t(f)]; }
    QLineEdit *carriesBox() const { return m_carries; }
    QComboBox *obeysBox() const { return m_obeys; }
    QPushButton *clearButton() const { return m_clear; }

signals:
    void filterChanged();

private:
    void changed();

    QSpinBox *m_tonnageFrom;
    QSpinBox *m_tonnageTo;
    QComboBox *m_weightClass;
    QSpinBox *m_walking;
    QSpinBox *m_jumping;
    QLineEdit *m_era;
    std::array<QComboBox *, DesignFilter::FeatureCount> m_features{};
    QLineEdit *m_carries;
    QComboBox *m_obeys;
    QPushButton *m_clear;
    QTimer *m_typing;
    bool m_clearing = false;
};
