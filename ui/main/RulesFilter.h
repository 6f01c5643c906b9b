#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class Dataset;
class DesignAuditor;
class EquipmentCatalog;

// Which designs of the result obey the construction rules, or break them:
// only the audit can tell, design by design, so it runs in short slices on
// the event loop and the window answers meanwhile.
class RulesFilter : public QObject {
    Q_OBJECT
public:
    // How long one slice may run before the window gets its turn.
    static constexpr int SliceMs = 30;

    // Runs a slice so that a failure ends in the error box, never in the
    // event loop; a slice that fails ends the run as cancelled.
    using Guard = std::function<void(const std::function<void()> &)>;

    RulesFilter(Dataset &designs, const EquipmentCatalog &catalog, Guard guard,
                QObject *parent = nullptr);
    ~RulesFilter() override;

    // Audits the designs of these keys, keeping those that obey (or, with
    // obeying false, those that break a rule); one run at a time, a new one
    // replaces the one going on.
    void start(QList<qint64> keys, bool obeying);
    void cancel();
    bool isRunning() const { return m_timer.isActive(); }

signals:
    void progress(qsizetype done, qsizetype total);
    void finished(const QSet<qint64> &kept);
    void cancelled();

private:
    void runSlice();
    void auditSlice();

    Dataset &m_designs;
    const EquipmentCatalog &m_catalog;
    Guard m_guard;
    std::unique_ptr<DesignAuditor> m_auditor;
    QTimer m_timer;
    QList<qint64> m_keys;
    qsizetype m_next = 0;
    bool m_obeying = true;
    QSet<qint64> m_kept;
};
