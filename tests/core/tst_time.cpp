/*
 * Pins down the time helpers: clock and duration texts, day keys, day arithmetic, Czech day
 * labels, rounding and saturating conversion. Nearly all of it is table-driven, with a _data slot
 * supplying rows that the slot of the same name feeds to the helper. Days travel as "YYYY-MM-DD"
 * keys, and the label helpers take today's key as an argument, so the rows give the same result on
 * whatever day they run. Moments are built in local time by localMs, and the rows around the clock
 * changes assume a zone with the European dates for them.
 */
#include "core_support.h"
#include "time_helpers.h"

using namespace pendra;
using support::localMs;

class TimeTest : public QObject {
    Q_OBJECT
private slots:
    // Negative input shows as zero. Minutes are padded only once there are hours, and hours keep
    // counting instead of turning into days.
    void formatClock_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << -5.0 << "0:00";
        QTest::newRow("zero") << 0.0 << "0:00";
        // Rounding comes before the split into minutes and seconds: 59.5 becomes 60 and then
        // "1:00", never "0:60".
        QTest::newRow("half rounds up") << 59.5 << "1:00";
        QTest::newRow("below half") << 0.49 << "0:00";
        QTest::newRow("minutes") << 307.0 << "5:07";
        QTest::newRow("last minute of hour") << 3599.0 << "59:59";
        QTest::newRow("hour") << 3600.0 << "1:00:00";
        QTest::newRow("hour padded") << 3907.0 << "1:05:07";
        QTest::newRow("hours unlimited") << 360000.0 << "100:00:00";
        // Stored numbers can hold anything; beyond 64 bits the count saturates instead of wrapping.
        QTest::newRow("beyond 64 bits") << 1e19 << "2562047788015215:30:07";
        QTest::newRow("far negative") << -1e19 << "0:00";
        // 2562047788015215 * 3600 + 30 * 60 + 7 is 9223372036854775807, the largest signed 64-bit
        // number. Infinity stops there just as 1e19 does.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "2562047788015215:30:07";
        // Comparisons with NaN are false, so it can slip past a plain range check; it has to end
        // as zero.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0:00";
    }
    void formatClock()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        // The test slot hides the helper of the same name, so the call needs the pendra:: prefix.
        QCOMPARE(QString::fromStdString(pendra::formatClock(seconds)), text);
    }

    // The dash stands for nothing left after rounding to whole seconds, so 0.4 gives a dash while
    // 1 to 29 seconds give "<1m". From 30 seconds on, the minutes round half up.
    void formatDuration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "—";
        QTest::newRow("rounds to zero") << 0.4 << "—";
        QTest::newRow("negative") << -100.0 << "—";
        QTest::newRow("one second") << 1.0 << "<1m";
        QTest::newRow("29 s") << 29.0 << "<1m";
        QTest::newRow("30 s") << 30.0 << "1m";
        QTest::newRow("45 min") << 2700.0 << "45m";
        // 3570 / 60 is 59.5, which rounds to 60 minutes and carries into the hour; the zero
        // minutes are then left out.
        QTest::newRow("59.5 min carry") << 3570.0 << "1h";
        QTest::newRow("2 h") << 7200.0 << "2h";
        QTest::newRow("1h 30m") << 5400.0 << "1h 30m";
        // The largest count leaves 30 minutes and 7 seconds, and the 7 seconds round away. Adding
        // half a minute to that count before dividing would overflow.
        QTest::newRow("beyond 64 bits") << 1e300 << "2562047788015215h 30m";
    }
    void formatDuration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(pendra::formatDuration(seconds)), text);
    }

    void dateKeys_data()
    {
        QTest::addColumn<qint64>("moment");
        QTest::addColumn<QString>("key");
        QTest::newRow("padded") << qint64(localMs(2026, 3, 7, 9)) << "2026-03-07";
        QTest::newRow("just before midnight") << qint64(localMs(2026, 3, 7, 23, 59, 59)) << "2026-03-07";
        QTest::newRow("midnight") << qint64(localMs(2026, 3, 8, 0, 0, 0)) << "2026-03-08";
        // 02:30 does not exist on the spring change; 00:30 after the change is still the same day.
        QTest::newRow("spring change") << qint64(localMs(2026, 3, 29, 3, 30)) << "2026-03-29";
        // This day lasts 25 hours, so 23:30 comes 24.5 hours after its midnight and would fall on
        // the next day if days were counted as 24 hours.
        QTest::newRow("autumn change late") << qint64(localMs(2026, 10, 25, 23, 30)) << "2026-10-25";
        // One millisecond before the epoch is already 1 January only where local time is ahead of
        // UTC; one hour ahead it is 00:59:59.999.
        QTest::newRow("before 1970 fraction") << qint64(-1) << "1970-01-01";
    }
    void dateKeys()
    {
        QFETCH(qint64, moment);
        QFETCH(QString, key);
        QCOMPARE(QString::fromStdString(dateKey(moment)), key);
        // Given the same moment, todayKey must agree with dateKey.
        QCOMPARE(QString::fromStdString(todayKey(moment)), key);
    }

    void addDays_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("result");
        QTest::newRow("leap day") << "2024-02-28" << 1 << "2024-02-29";
        QTest::newRow("after leap day") << "2024-02-29" << 1 << "2024-03-01";
        QTest::newRow("year back") << "2026-01-01" << -1 << "2025-12-31";
        QTest::newRow("zero") << "2026-05-05" << 0 << "2026-05-05";
        QTest::newRow("over spring change") << "2026-03-28" << 2 << "2026-03-30";
        QTest::newRow("over autumn change") << "2026-10-26" << -1 << "2026-10-25";
        // 28 days lead to 28 February, 31 more to 31 March, and the 60th to 1 April.
        QTest::newRow("many months") << "2026-01-31" << 60 << "2026-04-01";
    }
    void addDays()
    {
        QFETCH(QString, key);
        QFETCH(int, days);
        QFETCH(QString, result);
        QCOMPARE(QString::fromStdString(pendra::addDays(key.toStdString(), days)), result);
    }

    // The last three columns belong to dayLabel, daysAgoLabel and relativeDayLabel. Only the last
    // has a word for tomorrow; dayLabel then gives weekday and date, and daysAgoLabel is empty for
    // today and later days.
    void dayLabels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("daysAgo");
        QTest::addColumn<QString>("relative");
        QTest::newRow("today") << "2026-03-10"
                               << "2026-03-10"
                               << "Dnes"
                               << ""
                               << "Dnes";
        QTest::newRow("yesterday") << "2026-03-09"
                                   << "2026-03-10"
                                   << "Včera"
                                   << "1 den"
                                   << "Včera";
        QTest::newRow("tomorrow") << "2026-03-11"
                                  << "2026-03-10"
                                  << "St 11. 3."
                                  << ""
                                  << "Zítra";
        QTest::newRow("three back") << "2026-03-07"
                                    << "2026-03-10"
                                    << "So 7. 3."
                                    << "3 dny"
                                    << "před 3 dny";
        // Czech counts 2 to 4 "dny" but 5 "dní", while after "před" the form stays "dny". The past
        // and future labels therefore cannot share one plural rule.
        QTest::newRow("five back") << "2026-03-05"
                                   << "2026-03-10"
                                   << "Čt 5. 3."
                                   << "5 dní"
                                   << "před 5 dny";
        QTest::newRow("four ahead") << "2026-03-14"
                                    << "2026-03-10"
                                    << "So 14. 3."
                                    << ""
                                    << "za 4 dny";
        QTest::newRow("five ahead") << "2026-03-15"
                                    << "2026-03-10"
                                    << "Ne 15. 3."
                                    << ""
                                    << "za 5 dní";
        // The two midnights are only 23 hours apart, so dividing by 24 hours and dropping the
        // fraction would give zero days.
        QTest::newRow("yesterday over spring change") << "2026-03-29"
                                                      << "2026-03-30"
                                                      << "Včera"
                                                      << "1 den"
                                                      << "Včera";
        QTest::newRow("over autumn change") << "2026-10-24"
                                            << "2026-10-26"
                                            << "So 24. 10."
                                            << "2 dny"
                                            << "před 2 dny";
        QTest::newRow("new year") << "2025-12-31"
                                  << "2026-01-01"
                                  << "Včera"
                                  << "1 den"
                                  << "Včera";
    }
    void dayLabels()
    {
        QFETCH(QString, key);
        QFETCH(QString, today);
        QFETCH(QString, day);
        QFETCH(QString, daysAgo);
        QFETCH(QString, relative);
        const std::string k = key.toStdString();
        const std::string t = today.toStdString();
        QCOMPARE(QString::fromStdString(dayLabel(k, t)), day);
        QCOMPARE(QString::fromStdString(daysAgoLabel(k, t)), daysAgo);
        QCOMPARE(QString::fromStdString(relativeDayLabel(k, t)), relative);
    }

    // The second check takes the real current day, where "Dnes" would be the tempting answer. With
    // a today as remote as 2000-01-01, dayLabel falls back to the plain weekday and date to
    // compare with.
    void weekdayDateLabelHasNoRelativeWords()
    {
        QCOMPARE(QString::fromStdString(weekdayDateLabel("2026-02-02")), "Po 2. 2.");
        QCOMPARE(QString::fromStdString(weekdayDateLabel(todayKey())),
                 QString::fromStdString(dayLabel(todayKey(), "2000-01-01")));
    }

    // Halves upward, exactly: the largest double below one half is not a half.
    void roundHalfUp_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // Adding 0.5 to this value gives exactly 1.0 in double arithmetic, so a plain floor(value
        // + 0.5) would round it up wrongly.
        QTest::newRow("largest below a half") << 0.49999999999999994 << 0.0;
        QTest::newRow("half") << 0.5 << 1.0;
        QTest::newRow("two and a half") << 2.5 << 3.0;
        QTest::newRow("negative half") << -0.5 << 0.0;
        // Halves go towards positive infinity, unlike std::round, which moves away from zero and
        // would give -3.
        QTest::newRow("negative two and a half") << -2.5 << -2.0;
        // This is 2^52 - 0.5, the largest double that still has a fraction.
        QTest::newRow("just below a whole") << 4503599627370495.5 << 4503599627370496.0;
        QTest::newRow("huge") << 1e300 << 1e300;
    }
    void roundHalfUp()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(pendra::roundHalfUp(value), rounded);
    }

    // Converting a double that does not fit the integer type is undefined behaviour in C++, so the
    // limits have to be applied before the cast. NaN gives 0, and fractions are cut towards zero:
    // -2.9 becomes -2.
    void saturatingCasts()
    {
        QCOMPARE(saturatingCast<int>(1e10), std::numeric_limits<int>::max());
        QCOMPARE(saturatingCast<int>(-1e10), std::numeric_limits<int>::min());
        QCOMPARE(saturatingCast<long long>(9.3e18), std::numeric_limits<long long>::max());
        QCOMPARE(saturatingCast<long long>(-9.3e18), std::numeric_limits<long long>::min());
        QCOMPARE(saturatingCast<int>(std::numeric_limits<double>::quiet_NaN()), 0);
        QCOMPARE(saturatingCast<int>(-2.9), -2);
        // The value is above the largest int but rounds down to it.
        QCOMPARE(roundedInt(2147483647.4), 2147483647);
    }

    // Both times are in milliseconds and now is fixed at 1,000,000. The first row leaves 545
    // seconds, which is 9 * 60 + 5.
    void snoozeRemaining_data()
    {
        QTest::addColumn<double>("until");
        QTest::addColumn<QString>("text");
        QTest::newRow("nine minutes five") << 1'000'000.0 + 545'000 << "9:05";
        QTest::newRow("half second rounds up") << 1'000'500.0 << "0:01";
        QTest::newRow("now") << 1'000'000.0 << "";
        QTest::newRow("past") << 900'000.0 << "";
        // Minutes are not split into hours here: 153722867280912930 * 60 + 7 is again the largest
        // 64-bit count.
        QTest::newRow("far future") << 1e300 << "153722867280912930:07";
    }
    void snoozeRemaining()
    {
        QFETCH(double, until);
        QFETCH(QString, text);
        // A snooze that is over has no remaining text, and value_or turns that into the empty
        // string of the table.
        QCOMPARE(QString::fromStdString(pendra::snoozeRemaining(until, 1'000'000).value_or("")), text);
        QVERIFY(!pendra::snoozeRemaining(std::nullopt, 1'000'000));
    }
};

QTEST_GUILESS_MAIN(TimeTest)
#include "tst_time.moc"
