#pragma once
// What an operation that can fail gives back: its value, or why it failed, in words for the log
// or the user. Ignoring it is a compile warning.
//
//     Result<QString> name = socketName();
//     if (!name)
//         log(name.why());
//
// A function returns `Failure{"why"}` for any Result, and its value (or `{}` for Result<>) when
// it succeeded.

#include <QString>
#include <optional>
#include <utility>

namespace pendra {

struct Failure {
    QString why;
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
        : m_why(std::move(failure.why))
    {
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    const T* operator->() const { return &*m_value; }
    // Empty when it succeeded.
    const QString& why() const { return m_why; }

private:
    std::optional<T> m_value;
    QString m_why;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure)
        : m_failed(true)
        , m_why(std::move(failure.why))
    {
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& why() const { return m_why; }

private:
    bool m_failed = false;
    QString m_why;
};

}  // namespace pendra
