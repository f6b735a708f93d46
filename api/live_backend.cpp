/*
 * Turns the back-end calls into requests through ApiClient and reads the JSON answers into plain
 * structs. The reading methods share small field helpers that treat a missing field and one of the
 * wrong type alike, so an odd field costs that field and not the whole answer. A failure from the
 * client is passed on as it is, with its words, code and status.
 */
#include "live_backend.h"

#include <QUrl>

#include "text.h"

namespace pendra {
namespace {

// A number under "priority" gives the fallback, just as a missing field does. contains() has to
// come first, because operator[] on a const object requires that the key exists.
std::string textOf(const Json& object, const char* name, std::string fallback = {})
{
    return object.contains(name) && object[name].is_string() ? object[name].get<std::string>() : fallback;
}

// Unlike textOf, this keeps an empty string apart from an absent field: "" stays a value.
std::optional<std::string> optionalText(const Json& object, const char* name)
{
    return object.contains(name) && object[name].is_string() ? std::optional(object[name].get<std::string>())
                                                             : std::nullopt;
}

std::optional<bool> optionalBool(const Json& object, const char* name)
{
    return object.contains(name) && object[name].is_boolean() ? std::optional(object[name].get<bool>()) : std::nullopt;
}

// 0 also stands for a missing or non-numeric field. As a double, a whole number is exact up to
// 2^53.
double numberOf(const Json& object, const char* name)
{
    return object.contains(name) && object[name].is_number() ? object[name].get<double>() : 0;
}

}  // namespace

Json LiveBackend::worklogBody(const std::vector<WorklogEntry>& entries)
{
    Json list = Json::array();
    for (const WorklogEntry& entry : entries) {
        Json item = {{"tno", entry.tno}, {"perDay", toJson(entry.perDay)}};
        if (const std::string note = trimmed(entry.note); !note.empty())
            item["note"] = note;
        list.push_back(std::move(item));
    }
    // A braced pair that starts with a string makes an object, so this gives {"entries": [...]},
    // with an empty array when there are no entries.
    return {{"entries", std::move(list)}};
}

AssignableLists LiveBackend::assignableFromJson(const Json& value)
{
    AssignableLists lists;
    if (!value.is_object())
        return lists;
    // value() throws on anything but an object, hence the check above. A missing list counts as
    // empty, and an element that is not an object is dropped while its neighbours are kept.
    for (const Json& item : value.value("helpdesk", Json::array()))
        if (item.is_object())
            lists.helpdesk.push_back({textOf(item, "tno"), textOf(item, "project"), textOf(item, "desc"),
                                      textOf(item, "priority", "none"), optionalBool(item, "resolved"),
                                      optionalText(item, "task")});
    for (const Json& item : value.value("plan", Json::array()))
        if (item.is_object())
            lists.plan.push_back({textOf(item, "tno"), textOf(item, "project"), textOf(item, "desc"),
                                  textOf(item, "date"), optionalText(item, "est"), optionalBool(item, "resolved"),
                                  optionalText(item, "task")});
    return lists;
}

SubRequirement LiveBackend::subRequirementFromJson(const Json& value)
{
    SubRequirement s;
    if (!value.is_object())
        return s;
    s.tno = textOf(value, "tno");
    s.subRequirementId = numberOf(value, "subRequirementId");
    s.requirementId = numberOf(value, "requirementId");
    s.requirementName = textOf(value, "requirementName");
    s.projectName = textOf(value, "projectName");
    s.subRequirementName = textOf(value, "subRequirementName");
    s.resolved = optionalBool(value, "resolved").value_or(false);
    s.priority = textOf(value, "priority", "none");
    return s;
}

QCoro::Task<Result<AssignableLists>> LiveBackend::fetchAssignable()
{
    const Result<std::optional<Json>> body = co_await m_api.request("/api/v1/assignable");
    if (!body)
        co_return body.failure();
    // A 204 arrives as a success without a body. The null Json put in its place is not an object,
    // so the result is empty lists and not a failure.
    co_return assignableFromJson(body->value_or(Json()));
}

QCoro::Task<Result<>> LiveBackend::submit(std::vector<WorklogEntry> entries)
{
    // Nothing to book counts as success, without a request or a token.
    if (entries.empty())
        co_return {};
    std::optional<Json> body = worklogBody(entries);
    // Sent once: the server cannot tell a second copy of a worklog from new time.
    const Result<std::optional<Json>> sent =
        co_await m_api.request("/api/v1/worklogs", "POST", std::move(body), ApiClient::Delivery::AtMostOnce);
    if (!sent)
        co_return sent.failure();
    co_return {};
}

QCoro::Task<Result<SubRequirement>> LiveBackend::lookupSubRequirement(QString tno)
{
    // Encoding keeps the number within one path segment: "a/b" becomes "a%2Fb". The encoded text
    // is pure ASCII, so reading it as Latin-1 loses nothing.
    const QString path = "/api/v1/subrequirements/" + QString::fromLatin1(QUrl::toPercentEncoding(tno));
    const Result<std::optional<Json>> body = co_await m_api.request(path);
    if (!body)
        co_return body.failure();
    co_return subRequirementFromJson(body->value_or(Json()));
}

}  // namespace pendra
