#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmDetail;
}
class DamageChart;

// The Details window: the cost breakdown, the pilot modifiers and quirk flags
// of the current design, and the range/damage chart. It lives for the whole
// run and is shown modally from the main window's "Details" button; every
// recalculation writes its labels and chart, shown or not. Its controls edit
// the main window's dataset, which binds them (TfrmMain::setDetailWindow).
class TfrmDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDetail(QWidget *parent = nullptr);
    ~TfrmDetail() override;

    // The chart operations of a recalculation: begin, 32 points, finish.
    void BeginDamageChart();
    void AddDamagePoint(int range, int damage);
    void FinishDamageChart();

    DamageChart *RDGraph() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Escape does nothing; the window manager's close button and Alt+F4 close
    // the window as "OK" does.
    void reject() override {}
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmDetail> ui;
};
