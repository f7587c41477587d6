#pragma once
// The first text measured in a process pays for the font set-up: the font configuration,
// the font files and their tables. prepareTextMeasuring() does that work on a thread of its
// own: the font configuration, then the launch's fonts, one at a time; then it hands the
// context over and posts the tasks that waited for that (postWhenTextMeasuringReady: the
// application's launch does, so the main loop never sleeps on the fonts). A measurement
// before that waits for it. The fonts not yet loaded are loaded on the main loop
// afterwards, one task each; without a record the system font's usual weights stand in
// for them. Call it once, early (the app's main does, before the launch);
// without it the main thread prepares the context on first use, as before.
// With a record file, the fonts laid out in this process are written there in the order
// they were first used, after a line "launch N" once noteLaunchEnded() says how many the
// launch used; the fonts recorded by the previous start (or, on a first start, those of the
// shipped record; all of them count as the launch's when it has no such line) are loaded in
// that order. A font line is "weight size" (Pango weight, absolute size in Pango units),
// optionally followed by "WxH": that font is loaded only on a screen of that size in points
// (the shipped record names the sizes each phone's pages scale to). A start writes every
// line with its screen's size; the app's own record stands only for the screen it was
// written on, the shipped one for any other. Called again on another screen in the same
// process (a host that swaps the phone), it prepares the context afresh for that screen.

#include <cstddef>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

void prepareTextMeasuring(const std::string& fontsRecordPath = {},
                          const std::string& shippedRecordPath = {});

// The fonts of a record to load on a screen of that size, in the record's order; damaged
// lines and lines of other screens are skipped.
std::vector<std::pair<int, int>> recordedFonts(const std::string& record, Size screen);

// What a start on the screen loads from its own record and the shipped one (either may be
// absent): the fonts, in order, and how many of the first are the launch's (loaded before
// it runs).
struct FontsToLoad {
    std::vector<std::pair<int, int>> fonts;
    std::size_t launchCount = 0;
};
FontsToLoad fontsToLoad(const std::optional<std::string>& ownRecord,
                        const std::optional<std::string>& shippedRecord, Size screen);

// The later fonts whose files are opened ahead, while the launch's fonts load, on a thread
// and in a context of their own: the first of each weight no launch font has. A weight has
// a file of its own, and opening a large CJK file takes a frame's time on the main loop
// (more when it is not in memory yet); the open file then serves every context.
std::vector<std::pair<int, int>> fontsOpenedAhead(const FontsToLoad& load);

// Main thread. Whether text can be measured without waiting: nothing is being prepared, or
// the launch's fonts are loaded.
bool textMeasuringReady();
// Main thread. Posts the task to the main loop once text can be measured without waiting:
// at once when it can, else from the preparing thread when the launch's fonts are loaded.
void postWhenTextMeasuringReady(std::function<void()> task, const char* label,
                                std::source_location where = std::source_location::current());

// For hosts that drive the loop: blocks (in no task) until textMeasuringReady(), the tasks
// of postWhenTextMeasuringReady() then queued; false after timeoutSeconds.
bool waitUntilTextMeasuringReady(double timeoutSeconds);

// The first screen is laid out (the application calls it in a task it posts at the end of
// its launch, after the selected tab's build): the fonts used so far are the ones the next
// start loads before its launch runs. Once per process.
void noteLaunchEnded();

// Tests: runs on the preparing thread after each font it loads (outside its lock; after
// the hand-over for the last of the launch's), so a test can hold that thread. Set it
// before prepareTextMeasuring().
void setTextMeasuringWarmupHook(std::function<void()> afterFont);

}  // namespace platform::ui
