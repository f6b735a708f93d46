/*
 * Looks up a command by name, runs its handler over the JSON arguments and hands back a future of
 * the result. Handlers read their arguments through CommandArgs, whose typed readers all go
 * through `require`. A failed check throws ArgumentError out of the handler, and `invoke` turns it
 * into a failed result. A handler must therefore read all its arguments before it changes
 * anything.
 */
#include "command_table.h"

#include <limits>

#include "log_categories.h"

namespace pendra {

// The reference returned points into the caller's JSON, so it is valid only as long as that JSON
// is. `fits` is a plain function pointer: the lambdas passed in can capture nothing.
const Json& CommandArgs::require(const char* name, const char* expected, bool (*fits)(const Json&)) const
{
    if (!m_args.is_object() || !m_args.contains(name))
        throw ArgumentError{QStringLiteral("command %1: missing required argument `%2`").arg(m_command, name)};
    const Json& value = m_args.at(name);
    if (!fits(value))
        throw ArgumentError{
            QStringLiteral("command %1: invalid argument `%2`: expected %3").arg(m_command, name, expected)};
    return value;
}

QString CommandArgs::text(const char* name) const
{
    return QString::fromStdString(
        require(name, "a string", [](const Json& v) { return v.is_string(); }).get<std::string>());
}

quint16 CommandArgs::uint16(const char* name) const
{
    // The range is checked before the cast, which would otherwise wrap 65536 to 0. A fraction or a
    // number in quotes is refused too.
    return static_cast<quint16>(require(name, "an integer from 0 to 65535", [](const Json& v) {
                                    return v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
                                           v.get<std::int64_t>() <= 65535;
                                }).get<std::int64_t>());
}

std::map<QString, QString> CommandArgs::textObject(const char* name) const
{
    const Json& object = require(name, "an object of strings", [](const Json& v) {
        if (!v.is_object())
            return false;
        // One member that is not a string refuses the whole object; an empty object passes and
        // gives an empty map.
        for (const auto& [key, member] : v.items())
            if (!member.is_string())
                return false;
        return true;
    });
    std::map<QString, QString> members;
    for (const auto& [key, member] : object.items())
        members[QString::fromStdString(key)] = QString::fromStdString(member.get<std::string>());
    return members;
}

void CommandTable::add(const QString& name, Handler handler)
{
    // Adding a name again replaces its earlier handler.
    m_handlers[name] = std::move(handler);
}

void CommandTable::addSync(const QString& name, SyncHandler handler)
{
    // The handler runs inside `invoke`, so an ArgumentError it throws is still caught there.
    add(name, [handler = std::move(handler)](const CommandArgs& args) { return ready(handler(args)); });
}

QFuture<CommandResult> CommandTable::invoke(const QString& name, const Json& args) const
{
    const auto it = m_handlers.find(name);
    if (it == m_handlers.end())
        return ready(CommandResult::fail(QStringLiteral("unknown command `%1`").arg(name)));
    // The name only: the arguments may carry secrets.
    qCDebug(lcRuntime) << "command" << name;
    try {
        // The CommandArgs is a temporary that refers to the caller's JSON: a handler whose work
        // goes on after it returns must first copy out the values it needs.
        return it->second(CommandArgs(name, args));
    } catch (const CommandArgs::ArgumentError& e) {
        return ready(CommandResult::fail(e.text));
    }
}

QStringList CommandTable::names() const
{
    // The names come out sorted, as the map keeps them.
    QStringList list;
    for (const auto& [name, handler] : m_handlers)
        list << name;
    return list;
}

QFuture<CommandResult> CommandTable::ready(CommandResult result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

}  // namespace pendra
