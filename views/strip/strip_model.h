/*
 * Splits the strip into a plain content value, a row list for QML and a model that joins them. The
 * content is computed in one step from state and settings, then held by the model, whose getters
 * read that copy without recalculating. Time, tooltip and stopped state share one change signal,
 * while rows report through their own list model.
 */
#pragma once
// What the strip shows: the unlogged time, whether logging is stopped, and the active requests.

#include <QObject>
#include <QQmlEngine>

#include "row_list.h"
#include "view_engine.h"
#include "settings.h"
#include "state.h"

namespace pendra {

struct StripRow {
    QString id;
    QString color;
    QString text;
    // Covers id, colour and text, so a changed colour alone makes two rows differ.
    bool operator==(const StripRow&) const = default;
};

struct StripContent {
    QString time;
    QString timeTooltip;
    bool stopped = false;
    std::vector<StripRow> rows;  // empty: no active request
};

StripContent stripContent(const TrackerState& state, const Settings& settings);

class StripRows : public RowList<StripRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the strip's model holds it")

public:
    // Starts above Qt::UserRole to stay clear of the roles Qt defines itself.
    enum Role { DotColorRole = Qt::UserRole + 1, TextRole };
    Q_ENUM(Role)

    using RowList::RowList;
    QHash<int, QByteArray> roleNames() const override { return {{DotColorRole, "dotColor"}, {TextRole, "text"}}; }

protected:
    QVariant value(const StripRow& row, int role) const override;
    // The request id identifies a row even when its text changes; it is not offered to QML as a
    // role.
    QString key(const StripRow& row) const override { return row.id; }
};

class StripModel : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString time READ time NOTIFY contentChanged)
    Q_PROPERTY(QString timeTooltip READ timeTooltip NOTIFY contentChanged)
    Q_PROPERTY(bool stopped READ stopped NOTIFY contentChanged)
    Q_PROPERTY(pendra::StripRows* rows READ rows CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    explicit StripModel(QObject* parent = nullptr);

    QString time() const { return m_content.time; }
    QString timeTooltip() const { return m_content.timeTooltip; }
    bool stopped() const { return m_content.stopped; }
    // The pointer stays the same for the model's lifetime, hence CONSTANT; the model owns the list
    // as a member.
    StripRows* rows() { return &m_rows; }
    QString emptyText() const { return QStringLiteral("žádný aktivní požadavek"); }

signals:
    void contentChanged();

private:
    void connectParts() override;
    void refresh();

    StripContent m_content;
    // Told only of the rows that change, so the strip lays out its requests again only then.
    StripRows m_rows;
};

}  // namespace pendra
