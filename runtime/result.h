#pragma once
// What an operation that can fail gives back: its value, or why it failed, in words for the log
// or the user. Ignoring it is a compile warning.
//
//     Result<QString> name = socketName();
//     if (!name)
//         log(name.why());
//
// A function returns `Failure{"why"}` for any Result, and its value (or `{}` for Result<>) when
// it succeeded; a failure passes on as it is (`return result.failure();`).

#include <QString>
#include <optional>
#include <utility>

namespace pendra {

struct Failure {
    // Where a caller tells failures apart; most are only their words.
    enum class Kind {
        Other,
        Desktop,         // the desktop's own words (a socket, a wait), not meant for the user
        OutcomeUnknown,  // a request that must not go twice went out, and no answer came back
    };
    QString why;
    Kind kind = Kind::Other;
    QString code = {};  // the error code that a peer named (the server's, the sign-in's)
    int status = 0;     // the HTTP status of a server's error answer
};

template <class T = void>
class [[nodiscard]] Result {
public:
    // Implicit, so that `return value;` and `return Failure{…};` read as they should.
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Failure failure)
        : m_failure(std::move(failure))
    {
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    T& operator*() & { return *m_value; }
    const T* operator->() const { return &*m_value; }
    // Empty when it succeeded.
    const QString& why() const { return m_failure.why; }
    const Failure& failure() const { return m_failure; }

private:
    std::optional<T> m_value;
    Failure m_failure;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure)
        : m_failed(true)
        , m_failure(std::move(failure))
    {
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& why() const { return m_failure.why; }
    const Failure& failure() const { return m_failure; }

private:
    bool m_failed = false;
    Failure m_failure;
};

}  // namespace pendra
