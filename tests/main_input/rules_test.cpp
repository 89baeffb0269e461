// The rules of the page controls that need no window: sliders, DPI level and colour
// cycle toggles, menu placement, the left-click guard of the button menu.
#include <gtest/gtest.h>

#include <climits>

#include "mainwnd/main_input.h"
#include "profile/dpi_levels.h"
#include "profile/settings.h"

namespace {

struct SliderCase {
  int x;
  int n;
  int expected;
};

class SliderValueTest : public ::testing::TestWithParam<SliderCase> {};

// The slider starts at 100 and is 110 wide, so n = 11 gives 10 pixels per step. The step is the
// offset divided by that width, rounded half up: x = 115 is 15 pixels in, 1.5 steps, giving 2,
// while 114 gives 1. Positions left of the slider hold at 1 and positions past it hold at 11; n of
// 0 or 1 gives 1.
TEST_P(SliderValueTest, StepUnderThePointer) {
  const SkinRect slider{100, 10, 110, 8};  // 11 steps of 10 pixels
  EXPECT_EQ(SliderValueFromOffset(GetParam().x, 12, slider, GetParam().n), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Offsets, SliderValueTest,
                         ::testing::Values(SliderCase{0, 11, 1}, SliderCase{100, 11, 1}, SliderCase{109, 11, 1},
                                           SliderCase{110, 11, 1}, SliderCase{114, 11, 1}, SliderCase{115, 11, 2},
                                           SliderCase{154, 11, 5}, SliderCase{155, 11, 6},
                                           SliderCase{205, 11, 11}, SliderCase{500, 11, 11},
                                           SliderCase{150, 0, 1}, SliderCase{150, 1, 1}));

// Pairs of description and pattern, separated by "|" and ended by "||", become descriptions
// followed by their pattern in parentheses, joined by ";;". A description that already shows its
// pattern is kept as it is, and empty input gives empty output.
TEST(FileDialogFilter, ADescriptionThatShowsItsPatternStandsAsItIs) {
  EXPECT_EQ(FileDialogFilter("All Files(*.ini)|*.ini||"), "All Files(*.ini)");
  EXPECT_EQ(FileDialogFilter("Settings|*.ini||"), "Settings (*.ini)");
  EXPECT_EQ(FileDialogFilter("Groups (*.dat)|*.dat|Macros|*.sdat||"), "Groups (*.dat);;Macros (*.sdat)");
  EXPECT_EQ(FileDialogFilter(""), "");
}

// A zero-width slider with 17 steps still gives step 1.
TEST(SliderValue, EmptyRectangleGivesTheFirstStep) {
  EXPECT_EQ(SliderValueFromOffset(50, 0, SkinRect{10, 0, 0, 0}, 17), 1);
}

// The DPI value is stored as the step minus one in the slot of the current level, and a level of
// 40 is held to the last slot, 5. Fire time gives 8 for step 1 and 9 for step 9. LED brightness
// runs backwards as 7 minus the step, LED speed is the step minus one, and pointer and wheel speed
// are the step itself.
TEST(SliderStore, EachModeStoresItsOwnRule) {
  ClearSettingsTables();
  g_dpiLevel = 2;
  StoreSliderValue(kDragDpiValue, 1);
  EXPECT_EQ(g_dpiSetValue[2], 0);
  StoreSliderValue(kDragDpiValue, 17);
  EXPECT_EQ(g_dpiSetValue[2], 16);
  g_dpiLevel = 40;  // out of range: bounded, nothing written outside the table
  StoreSliderValue(kDragDpiValue, 5);
  EXPECT_EQ(g_dpiSetValue[5], 4);

  StoreSliderValue(kDragFireTime, 1);
  EXPECT_EQ(g_fireTime.load(), 8);
  StoreSliderValue(kDragFireTime, 9);
  EXPECT_EQ(g_fireTime.load(), 9);
  StoreSliderValue(kDragLedBright, 1);
  EXPECT_EQ(g_ledBright.load(), 6);
  StoreSliderValue(kDragLedBright, 7);
  EXPECT_EQ(g_ledBright.load(), 0);
  StoreSliderValue(kDragLedSpeed, 6);
  EXPECT_EQ(g_ledSpeed.load(), 5);
  StoreSliderValue(kDragPointerSpeed, 11);
  StoreSliderValue(kDragWheelSpeed, 3);
  EXPECT_EQ(g_dpiSpeed.load(), 11);
  EXPECT_EQ(g_wheelSpeed.load(), 3);
  ClearSettingsTables();
}

// Level 3 is disabled, and 0 is the only enabled level left, so the current level moves there.
// Disabling 0 as the sole enabled level is refused. Once 4 is enabled, disabling 0 sends the
// current level up to 4.
TEST(DpiToggle, DisablingMovesTheCurrentLevelAndKeepsOneEnabled) {
  ClearSettingsTables();
  g_dpiSetEnable = {1, 0, 0, 1, 0, 0};
  g_dpiLevel = 3;
  ToggleDpiLevelEnable(3);  // second to last: disabled, current steps round to 0
  EXPECT_EQ(g_dpiSetEnable[3], 0);
  EXPECT_EQ(g_dpiLevel.load(), 0);
  ToggleDpiLevelEnable(0);  // the only one and current: stays
  EXPECT_EQ(g_dpiSetEnable[0], 1);
  EXPECT_EQ(g_dpiLevel.load(), 0);
  ToggleDpiLevelEnable(4);  // a disabled one: only enabled
  EXPECT_EQ(g_dpiSetEnable[4], 1);
  EXPECT_EQ(g_dpiLevel.load(), 0);
  ToggleDpiLevelEnable(0);  // now another is enabled: current moves upward to 4
  EXPECT_EQ(g_dpiSetEnable[0], 0);
  EXPECT_EQ(g_dpiLevel.load(), 4);
  ToggleDpiLevelEnable(9);  // outside the levels: nothing
  ClearSettingsTables();
}

// The start is reduced into 0..5 with a remainder that is never negative, and the search begins at
// the level after it. INT_MAX leaves 1 and INT_MIN leaves 4. With nothing enabled the result is
// -1, and a sole enabled level is found by coming round to itself.
TEST(DpiToggle, NextEnabledLevelCountsRoundTheSixFromAnyNumber) {
  const DpiEnables enabled{0, 0, 0, 1, 0, 1};
  EXPECT_EQ(NextEnabledDpiLevel(3, enabled), 5);
  EXPECT_EQ(NextEnabledDpiLevel(5, enabled), 3);   // round from 5 to 0
  EXPECT_EQ(NextEnabledDpiLevel(-1, enabled), 3);  // -1 is 5
  EXPECT_EQ(NextEnabledDpiLevel(-2, enabled), 5);  // -2 is 4
  EXPECT_EQ(NextEnabledDpiLevel(-9, enabled), 5);  // -9 is 3
  EXPECT_EQ(NextEnabledDpiLevel(6, enabled), 3);
  EXPECT_EQ(NextEnabledDpiLevel(INT_MAX, enabled), 3);  // 1
  EXPECT_EQ(NextEnabledDpiLevel(INT_MIN, enabled), 5);  // 4
  EXPECT_EQ(NextEnabledDpiLevel(INT_MIN, DpiEnables{}), -1);
  EXPECT_EQ(NextEnabledDpiLevel(-3, DpiEnables{0, 0, 0, 1, 0, 0}), 3);  // ends with itself
}

// Disabling one of two enabled colours works, but the last one stays enabled. Indices -1 and 7 lie
// outside the seven entries, and the test only needs those calls to return.
TEST(CycleColorToggle, NeverDisablesTheLastColour) {
  g_cycColorEnable = {0, 0, 1, 0, 0, 0, 1};
  ToggleCycleColor(2);
  EXPECT_EQ(g_cycColorEnable[2], 0);
  ToggleCycleColor(6);
  EXPECT_EQ(g_cycColorEnable[6], 1);
  ToggleCycleColor(0);
  EXPECT_EQ(g_cycColorEnable[0], 1);
  ToggleCycleColor(-1);
  ToggleCycleColor(7);
  g_cycColorEnable = {};
}

// The entry's bottom row is 519, so the menu below it starts at 520. A 200 high menu ends at 720
// and fits within 800. A 300 high menu would pass 800, so it goes above and starts at 500 - 300 =
// 200. A 280 high menu ends exactly at 800 and stays below.
TEST(ButtonMenuPlacement, BelowTheEntryOrAboveWhenItWouldLeaveTheScreen) {
  const QRect entry(100, 500, 80, 20);
  EXPECT_EQ(PlaceButtonMenu(entry, 200, 800), QRect(101, 520, 81, 200));
  EXPECT_EQ(PlaceButtonMenu(entry, 300, 800), QRect(101, 200, 81, 300));
  EXPECT_EQ(PlaceButtonMenu(entry, 280, 800), QRect(101, 520, 81, 280));  // exactly fits
}

// In profile 1 only key 0 holds function 1, so its menu is refused while key 1's is allowed. Once
// key 4 also holds function 1, key 0 is allowed. Index 6 equals the key count and is refused.
TEST(ButtonMenuGuard, TheOnlyLeftClickKeepsItsFunction) {
  ClearSettingsTables();
  g_keyCount = 6;
  g_currentProfile = 1;
  g_keyFunc[1] = {1, 2, 3, 0, 0, 0};
  EXPECT_FALSE(ButtonMenuAllowed(0));
  EXPECT_TRUE(ButtonMenuAllowed(1));
  g_keyFunc[1][4] = 1;
  EXPECT_TRUE(ButtonMenuAllowed(0));
  // With no left click at all every button can still be given one.
  g_keyFunc[1] = {};
  EXPECT_TRUE(ButtonMenuAllowed(2));
  EXPECT_FALSE(ButtonMenuAllowed(6));  // beyond the key count
  ClearSettingsTables();
}

TEST(Digits, OnlyNonEmptyDecimalText) {
  EXPECT_TRUE(IsAllDigits("0"));
  EXPECT_TRUE(IsAllDigits("12345"));
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_FALSE(IsAllDigits("12a"));
  EXPECT_FALSE(IsAllDigits("-1"));
  EXPECT_FALSE(IsAllDigits(" 1"));
}

}  // namespace
