#pragma once
// The work-log back end of the company server.

#include "api_client.h"
#include "backend.h"

namespace pendra {

class LiveBackend : public Backend {
public:
    explicit LiveBackend(ApiClient& api)
        : m_api(api)
    {
    }

    QCoro::Task<Result<AssignableLists>> fetchAssignable() override;
    QCoro::Task<Result<>> submit(std::vector<WorklogEntry> entries) override;
    QCoro::Task<Result<SubRequirement>> lookupSubRequirement(QString tno) override;

    // The body of POST /api/v1/worklogs: entries in order; a note only when it is not blank, trimmed.
    static Json worklogBody(const std::vector<WorklogEntry>& entries);
    static AssignableLists assignableFromJson(const Json& value);
    static SubRequirement subRequirementFromJson(const Json& value);

private:
    ApiClient& m_api;
};

}  // namespace pendra
