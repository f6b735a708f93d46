#pragma once
// Controls as desktop accessibility tools see them: found by role and name, pressed as they press them.

#include <QAccessible>
#include <QWindow>
#include <QtTest/QtTest>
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

// A right click in the row of the index-th button of that name, at x = 80 of the window (left of
// the row's controls): where a row's menu opens.
inline bool rightClickRowOf(QWindow* window, const QString& button, int index = 0)
{
    const auto found = findAccessible(window, button);
    if (int(found.size()) <= index)
        return false;
    const QRect r = found[std::size_t(index)]->rect();
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(80, r.center().y() - window->y()));
    return true;
}

}  // namespace support
