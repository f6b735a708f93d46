#pragma once
// The update state one view keeps: the offer found, whether it is being applied, and the last
// failure.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <optional>

#include <QCoro/QCoroTask>

#include "update_exchange.h"

namespace pendra {

class UpdateFlow;

class UpdateWatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The offered version; empty while there is no offer.
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Milliseconds between checks after the first; 0: only the first.
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY periodChanged)
    // The period of the views that keep looking: an hour.
    Q_PROPERTY(int recheckMs READ recheckMs CONSTANT)

public:
    explicit UpdateWatcher(QObject* parent = nullptr);
    // For tests; null: this program never offers an update.
    explicit UpdateWatcher(UpdateFlow* flow, QObject* parent = nullptr);

    QString version() const { return m_update ? m_update->version : QString(); }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    int period() const { return m_period; }
    static int recheckMs();
    void setPeriod(int ms);

    // Checks now, and then every period.
    Q_INVOKABLE void start();
    Q_INVOKABLE void apply() { applyOffer(); }
    Q_INVOKABLE void dismiss();

    QCoro::Task<> check(bool keepShownOffer);
    QCoro::Task<> applyOffer();

signals:
    void versionChanged();
    void changed();
    void periodChanged();

private:
    void setUpdate(std::optional<UpdateInfo> update);

    UpdateFlow* m_flow;
    std::optional<UpdateInfo> m_update;
    bool m_busy = false;
    QString m_error;
    int m_period = 0;
    QTimer m_recheck;
};

}  // namespace pendra
