#pragma once
// The count of running older-protocol transports behind the status bar's network-activity
// indicator. Changed on the main thread only; the indicator is visible exactly while the
// count is above 0.

// Adds 1.
void QVNetworkActivityIndicatorStarted();
// Subtracts 1, never below 0.
void QVNetworkActivityIndicatorStop();
// Shows the indicator when the count is above 0 (on the main thread).
void updateNetworkActivityIndicator();
// The current count (sharedNetTaskCount).
long QVSharedNetTaskCount();
