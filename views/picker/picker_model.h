#pragma once
// The request picker: the plan grouped by day and the helpdesk queue, both filtered by the
// search; the number entry; and the actions of its rows.

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "backend.h"
#include "row_list.h"
#include "view_engine.h"
#include "settings.h"
#include "state.h"

namespace pendra {

struct PickerRow {
    QString tno;
    QString project;
    QString desc;
    QStringList fields;
    bool resolved = false;
    QString estimate;       // plan rows
    QString priority;       // helpdesk rows: the priority's key
    QString trackedId;      // a plan row's request in the state, when active or paused
    QString trackedStatus;  // "active", "paused" or empty
    bool operator==(const PickerRow&) const = default;
};

struct PlanGroup {
    QString date;
    QString label;     // the weekday and the date
    QString relative;  // "dnes", "zítra", …
    bool today = false;
    bool edge = false;  // the latest shown date before today, or the earliest after it
    std::vector<PickerRow> rows;
};

struct PickerContent {
    std::vector<PlanGroup> plan;
    std::vector<PickerRow> helpdesk;
    int planCount = 0;
};

PickerContent pickerContent(const AssignableLists& lists, const TrackerState& state, const Settings& settings,
                            const QString& search, const std::string& today);
// Where the plan opens: today if anything is planned for it, else the latest date before it, else
// the earliest; none when nothing is planned.
std::optional<std::string> focusDate(const std::vector<PlanItem>& plan, const std::string& today);

struct PriorityStyle {
    QString label;
    QString color;
};
PriorityStyle priorityStyle(const std::string& priority);

// The rows of one of the picker's lists (a plan day, the helpdesk).
class PickerRows : public RowList<PickerRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the picker's model holds it")

public:
    enum Role {
        TnoRole = Qt::UserRole + 1,
        ProjectRole,
        DescRole,
        FieldsRole,
        ResolvedRole,
        EstimateRole,
        PriorityLabelRole,
        PriorityColorRole,
        TrackedIdRole,
        TrackedStatusRole,
    };
    Q_ENUM(Role)

    using RowList::RowList;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant value(const PickerRow& row, int role) const override;
    QString key(const PickerRow& row) const override { return row.tno; }
};

// The plan's days, each with its rows as a list of their own.
class PlanDays : public RowList<PlanGroup> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the picker's model holds it")

public:
    enum Role { DateRole = Qt::UserRole + 1, LabelRole, RelativeRole, TodayRole, EdgeRole, RowsRole };
    Q_ENUM(Role)

    using RowList::RowList;
    QHash<int, QByteArray> roleNames() const override;
    // The days and their rows; a day's list lives as long as the day is shown.
    void setDays(std::vector<PlanGroup> days);

protected:
    QVariant value(const PlanGroup& day, int role) const override;
    QString key(const PlanGroup& day) const override { return day.date; }

private:
    PickerRows* rowsOf(const QString& date) const;

    mutable std::map<QString, PickerRows*> m_rowsOf;  // children of this
};

class PickerModel : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(pendra::PlanDays* plan READ plan CONSTANT)
    Q_PROPERTY(pendra::PickerRows* helpdesk READ helpdesk CONSTANT)
    Q_PROPERTY(int planCount READ planCount NOTIFY contentChanged)
    Q_PROPERTY(QString focusDate READ focusDateText NOTIFY listsArrived)
    Q_PROPERTY(bool loading READ loading NOTIFY entryChanged)
    Q_PROPERTY(QString error READ error NOTIFY entryChanged)

public:
    explicit PickerModel(QObject* parent = nullptr);

    QString search() const { return m_search; }
    void setSearch(const QString& search);
    PlanDays* plan() { return &m_plan; }
    PickerRows* helpdesk() { return &m_helpdesk; }
    int planCount() const { return m_content.planCount; }
    QString focusDateText() const { return m_focus; }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }

    // Asks the back end for the lists once; a failure leaves them empty.
    Q_INVOKABLE void fetch();
    // "Přidat & aktivovat": looks the number up and activates it; `added` on success.
    Q_INVOKABLE void addByNumber(const QString& text);
    // The ticket number in pasted text, or empty when there is none.
    Q_INVOKABLE QString numberIn(const QString& text) const;
    Q_INVOKABLE void activate(const QString& tno, const QString& project, const QString& desc, bool solo);
    Q_INVOKABLE void pause(const QString& id);
    Q_INVOKABLE void resume(const QString& id, bool solo);

    QCoro::Task<> fetchLists();
    QCoro::Task<bool> add(QString text);

signals:
    void searchChanged();
    void contentChanged();
    void listsArrived();
    void entryChanged();
    void added();

private:
    void connectParts() override;
    void refresh();

    AssignableLists m_lists;
    QString m_search;
    QString m_focus;
    PickerContent m_content;
    PlanDays m_plan;
    PickerRows m_helpdesk;
    bool m_loading = false;
    QString m_error;
};

}  // namespace pendra
