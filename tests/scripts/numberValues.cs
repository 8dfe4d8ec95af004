// Numbers and texts as they print, compare and round through every way a value travels:
// kept in a local, a global, a parameter or a field, passed to and returned from a
// function, converted straight from the current text. Each row gives what all the views
// of one value read; the rows hold the engine's behaviour, so a change in any conversion
// shows up here.

function numPass(%x) {
   return %x;
}

function numPassSum(%x) {
   return %x + 0;
}

function numPassBits(%x) {
   return %x | 0;
}

// The views of a value that arrives as a text.
function numTextViews(%text) {
   %local = %text;
   $numGlobal = %text;
   %object = new ScriptObject();
   %object.value = %text;
   %step = %text;
   %step++;
   %views = (%text @ "") @ "|" @ (%text + 0) @ "|" @ (%text | 0) @ "|" @
      ((%text @ "") + 0) @ "|" @ ((%text @ "") | 0) @ "|" @ (%local == %text) @ "|" @
      ($numGlobal * 1) @ "|" @ ($numGlobal & -1) @ "|" @ (%object.value + 0) @ "|" @
      (%object.value | 0) @ "|" @ (numPass(%text) + 0) @ "|" @ numPassSum(%text) @ "|" @
      numPassBits(%text) @ "|" @ (!%text) @ "|" @ (%text ? "t" : "f") @ "|" @ %step;
   %object.delete();
   return %views;
}

$numTextRows = 0;
function numTextRow(%text, %expected) {
   checkEqual(numTextViews(%text), %expected, "the views of the text \"" @ %text @ "\"");
   $numTextRows++;
}

numTextRow("0", "0|0|0|0|0|1|0|0|0|0|0|0|0|1|f|1");
numTextRow("5", "5|5|5|5|5|1|5|5|5|5|5|5|5|0|t|6");
numTextRow("010", "010|10|10|10|10|1|10|10|10|10|10|10|10|0|t|11");
numTextRow(" 5", " 5|5|5|5|5|1|5|5|5|5|5|5|5|0|t|6");
numTextRow("5x", "5x|5|5|5|5|1|5|5|5|5|5|5|5|0|t|6");
numTextRow("-0", "-0|0|0|0|0|1|-0|0|0|0|0|0|0|1|f|1");
numTextRow("nan", "nan|nan|0|nan|0|0|nan|0|nan|0|nan|nan|0|1|t|nan");
numTextRow("0.1", "0.1|0.1|0|0.1|0|1|0.1|0|0.1|0|0.1|0.1|0|1|t|1.1");
numTextRow("1e6", "1e6|1e+06|1000000|1e+06|1|1|1e+06|1000000|1e+06|1|1e+06|1e+06|1000000|0|t|1e+06");
numTextRow("16777217", "16777217|1.67772e+07|16777216|1.67772e+07|16777217|1|1.67772e+07|16777216|1.67772e+07|16777217|1.67772e+07|1.67772e+07|16777216|0|t|1.67772e+07");
numTextRow("4294967295", "4294967295|4.29497e+09|2147483647|4.29497e+09|2147483647|1|4.29497e+09|2147483647|4.29497e+09|2147483647|4.29497e+09|4.29497e+09|2147483647|0|t|4.29497e+09");
numTextRow("-2147483649", "-2147483649|-2.14748e+09|-2147483648|-2.14748e+09|-2147483648|1|-2.14748e+09|-2147483648|-2.14748e+09|-2147483648|-2.14748e+09|-2.14748e+09|-2147483648|0|t|-2.14748e+09");
numTextRow("123456789012345678901234567890", "123456789012345678901234567890|1.23457e+29|2147483647|1.23457e+29|2147483647|1|1.23457e+29|2147483647|1.23457e+29|2147483647|1.23457e+29|1.23457e+29|2147483647|0|t|1.23457e+29");
numTextRow("0x10", "0x10|16|16|16|0|1|16|16|16|0|16|16|16|0|t|17");
numTextRow(".5", ".5|0.5|0|0.5|0|1|0.5|0|0.5|0|0.5|0.5|0|1|t|1.5");
numTextRow("-7.5e-3abc", "-7.5e-3abc|-0.0075|0|-0.0075|-7|1|-0.0075|0|-0.0075|-7|-0.0075|-0.0075|0|1|t|0.9925");
numTextRow("inf", "inf|inf|2147483647|inf|0|1|inf|2147483647|inf|0|inf|inf|2147483647|0|t|inf");
numTextRow("", "|0|0|0|0|1|0|0|0|0|0|0|0|1|f|1");
numTextRow("true", "true|0|0|0|0|1|0|0|0|0|0|0|0|1|f|1");
numTextRow("1e40", "1e40|inf|2147483647|inf|1|1|inf|2147483647|inf|1|inf|inf|2147483647|0|t|inf");
checkEqual($numTextRows, 20, "every text row ran");

