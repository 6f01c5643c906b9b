#include "ui/main/EditHistory.h"

#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/WeaponStorage.h"
#include "ui/widgets/DBComboBox.h"
#include "ui/widgets/DBEdit.h"
#include "ui/widgets/DataLink.h"
#include "ui/widgets/TDBCheckBoxNew.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QUndoCommand>

#include <algorithm>

namespace {

QString withoutMnemonic(QString text)
{
    return text.remove(u'&');
}

// One step: the snapshots before and after it. The stack runs redo() as it
// takes a step in; the gesture has done that already.
class SnapshotStep : public QUndoCommand {
public:
    // Steps of typing share an id, so the keys typed into one box until its
    // edit ends merge into one step.
    static constexpr int TypingId = 1;

    SnapshotStep(EditHistory &history, EditHistory::Snapshot before, EditHistory::Snapshot after,
                 const QString &name, QString typedField)
        : QUndoCommand(name), m_history(history), m_before(std::move(before)),
          m_after(std::move(after)), m_typedField(std::move(typedField))
    {
    }

    void undo() override { m_history.restore(m_before); }
    void redo() override
    {
        if (std::exchange(m_done, false))
            return;
        m_history.restore(m_after);
    }
    int id() const override { return m_typedField.isEmpty() ? -1 : TypingId; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const SnapshotStep *>(other);
        if (!m_typing || next->m_typedField.compare(m_typedField, Qt::CaseInsensitive) != 0)
            return false;
        m_after = next->m_after;
        // Typed and typed away again: the stack drops a step that changes nothing.
        setObsolete(m_history.sameDesign(m_before, m_after));
        return true;
    }
    void endTyping() { m_typing = false; }

private:
    EditHistory &m_history;
    EditHistory::Snapshot m_before;
    EditHistory::Snapshot m_after;
    QString m_typedField;
    bool m_typing = true;
    bool m_done = true;
};

} // namespace

