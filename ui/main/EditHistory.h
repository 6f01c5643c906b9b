#pragma once

#include "model/CriticalSlots.h"
#include "model/WeaponList.h"
#include "store/Dataset.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUndoStack>

#include <functional>

class EquipmentCatalog;
class QWidget;

// Undo and redo within one edit of a design. Every gesture reaches the
// dataset as one change (its write batch, or the noted change of the items),
// so the history listens there rather than in each handler: after each change
// it takes a snapshot of the edit buffer with its flags, the installed items
// and the slot table, and a change that left any of them different becomes
// one step from the snapshot before it to this one. A step is undone by
// putting its first snapshot back in one write batch, so the windows
// recalculate once and every label follows.
//
// A step is named by the gesture that ran it (runGesture), else by what it
// changed: the item added, removed or placed, the box ticked, the field
// edited. Typing in an edit box is one step until the box's edit ends.
// The history starts afresh when the edit begins or ends: stored, cancelled,
// another design shown, a new one started.
class EditHistory : public QObject {
    Q_OBJECT
public:
    struct Parts {
        Dataset &design;
        WeaponList &weapons;
        CriticalSlots &criticals;
        const EquipmentCatalog &catalog;
    };

    struct Snapshot {
        Dataset::EditPoint record;
        WeaponList::Contents items;
        CriticalSlots::Table slotTable;
    };

    explicit EditHistory(Parts parts, QObject *parent = nullptr);

    // The data-aware controls below root: their captions name the steps of
    // their fields, and their edit boxes join what is typed into one step.
    void watchControls(QWidget *root);

    // A gesture of the user's; its steps carry the name, or the name of what
    // they changed when it is empty. Undo and redo wait until it has ended,
    // message boxes and modal windows of its own included.
    void runGesture(const QString &name, const std::function<void()> &gesture);

    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const { return m_stack.undoText(); }
    QString redoText() const { return m_stack.redoText(); }
    int count() const { return m_stack.count(); }
    void undo();
    void redo();

    // Puts the snapshot back; for the steps.
    void restore(const Snapshot &snapshot);
    bool sameDesign(const Snapshot &a, const Snapshot &b) const;

signals:
    // What undo and redo offer may have changed.
    void changed();

private:
    Snapshot take() const;
    void designChanged(const QStringList &fields);
    void startAfresh();
    void endTyping();
    bool onlyStoredItems(const Snapshot &before, const Snapshot &after) const;
    bool mayStep() const;
    QString stepName(const Snapshot &before, const Snapshot &after,
                     const QStringList &fields) const;
    QString itemsStepName(const WeaponList::Contents &before,
                          const WeaponList::Contents &after) const;
    QString itemName(const WeaponList::Contents &items, int row) const;

    Parts m_parts;
    QUndoStack m_stack;
    // The state after the last change heard of: the start of the next step.
    Snapshot m_last;
    QHash<QString, QString> m_captions;
    QSet<QString> m_typedFields;
    QSet<QString> m_logicalFields;
    QString m_gestureName;
    int m_gestureDepth = 0;
    bool m_restoring = false;
};
