// The syntax error report: where the parse stopped, with the text around that place.
#pragma once

class ScriptScanner;

// Reports a syntax error at the scanner's position: the file name and token line, then
// the read line and the text around the read position with "##" on both sides of the
// character there; the error is then handed on (noticeScriptError). For a text without a
// file name, one line with the script call stack.
void reportSyntaxError(const ScriptScanner& scanner);