// The views of a value computed by an expression, kept in a local. Each row is compiled
// into a function of its own, so the value is stored the way the expression makes it.
$numNumberRows = 0;
function numNumberRow(%expression, %expected) {
   eval("function numRowViews() { %v = " @ %expression @ "; %o = new ScriptObject();" @
      " %o.f = " @ %expression @ "; %o.g = %v; %w = %v; %w++;" @
      " %r = (%v @ \"\") @ \"|\" @ (%v + 0) @ \"|\" @ (%v | 0) @ \"|\" @ (%v * 2) @ \"|\" @" @
      " numPass(%v) @ \"|\" @ numPassSum(%v) @ \"|\" @ numPassBits(%v) @ \"|\" @" @
      " numPass(" @ %expression @ ") @ \"|\" @ ((" @ %expression @ ") @ \"\") @ \"|\" @" @
      " %o.f @ \"|\" @ %o.g @ \"|\" @ (%o.f + 0) @ \"|\" @ %w @ \"|\" @ (%v == %w - 1);" @
      " %o.delete(); return %r; }");
   checkEqual(numRowViews(), %expected, "the views of " @ %expression);
   $numNumberRows++;
}

numNumberRow("0.1 + 0.2", "0.3|0.3|0|0.6|0.3|0.3|0|0.3|0.3|0.3|0.3|0.3|1.3|0");
numNumberRow("1 / 3", "0.333333|0.333333|0|0.666667|0.333333|0.333333|0|0.333333|0.333333|0.333333|0.333333|0.333333|1.33333|0");
numNumberRow("1e6", "1e+06|1e+06|1000000|2e+06|1e+06|1e+06|1000000|1e+06|1e+06|1e+06|1e+06|1e+06|1e+06|1");
numNumberRow("999999 + 1", "1e+06|1e+06|1000000|2e+06|1e+06|1e+06|1000000|1e+06|1e+06|1e+06|1e+06|1e+06|1e+06|1");
numNumberRow("-0", "-0|0|0|-0|-0|0|0|-0|-0|-0|-0|0|1|1");
numNumberRow("0 - 0", "0|0|0|0|0|0|0|0|0|0|0|0|1|1");
numNumberRow("16777217", "16777217|1.67772e+07|16777217|3.35544e+07|16777217|1.67772e+07|16777216|16777217|16777217|16777217|16777217|1.67772e+07|1.67772e+07|0");
numNumberRow("16777216 + 1", "1.67772e+07|1.67772e+07|16777216|3.35544e+07|1.67772e+07|1.67772e+07|16777200|1.67772e+07|1.67772e+07|1.67772e+07|1.67772e+07|1.67772e+07|1.67772e+07|0");
numNumberRow("4294967295", "4.29497e+09|4.29497e+09|2147483647|8.58993e+09|4.29497e+09|4.29497e+09|2147483647|4.29497e+09|4.29497e+09|4.29497e+09|4.29497e+09|4.29497e+09|4.29497e+09|0");
numNumberRow("2147483648", "2.14748e+09|2.14748e+09|2147483647|4.29497e+09|2.14748e+09|2.14748e+09|2147480064|2.14748e+09|2.14748e+09|2.14748e+09|2.14748e+09|2.14748e+09|2.14748e+09|0");
numNumberRow("123456789", "123456789|1.23457e+08|123456789|2.46914e+08|123456789|1.23457e+08|123456792|123456789|123456789|123456789|123456789|1.23457e+08|1.23457e+08|0");
numNumberRow("1e20", "1e+20|1e+20|2147483647|2e+20|1e+20|1e+20|2147483647|1e+20|1e+20|1e+20|1e+20|1e+20|1e+20|1");
numNumberRow("1 / 0", "inf|inf|2147483647|inf|inf|inf|2147483647|inf|inf|inf|inf|inf|inf|1");
numNumberRow("0 / 0", "nan|nan|0|nan|nan|nan|0|nan|nan|nan|nan|nan|nan|0");
numNumberRow("-5 / 2", "-2.5|-2.5|-2|-5|-2.5|-2.5|-2|-2.5|-2.5|-2.5|-2.5|-2.5|-1.5|1");
numNumberRow("3.5 * 2", "7|7|7|14|7|7|7|7|7|7|7|7|8|1");
numNumberRow("7 % 3", "1|1|1|2|1|1|1|1|1|1|1|1|2|1");
numNumberRow("0.000123456789", "0.000123457|0.000123457|0|0.000246914|0.000123457|0.000123457|0|0.000123457|0.000123457|0.000123457|0.000123457|0.000123457|1.00012|0");
numNumberRow("1e-5", "1e-05|1e-05|0|2e-05|1e-05|1e-05|0|1e-05|1e-05|1e-05|1e-05|1e-05|1.00001|0");
numNumberRow("1e39", "inf|inf|2147483647|inf|inf|inf|2147483647|1e+39|1e+39|1e+39|inf|inf|inf|1");
numNumberRow("\"12\" @ \"34\"", "1234|1234|1234|2468|1234|1234|1234|1234|1234|1234|1234|1234|1235|1");
checkEqual($numNumberRows, 21, "every number row ran");

