#pragma once
// A list model over value rows, for views whose rows come from a pure content function. A new
// list of rows is diffed against the shown one by each row's key: rows that stay keep their
// delegates and are told only which roles changed, so a figure that moves every second never
// rebuilds a row, and a slider being dragged in one is never recreated.

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <optional>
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
        // Rows mostly keep their order from one list to the next (every tick): each is found at
        // its own place until the first that is not, and only then are the rest looked up by key.
        std::optional<ShownPlaces> places;
        for (int i = 0; i < int(next.size()); ++i) {
            Row& wanted = next[std::size_t(i)];
            int at = i;
            if (places || i >= int(m_rows.size()) || key(m_rows[std::size_t(i)]) != key(wanted)) {
                if (!places)
                    places.emplace(*this, i);
                at = places->take(key(wanted), i);
            }
            if (at < 0) {
                // New rows that follow one another go in at once: a first list of 10,000 is one
                // insertion, not 10,000.
                int end = i + 1;
                while (end < int(next.size()) && !places->holds(key(next[std::size_t(end)])))
                    ++end;
                beginInsertRows({}, i, end - 1);
                m_rows.insert(m_rows.begin() + i, std::make_move_iterator(next.begin() + i),
                              std::make_move_iterator(next.begin() + end));
                endInsertRows();
                i = end - 1;
                continue;
            }
            if (at != i) {
                beginMoveRows({}, at, at, {}, i);
                std::rotate(m_rows.begin() + i, m_rows.begin() + at, m_rows.begin() + at + 1);
                endMoveRows();
            }
            // The new row is kept even when every role reads the same: what it refers to may be
            // newer (a row sharing the history it reads must let the old history go).
            const QList<int> changed = changedRoles(m_rows[std::size_t(i)], wanted, roles);
            m_rows[std::size_t(i)] = std::move(wanted);
            if (!changed.isEmpty())
                emit dataChanged(index(i), index(i), changed);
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
    // Where the shown rows are while a new list is laid over them, from the first row that was not
    // at its own place. Rows before the one being placed are done; the shown rows not yet placed
    // follow in their old order. So a row's place is the number of rows placed plus the unplaced
    // rows that were before it (a Fenwick tree over the old order counts those): a reorder of n
    // rows costs n log n, not n² key comparisons.
    class ShownPlaces {
    public:
        // Over the shown rows from `from` on, none of them placed yet.
        ShownPlaces(const RowList& list, int from)
            : m_sameKeyAfter(list.m_rows.size() - std::size_t(from), -1)
            , m_unplacedBefore(m_sameKeyAfter.size() + 1, 0)
        {
            for (int old = int(m_sameKeyAfter.size()) - 1; old >= 0; --old) {
                int& first = m_firstByKey[list.key(list.m_rows[std::size_t(from + old)])];
                m_sameKeyAfter[std::size_t(old)] = first - 1;  // 0, a new key: -1, none after
                first = old + 1;
            }
            // Every row starts unplaced: each tree node counts the span it covers.
            for (std::size_t node = 1; node < m_unplacedBefore.size(); ++node) {
                m_unplacedBefore[node] += 1;
                if (const std::size_t parent = node + (node & -node); parent < m_unplacedBefore.size())
                    m_unplacedBefore[parent] += m_unplacedBefore[node];
            }
        }

        // Whether an unplaced row has that key.
        bool holds(const QString& key) const
        {
            const auto first = m_firstByKey.find(key);
            return first != m_firstByKey.end() && *first != 0;
        }

        // The place of the first unplaced row of that key, now that `placed` rows are done, and
        // that row marked placed; -1 when no unplaced row has it.
        int take(const QString& key, int placed)
        {
            const auto first = m_firstByKey.find(key);
            if (first == m_firstByKey.end() || *first == 0)
                return -1;
            const int old = *first - 1;
            *first = m_sameKeyAfter[std::size_t(old)] + 1;
            const int at = placed + unplacedBefore(old);
            for (std::size_t node = std::size_t(old) + 1; node < m_unplacedBefore.size(); node += node & -node)
                m_unplacedBefore[node] -= 1;
            return at;
        }

    private:
        int unplacedBefore(int old) const
        {
            int count = 0;
            for (std::size_t node = std::size_t(old); node > 0; node -= node & -node)
                count += m_unplacedBefore[node];
            return count;
        }

        // The first unplaced row of each key, by its old place plus one (0: none left), and the
        // next row of the same key after each: the rows of one key in their old order.
        QHash<QString, int> m_firstByKey;
        std::vector<int> m_sameKeyAfter;
        std::vector<int> m_unplacedBefore;
    };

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
