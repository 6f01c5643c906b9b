#pragma once

#include <QLabel>

class DataLink;
class Dataset;

// A read-only display of a field of the current row; empty when there is no row.
class DBText : public QLabel {
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);

    void setDataSource(Dataset *dataset);
    void setDataField(const QString &field);
    DataLink *dataLink() const { return m_link; }

private:
    void showField();

    DataLink *m_link;
};
