/*
 * Checks the application log: the form of a line, which levels are written, how Qt's own messages
 * are routed into it, and when files are rotated. Apart from the line-form test, which calls the
 * formatter directly, the tests build a Log in a temporary folder of their own, write through it
 * and read the results back from disk. The message handler and logging rules belong to the whole
 * process, so the test that changes them puts them back.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "log.h"
#include "log_categories.h"

using pendra::shell::Log;
using pendra::shell::LogLevel;

class LogTest : public QObject {
    Q_OBJECT
private slots:
    void lineForm()
    {
        // The expected 00:30:05 holds where local time is one hour ahead of UTC. In central Europe
        // this moment is half an hour before the change to summer time.
        const QDateTime moment(QDate(2026, 3, 29), QTime(1, 30, 5), Qt::LocalTime);  // 00:30:05 UTC
        QCOMPARE(pendra::shell::logLine(moment, "pendra", LogLevel::Warn, "Pendra — obnova dat: x"),
                 QString("[2026-03-29][00:30:05][pendra][WARN] Pendra — obnova dat: x"));
        QVERIFY(pendra::shell::logLine(moment, "webview", LogLevel::Error, "").endsWith("[webview][ERROR] "));
        // Text from outside cannot make a line of its own.
        QCOMPARE(pendra::shell::logLine(moment, "pendra", LogLevel::Info,
                                        "links: pendra://T1\n2030-01-01 [ERROR] forged\r\x1b[31m\u2028"),
                 QString("[2026-03-29][00:30:05][pendra][INFO] links: pendra://T1\\n2030-01-01 [ERROR] "
                         "forged\\r\\u001b[31m\\u2028"));
    }

    // A second start only appends: the file stays with the running instance, which rotates it.
    void withoutRotationTheFileOnlyGrows()
    {
        QTemporaryDir dir;
        // The last flag turns rotation off. Ten messages of 33 characters make 330 bytes even
        // without their prefixes, well past the limit of 200.
        Log log({dir.path(), "Pendra.log", 200, 3, false, false});
        for (int i = 0; i < 10; ++i)
            log.write(LogLevel::Info, "pendra", "a line that soon passes the limit");
        // The pattern needs a second dot, so Pendra.log itself does not match.
        QCOMPARE(QDir(dir.path()).entryList({"Pendra.*.log"}, QDir::Files).size(), 0);
        QVERIFY(QFileInfo(log.filePath()).size() > 200);
    }

    void infoAndAboveOnly()
    {
        QTemporaryDir dir;
        // The logs subfolder does not exist yet, so opening the file below also shows that it was
        // made.
        Log log({dir.path() + "/logs", "Pendra.log", 5'000'000, 3, false});
        log.write(LogLevel::Debug, "webview", "hidden");
        log.write(LogLevel::Trace, "webview", "hidden");
        log.write(LogLevel::Info, "webview", "shown");
        log.write(LogLevel::Warn, "webview", "warned");
        QFile file(log.filePath());
        // The log is still alive here, so its lines must have reached the file without waiting for
        // its destructor.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QRegularExpression form(R"(^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[webview\]\[(INFO|WARN)\] \w+$)");
        for (const QString& line : lines)
            QVERIFY2(form.match(line).hasMatch(), qPrintable(line));
        QVERIFY(lines[1].contains("[WARN] warned"));
    }

    // Each layer's messages carry its category; the detail of one layer is there when asked for.
    void categoriesNameTheirLines()
    {
        QTemporaryDir dir;
        // Passing nullptr brings back Qt's default handler and returns the present one, kept for
        // the end of the test.
        const QtMessageHandler tests = qInstallMessageHandler(nullptr);
        {
            Log log({dir.path(), "Pendra.log", 5'000'000, 3, false});
            log.captureQtMessages();
            QLoggingCategory::setFilterRules(QStringLiteral("pendra.api.debug=true"));
            qCDebug(pendra::lcApi) << "GET /api/v1/requests 200";
            qCDebug(pendra::lcShell) << "not asked for";
            qCWarning(pendra::lcShell) << "a warning";
            qDebug() << "Qt's own detail";
            // A platform that cannot do something says so at every try: the log says it once.
            for (int i = 0; i < 3; ++i)
                qWarning() << "Qt's own warning";
            for (int i = 0; i < 2; ++i)
                qCWarning(pendra::lcShell) << "our own warning, each time";
            // Cleared before the checks, because a failed check returns at once and would leave
            // the rules on for later tests.
            QLoggingCategory::setFilterRules({});
            QFile file(log.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(text.contains("[pendra.api][DEBUG] GET /api/v1/requests 200"), qPrintable(text));
            QVERIFY(text.contains("[pendra.shell][WARN] a warning"));
            QCOMPARE(text.count("[qt][WARN] Qt's own warning"), 1);
            QCOMPARE(text.count("our own warning, each time"), 2);
            QVERIFY(!text.contains("not asked for"));
            QVERIFY(!text.contains("Qt's own detail"));
        }
        // By now the inner scope has destroyed the log, so its destructor cannot undo this.
        qInstallMessageHandler(tests);
    }

    void rotationKeepsThreeFiles()
    {
        QTemporaryDir dir;
        Log log({dir.path(), "Pendra.log", 1000, 3, false});
        const QString line(100, 'x');
        // A line takes 138 bytes: a prefix of 37, the text of 100 and the newline. Seven fit in
        // 1000 (966) and an eighth would not (1104), so 200 lines force far more rotations than
        // the three files kept.
        for (int i = 0; i < 200; ++i) {
            log.write(pendra::shell::LogLevel::Info, "pendra", line);
            if (i % 20 == 0)
                QTest::qWait(2);  // distinct rotation names
        }
        const QStringList rotated = QDir(dir.path()).entryList({"Pendra.*.log"}, QDir::Files);
        // The current Pendra.log is not counted, so up to four files stand in the folder.
        QCOMPARE(rotated.size(), 3);
        QVERIFY(QFile::exists(log.filePath()));
        // Holds only if rotation comes before the line that would pass the limit, not after it.
        QVERIFY(QFileInfo(log.filePath()).size() <= 1000);
        for (const QString& name : rotated)
            QVERIFY(QFileInfo(dir.path() + "/" + name).size() <= 1000);
    }
};

QTEST_MAIN(LogTest)
#include "tst_log.moc"
