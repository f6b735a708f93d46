#pragma once
// What the main window shows beyond the panel's rows and totals: the header's counts, the history
// in groups by day (shown a few groups at a time), the idle, away and pause cards, the per-day
// editor of those times, and where a row's menu opens.

#include <QAbstractListModel>
#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QSizeF>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "row_list.h"
#include "view_engine.h"
#include "settings.h"
#include "state.h"

namespace pendra {

inline constexpr int HISTORY_FIRST_GROUPS = 7;
inline constexpr int HISTORY_MORE_GROUPS = 14;

struct HistoryGroup {
    std::string date;
    std::vector<std::size_t> entries;  // positions in the history, in its order
};

// Groups by completion date, newest first; the first `shownGroups` of them, and whether more exist.
std::vector<HistoryGroup> historyGroups(const History& history, std::size_t shownGroups, bool* more = nullptr);

// The row menu's box at the pointer, kept inside the window.
QPointF rowMenuPosition(QPointF pointer, QSizeF window);

namespace activity {
Q_NAMESPACE
QML_NAMED_ELEMENT(Activity)
// The time outside the requests, by what it was.
enum class ActivityKind { Idle, Away, Pause };
Q_ENUM_NS(ActivityKind)
}  // namespace activity
using activity::ActivityKind;

struct ActivityCard {
    Q_GADGET
    QML_VALUE_TYPE(activityCard)
    Q_PROPERTY(double total MEMBER total)
    Q_PROPERTY(QString totalText READ totalText)
    Q_PROPERTY(int dayCount MEMBER dayCount)
    Q_PROPERTY(bool live MEMBER live)
    Q_PROPERTY(bool shown MEMBER shown)

public:
    double total = 0;
    int dayCount = 0;   // days of the counted map holding seconds
    bool live = false;  // the pause card while the tracker is paused
    bool shown = false;

    QString totalText() const;
    bool operator==(const ActivityCard&) const = default;
};
// The days a card counts and its editor starts from.
DaySeconds activityDays(const TrackerState& state, ActivityKind kind, const std::string& today);
ActivityCard activityCard(const TrackerState& state, ActivityKind kind, const std::string& today);
// What a card's slider at `percent` applies, in whole seconds.
double cardAmount(double percent, double total);

struct DayAmountRow {
    std::string date;
    double value = 0;
    double max = 1;  // the day's current value in the kind's map, at least 1
};
// The editor's rows: the copy's days, newest first, each limited by its current value.
std::vector<DayAmountRow> dayAmountRows(const DaySeconds& copy, const DaySeconds& current);

// What the history's rows are made from: the history when they were made, the fields shown and
// the shown days' labels. The rows share it and make their texts when the list asks for them,
// which it does only for the rows in view: a row costs a few bytes, however long the history.
struct HistorySource {
    struct Day {
        QString date;
        QString label;
        QString daysAgo;
    };
    History history;
    std::vector<FieldPref> fields;
    std::vector<Day> days;
};

// A row of the history as the main window lists it: a day's heading or an entry. Its places are
// 32 bits: a row is kept for every entry listed.
struct HistoryListRow {
    static constexpr std::uint32_t HEADING = UINT32_MAX;

    std::shared_ptr<const HistorySource> source;
    std::uint32_t day = 0;          // among the source's days
    std::uint32_t entry = HEADING;  // its position in the source's history, or a day's heading

    bool isHeading() const { return entry == HEADING; }
};

// The history as the main window lists it: the shown groups, each a day's heading row followed by
// its entries' rows. A list view makes rows only for what is in view.
class HistoryRows : public RowList<HistoryListRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main window's model holds it")

public:
    enum Role { DayRole = Qt::UserRole + 1, DayLabelRole, DaysAgoRole, FirstDayRole, TnoRole, FieldsRole, LoggedRole };
    Q_ENUM(Role)

    using RowList::RowList;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant value(const HistoryListRow& row, int role) const override;
    QString key(const HistoryListRow& row) const override;
};

