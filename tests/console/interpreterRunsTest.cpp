// Locals read, combined, compared and stored in loops give the same values whether the
// interpreter takes their instructions in one step (locals found in their slots) or one by
// one (locals of a frame a native asked by name, past the slots' first 32, or named in the
// middle of the call); the stop flag and undefined-variable warnings still reach such
// loops. Natives and eval see the locals a call holds in slots by their names.
#include "console/codeBlock.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/opcodes.h"
#include "console/scriptEvalState.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "platform/gameInterface.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// How the call frame of a case's function holds its locals.
enum class FrameForm {
    Slots, // every local in its slot, the frame never asked by name
    Named, // a native asks the frame by name first: every local is then found by name
    Many,  // 40 locals named first, so the body's own ones take the slots past 32
};

// A function of the body in that form. Most bodies run their statements twice: the first
// store of a local finds or makes it, and later ones find it in its slot.
std::string runAsFunction(const std::string& name, const std::string& body, FrameForm form) {
    std::string prefix;
    if (form == FrameForm::Named) {
        prefix = "isDefined(\"%loopRunsNone\"); ";
    }
    for (U32 i = 0; form == FrameForm::Many && i < 40; ++i) {
        prefix += "%pad" + std::to_string(i) + " = 0; ";
    }
    run("function " + name + "() { " + prefix + body + " }");
    return run("return " + name + "();");
}

} // namespace

ConsoleFunction(loopRunsStop, void, 1, 1, "") {
    GameInterface::get()->requestScriptStop();
}

