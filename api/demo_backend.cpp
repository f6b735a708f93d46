/*
 * Answers the back-end calls from data built in memory, with no network access and no path that
 * returns a failure. fetchAssignable reads the current day once and hands it to sampleLists, so
 * the lists depend on that argument alone. submit stores nothing: it turns the entries into JSON
 * with toJson and writes them to the log.
 */
#include "backend.h"

#include "log_categories.h"

#include "time_helpers.h"

namespace pendra {

AssignableLists DemoBackend::sampleLists(const std::string& today)
{
    AssignableLists lists;
    // The values are positional and follow the field order of HelpdeskItem. Its first four fields
    // are all strings, so reordering them there would still compile and silently swap the texts
    // here.
    lists.helpdesk = {
        {"T124720", "Rezervační portál", "Chyba při storno rezervace s voucherem", "critical", {}, {}},
        {"T124735", "Web B2C", "Nefunkční filtr ceny na mobilu", "medium", {}, {}},
        {"T124742", "Fakturace", "Špatná sazba DPH u příplatků", "high", true, {}},
        {"T124760", "Mobilní aplikace", "Pád aplikace po odhlášení", "critical", {}, {}},
        {"T124777", "Torvan Core", "Timeout při generování kalkulace", "high", {}, {}},
        {"T124781", "Reporting", "Chybí export do PDF u přehledu marží", "low", true, {}},
        {"T124795", "Web B2C", "Překlep v patičce objednávky", "none", {}, {}},
    };
    struct Planned {
        const char* tno;
        const char* project;
        const char* desc;
        int day;
        const char* est;
        bool resolved;
    };
    const Planned plan[] = {
        {"T124610", "Torvan Core", "Refaktoring kalkulace marží", -2, "4h", false},
        {"T124615", "Rezervační portál", "Hromadná změna stavu rezervací", -1, "3h", false},
        {"T124620", "Web B2C", "Stránka detailu hotelu — galerie", -1, "2h", true},
        {"T124630", "Fakturace", "Export faktur do ISDOC 6.0", 0, "4h", false},
        {"T124633", "Reporting", "Měsíční přehled marží po střediscích", 0, "2h", true},
        {"T124640", "Mobilní aplikace", "Push notifikace o změně letu", 0, "3h", false},
        {"T124650", "Web B2C", "Našeptávač destinací v hledání", 1, "5h", false},
        {"T124655", "Torvan Core", "Migrace dopravních nohou na nový model", 1, "4h", false},
        {"T124660", "Rezervační portál", "Validace pasových údajů cestujících", 2, "2h", true},
        {"T124665", "Fakturace", "Dobropisy a storno faktur", 2, "3h", false},
        {"T124670", "Reporting", "Dashboard prodejů po střediscích", 3, "6h", false},
    };
    // The offset becomes a date here: -1 is the day before `today`, 0 is `today` itself. A false
    // `resolved` becomes no value instead of false, so a plan row carries either true or nothing,
    // like the help desk rows above.
    for (const Planned& p : plan)
        lists.plan.push_back({p.tno, p.project, p.desc, addDays(today, p.day), std::string(p.est),
                              p.resolved ? std::optional(true) : std::nullopt, std::nullopt});
    return lists;
}

SubRequirement DemoBackend::sampleLookup(const QString& tno)
{
    // One leading T or t is dropped and the digits after it become the id: "T124720" gives 124720,
    // "T12a7" gives 12 and "abc" gives 0.
    QString rest = tno;
    if (rest.startsWith('T') || rest.startsWith('t'))
        rest.remove(0, 1);
    qsizetype digits = 0;
    // isDigit also accepts the digits of other scripts; the limit of 128 leaves just 0 to 9.
    while (digits < rest.size() && rest[digits].isDigit() && rest[digits].unicode() < 128)
        ++digits;
    SubRequirement answer;
    answer.tno = tno.toStdString();
    answer.subRequirementId = digits ? rest.left(digits).toDouble() : 0;
    answer.requirementName = "Ukázkový požadavek";
    answer.projectName = "Ukázkový projekt";
    answer.subRequirementName = "Ukázkový úkol";
    return answer;
}

QCoro::Task<Result<AssignableLists>> DemoBackend::fetchAssignable()
{
    co_return sampleLists(todayKey());
}

QCoro::Task<Result<>> DemoBackend::submit(std::vector<WorklogEntry> entries)
{
    Json list = Json::array();
    for (const WorklogEntry& entry : entries)
        list.push_back(toJson(entry));
    qCInfo(lcApi).noquote() << "[stub submit]" << QString::fromStdString(list.dump());
    co_return {};
}

QCoro::Task<Result<SubRequirement>> DemoBackend::lookupSubRequirement(QString tno)
{
    co_return sampleLookup(tno);
}

// The full form, with the total and even an empty note. The body posted to the server comes from
// LiveBackend::worklogBody, which leaves both out.
Json toJson(const WorklogEntry& entry)
{
    return {
        {"tno", entry.tno}, {"perDay", toJson(entry.perDay)}, {"total", jsonNumber(entry.total)}, {"note", entry.note}};
}

}  // namespace pendra
