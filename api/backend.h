#pragma once
// What the views ask of the work-log server: the requests assigned to the user, sending logged
// time, and the names of one request. `LiveBackend` talks to the server, `DemoBackend` answers
// with fixed sample data. Loading and saving the tracker state is the same for both (persistence).

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "result.h"
#include "state.h"

namespace pendra {

struct HelpdeskItem {
    std::string tno;
    std::string project;
    std::string desc;
    std::string priority = "none";
    std::optional<bool> resolved;
    std::optional<std::string> task;
};

struct PlanItem {
    std::string tno;
    std::string project;
    std::string desc;
    std::string date;
    std::optional<std::string> est;
    std::optional<bool> resolved;
    std::optional<std::string> task;
};

struct AssignableLists {
    std::vector<HelpdeskItem> helpdesk;
    std::vector<PlanItem> plan;
};

struct SubRequirement {
    std::string tno;
    double subRequirementId = 0;
    double requirementId = 0;
    std::string requirementName;
    std::string projectName;
    std::string subRequirementName;
    bool resolved = false;
    std::string priority = "none";
};

struct WorklogEntry {
    std::string tno;
    DaySeconds perDay;
    double total = 0;  // not sent to the server
    std::string note;
};

class Backend {
public:
    virtual ~Backend() = default;
    // A failure's words are for the user.
    virtual QCoro::Task<Result<AssignableLists>> fetchAssignable() = 0;
    virtual QCoro::Task<Result<>> submit(std::vector<WorklogEntry> entries) = 0;
    virtual QCoro::Task<Result<SubRequirement>> lookupSubRequirement(QString tno) = 0;
};

class DemoBackend : public Backend {
public:
    QCoro::Task<Result<AssignableLists>> fetchAssignable() override;
    QCoro::Task<Result<>> submit(std::vector<WorklogEntry> entries) override;
    QCoro::Task<Result<SubRequirement>> lookupSubRequirement(QString tno) override;

    // The sample lists with plan dates relative to `today`.
    static AssignableLists sampleLists(const std::string& today);
    static SubRequirement sampleLookup(const QString& tno);
};

Json toJson(const WorklogEntry& entry);

}  // namespace pendra