class MainModel : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY countsChanged)
    Q_PROPERTY(int pausedCount READ pausedCount NOTIFY countsChanged)
    Q_PROPERTY(pendra::HistoryRows* history READ history CONSTANT)
    Q_PROPERTY(bool historyEmpty READ historyEmpty NOTIFY historyChanged)
    Q_PROPERTY(bool moreHistory READ moreHistory NOTIFY historyChanged)
    Q_PROPERTY(pendra::ActivityCard pauseCard READ pauseCard NOTIFY cardsChanged)
    Q_PROPERTY(pendra::ActivityCard idleCard READ idleCard NOTIFY cardsChanged)
    Q_PROPERTY(pendra::ActivityCard awayCard READ awayCard NOTIFY cardsChanged)
    Q_PROPERTY(bool hasActive READ hasActiveRequest NOTIFY countsChanged)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    explicit MainModel(QObject* parent = nullptr);

    int activeCount() const { return m_activeCount; }
    int pausedCount() const { return m_pausedCount; }
    bool hasActiveRequest() const { return m_activeCount > 0; }
    HistoryRows* history() { return &m_rows; }
    bool historyEmpty() const { return m_history.empty(); }
    bool moreHistory() const { return m_moreHistory; }
    ActivityCard pauseCard() const { return m_cards[2]; }
    ActivityCard idleCard() const { return m_cards[0]; }
    ActivityCard awayCard() const { return m_cards[1]; }
    QString version() const;

    Q_INVOKABLE void showMoreHistory();
    Q_INVOKABLE QPointF rowMenuAt(qreal x, qreal y, qreal windowWidth, qreal windowHeight) const;
    Q_INVOKABLE double amount(double percent, double total) const { return cardAmount(percent, total); }
    // Asks the program to look the request names up again.
    Q_INVOKABLE void refreshNames();

signals:
    void countsChanged();
    void historyChanged();
    void cardsChanged();

private:
    void connectParts() override;
    void refresh();
    void rebuildHistory();

    int m_activeCount = 0;
    int m_pausedCount = 0;
    std::size_t m_shownGroups = HISTORY_FIRST_GROUPS;
    History m_history;
    std::string m_historyDay;  // the day the labels were made on
    std::vector<FieldPref> m_historyFields;
    HistoryRows m_rows;
    bool m_moreHistory = false;
    ActivityCard m_cards[3];
};

struct ShownDayAmount {
    DayAmountRow row;
    QString dayLabel;
    QString daysAgo;
};

class DayAmountRows : public RowList<ShownDayAmount> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the day editor's model holds it")

public:
    enum Role { DateRole = Qt::UserRole + 1, DayLabelRole, DaysAgoRole, ValueRole, ValueTextRole, MaxRole };
    Q_ENUM(Role)

    using RowList::RowList;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant value(const ShownDayAmount& day, int role) const override;
    QString key(const ShownDayAmount& day) const override { return QString::fromStdString(day.row.date); }
};

// The per-day editor of idle, away or pause time: a copy of the days, edited, then committed.
class DayAmountsModel : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(pendra::activity::ActivityKind kind READ kind WRITE setKind NOTIFY copyChanged)
    Q_PROPERTY(pendra::DayAmountRows* rows READ rows CONSTANT)
    Q_PROPERTY(QString sum READ sum NOTIFY copyChanged)

public:
    explicit DayAmountsModel(QObject* parent = nullptr);

    ActivityKind kind() const { return m_kind; }
    void setKind(ActivityKind kind);
    DayAmountRows* rows() { return &m_rows; }
    QString sum() const;

    Q_INVOKABLE void setValue(const QString& date, double seconds);
    Q_INVOKABLE void remove(const QString& date);
    // Dispatches the kind's commit action with the copy.
    Q_INVOKABLE void confirm();

signals:
    void copyChanged();

private:
    void connectParts() override;
    void copyEdited();
    // The rows from the copy, each limited by the live tally.
    void showRows();

    ActivityKind m_kind = ActivityKind::Idle;
    DaySeconds m_copy;
    DayAmountRows m_rows;
};

}  // namespace pendra
