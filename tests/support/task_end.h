#pragma once
// Running a task to its end in a test, with the event loop turning meanwhile. QCoro::waitFor
// needs a result that can be made empty first, which a Result cannot.

#include <QEventLoop>
#include <optional>
#include <type_traits>

#include <QCoro/QCoroTask>

namespace support {

template <typename T>
T endOf(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto wrapper = [&]() -> QCoro::Task<> {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            result = co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done)
        loop.exec();
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

}  // namespace support