// The views of a field written from an expression (plain and indexed), read back as text
// and as numbers, and after a text is appended to it.
$numFieldRows = 0;
function numFieldRow(%expression, %expected) {
   eval("function numFieldRowViews() { %o = new ScriptObject(); %o.f = " @ %expression @ ";" @
      " %o.g[1] = " @ %expression @ "; %t = %o.f;" @
      " %r = %o.f @ \"|\" @ (%o.f + 0) @ \"|\" @ (%o.f | 0) @ \"|\" @ (%o.g[1] + 0) @ \"|\" @" @
      " (%o.g1 | 0) @ \"|\" @ %t;" @
      " %o.f = %o.f @ \"5\"; %r = %r @ \"|\" @ (%o.f + 0) @ \"|\" @ (%o.f | 0);" @
      " %o.delete(); return %r; }");
   checkEqual(numFieldRowViews(), %expected, "the field views of " @ %expression);
   $numFieldRows++;
}

numFieldRow("12", "12|12|12|12|12|12|125|125");
numFieldRow("12 @ 3", "123|123|123|123|123|123|1235|1235");
numFieldRow("12 @ \"\"", "12|12|12|12|12|12|125|125");
numFieldRow("-7", "-7|-7|-7|-7|-7|-7|-75|-75");
numFieldRow("0 - 0", "0|0|0|0|0|0|5|5");
numFieldRow("-0", "-0|0|0|0|0|-0|-5|-5");
numFieldRow("16777217", "16777217|1.67772e+07|16777217|1.67772e+07|16777217|16777217|1.67772e+08|167772175");
numFieldRow("16777216 + 1", "1.67772e+07|1.67772e+07|1|1.67772e+07|1|1.67772e+07|inf|1");
numFieldRow("-1 | 0", "-1|-1|-1|-1|-1|-1|-15|-15");
numFieldRow("7 % 3", "1|1|1|1|1|1|15|15");
numFieldRow("2.5 * 2", "5|5|5|5|5|5|55|55");
numFieldRow("1e6", "1e+06|1e+06|1|1e+06|1|1e+06|inf|1");
numFieldRow("999999", "999999|999999|999999|999999|999999|999999|1e+07|9999995");
numFieldRow("-999999 - 1", "-1e+06|-1e+06|-1|-1e+06|-1|-1e+06|-inf|-1");
numFieldRow("2147483647 | 0", "2147483647|2.14748e+09|2147483647|2.14748e+09|2147483647|2147483647|2.14748e+10|2147483647");
numFieldRow("1 << 31", "-2147483648|-2.14748e+09|-2147483648|-2.14748e+09|-2147483648|-2147483648|-2.14748e+10|-2147483648");
numFieldRow("0.5 + 0.5", "1|1|1|1|1|1|15|15");
numFieldRow("1 / 3", "0.333333|0.333333|0|0.333333|0|0.333333|0.333333|0");
checkEqual($numFieldRows, 18, "every field row ran");

// The views of a variable, local and global, given an integer's text after a long text:
// read back as text, measured, appended to, compared, as a number, stored again into
// itself and appended to once more.
function numInt(%x) {
   return %x | 0;
}

$numStoreRows = 0;
function numStoreRow(%expression, %expected) {
   eval("function numStoreViews() { %v = \"a text long enough to need a buffer of its own\";" @
      " $numStored = %v; %v = " @ %expression @ "; $numStored = " @ %expression @ ";" @
      " %r = %v @ \"|\" @ strlen(%v) @ \"|\" @ (%v @ \"x\") @ \"|\" @ (%v $= \"12\") @ \"|\" @" @
      " (%v + 0) @ \"|\" @ $numStored @ \"|\" @ strlen($numStored) @ \"|\" @ ($numStored | 0);" @
      " %v = %v; %w = %v @ \"\"; %v = %v @ 5; %r = %r @ \"|\" @ %w @ \"|\" @ %v; return %r; }");
   checkEqual(numStoreViews(), %expected, "the stored views of " @ %expression);
   $numStoreRows++;
}

numStoreRow("numInt(12)", "12|2|12x|1|12|12|2|12|12|125");
numStoreRow("numInt(-7)", "-7|2|-7x|0|-7|-7|2|-7|-7|-75");
numStoreRow("7 % 3", "1|1|1x|0|1|1|1|1|1|15");
numStoreRow("-1 | 0", "-1|2|-1x|0|4.29497e+09|-1|2|-1|-1|-15");
numStoreRow("1 << 31", "-2147483648|11|-2147483648x|0|2.14748e+09|-2147483648|11|-2147483648|-2147483648|-21474836485");
numStoreRow("numInt(\"12abc\")", "12|2|12x|1|12|12|2|12|12|125");
numStoreRow("2147483647 | 0", "2147483647|10|2147483647x|0|2.14748e+09|2147483647|10|2147483647|2147483647|21474836475");
numStoreRow("numInt(0)", "0|1|0x|0|0|0|1|0|0|05");
checkEqual($numStoreRows, 8, "every store row ran");

testDone();
