#pragma once

#include "ui/widgets/Prompter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

class Dataset;
class QWidget;

// Ties one control to one field of a dataset's current row. The control owns
// its link as a child, which is how bindDataControls() finds it. The link
// tells the control when what it shows may have changed (another row, a write
// to its field, a change of state) and writes the field for it through
// guard(). The dataset never starts editing by itself, so controls accept
// input only while canModify() holds.
class DataLink : public QObject {
    Q_OBJECT
public:
    // refresh shows the field again; it is not called for the link's own writes,
    // so showing a value never feeds back into the field. (A write inside a
    // write batch is told when the batch ends, and shown again then.)
    DataLink(QWidget *control, std::function<void()> refresh);

    void setDataSource(Dataset *dataset);
    Dataset *dataSource() const;
    // Without a field set here, the control's dynamic property "dataField"
    // (set in a .ui file) names it.
    void setDataField(const QString &field);
    QString dataField() const;
    // Error boxes; without one, real message boxes are shown.
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }
    Prompter &prompter() { return m_prompter ? *m_prompter : m_ownPrompter; }

    bool canModify() const;
    // The field of the current row: null when there is no row, no such field or no value.
    QVariant value() const;
    // False when the dataset refused the write; the error has been shown and
    // the control shows the field again.
    bool write(const QVariant &value);

signals:
    // Just before the row is written: the last chance to write a pending value.
    void updateData();

private:
    void fieldsChanged(const QStringList &fields);
    void refresh();

    QWidget *m_control;
    std::function<void()> m_refresh;
    QPointer<Dataset> m_dataset;
    QString m_field;
    Prompter *m_prompter = nullptr;
    MessageBoxPrompter m_ownPrompter;
    bool m_writing = false;
};
