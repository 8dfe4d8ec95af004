// The member's web browser and file manager, started as programs of the desktop.
#pragma once

// Opens an "http://" or "https://" address in the member's web browser (other addresses
// are refused with an error). With addToken, an "https://" address on the product's own
// site ("$Net::BaseDomain") carries the member's token ("$Token") as the query field
// "token"; a plain "http://" one never does. The log line shows "..." in the token's place.
// True once the browser was asked to start.
bool openUrlInBrowser(const char* address, bool addToken);
// Opens an existing folder in the member's file manager; false for anything else.
bool openFolderInExplorer(const char* path);
