// The member's web browser and file manager, started as programs of the desktop.
#pragma once

#include "platform/types.h"

// Opens an "http://" or "https://" address in the member's web browser (other addresses
// are refused with an error). With addToken, an "https://" address on the product's own
// site ("$Net::BaseDomain") carries the member's token ("$Token") as the query field
// "token"; a plain "http://" one never does. The log line shows "..." in the token's place.
// True once the browser was asked to start.
bool openUrlInBrowser(const char* address, bool addToken);

// Pop-up browser window types and attribute bits, as the scripts' constants
// "$PopupBrowserWindowTypes::..." and "$PopupBrowserWindowAttrs::..." number them.
enum class BrowserWindowType : S32 { Child = 1, Overlapping = 2, AppInstance = 4 };
constexpr S32 BrowserWindowVScroll = 1;
// Opens the address in a pop-up browser window of the type; width and height 0 are the main
// window's. The program has no browser window of its own: every type opens the address in
// the member's web browser, without the token; the window asked for shows in the log.
bool openBrowserWindow(const char* address, S32 type, S32 attributes, S32 width, S32 height);
// Opens an existing folder in the member's file manager; false for anything else.
bool openFolderInExplorer(const char* path);
