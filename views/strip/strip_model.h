#pragma once
// What the strip shows: the unlogged time, whether logging is stopped, and the active requests.

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include "settings.h"
#include "state.h"

namespace pendra {

struct StripRow {
    QString color;
    QString text;
    bool operator==(const StripRow&) const = default;
};

struct StripContent {
    QString time;
    QString timeTooltip;
    bool stopped = false;
    std::vector<StripRow> rows;  // empty: no active request
};

StripContent stripContent(const TrackerState& state, const Settings& settings);

class StripModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString time READ time NOTIFY contentChanged)
    Q_PROPERTY(QString timeTooltip READ timeTooltip NOTIFY contentChanged)
    Q_PROPERTY(bool stopped READ stopped NOTIFY contentChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    explicit StripModel(QObject* parent = nullptr);

    QString time() const { return m_content.time; }
    QString timeTooltip() const { return m_content.timeTooltip; }
    bool stopped() const { return m_content.stopped; }
    QVariantList rows() const;
    QString emptyText() const { return QStringLiteral("žádný aktivní požadavek"); }

signals:
    // The time changes every second; the rows only when they do, so the strip lays out its
    // requests again only then.
    void contentChanged();
    void rowsChanged();

private:
    void refresh();

    StripContent m_content;
};

}  // namespace pendra
