#pragma once
// A list model over value rows, for views whose rows come from a pure content function. A new
// list of rows is diffed against the shown one by each row's key: rows that stay keep their
// delegates and are told only which roles changed, so a figure that moves every second never
// rebuilds a row, and a slider being dragged in one is never recreated.

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QSet>
#include <algorithm>
#include <vector>

namespace pendra {

class RowListBase : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

signals:
    void countChanged();
};

// `Row` is a value type; a subclass names its roles and says what a role reads and what makes
// two rows the same row.
template <class Row>
class RowList : public RowListBase {
public:
    using RowListBase::RowListBase;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return value(m_rows[std::size_t(index.row())], role);
    }

    const std::vector<Row>& rows() const { return m_rows; }

    void setRows(std::vector<Row> next)
    {
        const int before = int(m_rows.size());
        const QList<int> roles = roleNames().keys();
        removeRowsMissingFrom(next);
        for (int i = 0; i < int(next.size()); ++i) {
            Row& wanted = next[std::size_t(i)];
            const int at = find(key(wanted), i);
            if (at < 0) {
                beginInsertRows({}, i, i);
                m_rows.insert(m_rows.begin() + i, std::move(wanted));
                endInsertRows();
                continue;
            }
            if (at != i) {
                beginMoveRows({}, at, at, {}, i);
                std::rotate(m_rows.begin() + i, m_rows.begin() + at, m_rows.begin() + at + 1);
                endMoveRows();
            }
            const QList<int> changed = changedRoles(m_rows[std::size_t(i)], wanted, roles);
            if (!changed.isEmpty()) {
                m_rows[std::size_t(i)] = std::move(wanted);
                emit dataChanged(index(i), index(i), changed);
            }
        }
        // What is left past the new rows repeats a key that the new rows hold fewer times.
        if (m_rows.size() > next.size()) {
            beginRemoveRows({}, int(next.size()), int(m_rows.size()) - 1);
            m_rows.resize(next.size());
            endRemoveRows();
        }
        if (int(m_rows.size()) != before)
            emit countChanged();
    }

protected:
    virtual QVariant value(const Row& row, int role) const = 0;
    // Rows with the same key are the same row, shown by the same delegate.
    virtual QString key(const Row& row) const = 0;

private:
    // Where the row of that key is, from `from` on: most often right there (rows keep their order
    // from one list to the next), so a list is diffed in one pass.
    int find(const QString& wanted, int from) const
    {
        if (from < int(m_rows.size()) && key(m_rows[std::size_t(from)]) == wanted)
            return from;
        for (int i = from + 1; i < int(m_rows.size()); ++i)
            if (key(m_rows[std::size_t(i)]) == wanted)
                return i;
        return -1;
    }

    void removeRowsMissingFrom(const std::vector<Row>& next)
    {
        QSet<QString> kept;
        for (const Row& row : next)
            kept.insert(key(row));
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (kept.contains(key(m_rows[std::size_t(i)])))
                continue;
            int first = i;  // a run of missing rows goes at once
            while (first > 0 && !kept.contains(key(m_rows[std::size_t(first - 1)])))
                --first;
            beginRemoveRows({}, first, i);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
            endRemoveRows();
            i = first;
        }
    }

    QList<int> changedRoles(const Row& shown, const Row& next, const QList<int>& roles) const
    {
        QList<int> changed;
        for (const int role : roles)
            if (value(shown, role) != value(next, role))
                changed << role;
        std::sort(changed.begin(), changed.end());
        return changed;
    }

    std::vector<Row> m_rows;
};

}  // namespace pendra
