/*
 * Keeps, finds and deletes text values in the desktop's keyring through libsecret's asynchronous
 * calls, and turns each callback into a QFuture. The three operations take the same path: a Call
 * is made on the heap, its future is taken, its address travels through libsecret as user data,
 * and the callback ends it with finish or fail. The answer for an unusable keyring is chosen at
 * the start, so fail needs to know nothing of the operation. The calls share one flag with their
 * store, which limits the log to a single failure.
 */
#include "secret_store.h"

#include <QPromise>
// GLib names a field "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "log_categories.h"

namespace pendra::shell {
namespace {

// Items are found by their attributes alone, so that a later build's schema name changes nothing.
const SecretSchema SCHEMA = {
    "cz.pendra.desktop.Secret",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// Why the keyring could not be used, in words for the log.
QString failureKind(const GError* error)
{
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return QStringLiteral("the keyring is locked and was not unlocked");
    // Must stay ahead of the general G_IO_ERROR test below: a cancelled prompt is in that domain
    // too and would otherwise be logged as a missing session bus.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED))
        return QStringLiteral("the keyring was not unlocked");
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return QStringLiteral("no keyring service (org.freedesktop.secrets) on the session bus");
    if (error->domain == G_IO_ERROR)
        return QStringLiteral("no D-Bus session bus");
    return QStringLiteral("the keyring refused");
}

// One call in flight: its answer, and what to answer when the keyring cannot be used.
template <class T>
struct Call {
    QPromise<T> promise;
    // A failure for set, an empty optional for get and a success for remove; fail hands it out
    // whatever the error was.
    T withoutKeyring;
    std::shared_ptr<bool> failureLogged;

    static Call* begin(T withoutKeyring, std::shared_ptr<bool> failureLogged)
    {
        // The object owns itself from here on: finish is its one way out, so each callback must
        // reach finish or fail exactly once.
        auto* call = new Call{{}, std::move(withoutKeyring), std::move(failureLogged)};
        call->promise.start();
        return call;
    }
    void finish(T result)
    {
        promise.addResult(std::move(result));
        promise.finish();
        // Nothing may touch the call after this; the future stays valid because it shares the
        // result, not the promise object.
        delete this;
    }
    // Takes over the error and frees it after its message has gone to the log. Later failures give
    // the same answer but log nothing, as the flag is already set.
    void fail(GError* error)
    {
        if (!*failureLogged) {
            *failureLogged = true;
            qCWarning(lcShell).noquote() << QStringLiteral("the sign-in is not remembered: %1 (%2)")
                                                .arg(failureKind(error), QString::fromUtf8(error->message));
        }
        g_error_free(error);
        finish(withoutKeyring);
    }
};

}  // namespace

SecretStore::SecretStore(QString appId)
    : m_appId(std::move(appId))
{
}

QFuture<Result<>> SecretStore::set(const QString& key, const QString& value)
{
    using Set = Call<Result<>>;
    Set* call = Set::begin(Failure{SECRET_STORE_UNSUPPORTED}, m_failureLogged);
    // Taken before the call is handed to libsecret, since the callback deletes the object that
    // holds the promise.
    QFuture<Result<>> answer = call->promise.future();
    // The attributes follow the user data as name and value pairs up to the closing nullptr, and a
    // value already kept under the same pair is replaced. The toUtf8 buffers live only until this
    // statement ends, while the callback runs later from the event loop.
    secret_password_store(
        &SCHEMA, SECRET_COLLECTION_DEFAULT, SECRET_LABEL.toUtf8().constData(), value.toUtf8().constData(), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* call = static_cast<Set*>(data);
            GError* error = nullptr;
            if (secret_password_store_finish(result, &error))
                call->finish({});
            else
                call->fail(error);
        },
        call, "application", m_appId.toUtf8().constData(), "key", key.toUtf8().constData(), nullptr);
    return answer;
}

QFuture<Result<std::optional<QString>>> SecretStore::get(const QString& key)
{
    using Get = Call<Result<std::optional<QString>>>;
    Get* call = Get::begin(std::optional<QString>(), m_failureLogged);
    QFuture<Result<std::optional<QString>>> answer = call->promise.future();
    secret_password_lookup(
        &SCHEMA, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* call = static_cast<Get*>(data);
            GError* error = nullptr;
            gchar* found = secret_password_lookup_finish(result, &error);
            // The error is looked at first because a null result alone is ambiguous: it comes both
            // from a failure and from a key with nothing kept.
            if (error)
                return call->fail(error);
            if (!found)
                return call->finish(std::optional<QString>());  // nothing kept under that key
            // Copied into a QString before libsecret's buffer is released.
            const QString value = QString::fromUtf8(found);
            secret_password_free(found);
            call->finish(std::optional(value));
        },
        call, "application", m_appId.toUtf8().constData(), "key", key.toUtf8().constData(), nullptr);
    return answer;
}

QFuture<Result<>> SecretStore::remove(const QString& key)
{
    using Remove = Call<Result<>>;
    Remove* call = Remove::begin(Result<>(), m_failureLogged);
    QFuture<Result<>> answer = call->promise.future();
    secret_password_clear(
        &SCHEMA, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* call = static_cast<Remove*>(data);
            GError* error = nullptr;
            secret_password_clear_finish(result, &error);  // false without error: there was nothing
            if (error)
                return call->fail(error);
            call->finish({});
        },
        call, "application", m_appId.toUtf8().constData(), "key", key.toUtf8().constData(), nullptr);
    return answer;
}

}  // namespace pendra::shell
