#pragma once

// A setup run against a server whose mail agent has a single profile, walked
// to the folders page with the folders loaded: the store of the one mail
// profile is the tree's only top item.

#include "orvane/wizard/qt/TWIZ_CPPageFolders.h"
#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace orvane::wizard {

inline void showFoldersOfTheOneProfile(TWIZ_CPropertySheet& sheet, QTreeWidgetItem*& store) {
    // One mail profile: no page to choose one.
    ASSERT_FALSE(sheet.model().hasPage(WizardPage::kProfile));
    sheet.show();
    sheet.next();
    ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kFolders));
    TWIZ_CPPageFolders& folders = *sheet.foldersPage();
    folders.loadFolders();
    QTreeWidget* tree = folders.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    store = tree->topLevelItem(0);
}

} // namespace orvane::wizard
