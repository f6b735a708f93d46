// Presses a control of the running Pendra as an accessibility tool does, for scripts/measure.sh:
//   pendra_atspi_press SESSION_BUS_ADDRESS WINDOW_TITLE CONTROL_NAME
// Waits up to 10 s for the control to show; the exit code says whether it was pressed.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <cstdio>

#include "at_spi.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SESSION_BUS_ADDRESS WINDOW_TITLE CONTROL_NAME\n", argv[0]);
        return 2;
    }
    const support::AtSpi atspi(QString::fromLocal8Bit(argv[1]));
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const support::AtSpiNode control = atspi.control(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
        if (!control.path.isEmpty())
            return atspi.press(control) ? 0 : 1;
        QThread::msleep(100);
    }
    std::fprintf(stderr, "%s: no control \"%s\" in \"%s\"\n", argv[0], argv[3], argv[2]);
    return 1;
}
