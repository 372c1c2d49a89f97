#pragma once

#include <QString>

#include <vector>

namespace savdix {

// A stored row that could not be read as its record.
struct RowError {
    QString rowId;    // the row's id when it could be read, else its position ("#3")
    QString message;  // what was wrong with it

    bool operator==(const RowError&) const = default;
};

// The records of a query as screens receive them: every row that could be read, in query
// order, and one error per row that could not. A damaged row never hides the others and is
// never thrown while a list paints.
template <typename T>
struct RecordList {
    std::vector<T> records;
    std::vector<RowError> errors;

    bool complete() const { return errors.empty(); }
    bool operator==(const RecordList&) const = default;
};

}  // namespace savdix
