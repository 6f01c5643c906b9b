/*
 * Tells assistive technology what labels show and what controls are for. Once
 * installLabelAccessibility has registered the factory, Qt gets an AccessibleLabel whenever it
 * asks that factory about a QLabel. The interface keeps no copy of the text: its queries read the
 * label again through shownText, so name, value and character offsets follow the same string.
 * describeControls works separately, in one pass over the widgets that exist at that moment, so
 * call it after they are built and their hints, tooltips and names are set.
 */
#include "ui/widgets/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>

namespace {

// The text as the label shows it: rich text as plain text, and a mnemonic's
// '&' only where the label has a buddy to give it meaning.
QString shownText(const QLabel *label)
{
    const QString text = label->text();
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    if (!label->buddy())
        return text;
    // Dropping an '&' keeps whatever follows it, so "&Name" becomes "Name" and "A && B" becomes "A
    // & B". An '&' at the very end has nothing to mark and stays.
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

class AccessibleLabel : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleLabel(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override
    {
        const QLabel *shown = label();
        if (!shown->pixmap().isNull() || !shown->picture().isNull())
            return QAccessible::Graphic;
        if (shown->movie())
            return QAccessible::Animation;
        return QAccessible::StaticText;
    }

    QString text(QAccessible::Text which) const override
    {
        const QString name = widget()->accessibleName();
        switch (which) {
        case QAccessible::Name:
            // A label showing "12" and named "Heat" gives the name "Heat" and the value "12";
            // unnamed, it gives the name "12" and no value.
            return name.isEmpty() ? shownText(label()) : name;
        case QAccessible::Value:
            // Named apart from its text, the label shows a figure under that name.
            return name.isEmpty() ? QString() : shownText(label());
        default:
            return QAccessibleWidget::text(which);
        }
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        // match is a set of flags, so the buddy is added only when this relation is asked for.
        if (match & QAccessible::Labelled) {
            if (QWidget *buddy = label()->buddy())
                related.append(
                    {QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        }
        return related;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the second base must come before the conversion to void *, which would
        // otherwise carry the address of the wrong base.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Read-only text without a cursor or a selection.
    QString text(int startOffset, int endOffset) const override
    {
        // endOffset is exclusive: 2 and 5 give the three characters from index 2.
        return shownText(label()).mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shownText(label()).size()); }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole text counts as one run without attributes, from 0 to its length.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    // The cast holds because labelFactory creates this interface for a QLabel only.
    QLabel *label() const { return static_cast<QLabel *>(object()); }
};

QAccessibleInterface *labelFactory(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<QLabel *>(object))
        return new AccessibleLabel(label);
    // A null result leaves other objects to Qt's remaining factories.
    return nullptr;
}

} // namespace

void installLabelAccessibility()
{
    // The static's initialiser runs once, so repeated calls register one factory.
    static const bool installed = [] {
        QAccessible::installFactory(labelFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void describeControls(QWidget *window)
{
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->accessibleDescription().isEmpty() && widget->toolTip().isEmpty()) {
            QString hint = widget->property("hint").toString();
            const QWidget *owner = widget->parentWidget();
            // A button inside a composite control takes its parent's hint, but not a window's,
            // which would describe more than the button.
            if (hint.isEmpty() && qobject_cast<QAbstractButton *>(widget) && owner &&
                !owner->isWindow())
                hint = owner->property("hint").toString();
            if (!hint.isEmpty())
                widget->setAccessibleDescription(hint);
        }
        if (auto *box = qobject_cast<QComboBox *>(widget)) {
            // An editable combo box has an inner field that is a widget of its own; lineEdit() is
            // null for the others. The name is copied, so a later change to the box's name does
            // not reach the field.
            if (QLineEdit *field = box->lineEdit(); field && field->accessibleName().isEmpty())
                field->setAccessibleName(box->accessibleName());
        }
    }
}