TEST(InterpreterRuns, LocalsInSlotsGiveWhatLookupsGive) {
    struct Case {
        const char* body;
        const char* value;
    };
    const Case cases[] = {
        // loops, increments and float sums
        {"%s = 0; for (%i = 0; %i < 10; %i++) %s = (%s + %i) % 7; return %s SPC %i;", "3 10"},
        {"%s = 0; for (%i = 0; %i < 1; %i += 0.1) %s++; return %s SPC %i;", "10 1"},
        {"%s = 0; for (%i = 10; %i > 0; %i -= 3) %s = %s @ %i; return %s SPC %i;", "010741 -2"},
        {"for (%turn = 0; %turn < 2; %turn++) { %x = 1; for (%i = 0; %i < 6; %i++) %x *= 1.5; %y = "
         "100; %y /= 8; } return %x SPC %y;",
         "11.3906 12.5"},
        // comparisons of a local with a constant, with another local, with NaN
        {"%a = 2; %b = 3; %t = \"\"; if (%a < 3) %t = %t @ 1; if (3 < %a) %t = %t @ 2; if (%a <= "
         "%b) %t = %t @ 3; if (%b >= %a) %t = %t @ 4; if (%a == 2) %t = %t @ 5; if (%a != %b) %t = "
         "%t @ 6; if (%b > %a) %t = %t @ 7; if (%a > %b) %t = %t @ 8; return %t;",
         "134567"},
        {"%n = 0 / 0; %t = \"\"; if (%n == %n) %t = %t @ 1; if (%n != %n) %t = %t @ 2; if (%n < 1) "
         "%t = %t @ 3; if (%n >= 1) %t = %t @ 4; return %t SPC %n;",
         "2 nan"},
        // division by zero, overflow to infinity, signed zero, large and inexact numbers
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 5; %z = 0; %b = %a / %z; %c = -%a; %d = %c / "
         "%z; %e = %z / %z; } return %b SPC %d SPC %e;",
         "inf -inf nan"},
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 1e30; %b = %a * %a; %c = -%b; %d = %a * 1e20; "
         "} return %b SPC %c SPC %d;",
         "inf -inf inf"},
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 0; %b = -%a; %c = %b * 1; %d = 0 * -1; } "
         "return %c SPC %d SPC (%c == 0);",
         "-0 -0 1"},
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 16777216; %b = %a + 1; %c = 2147483647; %d = "
         "%c + 10; %e = %c * 4; } return %b SPC %d SPC %e;",
         "1.67772e+07 2.14748e+09 8.58993e+09"},
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 0.1; %b = 0.2; %c = %a + %b; %d = 1 / 3; %e = "
         "%d * 3; } return %c SPC %d SPC %e SPC (%c == 0.3);",
         "0.3 0.333333 1 0"},
        // floats made integers: negative and huge values
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 3; %b = 10; %k = (%a - %b) % 5; %m = (%a * "
         "1e12) % 1000; %n = (%b / %a) % 4; } return %k SPC %m SPC %n;",
         "4 392 3"},
        {"for (%turn = 0; %turn < 2; %turn++) { %a = -7.9; %b = 0.5; %k = (%a + %b) | 0; %m = (%a "
         "* %b) & 255; } return %k SPC %m;",
         "-7 253"},
        // integer operations stored in locals
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 29; %b = 5; %c = %a % %b; %d = %a % 0; %e = "
         "%a << 33; %f = %a >> 2; %g = %a ^ %b; %h = %a & %b; %i = %a | %b; %j = %a && 0; %k = %a "
         "|| 0; } return %c SPC %d SPC %e SPC %f SPC %g SPC %h SPC %i SPC %j SPC %k;",
         "4 0 0 7 24 5 29 0 29"},
        // texts read as numbers
        {"for (%turn = 0; %turn < 2; %turn++) { %a = \"5x\"; %b = \" 5\"; %c = \"010\"; %d = "
         "\"abc\"; %e = \"1e3\"; %s = %a + %b + %c + %d + %e; %t = %a * 2; } return %s SPC %t SPC "
         "%a;",
         "1020 10 5x"},
        {"%a = \"2.5\"; for (%i = 0; %i < %a; %i++) %n++; %a++; return %n SPC %i SPC %a;",
         "3 3 3.5"},
        {"for (%turn = 0; %turn < 2; %turn++) { %a = \"12345678901234567890\"; %b = %a + 0; %c = "
         "%a % 1000; } return %b SPC %c;",
         "1.23457e+19 647"},
        // a loop's step and test of its local: at the ends of the 32-bit range, where the
        // float's rounding shows, and past 2^24, where a step of 1 stops changing it
        {"%n = 0; for (%i = 2147483136; %i < 2147484000; %i += 256) { %n++; %t = %t SPC %i; if (%n "
         "> 9) break; } return %n SPC %i SPC %t;",
         "4 2.14748e+09  2147483136 2.14748e+09 2.14748e+09 2.14748e+09"},
        {"%t = \"\"; for (%i = 3; %i > -3; %i--) %t = %t @ %i; return %t SPC %i;", "3210-1-2 -3"},
        {"%n = 0; for (%i = -2147483136; %i >= -2147484000; %i -= 256) if (%n++ > 9) break; return "
         "%n SPC %i;",
         "4 -2.14748e+09"},
        {"%n = 0; for (%i = 16777214; %i < 16777220; %i++) { %n++; if (%n > 9) break; } return %n "
         "SPC %i;",
         "10 1.67772e+07"},
        // the local made a text and a float inside the loop; tested against texts holding numbers
        {"%t = \"\"; for (%i = 0; %i < 6; %i++) { if (%i == 2) %i = \"3x\"; if (%i == 4) %i = 4.5; "
         "%t = %t SPC %i; } return %t SPC %i;",
         " 0 1 3x 4.5 5.5 6.5"},
        {"%n = \"5\"; %t = \"\"; for (%i = 0; %i < %n; %i++) %t = %t @ %i; %m = \" 2.5e0\"; for "
         "(%j = 0; %j <= %m; %j++) %t = %t @ %j; %w = \"x\"; for (%k = -2; %k < %w; %k++) %t = %t "
         "@ %k; return %t;",
         "01234012-2-1"},
        // the local changed by name inside the loop
        {"%t = \"\"; for (%i = 0; %i < 6; %i++) { eval(\"%i++;\"); %t = %t @ %i @ "
         "isDefined(\"%i\"); } return %t SPC %i;",
         "113151 6"},
        {"%t = \"\"; for (%i = 0; %i < 3; %i++) { isDefined(\"%i\", %i + 1); %t = %t @ %i; } "
         "return %t SPC %i;",
         "012 3"},
        // a step and the test of its local after it, of every comparison: as a for loop's test
        // (the jump back when true), with a constant and with another local
        {"%t = \"\"; for (%i = 0; %i < 3; %i++) %t = %t @ %i; for (%i = 0; %i <= 3; %i++) %t = %t "
         "@ %i; for (%i = 5; %i > 3; %i--) %t = %t @ %i; for (%i = 5; %i >= 3; %i -= 1) %t = %t @ "
         "%i; for (%i = 0; %i != 3; %i++) %t = %t @ %i; for (%i = 0; %i == 0; %i++) %t = %t @ %i; "
         "return %t SPC %i;",
         "0120123545430120 1"},
        {"%n = 3; %t = \"\"; for (%i = 0; %i < %n; %i++) %t = %t @ %i; for (%i = 0; %i <= %n; "
         "%i++) %t = %t @ %i; for (%i = 5; %i > %n; %i--) %t = %t @ %i; for (%i = 5; %i >= %n; %i "
         "-= 1) %t = %t @ %i; for (%i = 0; %i != %n; %i++) %t = %t @ %i; %n = 0; for (%i = 0; %i "
         "== %n; %i++) %t = %t @ %i; return %t SPC %i;",
         "0120123545430120 1"},
        // ...and as an if after the step (the jump past when false)
        {"%t = \"\"; for (%k = 0; %k < 5; %k++) { %i = %k; %i++; if (%i < 3) %t = %t @ \"a\"; "
         "%i++; if (%i <= 3) %t = %t @ \"b\"; %i--; if (%i > 3) %t = %t @ \"c\"; %i--; if (%i >= "
         "3) %t = %t @ \"d\"; %i++; if (%i == 3) %t = %t @ \"e\"; %i++; if (%i != 4) %t = %t @ "
         "\"f\"; %t = %t @ \"|\"; } return %t;",
         "abf|abf|e|cdf|cdf|"},
        {"%n = 3; %t = \"\"; for (%k = 0; %k < 5; %k++) { %i = %k; %i++; if (%i < %n) %t = %t @ "
         "\"a\"; %i++; if (%i <= %n) %t = %t @ \"b\"; %i--; if (%i > %n) %t = %t @ \"c\"; %i--; if "
         "(%i >= %n) %t = %t @ \"d\"; %i++; if (%i == %n) %t = %t @ \"e\"; %i++; if (%i != %n) %t "
         "= %t @ \"f\"; %t = %t @ \"|\"; } return %t;",
         "abf|ab|ef|cdf|cdf|"},
        // ...with NaN, and with the stepped local on both sides
        {"%n = 0 / 0; %t = \"\"; for (%k = 0; %k < 2; %k++) { %i = %k; %i++; if (%i < %n) %t = %t "
         "@ \"a\"; %i++; if (%i <= %n) %t = %t @ \"b\"; %i++; if (%i > %n) %t = %t @ \"c\"; %i++; "
         "if (%i >= %n) %t = %t @ \"d\"; %i++; if (%i == %n) %t = %t @ \"e\"; %i++; if (%i != %n) "
         "%t = %t @ \"f\"; %i = %n; %i++; if (%i == %i) %t = %t @ \"g\"; %i++; if (%i != %i) %t = "
         "%t @ \"h\"; %j = %k; %j *= 3; if (%j == %j) %t = %t @ \"i\"; %t = %t @ \"|\"; } return "
         "%t SPC %i;",
         "fhi|fhi| nan"},
        // steps of other kinds, and a loop's test that its step does not reach
        {"%t = \"\"; for (%i = 0; %i < 4; %i++) { %j = %i; for (%j++; %j < 3; %j++) %t = %t @ %j; "
         "%t = %t @ \"|\"; } for (%i = 1; %i < 100; %i *= 3) %t = %t SPC %i; for (%i = 64; %i >= "
         "1; %i /= 4) %t = %t SPC %i; return %t;",
         "12|2||| 1 3 9 27 81 64 16 4 1"},
        // integer results stored in the local read on the left, or in another
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 7; %b = 3; %c = 11; %a = %a % 4; %b = (%b * "
         "5) % 4; %c = (%a + %c) % 6; %d = (%c - %b) % 5; %b = (%a + %b) % 9; } return %a SPC %b "
         "SPC %c SPC %d;",
         "3 6 2 0"},
        // whole integer statements on locals, of every arithmetic with % and &: negatives, the 2^24
        // boundary, NaN, infinities and a remainder by 0
        {"for (%turn = 0; %turn < 2; %turn++) { %a = -7.5; %b = 16777216; %c = 0; %d = 3; %n = %c "
         "/ %c; %r1 = (%a + %b) % 1000; %r2 = (%a - %b) & 65535; %r3 = (%a * %b) % 7; %r4 = (%b / "
         "%a) & 255; %r5 = (%b + %d) & 3; %r6 = (%n * %a) % 5; %r7 = (%a / %c) % 9; %r8 = (%d - "
         "%a) & 6; %r9 = (%a + %b) % 0; %r10 = (%b * %d) & 4095; %r11 = (%d / %b) % 3; %r12 = (%d "
         "- %b) % 1000; } return %r1 SPC %r2 SPC %r3 SPC %r4 SPC %r5 SPC %r6 SPC %r7 SPC %r8 SPC "
         "%r9 SPC %r10 SPC %r11 SPC %r12;",
         "208 65529 0 222 3 0 0 2 0 0 0 83"},
        // sums and differences of integer locals taken as integers: beyond 2^24, near 2^31,
        // a negative integer kept as its unsigned float, -0
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 1073741824; %b = 1073741824; %c = "
         "2147483520; %d = -5 & -1; %e = 3; %f = -16777216; %g = 16777217; %h = 0 - 0.0; %r1 = (%a "
         "+ %b) % 1000; %r2 = (%c + %c) & 65535; %r3 = (%d + %e) % 1000; %r4 = (%f - %e) % 1000; "
         "%r5 = (%g + %e) % 1000; %r6 = (%e - %c) & 65535; %r7 = (%f - %g) % 1000; %r8 = (%h - %h) "
         "% 7; %r9 = (%d - %d) & 255; } return %r1 SPC %r2 SPC %r3 SPC %r4 SPC %r5 SPC %r6 SPC %r7 "
         "SPC %r8 SPC %r9;",
         "648 65280 3 77 219 131 864 0 0"},
        // array elements numbered by float locals: -0, past 10^6 and NaN are named by their texts
        {"for (%turn = 0; %turn < 2; %turn++) { %z = 0; %a = %z * -1; %b = %z + 999999; %c = %b + "
         "1; %d = %z + 2.5; %e = %z / %z; %g = %c * 3000; %h = %z - 999999; %m = %h - 1; "
         "$loopRunIdx[%a] = 1; $loopRunIdx[%b] = 2; $loopRunIdx[%c] = 3; $loopRunIdx[%d] = 4; "
         "$loopRunIdx[%e] = 5; $loopRunIdx[%g] = 6; $loopRunIdx[%h] = 7; $loopRunIdx[%m] = 8; %s = "
         "($loopRunIdx[%a] * 10) + ($loopRunIdx[%c] * 100) + ($loopRunIdx[%e] * 1000) + "
         "$loopRunIdx[%h]; } return %s SPC $loopRunIdx[\"-0\"] SPC $loopRunIdx[\"999999\"] SPC "
         "$loopRunIdx[\"1e+06\"] SPC $loopRunIdx[\"2.5\"] SPC $loopRunIdx[\"nan\"] SPC "
         "$loopRunIdx[\"3e+09\"] SPC $loopRunIdx[\"-999999\"] SPC $loopRunIdx[\"-1e+06\"] SPC "
         "$loopRunIdx0 @ \"|\";",
         "5317 1 2 3 4 5 6 7 8 |"},
        // the test of another local than the one stepped, and tests of other kinds
        {"%j = 0; %t = \"\"; for (%i = 0; %j < 5; %i++) { %j = %i * 2; %t = %t @ %j; } return %t "
         "SPC %i SPC %j;",
         "0246 4 6"},
        {"%t = \"\"; for (%i = 1; %i < 1000; %i *= 3) %t = %t SPC %i; for (%k = 100; %k > 1; %k /= "
         "4) %t = %t SPC %k; return %t;",
         " 1 3 9 27 81 243 729 100 25 6.25 1.5625"},
        {"%t = \"\"; for (%i = 0; %i < %i + 1 && %i < 3; %i++) %t = %t @ %i; for (%k = 0; %k != 2; "
         "%k++) %t = %t @ %k; for (%m = 5; %m == 5; %m++) %t = %t @ %m; return %t SPC %k SPC %m;",
         "012015 2 6"},
        // the other local of the test changed in the loop
        {"%t = \"\"; %n = 3; for (%i = 0; %i < %n; %i++) { %n = %n - 0.5; %t = %t SPC %n; } return "
         "%t SPC %i;",
         " 2.5 2 2"},
        // jumps into the middle of a run: both arms of a choice meet at the other operand; continue
        // and break
        {"%x = 3; %a = 10; %b = 20; %t = \"\"; for (%c = 0; %c < 2; %c++) { %r = %x * (%c ? %a : "
         "%b); %t = %t SPC %r; } return %t;",
         " 60 30"},
        {"%t = 0; for (%i = 0; %i < 20; %i++) { if (%i % 3 == 0) continue; if (%i > 15) break; %t "
         "+= %i; } return %t;",
         "75"},
        // locals never assigned read as 0 and stay unset
        {"for (%i = 0; %i < 3; %i++) %s = %s + %u; return %s SPC %u @ \"|\";", "0 |"},
        // a text stored in a number's local, and a number in a text's
        {"for (%turn = 0; %turn < 2; %turn++) { %i = 0; %i = %i @ \"7\"; %i++; %j = 1; %j = \"x\"; "
         "%j += 2; } return %i SPC %j;",
         "8 2"},
        // globals beside locals
        {"$loopRunG = 2; %s = 0; for (%i = 0; %i < $loopRunG * 3; %i++) %s = %s + $loopRunG; "
         "$loopRunG = %s; return $loopRunG;",
         "12"},
        // integer loads: bit operations on locals
        {"for (%turn = 0; %turn < 2; %turn++) { %m = 0; for (%i = 0; %i < 8; %i++) %m = %m | (1 << "
         "%i); %n = ~%m; } return %m SPC %n SPC !%m;",
         "255 -256 0"},
        // integer operations with a constant, their results stored or used at once
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 29; %b = -3; %c = %a % 4; %d = %b % 5; %e = "
         "(%a * %b) % 7; %f = (%a + 0.5) & 6; %g = (%a % 8) + (%b ^ 1); %h = (2 * %b) >> 28; } "
         "return %c SPC %d SPC %e SPC %f SPC %g SPC %h;",
         "1 3 1 4 4.29497e+09 15"},
        {"%s = 0; %t = 0; for (%i = 0; %i < 40; %i++) { %s = (%s + %i * 3) % 11; %t = (%t + 7) | "
         "%i; %u = (%i - 20) % 3; } return %s SPC %t SPC %u;",
         "8 703 1"},
        {"%t = \"\"; %x = 0; for (%i = 0; %i < 6; %i++) { %t = %t @ ((%i + 1) % 4) @ ((1 + %i) % "
         "3) @ ((%i + %x) % 5); %x = 10 - %i; %y = (10 - %i) * 2; } return %t SPC %x SPC %y;",
         "110221301011121201 5 10"},
        // results written as texts, passed on as arguments and returned
        {"for (%turn = 0; %turn < 2; %turn++) { %a = 3; %z = 0; %t = (%a - 1) @ \"|\" @ (%a / 3) "
         "@ \"|\" @ (%z * -1) @ \"|\" @ (%a * 1e6) @ \"|\" @ (%z / %z) @ \"|\" @ (%a / 7) @ \"|\" "
         "@ (1 / %z); } return %t;",
         "2|1|-0|3e+06|nan|0.428571|inf"},
        {"%a = 0.1; %b = 0.2; %s = \"\"; for (%i = 0; %i < 3; %i++) %s = %s SPC getWord(%a + %b, "
         "0) SPC getWord(%i - 0.5, 0) SPC getWord(-%i * 1, 0); return %s;",
         " 0.3 -0.5 -0 0.3 0.5 -1 0.3 1.5 -2"},
        {"%x = 5; %y = 4; return (%x * %y) @ (%x / %y) @ \"|\" @ (%x * %y) + (%x - %y);",
         "201.25|21"},
        // array elements numbered by locals as operands, on either side, beside locals and
        // constants; missing ones read as 0
        {"for (%i = 0; %i < 6; %i++) $loopRunEl[%i] = %i * 2; %s = 0; %u = 0; for (%i = 0; %i < "
         "6; %i++) { %s = (%s + $loopRunEl[%i]) % 7; %t = %t @ ($loopRunEl[%i] - %i); if "
         "($loopRunEl[%i] > 4) %u++; %v = (2 * $loopRunEl[%i]) + ($loopRunEl[%i] * 3) + "
         "$loopRunNone[%i]; } return %s SPC %t SPC %u SPC %v;",
         "2 012345 3 50"},
        // fields of an object a local names as operands, beside locals, constants and each
        // other; a field not found, a text that is no number, a deleted object
        {"%o = new ScriptObject(); %o.a = 3; %o.b = \"2.5\"; %o.c = \"x7\"; %s = 0; %u = 0; for "
         "(%i = 0; %i < 4; %i++) { %s = (%s + %o.a) % 5; %t = %t @ (%o.a * %o.b) @ \",\" @ (%o.b - "
         "%i) @ \",\" @ (2 * %o.c) @ \";\"; if (%o.a > %i) %u++; %o.a = (%o.a + 1) % 4; } %v = "
         "%o.a SPC %o.missing + 1; %o.delete(); %w = %o.a + 1; return %s SPC %t SPC %u SPC %v "
         "SPC %w;",
         "1 7.5,2.5,0;0,1.5,0;2.5,0.5,0;5,-0.5,0; 1 3 1 1"},
        // integer results stored in fields, from every kind of load; an object named by a
        // text rather than its id
        {"%o = new ScriptObject(); %n = \"loopRunsNamed\"; %m = new ScriptObject(loopRunsNamed); "
         "for (%i = 0; %i < 3; %i++) { %o.a = (%i + 1) % 5; %o.b = (%o.a * %i) % 7; %o.c = %i % "
         "2; %n.d = (%i + 2) % 9; %o.e = (%o.a + %o.b) | 0; } %r = %o.a SPC %o.b SPC %o.c SPC "
         "%m.d SPC %o.e; %o.delete(); %m.delete(); return %r;",
         "3 6 0 4 9"},
        {"%p = new ScriptObject(); %q = new ScriptObject(); %p.n = 1; %q.n = 10; %s = 0; for (%i = "
         "0; %i < 4; %i++) { %o = %i % 2 ? %q : %p; %s = %s + %o.n; %o.extra[%i] = %i; } "
         "%p.delete(); %q.delete(); return %s;",
         "22"},
        // integers stored in a field the run read, in one it did not read, in the same
        // field of another object, and through another local naming the same object
        {"%o = new ScriptObject(); %p = new ScriptObject(); %a = %o; %o.n = 1; %p.n = 7; for (%i "
         "= 0; %i < 3; %i++) { %o.n = (%a.n + 2) % 9; %p.n = (%o.n + %p.n) % 10; %o.m = (%o.n * "
         "%p.n) % 11; %a.k = (%o.k + 1) % 4; } %r = %o.n SPC %p.n SPC %o.m SPC (%o.n @ %p.n) SPC "
         "%o.getFieldValue(n) SPC %a.k; %o.delete(); %p.delete(); return %r;",
         "7 2 3 72 7 3"},
        // objects named by the ids a native gave, fields read and stored in runs; one
        // deleted
        {"%set = new SimSet(); for (%i = 0; %i < 3; %i++) %set.add(new ScriptObject() { n = %i; "
         "}); %s = \"\"; for (%t = 0; %t < 2; %t++) for (%i = 0; %i < 3; %i++) { %o = "
         "%set.getObject(%i); %o.n = (%o.n + %i) % 5; %o.m = %o.n + 1; %s = %s @ (%o.n * 2) @ "
         "%o.m @ (%o.m - %o.n); } %o = %set.getObject(1); %o.delete(); %w = %o.n + 1; %r = %s "
         "SPC %w SPC %set.getCount(); while (%set.getCount()) { %o = %set.getObject(0); "
         "%o.delete(); } %set.delete(); return %r;",
         "011431851011641221 1 2"},
        // an object's id kept in a field, called on, copied and read as a text beside
        // fields of other texts
        {"%w = new ScriptObject() { n = 5; }; %b = new ScriptObject() { owner = %w; k = -3; z = "
         "\"007\"; }; %b.next = %b.owner; %r = (%b.owner.getId() - %w) SPC %b.next.n SPC %b.k @ "
         "%b.z SPC ((%b.owner @ \"\") $= %w) SPC (strlen(%b.owner) == strlen(%w)); %b.delete(); "
         "%w.delete(); return %r;",
         "0 5 -3007 1 1"},
        {"for (%i = 0; %i < 4; %i++) %loc[%i] = %i + 1; %p = 1; for (%i = 0; %i < 4; %i++) %p = "
         "%p * %loc[%i]; %h = 0.5; %loc[%h] = 9; return %p SPC %loc[\"0.5\"] SPC %loc[%h] SPC "
         "%loc0;",
         "24 9 9 1"},
    };
    U32 index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string name = "loopRunsCase" + std::to_string(index++);
        EXPECT_EQ(runAsFunction(name, c.body, FrameForm::Slots), c.value);
        EXPECT_EQ(runAsFunction(name + "Named", c.body, FrameForm::Named), c.value);
        EXPECT_EQ(runAsFunction(name + "Many", c.body, FrameForm::Many), c.value);
    }
    EXPECT_EQ(gStringStack.startCount(), 0u);
    EXPECT_EQ(gEvalState.frameCount(), 0u);
}

