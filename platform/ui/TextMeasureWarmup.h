#pragma once
// The first text measured in a process pays for the font set-up: the font configuration,
// the font files and their tables. prepareTextMeasuring() does that work on a thread of its
// own and hands the prepared measuring context to the main thread, which waits for it only
// if it measures before it is ready. Call it once, early (the app's main does, before the
// launch); without it the main thread prepares the context on first use, as before.
// With a record file, the fonts laid out in this process are written there and the fonts
// recorded by the previous start (or, on a first start, those of the shipped record) are
// loaded on that thread too. A record line is "weight size" (Pango weight, absolute size in
// Pango units), optionally followed by "WxH": that font is loaded only on a screen of that
// size in points (the shipped record names the sizes each phone's pages scale to).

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

}  // namespace platform::ui
