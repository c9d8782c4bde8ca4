#pragma once
// Table tests: ForEachRow runs a test body once for every row of a table, under a trace that
// names the row (its Name member, or else its number), so that a failed check names its row, a
// row that raises is reported with its name, and the rows after it still run.
#include <exception>
#include <string>

#include <gtest/gtest.h>

template <class Rows, class Body>
void ForEachRow(const Rows& rows, Body body)
{
    std::size_t index = 0;
    for (const auto& row : rows) {
        std::string name = "row " + std::to_string(index++);
        if constexpr (requires { std::string(row.Name); })
            name += " (" + std::string(row.Name) + ")";
        SCOPED_TRACE(name);
        try {
            body(row);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "raised: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "raised an exception that is no std::exception";
        }
    }
}
