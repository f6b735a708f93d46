/*
 * Checks how a keyed row list turns one list into another by moving, inserting and removing rows
 * instead of starting over. Each case fills the model, takes a persistent index to every row,
 * attaches the signal counters and then sets the second list. The surviving indexes, the inserted
 * rows and the signals are compared with numbers computed from the two key lists.
 */
#include <QAbstractItemModelTester>
#include <QtTest/QtTest>

#include "keyed_rows.h"

namespace {

using support::KeyedRow;
using Rows = support::KeyedRows;

// All rows of one list share a value, 1 for the shown list and 2 for the next, so a kept row that
// was not refreshed stands out.
std::vector<KeyedRow> rowsOf(const QStringList& keys, int value)
{
    std::vector<KeyedRow> rows;
    for (const QString& key : keys)
        rows.push_back({key, value});
    return rows;
}

QStringList keysOf(const Rows& rows)
{
    QStringList keys;
    for (const KeyedRow& row : rows.rows())
        keys << row.key;
    return keys;
}

}  // namespace

class TestRowList : public QObject {
    Q_OBJECT

private slots:
    // A new list laid over the shown one ends as the new list, and every shown row that the new
    // list keeps is the same row afterwards: its persistent index follows it through the moves,
    // so a view keeps its delegate. Only the rows the new list adds are made, each run of them in
    // one insertion.
    void aNewListKeepsTheRowsThatStay_data()
    {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<int>("insertions");
        // Skipping empty parts makes keys("") an empty list; otherwise it would hold one row with
        // an empty key.
        const auto keys = [](const char* text) { return QString::fromLatin1(text).split(' ', Qt::SkipEmptyParts); };
        QTest::newRow("the order holds") << keys("a b c") << keys("a b c") << 0;
        QTest::newRow("reversed") << keys("a b c d e") << keys("e d c b a") << 0;
        QTest::newRow("the first goes last") << keys("a b c d") << keys("b c d a") << 0;
        QTest::newRow("the last goes first") << keys("a b c d") << keys("d a b c") << 0;
        QTest::newRow("one added in front, one gone") << keys("a b c") << keys("x a c") << 1;
        QTest::newRow("all new") << keys("a b") << keys("c d") << 1;
        // Two rows stay, one "a" and the "b", so nothing is made and two surplus "a" rows go.
        QTest::newRow("a repeated key held fewer times") << keys("a a b a") << keys("b a") << 0;
        QTest::newRow("a repeated key held more times") << keys("a b") << keys("a b a a") << 1;
        QTest::newRow("to none") << keys("a b") << keys("") << 0;
        QTest::newRow("from none") << keys("") << keys("a b") << 1;
        QStringList many;
        for (int i = 0; i < 2000; ++i)
            many << QString::number(i);
        QStringList reversed(many.rbegin(), many.rend());
        // The runs "x y", "z" and "w" are split by kept rows: four rows made in three insertions.
        QTest::newRow("new ones between kept ones") << keys("a b c") << keys("x y a z b c w") << 3;
        QTest::newRow("2,000 reversed") << many << reversed << 0;
        QTest::newRow("2,000 from none") << QStringList() << many << 1;
    }

    void aNewListKeepsTheRowsThatStay()
    {
        QFETCH(QStringList, shown);
        QFETCH(QStringList, next);
        QFETCH(int, insertions);
        Rows rows;
        rows.setRows(rowsOf(shown, 1));
        // Attached after the first fill, it watches the second setRows for inconsistent model
        // signals and reports them as test failures.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::vector<QPersistentModelIndex> held;
        for (int i = 0; i < rows.rowCount(); ++i)
            held.emplace_back(rows.index(i));
        int made = 0;
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        // Counts rows, not signals: an insertion from 0 to 1 adds two.
        connect(&rows, &QAbstractItemModel::rowsInserted, this,
                [&made](const QModelIndex&, int first, int last) { made += last - first + 1; });
        QSignalSpy counted(&rows, &pendra::RowListBase::countChanged);

        rows.setRows(rowsOf(next, 2));

        QCOMPARE(keysOf(rows), next);
        for (int i = 0; i < rows.rowCount(); ++i)
            QCOMPARE(rows.data(rows.index(i), Rows::ValueRole), QVariant(2));
        int kept = 0;
        for (std::size_t i = 0; i < held.size(); ++i) {
            // An invalid index means its row was removed; the number of survivors is checked
            // below.
            if (!held[i].isValid())
                continue;
            ++kept;
            // For "a b c d" to "b c d a", the index taken at row 0 must now be at row 3 and still
            // find "a".
            QCOMPARE(rows.rows()[std::size_t(held[i].row())].key, shown[qsizetype(i)]);
        }
        int keepable = 0;
        // Each distinct key can keep as many rows as the smaller of its two counts. The set stops
        // a repeated key from being added more than once.
        for (const QString& key : QSet<QString>(shown.begin(), shown.end()))
            keepable += int(std::min(shown.count(key), next.count(key)));
        QCOMPARE(kept, keepable);
        QCOMPARE(made, int(next.size()) - keepable);
        QCOMPARE(inserted.size(), insertions);
        // The count signal comes once, and only when the size really differs: "a b c" to "x a c"
        // gains and loses a row but stays at three, so none is expected.
        QCOMPARE(counted.size(), shown.size() == next.size() ? 0 : 1);
    }
};

// Only models are used, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestRowList)
#include "tst_row_list.moc"
