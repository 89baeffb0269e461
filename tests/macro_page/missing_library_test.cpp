// The macro page over a library that a first start could not copy whole (a full disk):
// its folder missing, the folder without its list, or the list without its groups'
// files (an older version copied the list first, file by file). The list is empty; a
// right click on it opens the group list menu all the same, whose New group starts a
// library there and whose Reset groups brings back the factory one.
#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../app/app_fixture.h"
#include "controls/list_box_xi.h"
#include "mainwnd/macro_page.h"
#include "mainwnd/main_input.h"
#include "mainwnd/main_skins.h"
#include "mainwnd/page_state.h"
#include "platform/ini_file.h"
#include "popups/menu_dlg.h"
#include "profile/macro_library.h"
#include "profile/paths.h"

namespace fs = std::filesystem;

namespace {

using apptest::Centre;
using apptest::ClickMain;
using apptest::SpinUntil;

constexpr int kNewGroupRow = 1;
constexpr int kResetGroupsRow = 4;

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// A right click on the list as the window system delivers it: press and release.
void RightClick(CListBoxXI* list, QPoint at) {
  QWidget* view = list->viewport();
  const QPointF global = view->mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(view, &release);
}

// What of the library a first start cut short left in place.
enum class HalfCopy { FolderMissing, ListMissing, GroupFilesMissing };

class HalfCopiedLibraryTest : public apptest::ProgramTest, public ::testing::WithParamInterface<HalfCopy> {
 protected:
  fs::path Library() const { return fs::path(ProgramDir()) / "skins/1_INI_EN/macro"; }

  // Right-clicks the first row's place in the macro list and chooses `row` of the group
  // list menu that must open there.
  static void ChooseFromGroupListMenu(int row) {
    RightClick(g_macroList, QPoint(10, 5));
    auto* menu = qobject_cast<CMenuDlg*>(g_keyMenu.data());
    ASSERT_NE(menu, nullptr) << "no menu opened";
    ASSERT_EQ(menu->Kind(), MenuKindGroupList);
    EXPECT_TRUE(menu->isVisible());
    const QPoint at(5, (row - 1) * menu->Geometry().rowHeight + 2);
    menu->MoveAt(at);
    menu->PressAt(at);
    menu->ReleaseAt(at);
  }
};

}  // namespace

TEST_P(HalfCopiedLibraryTest, TheEmptyListsMenuStartsALibraryAndResetsToTheFactoryOne) {
  switch (GetParam()) {
    case HalfCopy::FolderMissing: fs::remove_all(Library()); break;
    case HalfCopy::ListMissing: fs::remove(Library() / "macroGrp.ini"); break;
    case HalfCopy::GroupFilesMissing:
      for (const auto& [name, bytes] : FilesIn(Library())) {
        if (name != "macroGrp.ini") fs::remove(Library() / name);
      }
      break;
  }
  StartWithMouse();
  ClickMain(Centre(g_mainRects[8]));
  ASSERT_EQ(g_currentPage.load(), kPageMacro);
  ASSERT_TRUE(g_macroList);
  ASSERT_EQ(g_macroList->count(), 0);

  ASSERT_NO_FATAL_FAILURE(ChooseFromGroupListMenu(kNewGroupRow));
  ASSERT_TRUE(SpinUntil([] { return g_groupCount.load() == 1; })) << "New group made no group";
  EXPECT_EQ(g_macroList->count(), 1);
  ini::ClearCache();
  EXPECT_EQ(ini::ReadInt((Library() / "macroGrp.ini").string(), "MACRO_GROUP_NUM", "macGrpNum", 3), 1);
  EXPECT_TRUE(fs::is_regular_file(Library() / (g_groupNames[0] + ".dat")));

  ASSERT_NO_FATAL_FAILURE(ChooseFromGroupListMenu(kResetGroupsRow));
  const fs::path factory = fs::path(ProgramDir()) / "skins/1_INI_EN/macroReset";
  ASSERT_TRUE(SpinUntil([&] { return FilesIn(Library()) == FilesIn(factory); }))
      << "Reset groups did not bring back the factory library";
  ASSERT_TRUE(SpinUntil([] { return g_macroList->count() == g_groupCount.load() && g_groupCount.load() > 0; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, HalfCopiedLibraryTest,
                         ::testing::Values(HalfCopy::FolderMissing, HalfCopy::ListMissing, HalfCopy::GroupFilesMissing),
                         [](const ::testing::TestParamInfo<HalfCopy>& info) {
                           switch (info.param) {
                             case HalfCopy::FolderMissing: return "folder_missing";
                             case HalfCopy::ListMissing: return "list_missing";
                             case HalfCopy::GroupFilesMissing: return "group_files_missing";
                           }
                           return "unknown";
                         });
