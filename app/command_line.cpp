/*
 * Turns the arguments of a start into one CommandLine value and holds the help text. Parsing
 * carries out nothing: it sorts each argument into a mode, a flag, an action, a link or the rest,
 * and puts a complaint into the error field instead of throwing. Combinations are judged after the
 * loop, so the order of options does not matter to them.
 */
#include "command_line.h"

#include "instance.h"

namespace pendra::app {

CommandLine parseCommandLine(int argc, char** argv)
{
    CommandLine line;
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == "--help" || argument == "-h")
            line.mode = CommandLine::Mode::Help;
        else if (argument == "--version")
            line.mode = CommandLine::Mode::Version;
        else if (argument == "--preview")
            line.mode = CommandLine::Mode::Preview;
        else if (argument == "--json")
            line.json = true;
        else if (argument == "--follow")
            line.follow = true;
        else if (const auto command = argument.startsWith("--") ? remoteCommandNamed(argument.mid(2)) : std::nullopt) {
            // Repeating the same action is accepted; "--pause --resume" sets the error. This
            // branch has to stay ahead of the general "--" test below, which would report every
            // action as unknown.
            if (line.command && *line.command != *command)
                line.error = QStringLiteral("Zadej jen jednu akci (%1, %2).")
                                 .arg("--" + remoteCommandName(*line.command), argument);
            line.command = command;
        } else if (shell::isDeepLink(argument))
            line.urls << argument;
        else if (argument.startsWith("--"))
            line.error = QStringLiteral("Neznámá volba %1.").arg(argument);
        else
            line.other << argument;
    }
    if (line.json && line.command != RemoteCommand::Status && line.error.isEmpty())
        line.error = QStringLiteral("--json patří k --status.");
    if (line.follow && line.command != RemoteCommand::Status && line.error.isEmpty())
        line.error = QStringLiteral("--follow patří k --status.");
    if (line.command && !line.urls.isEmpty() && line.error.isEmpty())
        line.error = QStringLiteral("Odkaz a akci zadej každý zvlášť.");
    return line;
}

// The text is written by hand, so a change to the options parsed above or to the exit codes has to
// be repeated here.
QString helpText()
{
    return QStringLiteral(
        "Použití: pendra [VOLBA] [pendra://T123]\n"
        "\n"
        "Bez voleb spustí Pendru; běží-li už, otevře její hlavní okno.\n"
        "Akce vykoná běžící Pendra; neběží-li, spustí se a vykoná je sama\n"
        "(jen --status tehdy odpoví, že Pendra neběží):\n"
        "  --status           jeden řádek pro lištu panelu: nezalogovaný čas, počet\n"
        "                     aktivních požadavků a zda se loguje\n"
        "  --status --json    totéž jako objekt JSON i s požadavky (pole text, tooltip,\n"
        "                     class, percentage pro vlastní moduly panelů)\n"
        "  --status --follow  běží dál a vypíše řádek stavu hned a pak při každé změně\n"
        "                     (s --json objekt JSON na řádek); skončí s Pendrou\n"
        "  --pause            pozastaví logování\n"
        "  --resume           znovu spustí logování\n"
        "  --toggle-pause     přepne pauzu\n"
        "  --open             otevře hlavní okno\n"
        "  --add              otevře přidání požadavku\n"
        "  --send             otevře odeslání času\n"
        "  pendra://T123      otevře požadavek T123 (přidá ho a spustí)\n"
        "  --version          vypíše verzi\n"
        "  --help             vypíše tuto nápovědu\n"
        "\n"
        "Návratové kódy: 0 hotovo, 1 chyba (Pendru nešlo spustit ani zastihnout),\n"
        "2 neznámá volba, 3 Pendra neběží (jen --status), 4 teď nelze (např. pauza\n"
        "bez aktivního požadavku).\n");
}

}  // namespace pendra::app
