/*
 * Checks a backend that answers without a server: the sample lists it dates from the day it is
 * given, the sub-requirement it makes up from a typed number, and a submit that only logs its
 * entries. The lookup and the submit are asynchronous, so their results are read through
 * support::endOf, while the lists come back directly.
 */
#include <QCoro/QCoroTask>
#include <QtTest/QtTest>

#include "backend.h"
#include "core_support.h"
#include "task_end.h"

using namespace pendra;

class DemoBackendTest : public QObject {
    Q_OBJECT
private slots:
    void sampleLists()
    {
        const AssignableLists lists = DemoBackend::sampleLists("2026-03-01");
        QCOMPARE(lists.helpdesk.size(), std::size_t(7));
        QCOMPARE(lists.helpdesk[0].tno, std::string("T124720"));
        QCOMPARE(lists.helpdesk[2].resolved, std::optional<bool>(true));
        // Unset is distinct from false here: the first sample carries no resolved value at all,
        // while the third carries true.
        QVERIFY(!lists.helpdesk[0].resolved);
        QCOMPARE(lists.helpdesk[6].priority, std::string("none"));
        QCOMPARE(lists.plan.size(), std::size_t(11));
        // The plan's dates are counted from the day passed in: with 2026-03-01 the first entry
        // lies two days before, across the end of February, the fourth on the day itself and the
        // last three days after.
        QCOMPARE(lists.plan[0].date, std::string("2026-02-27"));
        QCOMPARE(lists.plan[3].date, std::string("2026-03-01"));
        QCOMPARE(lists.plan[10].date, std::string("2026-03-04"));
        QCOMPARE(lists.plan[10].est, std::optional<std::string>("6h"));
        QCOMPARE(lists.plan[2].desc, std::string("Stránka detailu hotelu — galerie"));
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("tno");
        QTest::addColumn<double>("id");
        QTest::newRow("T number") << "T124720" << 124720.0;
        // A lower-case t counts as T and the digits are read up to the first other character, so
        // "t15x" gives 15; a different letter, or no digits, gives 0 instead of an error.
        QTest::newRow("lower t") << "t15x" << 15.0;
        QTest::newRow("other letter") << "X1" << 0.0;
        QTest::newRow("no number") << "T" << 0.0;
        QTest::newRow("leading zeros") << "T007" << 7.0;
    }
    void lookup()
    {
        QFETCH(QString, tno);
        QFETCH(double, id);
        DemoBackend backend;
        const SubRequirement answer = support::endOf(backend.lookupSubRequirement(tno)).value();
        QCOMPARE(answer.tno, tno.toStdString());
        QCOMPARE(answer.subRequirementId, id);
        QCOMPARE(answer.requirementId, 0.0);
        QCOMPARE(answer.projectName, std::string("Ukázkový projekt"));
        QCOMPARE(answer.requirementName, std::string("Ukázkový požadavek"));
        QCOMPARE(answer.subRequirementName, std::string("Ukázkový úkol"));
        QCOMPARE(answer.priority, std::string("none"));
        QVERIFY(!answer.resolved);
    }

    void submitSendsNothingButSaysSo()
    {
        DemoBackend backend;
        // The pattern must be registered before the submit; an expected message that never comes
        // fails the test, so this line also proves that the entry was logged.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(R"(^\[stub submit\] \[\{"tno":"T1".*"note":"n"\}\]$)"));
        QVERIFY(support::endOf(backend.submit({{"T1", {{"2026-03-01", 1.5}}, 1.5, "n"}})));
    }
};

QTEST_GUILESS_MAIN(DemoBackendTest)
#include "tst_demo_backend.moc"
