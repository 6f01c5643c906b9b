#pragma once

#include <QComboBox>

class DataLink;
class Dataset;
class Prompter;

// An editable drop-down box on a text field of the current row: the caller's
// items are offered, other text is accepted. Like DBEdit it refuses input
// (typing, the list, the wheel and the arrow keys) unless the dataset is being
// edited, and writes each change at once.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    void setDataSource(Dataset *dataset);
    void setDataField(const QString &field);
    void setPrompter(Prompter *prompter);
    DataLink *dataLink() const { return m_link; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void showField();
    void writePick();

    DataLink *m_link;
};
