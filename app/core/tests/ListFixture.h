#pragma once

#include "LegendTestSupport.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>

namespace orvane::app::testing {

// A list of one kind wired to a fake pane, view and measurer.
template <class List> class ListFixture : public ::testing::Test {
protected:
    ListFixture() {
        list.setPane(&pane);
        list.setView(&view);
        list.setFrame(&frame);
        list.setMeasurer(&measurer);
        list.initializeList();
    }

    // Adds the nouns and refills, as a pane does with a first part.
    void show(const std::vector<vestrel::Ref<BaseNoun>>& nouns) {
        for (const auto& noun : nouns) {
            list.addNoun(noun.get());
        }
        list.refill(false);
    }

    // The names of the rows from the top.
    std::vector<std::u16string> rowNames() const {
        std::vector<std::u16string> names;
        for (int row = 0; row < list.rowCount(); ++row) {
            names.push_back(list.itemOfRow(row)->noun()->getName());
        }
        return names;
    }
    std::vector<int> selectedRows() const {
        std::vector<int> rows;
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.isRowSelected(row)) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    Point inRow(int row, int x = 200) const { return Point{x, list.rowRect(row).top + 8}; }

    vestrel::ReleasePool pool;
    CollectingReporter reporter;
    FakePane pane;
    FakeFrame frame;
    RecordingView view;
    FixedPitchMeasurer measurer;
    List list;
};

} // namespace orvane::app::testing
