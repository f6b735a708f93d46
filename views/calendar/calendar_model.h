#pragma once
// The day calendar of one request: the six-week grid of a month with the chosen days and the
// seconds each would receive now, and the clicks and wheel turns that change them.

#include <QObject>
#include <QQmlEngine>
#include <optional>
#include <string>
#include <vector>

#include "row_list.h"
#include "view_engine.h"
#include "state.h"

namespace pendra {

struct CalendarCell {
    std::string date;
    int day = 0;
    bool inMonth = false;
    bool future = false;
    bool chosen = false;
    double seconds = 0;
    bool operator==(const CalendarCell&) const = default;
};

// The 42 days from the Monday on or before the 1st of the month (1–12).
std::vector<CalendarCell> calendarCells(int year, int month, const TrackedRequest& request, const std::string& today);

struct CalendarStatus {
    QString text;
    bool danger = false;
};
// The line under the grid: the refused click's warning, a day over 8 h, or the most per day.
CalendarStatus calendarStatus(const TrackedRequest& request, bool warning);

// A click on a day: nothing on a future day; the warning for the request's only day; otherwise the toggle.
enum class DayClick { Ignored, Warn, Toggle };
DayClick dayClick(const TrackedRequest& request, const std::string& date, const std::string& today);

class CalendarCells : public RowList<CalendarCell> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the calendar's model holds it")

public:
    enum Role { DateRole = Qt::UserRole + 1, DayRole, InMonthRole, FutureRole, ChosenRole, OverRole, AmountRole };
    Q_ENUM(Role)

    using RowList::RowList;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant value(const CalendarCell& cell, int role) const override;
    QString key(const CalendarCell& cell) const override { return QString::fromStdString(cell.date); }
};

class DayCalendarModel : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString requestId READ requestId WRITE setRequestId NOTIFY requestIdChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY contentChanged)
    Q_PROPERTY(QString project READ project NOTIFY contentChanged)
    Q_PROPERTY(QString desc READ desc NOTIFY contentChanged)
    Q_PROPERTY(QString held READ held NOTIFY contentChanged)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY contentChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY contentChanged)
    Q_PROPERTY(pendra::CalendarCells* cells READ cells CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY contentChanged)
    Q_PROPERTY(bool statusDanger READ statusDanger NOTIFY contentChanged)
    Q_PROPERTY(QStringList weekdays READ weekdays CONSTANT)

public:
    explicit DayCalendarModel(QObject* parent = nullptr);

    QString requestId() const { return m_id; }
    void setRequestId(const QString& id);
    bool exists() const { return m_request.has_value(); }
    QString project() const;
    QString desc() const;
    QString held() const;
    int dayCount() const { return m_request ? int(m_request->days.size()) : 0; }
    QString monthTitle() const;
    CalendarCells* cells() { return &m_cells; }
    QString statusText() const { return m_status.text; }
    bool statusDanger() const { return m_status.danger; }
    QStringList weekdays() const;

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE void click(const QString& date);
    // A wheel turn over a day: up makes its share larger.
    Q_INVOKABLE void wheel(const QString& date, bool up);
    Q_INVOKABLE void equalize();

signals:
    void requestIdChanged();
    void contentChanged();

private:
    void connectParts() override;
    void refresh();

    QString m_id;
    int m_year = 0;
    int m_month = 0;
    bool m_warning = false;
    std::optional<TrackedRequest> m_request;
    CalendarCells m_cells;  // the running time fills them without making them again
    CalendarStatus m_status;
};

}  // namespace pendra