// A call binds its parameters and locals in slots; natives and eval that ask the frame by
// name see them, and what they store by name the function then reads from its slots.
TEST(InterpreterRuns, LocalsInSlotsAreTheFramesVariablesByName) {
    struct Case {
        const char* functions;
        const char* call;
        const char* value;
    };
    const Case cases[] = {
        // isDefined sees parameters and assigned locals, not locals still to be assigned
        {"function slotNamesA(%a, %b) { %c = 1; return isDefined(\"%a\") @ isDefined(\"%c\") @ "
         "isDefined(\"%d\") @ isDefined(\"%b\"); }",
         "slotNamesA(5);", "1100"},
        // a value isDefined stores in an unset local is read from its slot, then changed
        {"function slotNamesB() { isDefined(\"%u\", 5); %u++; return %u; }", "slotNamesB();", "6"},
        // nextToken stores in the caller's local
        {"function slotNamesC(%text) { %rest = nextToken(%text, \"word\", \" \"); return %word "
         "@ \"|\" @ %rest; }",
         "slotNamesC(\"alpha beta gamma\");", "alpha|beta gamma"},
        // eval reads and writes parameters and locals by name
        {"function slotNamesD(%a) { %t = \"a text longer than an entry keeps inline\"; eval(\"%a "
         "= %a + 1; %e = %t;\"); return %a SPC %e; }",
         "slotNamesD(4);", "5 a text longer than an entry keeps inline"},
        // a local stored after the frame was named is seen by name, and reads back
        {"function slotNamesE(%n) { isDefined(\"%none\"); %w = %n * 7; eval(\"%w2 = %w * 2;\"); "
         "%w++; return %w SPC %w2; }",
         "slotNamesE(1);", "8 14"},
        // naming an inner call's frame leaves the caller's slots as they are
        {"function slotNamesF(%n) { %r = \"\"; if (%n > 0) %r = slotNamesF(%n - 1); "
         "isDefined(\"%n\"); return %n @ %r; }",
         "slotNamesF(3);", "3210"},
        // a parameter named twice takes the last argument, in slots and by name
        {"function slotNamesG(%a, %a) { return %a; } function slotNamesH(%a, %a) { "
         "isDefined(\"%none\"); return %a; }",
         "slotNamesG(1, 2) SPC slotNamesH(3, 4);", "2 4"},
        // arrays of locals beside parameters
        {"function slotNamesI(%i) { %arr[%i] = %i * 3; %arr[%i + 1] = 1; return %arr[%i] SPC "
         "%arr2 SPC %arr3 SPC %i; }",
         "slotNamesI(2);", "6 6 1 2"},
        // a number passed on stays a number after the frame is named
        {"function slotNamesJ(%x, %y) { eval(\"%z = 1;\"); return (%x + %y) SPC %x @ %y SPC %z; "
         "}",
         "slotNamesJ(3, 0.5);", "3.5 30.5 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.functions);
        run(c.functions);
        EXPECT_EQ(run(std::string("return ") + c.call), c.value);
    }
    EXPECT_EQ(gEvalState.frameCount(), 0u);
}

// Locals past the first 32 of a function are held in slots like the others.
TEST(InterpreterRuns, AFunctionHoldsAnyNumberOfLocals) {
    // 20 parameters (as many as a call passes), then 50 locals.
    std::string parameters;
    std::string arguments;
    for (U32 i = 0; i < 20; ++i) {
        parameters += (i ? ", %p" : "%p") + std::to_string(i);
        arguments += (i ? ", " : "") + std::to_string(i);
    }
    std::string body;
    std::string sum = "0";
    for (U32 i = 0; i < 50; ++i) {
        std::string value = i < 20 ? "%p" + std::to_string(i) : std::to_string(i);
        body += "%q" + std::to_string(i) + " = " + value + " * 2; ";
        sum += " + %q" + std::to_string(i);
    }
    run("function manyLocals(" + parameters + ") { " + body + "%s = " + sum +
        "; return %s SPC isDefined(\"%q49\") SPC %p19 SPC %q45; }");
    EXPECT_EQ(run("return manyLocals(" + arguments + ");"), "2450 1 19 90");
}

// Every read of a local or array element never assigned warns, also in a loop run many
// times.
TEST(InterpreterRuns, UnassignedLocalsWarnAtEveryRead) {
    Con::setVariableValue("$Con::WarnUndefinedVariables", "1");
    CapturedLog log;
    EXPECT_EQ(runAsFunction("loopRunsUnset", "for (%i = 0; %i < 4; %i++) %s = %s + %u; return %s;",
                            FrameForm::Slots),
              "0");
    // %s at the first turn, %u at every turn.
    EXPECT_EQ(log.containing("Variable referenced before assignment").size(), 5u);
    internString("$LOOPRUNSUNSET2");
    EXPECT_EQ(runAsFunction("loopRunsUnsetElements",
                            "%s = 0; for (%i = 0; %i < 4; %i++) %s = (%s + $loopRunsUnset[%i]) % 9;"
                            " return %s;",
                            FrameForm::Slots),
              "0");
    Con::setVariableValue("$Con::WarnUndefinedVariables", "0");
    // An element's name is spelt as the string table first met it.
    EXPECT_EQ(log.containing("\"$loopRunsUnset").size(), 3u);
    EXPECT_EQ(log.containing("\"$LOOPRUNSUNSET2\"").size(), 1u);
}

// A loop on locals alone ends at the stop flag.
TEST(InterpreterRuns, TheStopFlagEndsALoopOnLocals) {
    Con::setVariableInt("$loopRunsAfter", 0);
    EXPECT_EQ(runAsFunction("loopRunsSpin",
                            "%s = 0; for (%i = 0; %i < 1000000; %i++) { %s = (%s + %i) % 97; "
                            "if (%i == 50) loopRunsStop(); } $loopRunsAfter = 1; return %s;",
                            FrameForm::Slots),
              "");
    EXPECT_EQ(Con::getVariableInt("$loopRunsAfter", -1), 0);
    GameInterface::destroy();
    EXPECT_EQ(run("return 1;"), "1");
}

// A float constant outside its function's table, in a loaded block's step, comparison or
// arithmetic, ends the script as its load does, whichever operand it is.
TEST(InterpreterRuns, AFloatConstantOutsideItsTableEndsTheScript) {
    const std::string body = "() { %s = 0; for (%i = 0; %i < 3; %i++) { %s = %s * 2.5; %s = 0.5 "
                             "- %s; } return %s; }";
    for (U32 patched = 0;; ++patched) {
        SCOPED_TRACE(patched);
        std::string name = "loopRunsBadFloat" + std::to_string(patched);
        CodeBlock* block = new CodeBlock;
        ASSERT_TRUE(block->compileText(nullptr, ("function " + name + body).c_str()));
        CodeWord* code = const_cast<CodeWord*>(block->code());
        U32 seen = 0;
        bool found = false;
        for (U32 ip = 0; ip < block->codeSize();
             ip += instructionSize(code, block->codeSize(), ip)) {
            if (code[ip] == OpLoadImmFloat && seen++ == patched) {
                code[ip + 1] = 99;
                found = true;
            }
        }
        block->runFrom(0, nullptr, nullptr, 0, nullptr, false, nullptr);
        if (!found) {
            EXPECT_GE(patched, 4u); // the step, the comparison and the two constants of the body
            EXPECT_EQ(run("return " + name + "();"), "2.375");
            break;
        }
        CapturedLog log;
        EXPECT_EQ(run("return " + name + "();"), "");
        EXPECT_EQ(log.containing("a float constant outside its table").size(), 1u);
    }
    EXPECT_EQ(gStringStack.startCount(), 0u);
    EXPECT_EQ(run("return 1.5 * 2;"), "3");
}

// Runs on a value stack filled by the calls around them (each call's caller keeps numbers
// on it) end where their instructions one by one end: a statement on locals overflows at
// the depth the same statement on globals, which is never a run, overflows. Each body's
// statement under test is the first to push floats, and none after it does.
TEST(InterpreterRuns, RunsOnAFullValueStackEndWhereTheirInstructionsEnd) {
    struct Case {
        const char* name;
        const char* locals;
        const char* globals;
    };
    const Case cases[] = {
        {"sum", "%a = 1; %b = 2; %r = 0; %r = %a + %b; return %r;",
         "$lrsA = 1; $lrsB = 2; $lrsR = 0; $lrsR = $lrsA + $lrsB; return $lrsR;"},
        {"test", "%a = 1; if (%a < 2) return 5; return 6;",
         "$lrsA = 1; if ($lrsA < 2) return 5; return 6;"},
        {"step", "%i = 0; %i++; if (%i < 3) return %i; return 7;",
         "$lrsI = 0; $lrsI++; if ($lrsI < 3) return $lrsI; return 7;"},
        {"integer", "%a = 7; %b = 0; %b = (%a + 1) % 5; return %b;",
         "$lrsA = 7; $lrsB = 0; $lrsB = ($lrsA + 1) % 5; return $lrsB;"},
    };
    // Each call keeps two floats on the float stack, the last one one float when odd, so
    // that the stack reaches every fullness. The locals are stored first, so that the runs
    // find them in their slots.
    auto define = [](const std::string& name, const char* body) {
        run("function " + name + "(%n, %odd) { if (%n <= 0) { " + body +
            " } if (%n == 1 && %odd) return " + name + "(0, 1) + 1; return (" + name +
            "(%n - 1, %odd) + 1) + 2; }");
    };
    auto atDepth = [](const std::string& name, U32 depth, U32 odd) {
        return run("return " + name + "(" + std::to_string(depth) + ", " + std::to_string(odd) +
                   ");");
    };
    CapturedLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string localsName = std::string("loopRunsFull") + c.name;
        std::string globalsName = localsName + "Globals";
        define(localsName, c.locals);
        define(globalsName, c.globals);
        for (U32 odd = 0; odd < 2; ++odd) {
            SCOPED_TRACE(odd);
            // The least depth at which the statement on globals overflows.
            U32 fits = 2;
            U32 overflows = 900;
            ASSERT_NE(atDepth(globalsName, fits, odd), "");
            ASSERT_EQ(atDepth(globalsName, overflows, odd), "");
            while (overflows - fits > 1) {
                U32 middle = (fits + overflows) / 2;
                (atDepth(globalsName, middle, odd).empty() ? overflows : fits) = middle;
            }
            for (U32 depth = fits - 2; depth <= overflows + 2; ++depth) {
                SCOPED_TRACE(depth);
                EXPECT_EQ(atDepth(localsName, depth, odd), atDepth(globalsName, depth, odd));
            }
        }
    }
    EXPECT_GT(log.containing("the float stack overflowed").size(), 0u);
    EXPECT_EQ(gStringStack.startCount(), 0u);
    EXPECT_EQ(gEvalState.frameCount(), 0u);
}
