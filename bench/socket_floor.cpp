// The floor of a status call, for scripts/measure-status.sh: the least a Qt program can do to ask
// a local socket, connect to the one given and end.
#include <QCoreApplication>
#include <QLocalSocket>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocalSocket socket;
    socket.connectToServer(app.arguments().value(1));
    return socket.waitForConnected(1000) ? 0 : 1;
}
