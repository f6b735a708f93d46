#include "window_id.h"

#include <QMetaEnum>

namespace pendra {

// The enum's key in lower case: "Main" is "main".
QString windowLabel(WindowId id)
{
    return QString::fromLatin1(QMetaEnum::fromType<WindowId>().valueToKey(int(id))).toLower();
}

std::optional<WindowId> windowFromLabel(const QString& label)
{
    const QMetaEnum ids = QMetaEnum::fromType<WindowId>();
    for (int i = 0; i < ids.keyCount(); ++i)
        if (label == QString::fromLatin1(ids.key(i)).toLower())
            return WindowId(ids.value(i));
    return std::nullopt;
}

}  // namespace pendra
