#pragma once

#include <QLineEdit>

class DataLink;
class Dataset;
class Prompter;

// An edit box on a text or integer field of the current row. It refuses input
// unless the dataset is being edited; each change the user types is written
// to the field at once. With a QIntValidator the field gets integers (an
// empty box writes no value).
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    void setDataSource(Dataset *dataset);
    void setDataField(const QString &field);
    void setPrompter(Prompter *prompter);
    DataLink *dataLink() const { return m_link; }

private:
    void showField();
    void writeText(const QString &text);

    DataLink *m_link;
};
