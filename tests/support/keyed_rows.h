#pragma once
// A row list over rows that are only a key and a number, for the tests and the benchmark of the
// row lists' diff.

#include <vector>

#include "row_list.h"

namespace support {

struct KeyedRow {
    QString key;
    int value = 0;
};

class KeyedRows : public pendra::RowList<KeyedRow> {
public:
    enum Role { ValueRole = Qt::UserRole + 1 };
    QHash<int, QByteArray> roleNames() const override { return {{ValueRole, "value"}}; }

protected:
    QVariant value(const KeyedRow& row, int role) const override { return role == ValueRole ? row.value : QVariant(); }
    QString key(const KeyedRow& row) const override { return row.key; }
};

}  // namespace support
