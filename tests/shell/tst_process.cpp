// The real program, started as a user would: in an empty home without a display.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>

class ProcessTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QProcessEnvironment m_env;

    QString logText() const
    {
        QFile file(m_home.path() + "/state/cz.pendra.desktop/Pendra.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void start(QProcess& process, const QStringList& args = {})
    {
        process.setProcessEnvironment(m_env);
        process.setProgram(PENDRA_EXECUTABLE);
        process.setArguments(args);
        process.start();
        QVERIFY(process.waitForStarted());
    }

private slots:
    void initTestCase()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_env.remove(name);
        const QString home = m_home.path();
        m_env.insert("HOME", home);
        m_env.insert("XDG_DATA_HOME", home + "/data");
        m_env.insert("XDG_STATE_HOME", home + "/state");
        m_env.insert("XDG_CONFIG_HOME", home + "/config");
        m_env.insert("XDG_CACHE_HOME", home + "/cache");
        m_env.insert("XDG_RUNTIME_DIR", home + "/run");
        QVERIFY(QDir().mkpath(home + "/run"));
        QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void startsHandsOverAndStopsOnSigterm()
    {
        QProcess pendra;
        start(pendra);
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("Pendra 2.5.1 started"), 15000);
        QVERIFY(logText().contains("no display found: running with the offscreen platform"));
        QVERIFY(logText().contains("windows: strip hotspot panel finish send add settings update alert main"));
        const QRegularExpression form(R"(^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[\w+\]\[(INFO|WARN|ERROR)\] .*$)");
        for (const QString& line : logText().split('\n', Qt::SkipEmptyParts))
            QVERIFY2(form.match(line).hasMatch(), qPrintable(line));

        QProcess second;
        start(second, {"pendra://T124720", "--not-a-link"});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(logText().contains("deep links handed over: pendra://T124720"));
        QVERIFY(logText().contains("ignoring arguments that are not pendra: URLs: --not-a-link"));
        QCOMPARE(pendra.state(), QProcess::Running);

        ::kill(pendra.processId(), SIGTERM);
        QVERIFY(pendra.waitForFinished(10000));
        QCOMPARE(pendra.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pendra.exitCode(), 0);
        QVERIFY(logText().contains("Pendra stopped"));
    }
};

QTEST_GUILESS_MAIN(ProcessTest)
#include "tst_process.moc"
