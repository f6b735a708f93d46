#pragma once
// A real X server (Xvfb) with a window manager for the tests of what only a desktop shows:
// sizes under a window manager, focus, the window list, the tray. The X tools (xdotool, xprop,
// xwininfo) ask the server what it holds, as a desktop's own tools would.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QtTest/QtTest>
#include <memory>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace support {

class XDesktop {
public:
    // Starts the server on a free display of that size, and, unless none is wanted, openbox on it.
    explicit XDesktop(bool windowManager = true, QSize size = {1920, 1080})
        : m_size(size)
    {
        // The server picks a free display itself and names it when it accepts connections, so
        // tests that run side by side never race for one. It never resets: by default it does when
        // its last client leaves (the first `xprop`), and a client that connects meanwhile (the
        // window manager) is refused.
        auto server = std::make_unique<QProcess>();
        server->setProgram("Xvfb");
        // A black root window: whatever a window leaves unpainted shows as pure black.
        server->setArguments({"-displayfd", "1", "-noreset", "-screen", "0",
                              QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), "-nolisten", "tcp",
                              "-br"});
        server->setStandardErrorFile(QProcess::nullDevice());
        server->start();
        QDeadlineTimer ready(10000);
        while (!ready.hasExpired() && server->state() != QProcess::NotRunning && !server->canReadLine())
            server->waitForReadyRead(100);
        const QByteArray number = server->readLine().trimmed();
        if (!number.isEmpty())
            m_display = ":" + QString::fromLatin1(number);
        m_processes.push_back(std::move(server));
        if (!m_display.isEmpty() && windowManager) {
            // A window manager names its check window on the root window once it manages the
            // screen; one that gave up (a busy machine) is started again, a little later.
            const auto managed = [this] {
                return tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id #");
            };
            QString gaveUp;
            for (int attempt = 0; attempt < 10 && !managed(); ++attempt) {
                QProcess* wm = start("openbox", {}, true, true);
                QDeadlineTimer deadline(15000);
                while (!deadline.hasExpired() && wm->state() == QProcess::Running && !managed())
                    QTest::qWait(50);
                if (wm->state() != QProcess::Running) {
                    gaveUp += QStringLiteral("openbox ended (%1): %2; ")
                                  .arg(wm->exitCode())
                                  .arg(QString::fromUtf8(wm->readAll()).trimmed());
                    QTest::qWait(200);
                }
            }
            QVERIFY2(managed(), qPrintable("openbox does not manage the screen " + m_display + ": " + gaveUp +
                                           tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})));
        }
    }
    ~XDesktop()
    {
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(5000))
                (*it)->kill();
        }
    }
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    QString display() const { return m_display; }
    QRect screen() const { return QRect(QPoint(), m_size); }

    // Starts a program on this display (and on that session bus, if one is given); it ends with the
    // desktop. Its output is dropped unless `keepOutput` (then read it from the process, both
    // channels merged).
    QProcess* start(const QString& program, const QStringList& args, bool onDisplay = true, bool keepOutput = false,
                    const QString& sessionBus = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (onDisplay)
            env.insert("DISPLAY", m_display);
        if (!sessionBus.isEmpty())
            env.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus);
        process->setProcessEnvironment(env);
        process->setProgram(program);
        process->setArguments(args);
        if (keepOutput) {
            process->setProcessChannelMode(QProcess::MergedChannels);
        } else {
            process->setStandardOutputFile(QProcess::nullDevice());
            process->setStandardErrorFile(QProcess::nullDevice());
        }
        process->start();
        process->waitForStarted();
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // What an X tool prints about this display.
    QString tool(const QString& program, const QStringList& args) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        process.setProcessEnvironment(env);
        process.start(program, args);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
    }

    // The shown windows whose title is exactly `title`.
    QStringList windows(const QString& title) const
    {
        return tool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"})
            .split('\n', Qt::SkipEmptyParts);
    }
    // The one shown window of that title; empty while there is none.
    QString window(const QString& title) const
    {
        const QStringList found = windows(title);
        return found.size() == 1 ? found[0] : QString();
    }
    QRect geometry(const QString& id) const
    {
        QRect r;
        for (const QString& line : tool("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X="))
                r.moveLeft(value.toInt());
            else if (line.startsWith("Y="))
                r.moveTop(value.toInt());
            else if (line.startsWith("WIDTH="))
                r.setWidth(value.toInt());
            else if (line.startsWith("HEIGHT="))
                r.setHeight(value.toInt());
        }
        return r;
    }
    // The window that has the keyboard focus, as the window manager says.
    QString activeWindow() const { return tool("xprop", {"-root", "_NET_ACTIVE_WINDOW"}).section('#', 1).trimmed(); }
    // The windows the window manager lists for task bars, pagers and Alt+Tab.
    QString clientList() const { return tool("xprop", {"-root", "_NET_CLIENT_LIST"}); }
    // What the window manager leaves to applications; the whole screen without one.
    QRect workArea() const
    {
        const QStringList n = tool("xprop", {"-root", "_NET_WORKAREA"}).section('=', 1).split(',', Qt::SkipEmptyParts);
        return n.size() >= 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : screen();
    }
    // What the screen shows in that rectangle.
    QImage grab(const QRect& r) const
    {
        return onServer(QImage(), [this, &r](xcb_connection_t* c, xcb_window_t root) {
            const QRect inside = r.intersected(screen());
            xcb_get_image_reply_t* reply = xcb_get_image_reply(
                c,
                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(inside.x()), int16_t(inside.y()),
                              uint16_t(inside.width()), uint16_t(inside.height()), ~0u),
                nullptr);
            if (!reply)
                return QImage();
            QImage image =
                QImage(xcb_get_image_data(reply), inside.width(), inside.height(), QImage::Format_RGB32).copy();
            free(reply);
            return image;
        });
    }
    // Starts a compositing manager and waits until it owns the screen's compositing selection.
    void startCompositor()
    {
        start("xcompmgr", {});
        QTRY_VERIFY_WITH_TIMEOUT(compositing(), 10000);
    }
    bool compositing() const
    {
        return onServer(false, [](xcb_connection_t* c, xcb_window_t) {
            const char name[] = "_NET_WM_CM_S0";
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
            if (!atom)
                return false;
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            const bool owned = owner && owner->owner != XCB_NONE;
            free(owner);
            free(atom);
            return owned;
        });
    }
    // The rectangles of the window's input region, where it takes the pointer (a window that sets
    // none has one: its own); -1 when the window cannot be asked.
    int inputRectangles(const QString& id) const
    {
        return onServer(-1, [&id](xcb_connection_t* c, xcb_window_t) {
            xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
                c, xcb_shape_get_rectangles(c, xcb_window_t(id.toULongLong()), XCB_SHAPE_SK_INPUT), nullptr);
            const int count = reply ? int(reply->rectangles_len) : -1;
            free(reply);
            return count;
        });
    }
    // The pointer's click at a point of the screen.
    void click(const QPoint& at, int button = 1) const
    {
        tool("xdotool",
             {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", QString::number(button)});
    }

private:
    // What `ask` finds out over a connection of its own to the server; `otherwise` when there is none.
    template <typename T, typename Ask>
    T onServer(T otherwise, Ask ask) const
    {
        xcb_connection_t* c = xcb_connect(m_display.toLatin1().constData(), nullptr);
        if (c && !xcb_connection_has_error(c))
            otherwise = ask(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root);
        if (c)
            xcb_disconnect(c);
        return otherwise;
    }

    QSize m_size;
    QString m_display;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// An X window id as xprop prints it ("0x400006") from xdotool's decimal one.
inline QString hexId(const QString& decimal)
{
    return "0x" + QString::number(decimal.toULongLong(), 16);
}

}  // namespace support
