#pragma once
// Named commands that take one JSON object of arguments and answer a JSON value or fail with a
// plain text. Arguments are checked before a command runs: one that is missing or of the wrong
// type fails the call with a text naming the command and the argument, and nothing is done.

#include <QFuture>
#include <QString>
#include <functional>
#include <map>
#include <optional>

#include "state.h"

namespace pendra {

struct CommandResult {
    std::optional<QString> error;
    Json value;

    static CommandResult ok(Json value = nullptr) { return {std::nullopt, std::move(value)}; }
    static CommandResult fail(QString text) { return {std::move(text), nullptr}; }
    bool succeeded() const { return !error.has_value(); }
};

// Typed access to a command's arguments; throws ArgumentError for a missing or mistyped one.
class CommandArgs {
public:
    struct ArgumentError {
        QString text;
    };

    CommandArgs(QString command, const Json& args)
        : m_command(std::move(command))
        , m_args(args)
    {
    }

    QString text(const char* name) const;
    quint16 uint16(const char* name) const;
    std::map<QString, QString> textObject(const char* name) const;

private:
    const Json& require(const char* name, const char* expected, bool (*fits)(const Json&)) const;

    QString m_command;
    const Json& m_args;
};

class CommandTable {
public:
    using Handler = std::function<QFuture<CommandResult>(const CommandArgs&)>;
    using SyncHandler = std::function<CommandResult(const CommandArgs&)>;

    void add(const QString& name, Handler handler);
    void addSync(const QString& name, SyncHandler handler);

    QFuture<CommandResult> invoke(const QString& name, const Json& args) const;
    QStringList names() const;

    static QFuture<CommandResult> ready(CommandResult result);

private:
    std::map<QString, Handler> m_handlers;
};

}  // namespace pendra
