#pragma once
// What a list model told its views, for tests that a change touched only what it had to: rows
// made, removed, moved or all reset, and the roles named by every data change. The model is also
// checked against the rules of item models for as long as this watches it.

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSet>

namespace support {

struct ModelChanges {
    explicit ModelChanges(QAbstractItemModel* model)
        : tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        const auto structural = [this] { ++rowsMadeOrGone; };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, structural);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, structural);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, model, structural);
        QObject::connect(model, &QAbstractItemModel::modelReset, model, structural);
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex&, const QModelIndex&, const QList<int>& changed) {
                             ++dataChanges;
                             roles.unite(QSet<int>(changed.begin(), changed.end()));
                         });
    }

    void clear()
    {
        rowsMadeOrGone = dataChanges = 0;
        roles.clear();
    }

    QAbstractItemModelTester tester;
    int rowsMadeOrGone = 0;
    int dataChanges = 0;
    QSet<int> roles;
};

// Every item of the scene under `root`, the delegates of views included (they are no QObject
// children of the window).
inline QList<QQuickItem*> itemsUnder(QQuickItem* root)
{
    QList<QQuickItem*> items;
    for (QQuickItem* child : root->childItems())
        items << child << itemsUnder(child);
    return items;
}

// The first object of this type held by an item under `root`.
template <class T>
T* objectUnder(QQuickItem* root)
{
    for (QQuickItem* item : QList<QQuickItem*>{root} + itemsUnder(root))
        if (T* found = item->findChild<T*>(QString(), Qt::FindDirectChildrenOnly))
            return found;
    return nullptr;
}

}  // namespace support
