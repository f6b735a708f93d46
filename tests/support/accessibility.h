#pragma once
// Controls as desktop accessibility tools see them: found by role and name, pressed as they press them.

#include <QAccessible>
#include <QWindow>
#include <functional>
#include <vector>

namespace support {

// The shown controls of the window with this role and name, in the order of the tree.
inline std::vector<QAccessibleInterface*> findAccessible(QWindow* window, const QString& name,
                                                         QAccessible::Role role = QAccessible::Button)
{
    std::vector<QAccessibleInterface*> found;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node || node->state().invisible)
            return;
        if (node->role() == role && node->text(QAccessible::Name) == name)
            found.push_back(node);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(window));
    return found;
}

// Presses the index-th such control; false when there is none to press.
inline bool press(QWindow* window, const QString& name, int index = 0, QAccessible::Role role = QAccessible::Button)
{
    const auto found = findAccessible(window, name, role);
    if (int(found.size()) <= index || !found[std::size_t(index)]->actionInterface())
        return false;
    found[std::size_t(index)]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

}  // namespace support
