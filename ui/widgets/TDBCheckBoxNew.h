#pragma once

#include <QCheckBox>

#include <functional>

class DataLink;
class Dataset;
class Prompter;

// A check box on a logical field of the current row: "True" ticked, "False"
// unticked, no value greyed (partially checked). The dataset never starts
// editing by itself, so while it is browsed a click is ignored: the box keeps
// its state and no handler runs.
//
// While editing, a toggle with an after-click handler writes the new value
// into the field first and then runs the handler, which thus reads the new
// value; the dataset tells of both as one change. Without a handler the value
// waits until the box loses the focus or the row is about to be written.
class TDBCheckBoxNew : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBoxNew(QWidget *parent = nullptr);

    void setDataSource(Dataset *dataset);
    void setDataField(const QString &field);
    void setPrompter(Prompter *prompter);
    void setAfterClick(std::function<void()> handler) { m_afterClick = std::move(handler); }
    DataLink *dataLink() const { return m_link; }

protected:
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
    void handleClick();
    void writePending();

    DataLink *m_link;
    std::function<void()> m_afterClick;
    bool m_toggled = false;
    bool m_pending = false;
};