EditHistory::EditHistory(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_stack(this)
{
    connect(&m_parts.design, &Dataset::dataChanged, this, &EditHistory::designChanged);
    // Every change of state begins or ends an edit (a new design after an
    // untouched one included).
    connect(&m_parts.design, &Dataset::stateChanged, this, &EditHistory::startAfresh);
    connect(&m_stack, &QUndoStack::indexChanged, this, &EditHistory::changed);
    connect(&m_stack, &QUndoStack::cleanChanged, this, &EditHistory::changed);
    connect(&m_stack, &QUndoStack::undoTextChanged, this, &EditHistory::changed);
    connect(&m_stack, &QUndoStack::redoTextChanged, this, &EditHistory::changed);
    // An edit ends when the focus goes elsewhere, also where no box says so.
    connect(qApp, &QApplication::focusChanged, this, &EditHistory::endTyping);
}

void EditHistory::watchControls(QWidget *root)
{
    for (const DataLink *link : root->findChildren<DataLink *>()) {
        auto *control = qobject_cast<QWidget *>(link->parent());
        const QString field = link->dataField().toLower();
        if (!control || field.isEmpty())
            continue;
        QString caption;
        if (const auto *button = qobject_cast<const QAbstractButton *>(control))
            caption = withoutMnemonic(button->text());
        if (caption.isEmpty())
            caption = control->accessibleName();
        if (caption.isEmpty()) {
            for (const QLabel *label : control->window()->findChildren<QLabel *>()) {
                if (label->buddy() == control)
                    caption = withoutMnemonic(label->text());
            }
        }
        // An editor names its field before a label that only shows it.
        const bool edits = qobject_cast<DBEdit *>(control) || qobject_cast<DBComboBox *>(control) ||
                           qobject_cast<TDBCheckBoxNew *>(control);
        if (!caption.isEmpty() && (edits || !m_captions.contains(field)))
            m_captions.insert(field, caption);
        if (qobject_cast<TDBCheckBoxNew *>(control))
            m_logicalFields.insert(field);
        if (auto *edit = qobject_cast<DBEdit *>(control)) {
            m_typedFields.insert(field);
            connect(edit, &QLineEdit::editingFinished, this, &EditHistory::endTyping);
        }
        if (auto *box = qobject_cast<DBComboBox *>(control)) {
            m_typedFields.insert(field);
            // A pick from the list is a whole edit of its own.
            connect(box, &QComboBox::activated, this, &EditHistory::endTyping);
            if (QLineEdit *edit = box->lineEdit())
                connect(edit, &QLineEdit::editingFinished, this, &EditHistory::endTyping);
        }
    }
}

void EditHistory::runGesture(const QString &name, const std::function<void()> &gesture)
{
    // The outermost gesture names the steps of those it runs.
    const QString outer = std::exchange(m_gestureName, m_gestureDepth > 0 ? m_gestureName : name);
    ++m_gestureDepth;
    endTyping();
    emit changed();
    // Told once the gesture is over, exception or not: undo waits for it.
    const auto over = qScopeGuard([&] {
        --m_gestureDepth;
        m_gestureName = outer;
        emit changed();
    });
    gesture();
}

EditHistory::Snapshot EditHistory::take() const
{
    return {m_parts.design.editPoint(), m_parts.weapons.contents(), m_parts.criticals.table()};
}

bool EditHistory::sameDesign(const Snapshot &a, const Snapshot &b) const
{
    return a.items == b.items && a.slotTable == b.slotTable &&
           m_parts.design.differingFields(a.record, b.record).isEmpty();
}

bool EditHistory::onlyStoredItems(const Snapshot &before, const Snapshot &after) const
{
    // The slot fields are written from the items just before a post; a post
    // the engine or the user's answer stopped leaves them written, and that
    // is nobody's gesture.
    if (!(before.items == after.items) || before.slotTable != after.slotTable)
        return false;
    static const QSet<QString> slotFields = [] {
        QSet<QString> fields;
        for (int n = 1; n <= WeaponSlotCount; ++n)
            fields << weaponField(n).toLower() << weaponPosField(n).toLower();
        return fields;
    }();
    const QStringList differing = m_parts.design.differingFields(before.record, after.record);
    return std::all_of(differing.cbegin(), differing.cend(),
                       [](const QString &field) { return slotFields.contains(field.toLower()); });
}

void EditHistory::startAfresh()
{
    m_stack.clear();
    m_last = take();
}

void EditHistory::endTyping()
{
    if (m_stack.index() == 0)
        return;
    // Only the step on top can still grow; the stack hands its steps out
    // read-only, but they are all ours.
    if (auto *top = const_cast<QUndoCommand *>(m_stack.command(m_stack.index() - 1)))
        static_cast<SnapshotStep *>(top)->endTyping();
}

void EditHistory::designChanged(const QStringList &fields)
{
    if (m_restoring)
        return;
    Snapshot now = take();
    // A post that stopped (the engine refused it, the user kept editing) tells
    // of the whole row too, yet the edit goes on as it was.
    const bool sameEdit = m_parts.design.isEditing() && now.record.state == m_last.record.state &&
                          now.record.key == m_last.record.key;
    if (!sameEdit || (fields.isEmpty() && !onlyStoredItems(m_last, now))) {
        startAfresh();
        return;
    }
    if (sameDesign(m_last, now) || onlyStoredItems(m_last, now)) {
        // A refused click, or a box written with what it held: no step, but
        // the flags the write set are where the next step starts.
        m_last = std::move(now);
        return;
    }
    const bool typed = m_gestureName.isEmpty() && fields.size() == 1 &&
                       m_typedFields.contains(fields.first().toLower());
    const QString name = stepName(m_last, now, fields);
    auto *step = new SnapshotStep(*this, m_last, now, name, typed ? fields.first() : QString());
    m_last = std::move(now);
    if (!typed)
        endTyping();
    m_stack.push(step);
}

QString EditHistory::itemName(const WeaponList::Contents &items, int row) const
{
    const QString name = m_parts.catalog.EquipmentName(items.cell(row, WeaponList::Code));
    return name.isEmpty() ? items.cell(row, WeaponList::Name) : name;
}

QString EditHistory::itemsStepName(const WeaponList::Contents &before,
                                   const WeaponList::Contents &after) const
{
    int row = 0;
    const auto sameRow = [&](int a, int b) {
        for (int column = 0; column < WeaponList::ColumnCount; ++column) {
            if (before.cell(a, column) != after.cell(b, column))
                return false;
        }
        return true;
    };
    const int shorter = std::min(before.count(), after.count());
    while (row < shorter && sameRow(row, row))
        ++row;
    if (after.count() == before.count() + 1)
        return QStringLiteral("Add %1").arg(itemName(after, row));
    if (after.count() == before.count() - 1)
        return QStringLiteral("Remove %1").arg(itemName(before, row));
    if (after.count() == before.count() && row < after.count()) {
        const int location = LocationFromCode(after.cell(row, WeaponList::Pos));
        if (location != 0)
            return QStringLiteral("Place %1 in %2")
                .arg(itemName(after, row), LocationName(location));
    }
    return QStringLiteral("Change of the items");
}

QString EditHistory::stepName(const Snapshot &before, const Snapshot &after,
                              const QStringList &fields) const
{
    if (!m_gestureName.isEmpty())
        return m_gestureName;
    if (!(before.items == after.items))
        return itemsStepName(before.items, after.items);
    const QStringList differing = m_parts.design.differingFields(before.record, after.record);
    // The field the control wrote comes first; a rule's writes follow it.
    QString field;
    for (const QString &written : fields) {
        if (differing.contains(written, Qt::CaseInsensitive)) {
            field = written;
            break;
        }
    }
    if (field.isEmpty() && !differing.isEmpty())
        field = differing.first();
    if (field.isEmpty())
        return QStringLiteral("Change of the slots");
    const QString key = field.toLower();
    const QString caption = m_captions.value(key, field);
    if (m_logicalFields.contains(key))
        return (m_parts.design.logical(field) ? QStringLiteral("Tick %1")
                                              : QStringLiteral("Untick %1"))
            .arg(caption);
    return QStringLiteral("Edit %1").arg(caption);
}

bool EditHistory::mayStep() const
{
    // Not in the middle of another gesture, nor under a modal window of one.
    return m_parts.design.isEditing() && m_gestureDepth == 0 && !QApplication::activeModalWidget();
}

bool EditHistory::canUndo() const
{
    return mayStep() && m_stack.canUndo();
}

bool EditHistory::canRedo() const
{
    return mayStep() && m_stack.canRedo();
}

void EditHistory::undo()
{
    if (!canUndo())
        return;
    endTyping();
    m_stack.undo();
}

void EditHistory::redo()
{
    if (canRedo())
        m_stack.redo();
}

void EditHistory::restore(const Snapshot &snapshot)
{
    {
        const QScopedValueRollback restoring(m_restoring, true);
        const Dataset::WriteBatch batch(m_parts.design);
        m_parts.design.restoreEditPoint(snapshot.record);
        bool items = false;
        if (!(m_parts.weapons.contents() == snapshot.items)) {
            m_parts.weapons.restore(snapshot.items);
            items = true;
        }
        if (m_parts.criticals.table() != snapshot.slotTable) {
            m_parts.criticals.restore(snapshot.slotTable);
            items = true;
        }
        if (items)
            m_parts.design.noteChange(installedItemsChange());
    }
    m_last = take();
}
