// Message boxes. Without a display the text is logged and the box answers at once: an
// information box returns, OK/Cancel answers OK (the answer that lets the program go on)
// and Retry/Cancel, used for assertions, answers Cancel.
#pragma once

void showInfoMessageBox(const char* title, const char* text);
bool askOkCancel(const char* title, const char* text);
bool askRetryCancel(const char* title, const char* text);
