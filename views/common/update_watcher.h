#pragma once
// One view's window onto the program's update state (the offer, whether it is being applied, the
// last failure), which every view shares; the view decides when to look again.

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

#include <QCoro/QCoroTask>

#include "view_engine.h"

namespace pendra {

class UpdateFlow;

class UpdateWatcher : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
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

    QString version() const;
    bool busy() const;
    QString error() const;
    int period() const { return m_period; }
    static int recheckMs();
    void setPeriod(int ms);

    // Checks now (keeping what it finds, none included), and then every period (keeping only offers).
    Q_INVOKABLE void start();
    Q_INVOKABLE void apply();
    Q_INVOKABLE void dismiss();

signals:
    void versionChanged();
    void changed();
    void periodChanged();

private:
    void connectParts() override;
    void watch(UpdateFlow* flow);

    UpdateFlow* m_flow = nullptr;
    QString m_shownVersion;
    int m_period = 0;
    QTimer m_recheck;
};

}  // namespace pendra
